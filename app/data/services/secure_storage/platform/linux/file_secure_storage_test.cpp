/*
 * Runs the file store against a real temporary directory and checks the bytes on disk, what a
 * second object reads back and what happens under another key. The steps build on each other,
 * since each one works on the file the step before left.
 */
#include "data/services/secure_storage/platform/linux/file_secure_storage.h"

#include "test_support/test_util.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::await;

TEST(FileSecureStorageTest, KeepsEntriesEncipheredInAnOwnerOnlyFile) {
    auto dir = test::tempDir();
    // The path lies one folder deeper than the temporary directory, which covers the folder
    // creation in save.
    const QString path = dir->filePath(u"support/secure_storage.bin"_qs);
    FileSecureStorage storage(path, test::testKey());
    // Without a file a read gives none and does not throw.
    EXPECT_EQ(await(storage.read(u"halvex.auth.session"_qs)), std::nullopt);
    await(storage.write(u"halvex.auth.session"_qs, u"{\"access_token\":\"geheim-token\"}"_qs));
    await(storage.write(u"second"_qs, u"zwei"_qs));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("HVS1"));
    EXPECT_FALSE(bytes.contains("geheim-token"));
    // The mask drops the owner's bits, so the check covers group and others alone.
    EXPECT_EQ(QFileInfo(path).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // A fresh object has no entries of its own, so these values must come from the file.
    FileSecureStorage reopened(path, test::testKey());
    EXPECT_EQ(await(reopened.read(u"halvex.auth.session"_qs)), u"{\"access_token\":\"geheim-token\"}"_qs);
    await(reopened.remove(u"halvex.auth.session"_qs));
    EXPECT_EQ(await(reopened.read(u"halvex.auth.session"_qs)), std::nullopt);
    EXPECT_EQ(await(reopened.read(u"second"_qs)), u"zwei"_qs);
}

TEST(FileSecureStorageTest, AnotherKeyCannotReadTheFileAndAWriteStartsAfresh) {
    auto dir = test::tempDir();
    const QString path = dir->filePath(u"secure_storage.bin"_qs);
    FileSecureStorage a(path, test::testKey('a'));
    await(a.write(u"k"_qs, u"v"_qs));
    FileSecureStorage b(path, test::testKey('b'));
    EXPECT_THROW(await(b.read(u"k"_qs)), SecureStorageError);
    await(b.write(u"k"_qs, u"w"_qs));
    EXPECT_EQ(await(b.read(u"k"_qs)), u"w"_qs);
    // The write under b replaced the file, so now the first key is the one that fails.
    EXPECT_THROW(await(a.read(u"k"_qs)), SecureStorageError);
    EXPECT_THROW(FileSecureStorage(path, u"abc"_qs), SecureStorageError);
}

}  // namespace
}  // namespace halvex
