#pragma once

#include "data/database/app_database.h"
#include "data/database/database_key.h"
#include "data/database/migrations.h"
#include "test_support/test_util.h"

#include <QTemporaryDir>

#include <memory>

namespace halvex::test {

// Opens (creating when new) an encrypted database file with a test key, as the application does.
inline std::unique_ptr<db::AppDatabase> openTestDatabase(const QString& path, const QString& key = testKey()) {
    return await(db::AppDatabase::databaseBuilder(path)
                     .addMigrations(db::appMigrations())
                     .setConfigure([key](db::SqliteConnection& c) {
                         c.query(DatabaseKeyService::pragmaKeyStatement(key));
                         c.query(QStringLiteral("PRAGMA journal_mode=WAL;"));
                         c.query(QStringLiteral("PRAGMA busy_timeout=5000;"));
                     })
                     .build());
}

struct DatabaseFixture {
    std::unique_ptr<QTemporaryDir> dir = tempDir();
    QString path = dir->filePath(QStringLiteral("app_database.db"));
    std::unique_ptr<db::AppDatabase> db = openTestDatabase(path);

    // Runs raw SQL on the database's worker.
    std::vector<db::SqlRow> sql(const QString& text, db::SqlParams params = {}) {
        return await(db->core()->run([text, params](db::SqliteConnection& c) { return c.query(text, params); }));
    }
};

// Counts table announcements on a database's change stream.
struct ChangeRecorder {
    QStringList names;
    Subscription sub;
    explicit ChangeRecorder(const db::AppDatabase& d)
        : sub(d.changeListener().listen([this](const QString& n) { names << n; })) {}
};

}  // namespace halvex::test
