#pragma once

#include <QString>

#include <optional>

namespace halvex {

// Where the local database lives: "app_database.db" in the folder "databases" of the application-support
// folder; older builds kept it in a "databases" folder below a fixed base folder (never the working
// directory).
struct DatabaseLocation {
    QString folder;        // <application support>/databases
    QString legacyFolder;  // <legacy base>/databases

    static inline const QString kFileName = QStringLiteral("app_database.db");
    QString currentPath() const { return folder + u'/' + kFileName; }
    QString legacyPath() const { return legacyFolder + u'/' + kFileName; }

    // The program's folders: the application-support folder and, as the legacy base, the organisation's
    // data folder beside it (the generic data folder joined with "halvex").
    static DatabaseLocation standard();
};

struct ResolvedDatabase {
    QString path;
    std::optional<QString> takenOverFrom;  // the legacy file copied to `path`
};

// The current database path (its folder created). When no current file exists and no start-up reset
// happened, a legacy file with the SQLite header is copied with its uncheckpointed changes (the copy is
// checkpointed into one file; the legacy file stays until finishLegacyTakeover); a legacy file without
// the header is deleted with its companions. Errors of the takeover are written and otherwise ignored.
ResolvedDatabase resolveDatabasePath(const DatabaseLocation& location, bool localDatabaseReset);

// After the taken-over copy was opened encrypted: deletes the plaintext legacy file and its companions.
// Does nothing while the current file still reads as plaintext.
void finishLegacyTakeover(const QString& legacyPath, const QString& currentPath);

// The SQLite header test: the first 16 bytes begin with "SQLite format 3"; a read error counts as false.
bool looksLikeSqliteDatabase(const QString& path);

// Deletes the file and its "-wal", "-shm" and "-journal" companions, in this order; a failure is written
// and the next file is still deleted.
void deleteDatabaseFiles(const QString& path);

}  // namespace halvex
