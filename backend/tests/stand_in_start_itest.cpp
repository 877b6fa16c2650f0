// scripts/stand-in, which scripts/run starts the stand-in with: a cluster and gateway of its own in a
// project folder of the test build, the demo practice filled through halvex-demo-seed. The gateway's port
// taken between its choice and the gateway's start, and a filling that ends part way.
#include "test_support/test_util.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>

namespace halvex {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct ScriptRun {
    int exitCode = -1;
    QString output;  // standard output and error
};

// A stand-in project folder for one test; stopped and removed at its end.
class Project {
public:
    Project() : m_dir(QDir::tempPath() + u"/stand-in-start-XXXXXX"_qs) {
        // The database server runs as another user when the tests run as root: it must reach the folder.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther);
    }
    ~Project() { script(u"down"_qs); }
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString read(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }
    void write(const QString& name, const QString& text) const {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8() + '\n');
    }

    // scripts/stand-in <command> <the test build> --project <this folder>.
    ScriptRun script(const QString& command) const {
        return run(QStringLiteral(HALVEX_SOURCE_DIR "/scripts/stand-in"),
                   {command, QStringLiteral(HALVEX_BINARY_DIR), u"--project"_qs, m_dir.path()});
    }
    // scripts/backend-cluster <command> on this folder's cluster.
    ScriptRun cluster(const QStringList& args) const {
        QStringList all = args;
        all.insert(1, path(u"cluster"_qs));
        return run(QStringLiteral(HALVEX_SOURCE_DIR "/scripts/backend-cluster"), all);
    }
    QString sql(const QString& statement) const {
        const ScriptRun r = cluster({u"psql"_qs, u"-qtAX"_qs, u"-v"_qs, u"ON_ERROR_STOP=1"_qs, u"-c"_qs, statement});
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        return r.output.trimmed();
    }
    // The demo practice's rows of the tables its sample data fill, as the README lists them.
    std::map<std::string, int> counts() const {
        std::map<std::string, int> out;
        for (const char* t : {"therapist", "patient", "pain_areas", "prescription", "appointment", "invoice",
                              "invoice_item", "bank_transaction", "waitlist_entries", "health_insurer"})
            out[t] = sql(u"SELECT count(*) FROM public."_qs + QString::fromLatin1(t)).toInt();
        return out;
    }

private:
    static ScriptRun run(const QString& program, const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        ScriptRun r;
        if (p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit) r.exitCode = p.exitCode();
        r.output = QString::fromUtf8(p.readAll());
        return r;
    }

    QTemporaryDir m_dir;
};

const std::map<std::string, int> kFilled = {
    {"therapist", 2},      {"patient", 50},       {"pain_areas", 25},       {"prescription", 52},
    {"appointment", 84},   {"invoice", 9},        {"invoice_item", 18},     {"bank_transaction", 3},
    {"waitlist_entries", 3}, {"health_insurer", 4},
};

// A loopback port that something bound without listening there: a connection attempt finds it free,
// binding it fails.
class TakenPort {
public:
    TakenPort() : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
            m_port = ntohs(a.sin_port);
    }
    ~TakenPort() { ::close(m_fd); }
    TakenPort(const TakenPort&) = delete;
    TakenPort& operator=(const TakenPort&) = delete;
    quint16 port() const { return m_port; }

private:
    int m_fd;
    quint16 m_port = 0;
};

bool answers(quint16 port) {
    QTcpSocket s;
    s.connectToHost(u"127.0.0.1"_qs, port);
    return s.waitForConnected(5000);
}

TEST(StandInStartITest, APortTakenAfterItWasChosenIsReplacedAndTheDemoPracticeIsFilledOnce) {
    Project project;
    const TakenPort taken;
    ASSERT_NE(taken.port(), 0);
    const QString port = QString::number(taken.port());
    // The build was configured with the port while it was free; a connection attempt still finds it so.
    project.write(u"gateway-port"_qs, port);
    const ScriptRun settings = project.script(u"settings"_qs);
    ASSERT_EQ(settings.exitCode, 0) << settings.output.toStdString();
    EXPECT_THAT(settings.output.toStdString(), HasSubstr(("-DHALVEX_BACKEND_URL=http://127.0.0.1:" + port).toStdString()));

    const ScriptRun up = project.script(u"up"_qs);
    ASSERT_EQ(up.exitCode, 0) << up.output.toStdString();
    EXPECT_THAT(up.output.toStdString(), HasSubstr(("Port " + port + " ist inzwischen belegt").toStdString()));
    EXPECT_THAT(up.output.toStdString(), HasSubstr("Demo-Praxis wird mit Beispieldaten gefüllt"));
    const QString bound = project.read(u"gateway-port"_qs);
    EXPECT_NE(bound, port);
    EXPECT_TRUE(answers(quint16(bound.toUInt())));
    EXPECT_THAT(project.script(u"env"_qs).output.toStdString(),
                HasSubstr(("HALVEX_BACKEND_URL=http://127.0.0.1:" + bound + "\n").toStdString()));
    EXPECT_EQ(project.counts(), kFilled);
    EXPECT_THAT(project.read(u"demo-practice"_qs).toStdString(), testing::StartsWith("ready "));

    // Later starts keep the practice as it is.
    const ScriptRun again = project.script(u"up"_qs);
    ASSERT_EQ(again.exitCode, 0) << again.output.toStdString();
    EXPECT_THAT(again.output.toStdString(), Not(HasSubstr("Beispieldaten")));
    EXPECT_EQ(project.counts(), kFilled);
}

TEST(StandInStartITest, AFillingThatEndedPartWayIsCompletedByTheNextStart) {
    Project project;
    // The backend takes the first block of appointments, then refuses them (as when the gateway goes).
    ASSERT_EQ(project.cluster({u"up"_qs}).exitCode, 0);
    project.sql(uR"(CREATE FUNCTION public.itest_refuse_appointments() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN IF (SELECT count(*) FROM public.appointment) >= 20 THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$;
CREATE TRIGGER itest_refuse_appointments BEFORE INSERT ON public.appointment FOR EACH ROW
EXECUTE FUNCTION public.itest_refuse_appointments();)"_qs);

    const ScriptRun first = project.script(u"up"_qs);
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();  // the start goes on
    EXPECT_THAT(first.output.toStdString(), HasSubstr("Beispieldaten konnten nicht vollständig angelegt werden"));
    EXPECT_THAT(project.read(u"demo-practice"_qs).toStdString(), testing::StartsWith("seeding "));
    EXPECT_EQ(project.counts().at("patient"), 50);
    EXPECT_EQ(project.counts().at("appointment"), 20);

    project.sql(u"DROP TRIGGER itest_refuse_appointments ON public.appointment"_qs);
    const ScriptRun next = project.script(u"up"_qs);
    ASSERT_EQ(next.exitCode, 0) << next.output.toStdString();
    EXPECT_THAT(next.output.toStdString(), HasSubstr("Die Beispieldaten der Demo-Praxis sind nicht vollständig angelegt"));
    EXPECT_THAT(next.output.toStdString(), HasSubstr("sie werden ergänzt"));
    EXPECT_EQ(project.counts(), kFilled);
    EXPECT_THAT(project.read(u"demo-practice"_qs).toStdString(), testing::StartsWith("ready "));
}

}  // namespace
}  // namespace halvex
