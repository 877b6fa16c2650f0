/*
 * Finds the path of the local database and, when none is there yet, brings over the file from an
 * older location. The legacy file is copied to a staging name beside the target, its log is merged
 * in, and a rename puts it in place. Deleting the legacy file is a separate later call, to be made
 * once the new database has opened.
 */
#include "data/di/database_location.h"

#include "core/debug_log.h"
#include "data/database/sqlite_connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace halvex {

namespace {
const QStringList& companionSuffixes() {
    static const QStringList s{u""_qs, u"-wal"_qs, u"-shm"_qs, u"-journal"_qs};
    return s;
}
}  // namespace

DatabaseLocation DatabaseLocation::standard() {
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return {support + u"/databases"_qs, generic + u"/halvex/databases"_qs};
}

bool looksLikeSqliteDatabase(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // An empty or shorter file fails the test, and so does an encrypted one, whose header isn't
    // readable.
    return QString::fromLatin1(f.read(16)).startsWith(u"SQLite format 3"_qs);
}

void deleteDatabaseFiles(const QString& path) {
    for (const QString& suffix : companionSuffixes()) {
        const QString file = path + suffix;
        // exists() follows links and is false for a broken one, hence the second test.
        if (!QFileInfo::exists(file) && !QFileInfo(file).isSymLink()) continue;
        QFile f(file);
        if (!f.remove()) debugLog(u"⚠️ Konnte "_qs + file + u" nicht loeschen: "_qs + f.errorString());
    }
}

ResolvedDatabase resolveDatabasePath(const DatabaseLocation& location, bool localDatabaseReset) {
    QDir().mkpath(location.folder);
    ResolvedDatabase result{location.currentPath(), std::nullopt};
    // A reset leaves the legacy file where it is and starts without its data.
    if (QFileInfo::exists(result.path) || localDatabaseReset) return result;
    const QString legacy = location.legacyPath();
    try {
        if (!QFileInfo(legacy).isFile()) return result;
        if (!looksLikeSqliteDatabase(legacy)) {
            deleteDatabaseFiles(legacy);
            debugLog(u"🧹 Kaputte Alt-DB gelöscht (Neuaufbau): "_qs + legacy);
            return result;
        }
        // The main file and its write-ahead log together; the copy is checkpointed into one file so that
        // re-keying it keeps every change.
        const QString staging = result.path + u".takeover"_qs;
        // QFile::copy does not overwrite, so remains of an interrupted run would make it fail.
        deleteDatabaseFiles(staging);
        if (!QFile::copy(legacy, staging)) throw std::runtime_error("the legacy file could not be copied");
        if (QFileInfo::exists(legacy + u"-wal"_qs) && !QFile::copy(legacy + u"-wal"_qs, staging + u"-wal"_qs))
            throw std::runtime_error("the legacy write-ahead log could not be copied");
        {
            // The inner block closes the connection before the files are moved.
            db::SqliteConnection c(staging);
            c.query(u"PRAGMA wal_checkpoint(TRUNCATE);"_qs);
            // Leaves WAL mode, so the single file is complete without companions.
            c.query(u"PRAGMA journal_mode=DELETE;"_qs);
        }
        QFile::remove(staging + u"-wal"_qs);
        QFile::remove(staging + u"-shm"_qs);
        // Comes last, so the current path never holds a half-made copy.
        if (!QFile::rename(staging, result.path)) throw std::runtime_error("the copy could not be moved into place");
        result.takenOverFrom = legacy;
        debugLog(u"📦 Lokale DB vom alten CWD-Pfad übernommen: "_qs + legacy + u" → "_qs + result.path);
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Alt-DB-Übernahme fehlgeschlagen (Neuaufbau): "_qs + QString::fromUtf8(e.what()));
        // The path is still returned, but without takenOverFrom, so the caller goes on without the
        // old data.
        deleteDatabaseFiles(result.path + u".takeover"_qs);
    }
    return result;
}

void finishLegacyTakeover(const QString& legacyPath, const QString& currentPath) {
    if (looksLikeSqliteDatabase(currentPath)) return;  // not encrypted: keep the only readable copy
    deleteDatabaseFiles(legacyPath);
    debugLog(u"🧹 Unverschluesselte Alt-DB nach der Uebernahme geloescht."_qs);
}

}  // namespace halvex
