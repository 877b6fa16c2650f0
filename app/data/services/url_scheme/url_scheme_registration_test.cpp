/*
 * Checks the escaping of paths for the Exec key and a full registration with the real xdg-mime.
 * The second test redirects the user's data and config folders to a temporary directory through
 * the environment, so the tester's own handlers stay untouched, and it is skipped where xdg-mime
 * is not installed.
 */
#include "data/services/url_scheme/url_scheme_registration.h"

#include "test_support/test_util.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(UrlScheme, ExecArgumentsAreEscaped) {
    // The expected values are C++ literals, so each pair of backslashes stands for one: the last
    // path's single backslash is expected as four, doubled once inside the quotes and once as a
    // string value.
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        {u"/opt/halvex/halvex"_qs, u"/opt/halvex/halvex"_qs},
        {u"/home/anna/Praxis Programme/halvex"_qs, u"\"/home/anna/Praxis Programme/halvex\""_qs},
        {u"/opt/100%/halvex"_qs, u"/opt/100%%/halvex"_qs},
        {u"/opt/$HOME/`x`/halvex"_qs, u"\"/opt/\\\\$HOME/\\\\`x\\\\`/halvex\""_qs},
        {u"/opt/a\"b/halvex"_qs, u"\"/opt/a\\\\\"b/halvex\""_qs},
        {u"/opt/back\\slash"_qs, u"\"/opt/back\\\\\\\\slash\""_qs},
        {u"/opt/new\nline"_qs, std::nullopt},
    };
    for (const auto& [path, exec] : cases) EXPECT_EQ(desktopExecArgument(path), exec) << path.toStdString();
    const auto entry = urlSchemeDesktopEntry(u"/opt/halvex/halvex"_qs);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->contains(u"\nExec=/opt/halvex/halvex %u\n"_qs));
    EXPECT_TRUE(entry->contains(u"\nMimeType=x-scheme-handler/de.halvex.praxis;\n"_qs));
}

TEST(UrlScheme, RegisteredForTheUserWithXdgMime) {
    const QString xdgMime = QStandardPaths::findExecutable(u"xdg-mime"_qs);
    if (xdgMime.isEmpty()) GTEST_SKIP() << "xdg-mime is not installed";
    auto dir = test::tempDir();
    const QByteArray oldData = qgetenv("XDG_DATA_HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir->path() + u"/data"_qs));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir->path() + u"/config"_qs));
    // wait keeps its default of true, so mimeapps.list is already written when the second call
    // reads it.
    const UrlSchemeRegistration r{dir->path() + u"/data/applications"_qs, u"/opt/Praxis Programme/halvex"_qs, xdgMime,
                                  dir->path() + u"/config/mimeapps.list"_qs};
    const UrlSchemeResult first = registerPraxisUrlScheme(r);
    const UrlSchemeResult second = registerPraxisUrlScheme(r);  // already current: nothing runs
    QProcess query;
    query.start(xdgMime, {u"query"_qs, u"default"_qs, u"x-scheme-handler/de.halvex.praxis"_qs});
    query.waitForFinished(5000);
    // The environment is restored before the first assertion that can leave the test, so a failure
    // does not redirect later tests. A variable that was empty is unset.
    for (const auto& [name, old] : {std::pair{"XDG_DATA_HOME", oldData}, std::pair{"XDG_CONFIG_HOME", oldConfig}})
        old.isEmpty() ? qunsetenv(name) : qputenv(name, old);
    EXPECT_EQ(first, UrlSchemeResult::Registered);
    EXPECT_EQ(second, UrlSchemeResult::Current);
    EXPECT_EQ(query.readAllStandardOutput().trimmed(), "de.halvex.praxis.desktop");
    QFile entry(dir->path() + u"/data/applications/de.halvex.praxis.desktop"_qs);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("Exec=\"/opt/Praxis Programme/halvex\" %u"));
}

}  // namespace
}  // namespace halvex
