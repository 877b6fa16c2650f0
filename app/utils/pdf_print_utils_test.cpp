/*
 * Checks how PDF bytes are recognised, how they reach the print dialog or sharing, and how titles
 * become file names. The fixture installs a recording double as the shared DocumentOutput, so
 * printOrSharePdf runs without dialogs and a test can read afterwards what arrived. Two switches
 * on the double make printing or sharing throw, which drives the fallback from one to the other.
 * The marker and file name tests work on plain values and need no fixture.
 */
#include "utils/pdf_print_utils.h"

#include "core/errors.h"
#include "test_support/test_util.h"
#include "utils/document_file_name.h"
#include "utils/document_output.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::await;

// Records what reaches the print dialog, sharing and the save dialog.
class RecordingOutput final : public DocumentOutput {
public:
    bool printFails = false;
    bool shareFails = false;
    std::vector<std::pair<QByteArray, QString>> printed;
    std::vector<std::pair<QByteArray, QString>> shared;

    // A throw inside a coroutine reaches the caller where the task is awaited, as a real printing
    // failure would. It comes before the recording, so a failed call leaves no entry.
    QCoro::Task<void> print(QByteArray pdf, QString name) override {
        if (printFails) throw std::runtime_error("no printer set up");
        printed.emplace_back(pdf, name);
        co_return;
    }
    QCoro::Task<void> share(QByteArray bytes, QString fileName) override {
        if (shareFails) throw std::runtime_error("sharing failed");
        shared.emplace_back(bytes, fileName);
        co_return;
    }
    QCoro::Task<bool> save(QString, QString, QString, QByteArray) override { co_return false; }
};

class PdfPrintTest : public ::testing::Test {
protected:
    // The output is shared state: it is set before a test and cleared after it, so the double does
    // not carry over.
    void SetUp() override { DocumentOutput::setShared(output); }
    void TearDown() override { DocumentOutput::setShared(nullptr); }
    std::shared_ptr<RecordingOutput> output = std::make_shared<RecordingOutput>();
};

TEST(LooksLikePdfTest, TheMarkerMustLieWhollyInTheFirstKilobyte) {
    struct Case {
        QByteArray bytes;
        bool pdf;
    };
    // The marker check needs eight bytes here. In the boundary rows 1019 spaces and the five bytes
    // of "%PDF-" make exactly 1024; one more space pushes the hyphen out.
    const std::vector<Case> cases{
        {"%PDF-1.", false},                                  // seven bytes
        {"%PDF-1.7", true},                                  // eight
        {"abc%PDF-1.7\n", true},                             // three bytes before the marker
        {QByteArray(1019, ' ') + "%PDF-1.7", true},          // ends on byte 1024
        {QByteArray(1020, ' ') + "%PDF-1.7", false},         // its last byte beyond the first 1024
        {QByteArray(2000, 'x'), false},
        {"%PDF", false},
    };
    for (const Case& c : cases) EXPECT_EQ(looksLikePdf(c.bytes), c.pdf) << c.bytes.left(20).toStdString();
    EXPECT_EQ(requirePdfBytes("%PDF-1.4 x"), QByteArray("%PDF-1.4 x"));
    try {
        requirePdfBytes("<html>");
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), u"Das Dokument ist kein gültiges PDF."_qs);
    }
}

TEST_F(PdfPrintTest, ThePdfGoesUnchangedToThePrintDialogOrElseIsShared) {
    const QByteArray pdf = "%PDF-1.7\n\x00\xFF binary";
    EXPECT_TRUE(await(printOrSharePdf(pdf, u"Rechnung RE-1.pdf"_qs)));
    ASSERT_EQ(output->printed.size(), 1u);
    EXPECT_EQ(output->printed[0].first, pdf);
    EXPECT_EQ(output->printed[0].second, u"Rechnung RE-1.pdf"_qs);
    EXPECT_TRUE(output->shared.empty());

    // printFails stays set to the end of the test. The slash in this title also shows that the
    // name is cleaned on the way.
    output->printFails = true;
    EXPECT_TRUE(await(printOrSharePdf(pdf, u"Termine 01/2025.pdf"_qs)));
    ASSERT_EQ(output->shared.size(), 1u);
    EXPECT_EQ(output->shared[0].first, pdf);
    EXPECT_EQ(output->shared[0].second, u"Termine 01-2025.pdf"_qs);

    // With both ways failing, the sharing error must reach the caller instead of turning into a
    // false result.
    output->shareFails = true;
    EXPECT_THROW(await(printOrSharePdf(pdf, u"x.pdf"_qs)), std::runtime_error);
}

TEST_F(PdfPrintTest, BytesThatAreNoPdfShowNothing) {
    EXPECT_FALSE(await(printOrSharePdf("<html>Fehler</html>", u"x.pdf"_qs)));
    EXPECT_TRUE(output->printed.empty());
    EXPECT_TRUE(output->shared.empty());
}

TEST(DocumentFileNameTest, NamesCannotLeaveTheirFolder) {
    // Separators turn into hyphens before leading dots go: "../../.bashrc" becomes
    // "..-..-.bashrc", then "-..-.bashrc", then gets its ending.
    const std::vector<std::pair<QString, QString>> cases{
        {u"Befund 05/03/2025"_qs, u"Befund 05-03-2025.pdf"_qs},
        {u"../../.bashrc"_qs, u"-..-.bashrc.pdf"_qs},
        {u"..\\Rechnung"_qs, u"-Rechnung.pdf"_qs},
        {u".versteckt"_qs, u"versteckt.pdf"_qs},
        {u"Zeile\nzwei\t\u0007"_qs, u"Zeilezwei.pdf"_qs},
        {u"  "_qs, u"Dokument.pdf"_qs},
        {u"Tagesplan.PDF"_qs, u"Tagesplan.PDF"_qs},
        {u"Rechnung RE-2025-0147"_qs, u"Rechnung RE-2025-0147.pdf"_qs},
    };
    for (const auto& [title, name] : cases) EXPECT_EQ(documentFileName(title), name) << title.toStdString();
    EXPECT_EQ(documentFileName(u"export/2025"_qs, u"csv"_qs), u"export-2025.csv"_qs);
    EXPECT_EQ(documentFileName(u"a/b"_qs, QString()), u"a-b"_qs);
}

}  // namespace
}  // namespace halvex
