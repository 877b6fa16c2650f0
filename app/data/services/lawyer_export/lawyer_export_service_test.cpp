// The lawyer file's pure parts: e-mail selection, HTML to text, address and amount texts, the file
// name, and embedding PDFs page by page.
#include "data/services/lawyer_export/lawyer_export_service.h"

#include "test_support/pdf_tools.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using S = LawyerExportService;

SentEmail mail(qint64 id, std::optional<qint64> patient, std::optional<qint64> prescription, Json metadata,
               qint64 createdSecs, std::optional<qint64> sentSecs = std::nullopt, bool deleted = false) {
    SentEmail e;
    e.id = id, e.patientId = patient, e.prescriptionId = prescription, e.metadata = std::move(metadata);
    e.createdAt = Timestamp::fromMillis(createdSecs * 1000, true);
    if (sentSecs) e.sentAt = Timestamp::fromMillis(*sentSecs * 1000, true);
    e.deleted = deleted;
    return e;
}

TEST(LawyerExport, RelatedEmailsByInvoiceIdOrPrescriptionInTimeOrder) {
    Invoice invoice;
    invoice.id = 17, invoice.patientId = 5, invoice.prescriptionId = 70;
    const std::vector<SentEmail> all = {
        mail(1, 5, 99, {{"invoice_id", 17}}, 300),           // the number, another prescription
        mail(2, 5, std::nullopt, {{"invoice_id", "17"}}, 100),  // a text: not by its id
        mail(3, 5, 70, {{"invoice_id", "17"}}, 500, 50),     // its prescription; sent before the others
        mail(4, 6, 70, {{"invoice_id", 17}}, 10),            // another patient
        mail(5, 5, 70, Json::object(), 200, std::nullopt, true),  // deleted
        mail(6, 5, std::nullopt, {{"invoice_id", 18}}, 20),
        mail(7, 5, std::nullopt, {{"invoice_id", 17.0}}, 400),
    };
    std::vector<qint64> ids;
    for (const SentEmail& e : S::relatedEmails(invoice, all)) ids.push_back(*e.id);
    EXPECT_EQ(ids, (std::vector<qint64>{3, 1, 7}));

    invoice.prescriptionId.reset();
    ids.clear();
    for (const SentEmail& e : S::relatedEmails(invoice, all)) ids.push_back(*e.id);
    EXPECT_EQ(ids, (std::vector<qint64>{1, 7}));

    SentEmail reminder = all[0];
    reminder.templateIdentifier = u"  Invoice_Reminder "_qs;
    EXPECT_TRUE(S::containsTemplate({all[1], reminder}, u"invoice_reminder"_qs));
    EXPECT_FALSE(S::containsTemplate({reminder}, u"invoice_dunning"_qs));
}

TEST(LawyerExport, HtmlBecomesPlainText) {
    struct Case {
        QString html;
        QString text;
    };
    const std::vector<Case> cases = {
        {u"<p>Hallo Erika,</p><p>anbei die Rechnung.</p>"_qs, u"Hallo Erika,\nanbei die Rechnung."_qs},
        {u"<STYLE type=\"x\">p{color:red}</STYLE>A<script>\nalert(1)\n</Script>B<style>x</style>C"_qs, u"ABC"_qs},
        {u"eins<br>zwei<BR/>drei<br />vier</DIV>fünf"_qs, u"eins\nzwei\ndrei\nvier\nfünf"_qs},
        {u"a<br><br><br><br>b"_qs, u"a\n\nb"_qs},
        {u"&amp;lt; &lt;b&gt; &quot;x&quot; &#039;y&#039; a&nbsp;b"_qs, u"&lt; <b> \"x\" 'y' a b"_qs},
        {u"  <b>fett</b>  "_qs, u"fett"_qs},
    };
    for (const Case& c : cases) EXPECT_EQ(S::htmlToText(c.html), c.text) << c.html.toStdString();
}

TEST(LawyerExport, AddressAmountAndFileName) {
    EXPECT_EQ(S::patientAddress(std::nullopt), u"-"_qs);
    Patient p;
    EXPECT_EQ(S::patientAddress(p), u"-"_qs);
    p.street = u"Hauptstraße"_qs, p.houseNumber = u"5"_qs, p.city = u"Freiburg"_qs;
    EXPECT_EQ(S::patientAddress(p), u"Hauptstraße 5, Freiburg"_qs);
    p.street = u" "_qs, p.houseNumber.reset();
    EXPECT_EQ(S::patientAddress(p), u"Freiburg"_qs);

    EXPECT_EQ(S::amountText(12345, u"EUR"_qs), u"123.45 EUR"_qs);
    EXPECT_EQ(S::amountText(5, u"EUR"_qs), u"0.05 EUR"_qs);
    EXPECT_EQ(S::amountText(-1000, u"CHF"_qs), u"-10.00 CHF"_qs);

    Invoice invoice;
    invoice.id = 88;
    EXPECT_EQ(lawyerExportFileName(invoice), u"Anwalts-Akte_88.pdf"_qs);
    invoice.publicInvoiceNumber = u"  "_qs;
    EXPECT_EQ(lawyerExportFileName(invoice), u"Anwalts-Akte_88.pdf"_qs);
    invoice.publicInvoiceNumber = u" R2025/17 "_qs;
    EXPECT_EQ(lawyerExportFileName(invoice), u"Anwalts-Akte_R2025-17.pdf"_qs);
}

QByteArray pagesPdf(int pages) {
    pdf::Document document;
    for (int i = 1; i <= pages; ++i)
        document.addPage(pdf::PageSetup{.margins = QMarginsF(40, 40, 40, 40)}, [i](const pdf::PageContext&) {
            return pdf::text(u"Rechnungsseite %1"_qs.arg(i), pdf::TextStyle{.size = 30});
        });
    return document.render();
}

TEST(LawyerExport, EmbeddedPdfPagesArePicturesUnderOneTitle) {
    pdf::Document document;
    await(appendRasterizedPdf(document, pagesPdf(3), u"Rechnung"_qs));
    await(appendRasterizedPdf(document, QByteArray("%PDF-1.4 kaputt"), u"Mahnung"_qs));
    ASSERT_EQ(pdfPageCount(pagesPdf(3)), 3);
    const QByteArray out = document.render();
    ASSERT_EQ(pdfPageCount(out), 4) << pdfText(out).toStdString();
    const QStringList pages = pdfText(out).split(u'\f');
    ASSERT_GE(pages.size(), 4);
    EXPECT_TRUE(pages[0].contains(u"Rechnung"_qs));
    EXPECT_FALSE(pages[0].contains(u"Rechnungsseite"_qs)) << "the page is a picture, not text";
    for (int i : {1, 2}) EXPECT_TRUE(pages[i].trimmed().isEmpty()) << i;
    EXPECT_TRUE(pages[3].contains(u"Mahnung-PDF konnte nicht eingebettet werden."_qs));

    // The picture covers the page at 144 dpi: a rendered A4 page is 1190 pixels wide, drawn into 547 pt.
    const QImage second = pdfPage(out, 2, 72);
    int dark = 0;
    for (int y = 0; y < second.height(); ++y)
        for (int x = 0; x < second.width(); ++x) dark += qGray(second.pixel(x, y)) < 100;
    EXPECT_GT(dark, 100) << "the second page shows the rendered text";
}

}  // namespace
}  // namespace halvex
