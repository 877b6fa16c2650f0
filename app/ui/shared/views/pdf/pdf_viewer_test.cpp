/*
 * Drives the PDF viewer page, its dialogs and the thumbnails inside a real QML window, with
 * storage downloads and printers replaced by lambdas. The fixture's document output reads the
 * printers member and appends to jobs, so a test changes the first before printing and inspects
 * the second afterwards. Dialog tests start a coroutine, answer the dialog on top and only then
 * await the task; awaiting first would wait for an answer that nothing gives. The print system
 * test at the end runs without the fixture.
 */
#include "ui/shared/views/pdf/desktop_document_output.h"
#include "ui/shared/views/pdf/pdf_thumbnail_loader.h"
#include "ui/shared/views/pdf/pdf_viewer_view_model.h"
#include "ui/shared/views/pdf/toolkit_texts.h"

#include "data/services/pdf/pdf_layout.h"
#include "data/services/pdf/stored_pdf.h"
#include "data/services/printing/printers.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"
#include "utils/document_output.h"
#include "utils/pdf_print_utils.h"

#include <QCoreApplication>
#include <functional>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::await;

// Two separate MultiPage entries with one short line each render as two pages, the count the
// viewer test relies on.
QByteArray twoPagePdf() {
    pdf::Document doc;
    doc.add(pdf::MultiPage{.content = {pdf::text(u"Befund Seite eins"_qs, pdf::TextStyle{.size = 24})}});
    doc.add(pdf::MultiPage{.content = {pdf::text(u"Seite zwei"_qs, pdf::TextStyle{.size = 24})}});
    return doc.render();
}

// The breadcrumb id is expected to contain this address in full, query included.
const QString kUrl = u"https://x.example/storage/v1/object/sign/documents/7/befunde/1.pdf?token=t"_qs;

// Every object inside the item tree below root with the object name.
QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name) {
    // Walks depth first in childItems order and puts a match before its own descendants, so pages
    // come out in display order. The root itself is not tested. The pointers are valid only while
    // the tree stands.
    QList<QQuickItem*> out;
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) out << child;
        out += itemsNamed(child, name);
    }
    return out;
}

class PdfViewerTest : public test::DialogWindowTest {
protected:
    void SetUp() override {
        DialogWindowTest::SetUp();
        // Both lambdas hold the fixture and look at its members when called, not now. That is why
        // a test can still clear printers after SetUp.
        output = std::make_shared<DesktopDocumentOutput>(
            [this]() -> QCoro::Task<std::vector<PrinterInfo>> { co_return std::vector<PrinterInfo>(printers); },
            [this](QString printer, QString name, QByteArray bytes, int copies) -> QCoro::Task<void> {
                jobs.push_back({printer, name, bytes, copies});
                co_return;
            });
        DocumentOutput::setShared(output);
    }
    void TearDown() override {
        // The shared output outlives a single test, while its lambdas point at this fixture, so it
        // is withdrawn before the fixture goes.
        DocumentOutput::setShared(nullptr);
        DialogWindowTest::TearDown();
    }

    // The viewer page in the window, showing the stored bytes.
    QQuickItem* showViewer(QByteArray stored, route_values::Action rename = {}, route_values::AsyncAnswer remove = {}) {
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport Halvex\nPdfViewerScreen { anchors.fill: parent }", QUrl());
        // create() sets no QObject parent and setParentItem sets only the visual one, so the
        // caller must delete the returned page.
        auto* page = qobject_cast<QQuickItem*>(component.create());
        EXPECT_TRUE(page) << component.errorString().toStdString();
        if (!page) return nullptr;
        page->setParentItem(window->contentItem());
        auto* vm = page->property("viewModel").value<PdfViewerViewModel*>();
        // The download is set before load(), which fetches at once. The view model downloads again
        // for printing and saving, so the lambda keeps the bytes and hands out a copy per call.
        vm->setDownload([stored](QString, QString) -> QCoro::Task<QByteArray> { co_return QByteArray(stored); });
        vm->setDocument(kUrl, u"Befund 05/03/2025"_qs, std::move(rename), std::move(remove));
        vm->load();
        // loadNow sets loading before its first wait, so this cannot stop early on the initial
        // false. A failed load ends it too, which lets tests show broken bytes.
        test::spinUntil([vm] { return !vm->loading(); });
        return page;
    }
    static PdfViewerViewModel* viewModelOf(QQuickItem* page) {
        return page->property("viewModel").value<PdfViewerViewModel*>();
    }

