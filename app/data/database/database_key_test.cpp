/*
 * Checks key validation, the handling of database files and the legacy entry in secure storage.
 * The file tests build a database in a temporary directory, pass it to prepareDatabaseFile(), and
 * then look at the result, the log lines and the content. Reading the row 'kept' back under a
 * given key proves both that the key fits and that the data survived.
 */
#include "data/database/database_key.h"

#include "core/debug_log.h"
#include "data/database/sqlite_connection.h"
#include "data/services/secure_storage/secure_storage.h"
#include "test_support/test_util.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace halvex;
using namespace halvex::test;

namespace {

// The key statement comes first, before anything is written, so that the whole file is created
// under that key. The connection closes on return, which leaves the file free for the code under
// test.
void makeDatabase(const QString& path, const std::optional<QString>& key, bool wal = false) {
    db::SqliteConnection c(path);
    if (key) c.exec(DatabaseKeyService::pragmaKeyStatement(*key));
    if (wal) c.query(u"PRAGMA journal_mode=WAL;"_qs);
    c.exec(u"CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('kept');"_qs);
}

// With a wrong key the query throws, so a returned value also confirms the key.
QString readBack(const QString& path, const QString& key) {
    db::SqliteConnection c(path);
    c.exec(DatabaseKeyService::pragmaKeyStatement(key));
    return c.query(u"SELECT x FROM t"_qs).front().text(u"x");
}

}  // namespace

TEST(DatabaseKeyTest, StatementsAndKeyValidation) {
    const QString k = testKey('f');
    EXPECT_EQ(DatabaseKeyService::pragmaKeyStatement(k), u"PRAGMA key = \"x'"_qs + k + u"'\";"_qs);
    EXPECT_EQ(DatabaseKeyService::pragmaRekeyStatement(k), u"PRAGMA rekey = \"x'"_qs + k + u"'\";"_qs);
    EXPECT_TRUE(DatabaseKeyService::isValidKey(QString(64, u'A')));
    // Upper and lower case digits both pass; below, 63 and 65 digits fail on length and the last
    // text fails on its 'g'.
    EXPECT_TRUE(DatabaseKeyService::isValidKey(QString(32, u'0') + QString(32, u'e')));
    EXPECT_FALSE(DatabaseKeyService::isValidKey(QString(63, u'a')));
    EXPECT_FALSE(DatabaseKeyService::isValidKey(QString(65, u'a')));
    EXPECT_FALSE(DatabaseKeyService::isValidKey(QString(63, u'a') + u'g'));
    EXPECT_TRUE(DatabaseKeyService::isValidKey(DatabaseKeyService::key()));
    // Equal addresses show that both calls return the one cached string.
    EXPECT_EQ(&DatabaseKeyService::key(), &DatabaseKeyService::key());
}

TEST(DatabaseKeyTest, MissingFileIsFineAndNothingIsCreated) {
    auto dir = tempDir();
    const QString path = dir->filePath(u"none.db"_qs);
    EXPECT_TRUE(prepareDatabaseFile(path, testKey(), std::nullopt));
    // Opening a connection creates a file, as makeDatabase() relies on, so the existence check has
    // to come before any opening.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(DatabaseKeyTest, PlaintextFilesAreEncryptedInPlace) {
    // WAL mode is stored in the database file, so the second pass has to re-key a file that opens
    // in that mode.
    for (bool wal : {false, true}) {
        auto dir = tempDir();
        const QString path = dir->filePath(u"plain.db"_qs);
        makeDatabase(path, std::nullopt, wal);
        DebugLogCapture log;
        EXPECT_TRUE(prepareDatabaseFile(path, testKey(), std::nullopt)) << wal;
        EXPECT_TRUE(log.contains(u"🔐 Bestehende Datenbank verschluesselt (ohne Neuladen)."_qs));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Reads the raw bytes without SQLite: the plaintext header has to be gone from the disk.
        EXPECT_FALSE(f.read(16).startsWith("SQLite format 3"));
        EXPECT_EQ(readBack(path, testKey()), u"kept"_qs);
    }
}

