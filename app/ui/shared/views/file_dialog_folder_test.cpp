// The file dialogs open where the last file was picked or saved on this device.
#include "ui/shared/views/file_dialog_folder.h"

#include "data/services/preferences/preferences.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/test_util.h"
#include "ui/shared/views/open_file_dialog.h"
#include "ui/shared/views/pdf/desktop_document_output.h"

#include <QDir>
#include <QQuickItem>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::await;

QString fallback() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

TEST(FileDialogFolderTest, TheFolderOfTheLastFileIsKeptWhileItExists) {
    InMemoryPreferences prefs;
    EXPECT_EQ(fileDialogStartFolder(&prefs), fallback()) << "nothing picked yet";
    auto dir = test::tempDir();
    ASSERT_TRUE(QDir(dir->path()).mkpath(u"Import"_qs));
    const QString folder = dir->filePath(u"Import"_qs);
    rememberFileDialogFolder(&prefs, folder + u"/patienten.csv"_qs);
    EXPECT_EQ(prefs.getString(u"file_dialog_last_folder"_qs), folder);
    EXPECT_EQ(fileDialogStartFolder(&prefs), folder);
    rememberFileDialogFolder(&prefs, QString());
    EXPECT_EQ(fileDialogStartFolder(&prefs), folder) << "no file, nothing kept";
    // A folder removed since: the dialogs open in the documents again.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(fileDialogStartFolder(&prefs), fallback());
    EXPECT_EQ(fileDialogStartFolder(nullptr), fallback());
}

// The open and the save dialogs as the program shows them: each opens in the folder of the file
// picked or saved before, whichever dialog that was.
class FileDialogStartTest : public test::DialogWindowTest {
protected:
    // The dialog on top, answered as its chooser answers with a file.
    static QUrl folderOfTop(QQuickItem* dialog) { return dialog->property("folder").toUrl(); }
    static void answer(QQuickItem* dialog, const QString& path) {
        DialogHost::shared().closeDialogOf(dialog, QUrl::fromLocalFile(path).toString(), true);
    }
};

TEST_F(FileDialogStartTest, EachDialogOpensWhereTheLastFileWasPickedOrSaved) {
    auto dir = test::tempDir();
    for (const char* name : {"start", "Import", "Export"}) ASSERT_TRUE(QDir(dir->path()).mkpath(QString::fromLatin1(name)));
    const QString start = dir->filePath(u"start"_qs), import = dir->filePath(u"Import"_qs),
                  exports = dir->filePath(u"Export"_qs);
    rememberFileDialogFolder(start + u"/alt.csv"_qs);

    auto picking = pickLocalFile(u"Datei auswählen"_qs, u"CSV (*.csv)"_qs);
    QQuickItem* open = dialogNamed(u"openFileDialog"_qs);
    ASSERT_TRUE(open);
    EXPECT_EQ(folderOfTop(open), QUrl::fromLocalFile(start));
    EXPECT_EQ(open->property("chooser").value<QObject*>()->property("currentFolder").toUrl(), QUrl::fromLocalFile(start));
    answer(open, import + u"/patienten.csv"_qs);
    EXPECT_EQ(await(std::move(picking)), import + u"/patienten.csv"_qs);

    // The export's save dialog opens where the import's file was picked; its folder is then the next start.
    DocumentOutput::setShared(std::make_shared<DesktopDocumentOutput>(
        []() -> QCoro::Task<std::vector<PrinterInfo>> { co_return std::vector<PrinterInfo>{}; }));
    auto saving = DocumentOutput::shared()->save(u"DATEV-Export speichern"_qs, u"EXTF.csv"_qs, u"csv"_qs, "a;b");
    QQuickItem* save = dialogNamed(u"pdfSaveDialog"_qs);
    ASSERT_TRUE(save);
    EXPECT_EQ(folderOfTop(save), QUrl::fromLocalFile(import));
    answer(save, exports + u"/EXTF.csv"_qs);
    EXPECT_TRUE(await(std::move(saving)));
    DocumentOutput::setShared(nullptr);

    auto again = pickLocalFile(u"Kalender auswählen"_qs, u"ICS (*.ics)"_qs);
    open = dialogNamed(u"openFileDialog"_qs);
    ASSERT_TRUE(open);
    EXPECT_EQ(folderOfTop(open), QUrl::fromLocalFile(exports));
    DialogHost::shared().closeDialogOf(open);
    EXPECT_EQ(await(std::move(again)), std::nullopt);
    // A cancelled dialog keeps the folder.
    EXPECT_EQ(fileDialogStartFolder(), exports);
}

}  // namespace
}  // namespace halvex
