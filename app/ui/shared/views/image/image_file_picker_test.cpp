/*
 * Tests the picture picker through the file chooser that the dialog really opens, instead of
 * answering the dialog directly. A test starts the pick, waits for the chooser to show, selects a
 * file or not, accepts or rejects, and awaits the result last, since the pick stays suspended
 * until the dialog closes. The final test checks the extension rule by itself, without a window.
 */
#include "ui/shared/views/image/image_file_picker.h"

#include "core/debug_log.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/test_util.h"
#include "ui/shared/views/dialog_host.h"

#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <gtest/gtest.h>

namespace halvex {
namespace {

class ImageFilePickerTest : public test::DialogWindowTest {
protected:
    // The file chooser of the open picture dialog, once it shows.
    static QObject* openChooser() {
        QObject* chooser = nullptr;
        // The open views are read anew on each turn, as the dialog may not be there yet. After
        // 20000 ms the last state is returned, possibly null, which is why the callers assert it.
        test::spinUntil([&] {
            const auto views = DialogHost::shared().openViews();
            chooser = views.isEmpty() ? nullptr : views.last()->property("chooser").value<QObject*>();
            return chooser && chooser->property("visible").toBool();
        }, 20000);
        return chooser;
    }

    // Chooses a file inside the open dialog as a click in its file list does.
    void choose(QObject* chooser, const QString& path) {
        QObject* impl = nullptr;
        // The implementation object may hang below the window or below the chooser, so both trees
        // are searched by class name.
        QObjectList all = window->findChildren<QObject*>();
        all += chooser->findChildren<QObject*>();
        for (QObject* o : all)
            if (o->inherits("QQuickFileDialogImpl")) impl = o;
        // A failed ASSERT only leaves this helper, which must return void for it; the calling test
        // runs on.
        ASSERT_TRUE(impl) << "no file dialog shown";
        impl->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(path).path()));
        ASSERT_TRUE(impl->setProperty("selectedFile", QUrl::fromLocalFile(path)));
    }
};

TEST_F(ImageFilePickerTest, TheChosenFileIsReadWithItsExtension) {
    auto dir = test::tempDir();
    const QString path = dir->filePath(u"Praxis.Logo.JPG"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xFF\xD8\xFF\xE0 not decoded here");
    file.close();

    auto pick = pickImageFile();
    QObject* chooser = openChooser();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->property("fileMode").toInt(), 0);  // one file to open
    EXPECT_EQ(chooser->property("title").toString(), u"Bild auswählen"_qs);
    EXPECT_TRUE(chooser->property("nameFilters").toStringList().join(u' ').contains(u"*.heic"_qs));
    choose(chooser, path);
    ASSERT_TRUE(QMetaObject::invokeMethod(chooser, "accept"));

    const std::optional<PickedImage> picked = test::await(std::move(pick));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->bytes, QByteArray("\xFF\xD8\xFF\xE0 not decoded here"));
    // Only the part after the last dot counts and its case is kept: Praxis.Logo.JPG gives JPG, not
    // Logo.JPG or jpg.
    EXPECT_EQ(picked->extension, u"JPG"_qs);
    EXPECT_EQ(DialogHost::shared().openCount(), 0);
}

TEST_F(ImageFilePickerTest, CancelledOrEmptyFilesPickNothing) {
    auto cancelled = pickImageFile();
    QObject* chooser = openChooser();
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(QMetaObject::invokeMethod(chooser, "reject"));
    // Rejecting is an ordinary outcome: the flow completes with no value instead of throwing.
    EXPECT_EQ(test::await(std::move(cancelled)), std::nullopt);
    EXPECT_EQ(DialogHost::shared().openCount(), 0);

    auto dir = test::tempDir();
    const QString path = dir->filePath(u"leer.png"_qs);
    QFile file(path);
    // Opening for writing creates the file, so it exists with zero bytes.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Starts after the cancelled pick, so the lines it holds come from the empty file.
    DebugLogCapture log;
    auto empty = pickImageFile();
    chooser = openChooser();
    ASSERT_TRUE(chooser);
    choose(chooser, path);
    QMetaObject::invokeMethod(chooser, "accept");
    EXPECT_EQ(test::await(std::move(empty)), std::nullopt);
    // Cancelling and an empty file give the same result; the log line is what tells them apart.
    EXPECT_TRUE(log.lines().contains(u"❌ Bildauswahl: keine Bytes (Plattform nicht unterstuetzt?)"_qs));
}

TEST(OfficeImageUploader, TheExtensionIsTheTextAfterTheLastDot) {
    // A name without a dot comes back whole, "ohnepunkt", while "x." ends in its dot and gives an
    // empty extension.
    const std::pair<QString, QString> cases[] = {
        {u"bild.png"_qs, u"png"_qs}, {u"a.b.JPEG"_qs, u"JPEG"_qs}, {u"ohnepunkt"_qs, u"ohnepunkt"_qs}, {u"x."_qs, u""_qs}};
    for (const auto& [name, extension] : cases) EXPECT_EQ(OfficeImageUploader::extensionOf(name), extension) << name.toStdString();
}

}  // namespace
}  // namespace halvex