// The three blocks share one file and depend on their order: it starts under key a, the second
// block moves it to b, and the third expects b to be still in force.
TEST(DatabaseKeyTest, KeyAndLegacyKeyCases) {
    auto dir = tempDir();
    const QString path = dir->filePath(u"enc.db"_qs);
    makeDatabase(path, testKey('a'));
    {
        DebugLogCapture log;
        EXPECT_TRUE(prepareDatabaseFile(path, testKey('a'), testKey('a')));
        // A file that already opens with the app key is left alone without a log line.
        EXPECT_TRUE(log.lines().isEmpty());
    }
    {
        DebugLogCapture log;
        EXPECT_TRUE(prepareDatabaseFile(path, testKey('b'), testKey('a')));
        EXPECT_EQ(log.lines(),
                  QStringList{u"🔐 Datenbank vom Geraete- auf den App-Schluessel umgestellt (ohne Neuladen)."_qs});
        EXPECT_EQ(readBack(path, testKey('b')), u"kept"_qs);
    }
    {
        DebugLogCapture log;
        EXPECT_FALSE(prepareDatabaseFile(path, testKey('c'), testKey('d')));
        EXPECT_EQ(
            log.lines(),
            QStringList{
                u"⚠️ Lokale Datenbank laesst sich mit keinem bekannten Schluessel oeffnen — sie wird verworfen und neu geladen."_qs});
        // Neither c nor d fits, and the refusal leaves the file readable under b.
        EXPECT_EQ(readBack(path, testKey('b')), u"kept"_qs);
    }
}

TEST(DatabaseKeyTest, RandomOrShortFilesAreLeftAlone) {
    // The second size is shorter than the 16 bytes that the header check asks for.
    for (int size : {4096, 7}) {
        auto dir = tempDir();
        const QString path = dir->filePath(u"junk.db"_qs);
        QByteArray junk(size, '\0');
        // The first byte is 7, not 'S', so the junk can't pass for a plaintext header.
        for (int i = 0; i < size; ++i) junk[i] = char((i * 131 + 7) % 251);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(junk);
        }
        DebugLogCapture log;
        EXPECT_FALSE(prepareDatabaseFile(path, testKey(), std::nullopt));
        EXPECT_TRUE(log.contains(
            u"⚠️ Lokale Datenbank laesst sich mit keinem bekannten Schluessel oeffnen — sie wird verworfen und neu geladen."_qs));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The log speaks of discarding the file, but prepareDatabaseFile() itself leaves every
        // byte in place.
        EXPECT_EQ(f.readAll(), junk);
    }
}

TEST(DatabaseKeyTest, LegacyEntryIsReadOnlyWhenValid) {
    InMemorySecureStorage storage;
    DatabaseKeyService keys(storage);
    EXPECT_FALSE(await(keys.legacyDeviceKey()).has_value());
    storage.entries.insert(u"local_database_key"_qs, u"short"_qs);
    EXPECT_FALSE(await(keys.legacyDeviceKey()).has_value());
    // The five characters of "short" are refused as a key, yet the entry is not removed.
    EXPECT_TRUE(storage.entries.contains(u"local_database_key"_qs));
    storage.entries.insert(u"local_database_key"_qs, testKey('c'));
    EXPECT_EQ(await(keys.legacyDeviceKey()), testKey('c'));
    await(keys.forgetLegacyDeviceKey());
    EXPECT_FALSE(storage.entries.contains(u"local_database_key"_qs));

    // From here storage throws on both calls; each failure becomes one log line, in call order,
    // and no exception reaches the test.
    storage.failReads = u"locked"_qs;
    storage.failRemoves = u"denied"_qs;
    DebugLogCapture log;
    EXPECT_FALSE(await(keys.legacyDeviceKey()).has_value());
    await(keys.forgetLegacyDeviceKey());
    EXPECT_EQ(log.lines(), (QStringList{u"⚠️ Alter Schluessel nicht lesbar: locked"_qs,
                                        u"⚠️ Alter Schluessel konnte nicht geloescht werden: denied"_qs}));
}