    struct Job {
        QString printer, name;
        QByteArray bytes;
        int copies;
    };
    // The order matters: row 1 of the print dialog is "empfang", the one the printing test
    // selects.
    std::vector<PrinterInfo> printers{{u"buero"_qs, u"Büro"_qs, false}, {u"empfang"_qs, u"Empfang"_qs, true}};
    std::vector<Job> jobs;
    std::shared_ptr<DesktopDocumentOutput> output;
    test::RecordingToasts toasts;
};

TEST_F(PdfViewerTest, ShowsEveryPageAndOnlyDownloadAndPrintWithoutTheCallersActions) {
    QQuickItem* page = showViewer(twoPagePdf());
    ASSERT_TRUE(page);
    EXPECT_EQ(viewModelOf(page)->pageCount(), 2);
    // Page items appear and get their width only as the event loop runs. The size check comes
    // first, so shown[0] is not read from an empty list.
    test::spinUntil([&] {
        const auto shown = itemsNamed(page, u"pdfPage"_qs);
        return shown.size() == 2 && shown[0]->width() > 0;
    });
    const auto pages = itemsNamed(page, u"pdfPage"_qs);
    // The result of the spin is not looked at, so the count is asserted before pages[0] is used.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_LE(pages[0]->width(), 900);
    // A4 in points: 841.89 / 595.28 is about 1.414, so a page 900 wide is about 1273 high.
    EXPECT_NEAR(pages[0]->height() / pages[0]->width(), 841.89 / 595.28, 0.01);
    // The title keeps its slashes; only file names are cleaned.
    EXPECT_EQ(page->property("title").toString(), u"Befund 05/03/2025"_qs);
    EXPECT_EQ(page->property("breadcrumbId").toString(), u"pdf_viewer_"_qs + kUrl);
    EXPECT_EQ(page->property("primaryActionLabel").toString(), u"Drucken"_qs);
    EXPECT_EQ(page->property("action4Label").toString(), u"Herunterladen"_qs);
    // No rename or delete action was passed to showViewer, so both labels stay empty.
    EXPECT_EQ(page->property("action1Label").toString(), QString());
    EXPECT_EQ(page->property("action2Label").toString(), QString());
    delete page;
}

TEST_F(PdfViewerTest, DamagedOrForeignBytesEndInTheErrorDisplayAndTheToast) {
    QQuickItem* page = showViewer("<html>Fehlerseite</html>");
    ASSERT_TRUE(page);
    auto* vm = viewModelOf(page);
    EXPECT_EQ(vm->errorText(), u"Das Dokument ist kein gültiges PDF."_qs);
    EXPECT_EQ(vm->pageCount(), 0);
    // printNow downloads again and gets the same HTML. It turns the format error into the toast
    // instead of throwing, so this await returns normally.
    await(vm->printNow(page));
    EXPECT_TRUE(toasts.has(u"error"_qs, u"Das Dokument ist kein gültiges PDF und kann nicht gedruckt werden."_qs));
    EXPECT_TRUE(jobs.empty());
    delete page;

    // Looks like a PDF but is none: the viewer must not hang.
    QQuickItem* damaged = showViewer("%PDF-1.7\n1 0 obj << /Type /Catalog >> trailer");
    ASSERT_TRUE(damaged);
    EXPECT_FALSE(viewModelOf(damaged)->loading());
    // Only the presence of a text is checked, because the wording depends on how opening fails.
    EXPECT_FALSE(viewModelOf(damaged)->errorText().isEmpty());
    delete damaged;
}

TEST_F(PdfViewerTest, PrintingChoosesAPrinterAndSendsTheBytesUnchanged) {
    const QByteArray pdf = twoPagePdf();
    QQuickItem* page = showViewer(pdf);
    ASSERT_TRUE(page);
    // The fakes answer without waiting, so the coroutine has already reached the open dialog when
    // the call returns and topView() can be read directly.
    auto printing = viewModelOf(page)->printNow(page);
    QQuickItem* dialog = topView();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), u"pdfPrintDialog"_qs);
    // The slashes of the title become hyphens and the extension is added: "Befund 05/03/2025"
    // gives "Befund 05-03-2025.pdf".
    EXPECT_EQ(dialog->property("message").toString(), u"Befund 05-03-2025.pdf"_qs);
    EXPECT_EQ(itemsNamed(dialog, u"printerRow"_qs).size(), 2);
    dialog->setProperty("selectedIndex", 1);
    dialog->setProperty("copies", 2);
    // confirm answers the dialog with the row and copies set above; until then the printing task
    // stays suspended.
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "confirm"));
    await(std::move(printing));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].printer, u"empfang"_qs);
    EXPECT_EQ(jobs[0].name, u"Befund 05-03-2025.pdf"_qs);
    EXPECT_EQ(jobs[0].bytes, pdf);
    EXPECT_EQ(jobs[0].copies, 2);

    // Cancelled: nothing printed, no toast.
    auto cancelled = viewModelOf(page)->printNow(page);
    // printNow raises the toast whenever the result is false and the page still exists. A
    // cancelled dialog must therefore count as handled, and jobs keeps the one entry from the
    // first print.
    ASSERT_TRUE(topView());
    DialogHost::shared().dismissTop();
    await(std::move(cancelled));
    EXPECT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(toasts.shown.empty());
    delete page;
}

