// What the program's QML files name by text (pictures, dialogs opened by name) exists among its
// resources.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

int forEachView(const std::function<void(const QString& file, const QString& text)>& visit) {
    int views = 0;
    QDirIterator it(u":/qt/qml/Halvex"_qs, {u"*.qml"_qs}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        ++views;
        visit(file.fileName(), QString::fromUtf8(file.readAll()));
    }
    return views;
}

// Every capture of the pattern's first group in every view.
std::vector<std::pair<QString, QString>> namedIn(const QRegularExpression& pattern) {
    std::vector<std::pair<QString, QString>> found;
    const int views = forEachView([&](const QString& file, const QString& text) {
        for (auto m = pattern.globalMatch(text); m.hasNext();) found.emplace_back(file, m.next().captured(1));
    });
    EXPECT_GT(views, 100);
    return found;
}

TEST(ViewReferences, EveryPictureAViewNamesIsAResource) {
    static const QRegularExpression address(uR"re("(?:asset://)?(assets/[^"]+\.(?:webp|png|jpg|svg))")re"_qs);
    const auto named = namedIn(address);
    EXPECT_GT(named.size(), 5u);
    for (const auto& [file, path] : named)
        EXPECT_TRUE(QFile::exists(u":/"_qs + path)) << path.toStdString() << " in " << file.toStdString();
}

// A bare dialog name is looked up among the shared views (as the dialog host does), a full address as
// it stands.
TEST(ViewReferences, EveryDialogAViewOpensByNameExists) {
    static const QRegularExpression call(uR"re(DialogHost\.showDialog\(\s*"([^"]+)")re"_qs);
    const auto named = namedIn(call);
    EXPECT_GT(named.size(), 5u);
    for (const auto& [file, name] : named) {
        const QString path = name.startsWith(u"qrc:"_qs) ? name.mid(3)
                                                         : u":/qt/qml/Halvex/ui/shared/views/"_qs + name + u".qml"_qs;
        EXPECT_TRUE(QFile::exists(path)) << name.toStdString() << " in " << file.toStdString();
    }
}

}  // namespace
