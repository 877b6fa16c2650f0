#pragma once

#include "data/entities/db/base_entity.h"
#include "data/services/backend/backend_client.h"
#include "data/services/secure_storage/secure_storage.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace halvex::test {

// A throwaway backend stand-in: its own PostgreSQL cluster (scripts/backend-cluster) and a localbackend
// gateway on free loopback ports, stopped at the end.
class StandIn {
public:
    static StandIn& instance();

    void start();
    void stop();
    // Stops the gateway and starts it again on its address; the database keeps everything.
    void restartGateway();
    // Stops the PostgreSQL cluster and starts it again on its port, as `pg_ctl restart` does; the
    // gateway keeps running.
    void restartDatabase();

    QString url() const { return m_url; }
    QString publishableKey() const { return m_publishableKey; }
    QString serviceKey() const { return m_serviceKey; }
    // The crash-report address of the gateway's event sink, and the events it received (oldest first).
    QString crashDsn() const { return m_crashDsn; }
    std::vector<Json> crashEvents() const;
    // Runs SQL as the cluster's superuser; returns psql's unaligned output.
    QString psql(const QString& sql) const;
    // The folder of the running cluster (benchmarks connect to it directly).
    QString clusterDir() const { return m_clusterDir; }

private:
    // Starts localbackend on the port (0: a free one); its address.
    QString startGateway(quint16 port);
    void stopGateway();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_clusterDir;
    QString m_url;
    QString m_publishableKey;
    QString m_serviceKey;
    QString m_crashDsn;
    std::unique_ptr<QProcess> m_gateway;
};

// A client of the stand-in with its own in-memory secure storage.
struct TestClient {
    std::unique_ptr<InMemorySecureStorage> storage = std::make_unique<InMemorySecureStorage>();
    std::unique_ptr<BackendClient> client;
    BackendClient* operator->() { return client.get(); }
    BackendClient& operator*() { return *client; }
};

TestClient anonClient();
// Calls with the service key (the backend's own role; bypasses row-level security).
TestClient serviceClient();

// Scripts the stand-in's next answers of a server function to requests whose body contains `matcher`
// (an empty object matches every request).
void scriptFunction(const char* name, const Json& matcher, int status, const Json& body, int uses = 1);
// Drops every scripted answer still waiting, so that none reaches a later test.
void clearFunctionScripts();

// Holds the stand-in's answers to requests of a method ("" any) and path (ending in '*': a prefix) until
// release(), at the latest until the object goes, so that a test can act while a request waits there.
class HeldAnswers {
public:
    HeldAnswers(const QString& method, const QString& path);
    ~HeldAnswers();
    HeldAnswers(const HeldAnswers&) = delete;
    HeldAnswers& operator=(const HeldAnswers&) = delete;
    // The requests waiting at the stand-in, as "METHOD /path", oldest first.
    QStringList waiting() const;
    // Waits until that many requests wait.
    bool waitUntilHeld(int count = 1, int ms = 20000) const;
    // Answers the requests waiting and holds no more.
    void release();

private:
    bool m_released = false;
};

// A fresh e-mail address.
QString uniqueEmail(const QString& prefix = QStringLiteral("user"));
// A confirmed account; returns its user id.
QString createAccount(const QString& email, const QString& password);
// A practice whose first admin is a new confirmed account.
struct Practice {
    qint64 officeId = 0;
    QString adminEmail;
    QString adminUserId;
};
Practice createPractice(const QString& name);
// A further confirmed account in a practice with a role; returns its email.
QString addPracticeUser(qint64 officeId, const QString& role);
inline const QString kPassword = QStringLiteral("Geheim-Passwort-1");
// A therapist of the practice, written by its admin; returns the therapist's id.
qint64 addTherapist(const Practice& practice, const QString& firstName, const QString& lastName);
TestClient signedIn(const QString& email, const QString& password = kPassword);

// A suite's two practices, "<Suite::kPractices> A" and "… B", each with its signed-in admin, made once
// for the suite. A suite with more members makes them after these and drops them before.
template <typename Suite, typename Base = ::testing::Test>
class TwoPracticesTest : public Base {
protected:
    static void SetUpTestSuite() {
        const QString name = QString::fromUtf8(Suite::kPractices);
        a = new Practice(createPractice(name + QStringLiteral(" A")));
        b = new Practice(createPractice(name + QStringLiteral(" B")));
        adminA = new TestClient(signedIn(a->adminEmail));
        adminB = new TestClient(signedIn(b->adminEmail));
    }
    static void TearDownTestSuite() {
        delete adminA;
        delete adminB;
        delete a;
        delete b;
        adminA = adminB = nullptr;
        a = b = nullptr;
    }
    static inline Practice* a = nullptr;
    static inline Practice* b = nullptr;
    static inline TestClient* adminA = nullptr;
    static inline TestClient* adminB = nullptr;
};
// A patient row written through the client (unenciphered names); returns its id.
qint64 addPatientRow(BackendClient& client, qint64 officeId, const char* firstName, const char* lastName);

// The backend's refusal of what f does; a test failure when f succeeds.
inline BackendException backendFailure(const std::function<void()>& f) {
    try {
        f();
    } catch (const BackendException& e) {
        return e;
    }
    ADD_FAILURE() << "no failure";
    return BackendException::network(QStringLiteral("none"));
}

// An object of a bucket as the backend holds it (read with the service role), or none.
std::optional<QByteArray> storedObject(const QString& bucket, const QString& path);
inline std::optional<QByteArray> storedImageObject(const QString& path) { return storedObject(QStringLiteral("images"), path); }

// Rows of a practice written and read with the service role, their sensitive columns enciphered as the
// application writes them.
Json insertEnciphered(qint64 officeId, const char* table, Json row);
void updateEnciphered(const char* table, qint64 id, const Json& fields);
Json readRow(const char* table, qint64 id);

// Uploads a logo to the practice's "branding" folder and returns its public address.
QString uploadPracticeLogo(BackendClient& client, qint64 officeId, const QByteArray& png);

// A trigger at the stand-in that refuses one kind of write ("INSERT", "UPDATE" …) on a table for one
// practice (with rowId: for that row alone) while the object lives.
struct InjectedFailure {
    QString name;
    InjectedFailure(const QString& table, const QString& when, qint64 officeId, std::optional<qint64> rowId = std::nullopt);
    ~InjectedFailure();
    InjectedFailure(const InjectedFailure&) = delete;
    InjectedFailure& operator=(const InjectedFailure&) = delete;
};

// The newest mail of the outbox to an address (stand_in.outbox_mail row), or null.
Json latestMail(const QString& email);
// Opens a link like a browser would, without following the redirect; the Location it points to.
QString openLink(const QString& link);

// The whole answer, as the gateway writes it, to one request on a connection of its own ("Connection:
// close" added), read until the gateway closes it; empty when it cannot connect.
QByteArray rawAnswer(const QByteArray& method, const QByteArray& target, const QList<QByteArray>& headers = {},
                     const QByteArray& body = {});
// An answer's status line and headers, through the blank line that ends them.
QByteArray headOfAnswer(const QByteArray& answer);

}  // namespace halvex::test
