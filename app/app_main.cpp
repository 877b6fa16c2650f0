#include "app_main.h"

#include "core/debug_log.h"
#include "data/database/app_database.h"
#include "data/database/database_key.h"
#include "data/database/migrations.h"
#include "data/database/schema.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/secure_storage/platform/linux/platform_secure_storage.h"
#include "ui/shared/theme/app_fonts.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QStandardPaths>
#include <QTimer>

#include <qcoro/qcorotask.h>

namespace halvex {

namespace {

struct StartupState {
    std::unique_ptr<SecureStorage> storage;
    std::unique_ptr<db::AppDatabase> database;
    std::unique_ptr<BackendClient> backend;
};

StartupState& state() {
    static StartupState s;
    return s;
}

QString appDataDir() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return dir;
}

QString databasePath() {
    const QString dir = appDataDir() + u"/databases"_qs;
    QDir().mkpath(dir);
    return dir + u"/app_database.db"_qs;
}

void deleteDatabaseFiles(const QString& path) {
    for (const auto& suffix : {u""_qs, u"-wal"_qs, u"-shm"_qs, u"-journal"_qs}) QFile::remove(path + suffix);
}

QCoro::Task<std::unique_ptr<db::AppDatabase>> openDatabase(DatabaseKeyService& keys, const QString& path) {
    const QString key = DatabaseKeyService::key();
    const auto legacy = co_await keys.legacyDeviceKey();
    const bool prepared = prepareDatabaseFile(path, key, legacy);
    if (prepared && legacy) co_await keys.forgetLegacyDeviceKey();
    debugLog(prepared ? u"🔐 Lokale Datenbank wird verschluesselt geoeffnet."_qs
                      : u"🧹 Lokale Datenbank passt nicht zum Schluessel — sie wird neu aufgebaut."_qs);
    co_return co_await db::AppDatabase::databaseBuilder(path)
        .addMigrations(db::appMigrations())
        .setConfigure([key](db::SqliteConnection& c) {
            c.query(DatabaseKeyService::pragmaKeyStatement(key));
            c.query(u"PRAGMA journal_mode=WAL;"_qs);
            c.query(u"PRAGMA busy_timeout=5000;"_qs);
        })
        .build();
}

QCoro::Task<void> start(QQmlApplicationEngine* engine, bool exitAfterOpen) {
    auto& s = state();
    s.storage = co_await createPlatformSecureStorage(appDataDir(), DatabaseKeyService::key());
    DatabaseKeyService keys(*s.storage);
    const QString path = databasePath();
    QString status;
    for (int attempt = 0; attempt < 2 && !s.database; ++attempt) {
        try {
            s.database = co_await openDatabase(keys, path);
        } catch (const std::exception& e) {
            debugLog(u"❌ Lokale Datenbank konnte nicht geoeffnet werden: "_qs + QString::fromUtf8(e.what()));
            deleteDatabaseFiles(path);
            status = QString::fromUtf8(e.what());
        }
    }
    int version = 0;
    if (s.database) {
        version = co_await s.database->core()->run([](db::SqliteConnection& c) { return c.userVersion(); });
        status = u"Lokale Datenbank: "_qs + path + u" (Version "_qs + QString::number(version) + u')';
    }
    const BackendConfig backend = BackendConfig::fromBuildSettings();
    if (backend.isConfigured()) {
        s.backend = std::make_unique<BackendClient>(backend, *s.storage);
        co_await s.backend->auth().initialize();
        const auto session = s.backend->auth().currentSession();
        status += u"\nBackend: "_qs + backend.url + u" – "_qs +
                  (session ? u"angemeldet als "_qs + session->email() : u"nicht angemeldet"_qs);
    }
    debugLog(u"ℹ️ "_qs + status);
    engine->rootContext()->setContextProperty(u"startupStatus"_qs, status);
    if (exitAfterOpen) QCoreApplication::exit(s.database ? 0 : 1);
}

}  // namespace

bool appMain(const QStringList& arguments, HostMessenger*, QQmlApplicationEngine& engine) {
    const bool exitAfterOpen = arguments.contains(u"--exit-after-open"_qs);
    if (!appFontsLoaded()) debugLog(u"⚠️ Nicht alle Schriften der Anwendung konnten geladen werden."_qs);
    // Qt 6.4 does not search the resource root of QML modules by itself.
    engine.addImportPath(u"qrc:/qt/qml"_qs);
    engine.rootContext()->setContextProperty(u"startupStatus"_qs, u"Start…"_qs);
    engine.load(QUrl(u"qrc:/qt/qml/Halvex/ui/shared/main/Main.qml"_qs));
    QTimer::singleShot(0, &engine, [&engine, exitAfterOpen] { auto t = start(&engine, exitAfterOpen); });
    return !engine.rootObjects().isEmpty();
}

}  // namespace halvex
