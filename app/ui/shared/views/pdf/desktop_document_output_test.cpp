/*
 * Drives the save flow through the real file dialog in a test window, and checks the rules for the
 * resulting path separately in a table. The fixture makes a DesktopDocumentOutput with a temporary
 * folder the shared output, so the code under test reaches it without being handed it. Each dialog
 * test starts an operation without awaiting it, operates the dialog through saveAs(), and awaits
 * the result only afterwards; awaiting first would block before anyone had typed a name.
 */
#include "ui/shared/views/pdf/desktop_document_output.h"
#include "ui/shared/views/pdf/save_target.h"

#include "data/services/gkv_documents_pdf/gkv_back_side_pdf_service_impl.h"
#include "data/services/pdf/pdf_layout.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/item_clicks.h"
#include "test_support/pdf_tools.h"
#include "test_support/recording_documents.h"
#include "test_support/test_util.h"
#include "ui/office/screens/invoice/views/invoice_gkv_tab_model.h"
#include "utils/pdf_print_utils.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace halvex {
namespace {

using test::await;

// An absolute path typed into the dialog arrives after the dialog's own folder, so "/home/ina/"
// plus "/tmp/ablage/Brief.pdf" must give the typed path alone. The extension is compared without
// regard to case, and a different one is kept and extended: "Brief.txt" becomes "Brief.txt.pdf".
// Blank names and addresses that are not local files give an empty path.
TEST(SavedFilePathTest, TheDialogsAnswerNamesTheFileWithItsExtension) {
    struct Case {
        QString answer, extension, path;
    };
    const Case cases[] = {
        {u"file:///home/ina/Befund.pdf"_qs, u"pdf"_qs, u"/home/ina/Befund.pdf"_qs},
        {u"file:///home/ina/Brief%20an%20Kasse"_qs, u"pdf"_qs, u"/home/ina/Brief an Kasse.pdf"_qs},
        // Qt Quick's dialog: its folder, "/" and the typed name, as a plain path.
        {u"/home/ina/Brief an Kasse.pdf"_qs, u"pdf"_qs, u"/home/ina/Brief an Kasse.pdf"_qs},
        {u"/home/ina/unter/Brief.pdf"_qs, u"pdf"_qs, u"/home/ina/unter/Brief.pdf"_qs},
        {u"/home/ina//tmp/ablage/Brief.pdf"_qs, u"pdf"_qs, u"/tmp/ablage/Brief.pdf"_qs},
        {u"//Brief.pdf"_qs, u"pdf"_qs, u"/Brief.pdf"_qs},
        {u"/home/ina/Brief.PDF"_qs, u"pdf"_qs, u"/home/ina/Brief.PDF"_qs},
        {u"/home/ina/Brief.txt"_qs, u"pdf"_qs, u"/home/ina/Brief.txt.pdf"_qs},
        {u"/home/ina/Brief."_qs, u"pdf"_qs, u"/home/ina/Brief.pdf"_qs},
        {u"/home/ina/  Brief  .pdf"_qs, u"pdf"_qs, u"/home/ina/Brief.pdf"_qs},
        {u"/home/ina/GKV-7"_qs, u"csv"_qs, u"/home/ina/GKV-7.csv"_qs},
        {u"/home/ina/ .pdf"_qs, u"pdf"_qs, QString()},
        {u""_qs, u"pdf"_qs, QString()},
        {u"https://example.org/Befund.pdf"_qs, u"pdf"_qs, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(savedFilePath(c.answer, c.extension), c.path) << c.answer.toStdString();
}

// The save dialog as a person uses it: Qt Quick's own file dialog, a name typed into its field, its
// "Speichern" clicked.
class SaveDialogTest : public test::DialogWindowTest {
protected:
    void SetUp() override {
        DialogWindowTest::SetUp();
        // The keys go to the active window only.
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        dir = test::tempDir();
        // The empty printer list keeps the machine's own printers out of the test; the null job
        // becomes the default in the constructor.
        DocumentOutput::setShared(std::make_shared<DesktopDocumentOutput>(
            []() -> QCoro::Task<std::vector<PrinterInfo>> { co_return std::vector<PrinterInfo>{}; }, nullptr,
            dir->path()));
    }
    void TearDown() override {
        // The shared output outlasts a single test, so it is reset before the window is torn down.
        DocumentOutput::setShared(nullptr);
        DialogWindowTest::TearDown();
    }

    // The visible item under the window's content with the object name, or with the text when the name
    // is empty (the file dialog's own buttons have no names).
    QQuickItem* find(const QString& name, const QString& text = {}) const {
        QQuickItem* found = nullptr;
        // Walks depth first and stops at the first match, because each call checks found on entry.
        // An invisible item ends its branch, so controls inside a hidden dialog are not picked up.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (found || !item->isVisible()) return;
            if ((!name.isEmpty() && item->objectName() == name) ||
                (name.isEmpty() && item->inherits("QQuickAbstractButton") && item->property("text").toString() == text)) {
                found = item;
                return;
            }
            for (QQuickItem* child : item->childItems()) walk(child);
        };
        walk(window->contentItem());
        return found;
    }
    void click(QQuickItem* item) const { test::clickWhenShown(window.get(), item); }
    // Types the name over the proposed one and clicks "Speichern".
    void saveAs(const QString& typed) {
        QQuickItem* field = nullptr;
        // The assignment inside the condition keeps the field that ended the wait, so it need not
        // be searched for again.
        ASSERT_TRUE(test::spinUntil([&] { return (field = find(u"fileNameTextField"_qs)) != nullptr; }));
        // Once the dialog stands still (it opens with a transition).
        QPointF at(-1, -1);
        // Compares two samples about 30 ms apart: for heights 80, 60, 60 the third call succeeds.
        // The start value (-1, -1) keeps the first sample from counting as a match, and the width
        // check rejects a field that has no layout yet.
        ASSERT_TRUE(test::spinUntil([&] {
            const QPointF now = field->mapToScene(QPointF(0, 0));
            const bool still = now == at && field->width() > 0;
            at = now;
            test::spinFor(30);
            return still;
        }));
        click(field);
        ASSERT_TRUE(field->hasActiveFocus());
        // Selects the proposed name, so that the first typed character replaces it.
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
        // toLatin1() yields 0 for characters outside Latin-1, so typed names have to stay within
        // that range.
        for (const QChar c : typed) QTest::keyClick(window.get(), c.toLatin1());
        ASSERT_EQ(field->property("text").toString(), typed);
        QQuickItem* save = find({}, u"Speichern"_qs);
        ASSERT_TRUE(save);
        click(save);
    }
    QByteArray fileAt(const QString& path) const {
        QFile f(path);
        // A missing file and an empty file look the same here; a test for absence has to list the
        // folder instead.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<QTemporaryDir> dir;
};

QByteArray onePagePdf() {
    pdf::Document doc;
    doc.add(pdf::MultiPage{.content = {pdf::text(u"Befund"_qs, pdf::TextStyle{.size = 24})}});
    return doc.render();
}

TEST_F(SaveDialogTest, ANameOfOnesOwnIsWrittenWithItsExtension) {
    const QByteArray pdf = onePagePdf();
    // Has to exist beforehand, because saving into a missing folder is reported as a failure.
    ASSERT_TRUE(QDir(dir->path()).mkpath(u"ablage"_qs));
    const QString elsewhere = dir->filePath(u"ablage"_qs);
    // A bare name, a path relative to the dialog's folder, and an absolute path that already has
    // its extension.
    const struct {
        QString typed, written;
    } cases[] = {
        {u"Brief an Kasse"_qs, dir->filePath(u"Brief an Kasse.pdf"_qs)},
        {u"ablage/Befund Mai"_qs, elsewhere + u"/Befund Mai.pdf"_qs},
        {elsewhere + u"/Kopie.pdf"_qs, elsewhere + u"/Kopie.pdf"_qs},
    };
    for (const auto& c : cases) {
        // The task runs as far as the open dialog and waits there while saveAs() answers it.
        auto sharing = printOrSharePdf(pdf, u"Befund.pdf"_qs);
        saveAs(c.typed);
        EXPECT_TRUE(await(std::move(sharing)));
        EXPECT_EQ(fileAt(c.written), pdf) << c.typed.toStdString();
    }

    // The billing centre's file: its byte-order mark, ".csv" added.
    auto csv = InvoiceGkvTabModel::saveCsv(u"a;b\n"_qs, u"GKV-7.csv"_qs);
    saveAs(u"Abrechnung Mai"_qs);
    EXPECT_TRUE(await(std::move(csv)));
    // The literal is split after \xBF because the following "a" is a hexadecimal digit and would
    // be read as part of the escape.
    EXPECT_EQ(fileAt(dir->filePath(u"Abrechnung Mai.csv"_qs)), QByteArray("\xEF\xBB\xBF" "a;b\n"));
}

TEST_F(SaveDialogTest, AFileThatCannotBeWrittenIsNamedAndTheDocumentFiledOnce) {
    test::RecordingPatientDocuments documents;
    const Office office = test::pdfSamplePractice();
    GkvBackSidePdfServiceImpl service([&]() -> QCoro::Task<std::optional<Office>> { co_return office; },
                                      [&]() -> PatientImageService& { return documents; });
    Patient patient;
    patient.id = 41;
    auto printing = service.printBackSide(patient, Prescription{}, {});

    // The folder "fehlt" was never created, so this write fails and the alert appears.
    saveAs(u"fehlt/Rueckseite"_qs);
    QQuickItem* alert = topView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->objectName(), u"dialogAlert"_qs);
    EXPECT_EQ(alert->property("title").toString(), u"Datei nicht gespeichert"_qs);
    EXPECT_EQ(alert->property("message").toString(),
              u"Den Ordner „%1“ gibt es nicht."_qs.arg(dir->filePath(u"fehlt"_qs)));
    // Filing must wait for a successful save, so nothing may be recorded while the alert is open.
    EXPECT_TRUE(documents.filed.empty());
    click(alert->property("confirmButton").value<QQuickItem*>());

    // Again in the folder that exists, with the typed name.
    QQuickItem* dialog = nullptr;
    // The reopened dialog is recognised by its object name, since the alert may still be the top
    // view for a moment.
    ASSERT_TRUE(test::spinUntil([&] {
        dialog = topView();
        return dialog && dialog->objectName() == u"pdfSaveDialog"_qs;
    }));
    // The missing folder gives way to its existing parent. The name comes back with the ".pdf"
    // that savedFilePath() added.
    EXPECT_EQ(QUrl(dialog->property("folder").toUrl()).toLocalFile(), dir->path());
    EXPECT_EQ(dialog->property("fileName").toString(), u"Rueckseite.pdf"_qs);
    saveAs(u"Rueckseite Greta"_qs);
    EXPECT_TRUE(await(std::move(printing)));
    EXPECT_TRUE(looksLikePdf(fileAt(dir->filePath(u"Rueckseite Greta.pdf"_qs))));
    // Two save attempts, but one filed document.
    ASSERT_EQ(documents.filed.size(), 1u);
    EXPECT_EQ(documents.filed[0].patientId, 41);
}

TEST_F(SaveDialogTest, GivingUpAfterAFailureWritesNothing) {
    auto saving = DocumentOutput::shared()->save(u"Dokument speichern"_qs, u"Befund"_qs, u"pdf"_qs, onePagePdf());
    saveAs(u"fehlt/Befund"_qs);
    QQuickItem* alert = topView();
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->objectName(), u"dialogAlert"_qs);
    click(alert->property("cancelButton").value<QQuickItem*>());
    EXPECT_FALSE(await(std::move(saving)));
    // Subfolders are listed too, so this also shows that the failed attempt did not create
    // "fehlt".
    EXPECT_TRUE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

}  // namespace
}  // namespace halvex