TEST_F(PdfViewerTest, WithoutPrinterTheDocumentIsSharedThroughTheSaveDialog) {
    // With an empty list printOrSharePdf takes the save dialog instead of the print dialog.
    printers.clear();
    const QByteArray pdf = twoPagePdf();
    auto dir = test::tempDir();
    // The name already ends in ".pdf" here, and the proposal below shows that the extension is not
    // doubled.
    auto sharing = printOrSharePdf(pdf, u"Befund 05/03/2025.pdf"_qs);
    QQuickItem* dialog = topView();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), u"pdfSaveDialog"_qs);
    EXPECT_EQ(dialog->property("fileName").toString(), u"Befund 05-03-2025.pdf"_qs);
    EXPECT_EQ(dialog->property("title").toString(), u"Dokument speichern"_qs);
    const QString path = dir->filePath(u"Befund.pdf"_qs);
    // Answers with a file URL whose name differs from the proposal, so the read below proves that
    // the answer decides where the bytes go.
    DialogHost::shared().closeDialogOf(dialog, QUrl::fromLocalFile(path).toString(), true);
    EXPECT_TRUE(await(std::move(sharing)));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), pdf);
}

// Every text of the save dialog on screen is German, the toolkit's own labels included.
TEST_F(PdfViewerTest, TheSaveDialogSpeaksGerman) {
    ToolkitTextSupplement supplement;
    // Installed before the dialog is created, because its labels are translated when their
    // bindings are first evaluated. The supplement supplies only "Dateiname" and "Dateityp"; the
    // button texts come from elsewhere.
    QCoreApplication::installTranslator(&supplement);
    printers.clear();
    auto sharing = printOrSharePdf(twoPagePdf(), u"Tagesplan.pdf"_qs);
    QQuickItem* dialog = topView();
    ASSERT_TRUE(dialog);
    QStringList texts;
    // A std::function, because the lambda has to call itself. A hidden item ends its branch, so
    // texts that are not on screen do not count.
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (!item->isVisible()) return;
        const QString text = item->property("text").toString();
        if (!text.isEmpty()) texts << text;
        for (QQuickItem* child : item->childItems()) collect(child);
    };
    test::spinUntil([&] {
        // Cleared on each poll, otherwise texts from an earlier state of the dialog would stay in
        // the list.
        texts.clear();
        collect(dialog->window()->contentItem());
        return texts.contains(u"Speichern"_qs);
    });
    for (const QString& expected : {u"Dateiname"_qs, u"Dateityp"_qs, u"Speichern"_qs, u"Abbrechen"_qs})
        EXPECT_TRUE(texts.contains(expected)) << expected.toStdString() << " in " << texts.join(u" | "_qs).toStdString();
    // contains() on a string list compares whole entries, so a longer text that merely includes
    // "Open" does not fail this.
    for (const QString& english : {u"File name"_qs, u"Filter"_qs, u"Open"_qs, u"Save"_qs, u"Cancel"_qs})
        EXPECT_FALSE(texts.contains(english)) << english.toStdString();
    DialogHost::shared().closeDialogOf(dialog);
    // Closing without a file still answers true, as cancelling the print dialog does.
    EXPECT_TRUE(await(std::move(sharing)));
    QCoreApplication::removeTranslator(&supplement);
}

TEST_F(PdfViewerTest, DownloadProposesTheCleanedTitle) {
    const QByteArray pdf = twoPagePdf();
    QQuickItem* page = showViewer(pdf);
    ASSERT_TRUE(page);
    auto saving = viewModelOf(page)->downloadNow();
    QQuickItem* dialog = topView();
    ASSERT_TRUE(dialog);
    QObject* chooser = dialog->property("chooser").value<QObject*>();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->property("title").toString(), u"Dokument speichern"_qs);
    EXPECT_EQ(chooser->property("fileMode").toInt(), 2);  // save a file
    EXPECT_EQ(chooser->property("defaultSuffix").toString(), u"pdf"_qs);
    // toString() may show the spaces encoded or plain, so the decoded file name is accepted as
    // well.
    EXPECT_TRUE(chooser->property("selectedFile").toUrl().toString().endsWith(u"Befund%2005-03-2025.pdf"_qs) ||
                chooser->property("selectedFile").toUrl().fileName() == u"Befund 05-03-2025.pdf"_qs)
        << chooser->property("selectedFile").toUrl().toString().toStdString();
    ASSERT_TRUE(QMetaObject::invokeMethod(chooser, "reject"));
    // Unlike printOrSharePdf, downloadNow reports a cancelled dialog as false.
    EXPECT_FALSE(await(std::move(saving)));
    delete page;
}

