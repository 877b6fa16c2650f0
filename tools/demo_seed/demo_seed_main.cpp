// Fills a practice at the backend with the demo practice, through the application's own write path:
// signs in as the practice's user (password on the first line of standard input), loads the practice
// into a throwaway local cache and runs the demo seeder, which reuses what the practice holds: a run that
// was cut short is completed by the next. Exit code 0 when everything stands, 1 when something could not be
// written (the next run adds it).
//
//   halvex-demo-seed --email admin@example.com < password-file
#include "data/database/app_database.h"
#include "data/database/database_key.h"
#include "data/database/migrations.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_config.h"
#include "data/services/demo_data/demo_practice_setup.h"
#include "data/services/secure_storage/secure_storage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <exception>

using namespace halvex;

namespace {

BackendConfig backendConfig() {
    BackendConfig c = BackendConfig::fromBuildSettings();
    if (qEnvironmentVariableIsSet("HALVEX_BACKEND_URL")) c.url = qEnvironmentVariable("HALVEX_BACKEND_URL");
    while (c.url.endsWith(u'/')) c.url.chop(1);
    if (qEnvironmentVariableIsSet("HALVEX_PUBLISHABLE_KEY"))
        c.publishableKey = qEnvironmentVariable("HALVEX_PUBLISHABLE_KEY");
    return c;
}

QCoro::Task<bool> run(QString email, QString password, QString databasePath) {
    InMemorySecureStorage storage;
    BackendClient client(backendConfig(), storage);
    co_await client.auth().signInWithPassword(email, password);
    const QString key = DatabaseKeyService::key();
    auto database = co_await db::AppDatabase::databaseBuilder(databasePath)
                        .addMigrations(db::appMigrations())
                        .setConfigure([key](db::SqliteConnection& c) {
                            c.query(DatabaseKeyService::pragmaKeyStatement(key));
                            c.query(u"PRAGMA journal_mode=WAL;"_qs);
                        })
                        .build();
    std::exception_ptr error;
    bool complete = false;
    try {
        complete = co_await seedDemoPractice(client, *database);
    } catch (...) {
        error = std::current_exception();
    }
    co_await database->core()->close();
    if (error) std::rethrow_exception(error);
    co_return complete;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Fills a practice with the demo practice; the password is read from standard input."_qs);
    parser.addHelpOption();
    const QCommandLineOption emailOption(u"email"_qs, u"E-mail address of the practice's user."_qs, u"address"_qs);
    parser.addOption(emailOption);
    parser.process(app);
    const QString email = parser.value(emailOption);
    if (email.isEmpty()) {
        std::fputs("--email is required\n", stderr);
        return 2;
    }
    const QString password = QTextStream(stdin).readLine();
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fputs("no temporary folder\n", stderr);
        return 1;
    }
    try {
        if (!QCoro::waitFor(run(email, password, dir.filePath(u"demo_seed.db"_qs)))) {
            std::fputs("Demo-Praxis nicht vollständig gefüllt: nicht jeder Datensatz konnte geschrieben werden.\n", stderr);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Demo-Praxis konnte nicht gefüllt werden: %s\n", e.what());
        return 1;
    }
    return 0;
}