TEST_F(PdfViewerTest, RenameAndDeleteAreTheCallersAndARefusedDeleteKeepsThePage) {
    int renamed = 0;
    bool answer = false;
    int asked = 0;
    QQuickItem* page = showViewer(twoPagePdf(), {[&] { ++renamed; }}, {[&]() -> QCoro::Task<bool> {
                                      ++asked;
                                      // answer is captured by reference and read on each run, so
                                      // the same callback refuses first and agrees later.
                                      co_return bool(answer);
                                  }});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->property("action1Label").toString(), u"Löschen"_qs);
    EXPECT_EQ(page->property("action2Label").toString(), u"Umbenennen"_qs);
    auto* vm = viewModelOf(page);
    int closes = 0;
    // The connection has no context object and ends with the view model; the page is deleted
    // before closes goes out of scope.
    QObject::connect(vm, &PdfViewerViewModel::closeRequested, [&] { ++closes; });
    vm->rename();
    EXPECT_EQ(renamed, 1);
    await(vm->removeNow());
    // The refusal did reach the caller's action, but it must not send closeRequested.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(closes, 0);
    answer = true;
    await(vm->removeNow());
    EXPECT_EQ(closes, 1);
    delete page;
}

TEST_F(PdfViewerTest, ThumbnailsShowTheFirstPageOrKeepTheirPlaceholder) {
    // The cache is shared by the whole process; a picture left under the same address could hide
    // whether this test's download works.
    PdfThumbnailCache::shared().clear();
    const QByteArray pdf = twoPagePdf();
    PdfThumbnailLoader::setDownloadForTests([pdf](QString, QString path) -> QCoro::Task<QByteArray> {
        // These bytes begin like a PDF, so the failure has to come from opening them.
        if (path.endsWith(u"kaputt.pdf")) co_return QByteArray("%PDF-1.4 kaputt");
        co_return QByteArray(pdf);
    });
    QQmlComponent component(engine.get());
    component.setData("import QtQuick\nimport Halvex\nPdfThumbnail { width: 120; height: 170 }", QUrl());
    auto make = [&](const QString& url) {
        auto* item = qobject_cast<QQuickItem*>(component.create());
        item->setParentItem(window->contentItem());
        item->setProperty("url", url);
        return item;
    };
    QQuickItem* good = make(kUrl);
    QQuickItem* broken = make(u"https://x.example/storage/v1/object/sign/documents/7/kaputt.pdf"_qs);
    QQuickItem* foreign = make(u"https://x.example/kaputt.pdf"_qs);
    EXPECT_TRUE(test::spinUntil([&] { return good->property("hasPicture").toBool(); }));
    // A failed thumbnail gives no sign to wait for. The extra 300 ms give a wrong picture time to
    // appear before its absence is checked.
    test::spinFor(300);
    EXPECT_FALSE(broken->property("hasPicture").toBool());
    EXPECT_FALSE(foreign->property("hasPicture").toBool());
    EXPECT_TRUE(itemsNamed(broken, u"pdfThumbnailIcon"_qs).front()->isVisible());
    EXPECT_FALSE(itemsNamed(good, u"pdfThumbnailIcon"_qs).front()->isVisible());
    // Another address drops the picture first.
    good->setProperty("url", u"https://x.example/storage/v1/object/sign/documents/7/kaputt.pdf"_qs);
    // Checked without spinning: the old picture must be gone as soon as the address is set, not
    // when the new download ends.
    EXPECT_FALSE(good->property("hasPicture").toBool());
    delete good;
    delete broken;
    delete foreign;
    // The download override is static, so it is reset here to keep it out of later tests.
    PdfThumbnailLoader::setDownloadForTests({});
    PdfThumbnailCache::shared().clear();
}

TEST(PrintSystemTest, AnUnreachablePrintSystemListsNoPrinter) {
    // CUPS takes its server from this variable, here a local port where no print server is
    // expected to answer.
    qputenv("CUPS_SERVER", "127.0.0.1:9");
    // Listing treats the failed connection as "no printers", while printing to a named printer
    // throws.
    EXPECT_TRUE(test::await(listPrinters()).empty());
    EXPECT_THROW(test::await(printPdfBytes(u"keiner"_qs, u"x.pdf"_qs, "%PDF-1.7", 1)), std::runtime_error);
    qunsetenv("CUPS_SERVER");
}

}  // namespace
}  // namespace halvex
