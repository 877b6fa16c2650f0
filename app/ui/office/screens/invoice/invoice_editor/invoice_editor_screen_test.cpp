// The texts and flags the editor screen reads from its view model beyond the labels: the basis sentence,
// the letterhead's contact line, the footer columns, the QR hint's form of address, the close offer,
// the dialog's start texts and the inline row's amount.
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_view_model.h"

#include "data/services/invoice_pdf/invoice_pdf_data.h"
#include "data/services/invoice_pdf/invoice_pdf_renderer.h"
#include "test_support/pdf_tools.h"
#include "test_support/recording_toasts.h"
#include "ui/shared/views/qr/form_qr_code.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Puts a ready state straight into a view model, so each test reads derived values without loading
// anything. Of the dependencies just the toasts are set here; the others keep their defaults.
struct Editor {
    // Declared before vm because members are destroyed in reverse order: the view model holds a
    // pointer to the toasts and must go first.
    RecordingToasts toasts;
    std::unique_ptr<InvoiceEditorViewModel> vm;
    // The default prescription id matches the one draft() puts into the state. Tests for other
    // kinds of invoice pass their own arguments, which replace the default completely.
    explicit Editor(InvoiceEditorState s, InvoiceEditorRouteArgs args = {.prescriptionId = 50}) {
        InvoiceEditorViewModel::Dependencies deps;
        deps.toast = &toasts;
        vm = std::make_unique<InvoiceEditorViewModel>(args, deps);
        vm->setState(std::move(s));
    }
    // A key that does not exist gives an invalid QVariant, which reads as false or as an empty
    // string. An expectation of false or empty therefore also passes for a misspelt key, so check
    // the spelling against paperValues.
    QVariant paper(const char* key) const { return vm->paperValues().value(QString::fromUtf8(key)); }
};

// The fax is a single space and the VAT id is filled, so the footer tests see one line dropped and
// one kept. Brand colour and BIC stay unset; the PDF test adds them.
std::shared_ptr<const Office> office(std::optional<QString> phone, std::optional<QString> email,
                                     std::optional<QString> salutation = u"formal"_qs) {
    Office o;
    o.id = 1, o.name = u"Praxis Nord"_qs, o.street = u"Hafenstraße"_qs, o.houseNumber = u"1"_qs, o.zip = u"20457"_qs,
    o.city = u"Hamburg"_qs, o.phoneNumber = phone, o.email = email, o.patientSalutation = salutation,
    o.invoiceIban = u"DE89 3704 0044 0532 0130 00"_qs, o.fax = u" "_qs, o.invoiceVatId = u"DE123456789"_qs;
    return std::make_shared<const Office>(std::move(o));
}

// One line of 3 × 1250 cents, 3750 in total. Doctor and date decide together whether the basis
// sentence names the prescription, and each test varies just what it needs.
InvoiceEditorState draft(std::optional<QString> doctor, bool dated, bool withPrescription = true) {
    InvoiceEditorState s;
    // The spaces around the e-mail address are there to be trimmed; the letterhead and the footer
    // both expect it without them.
    s.office = office(u"040 1234"_qs, u" praxis@nord.de "_qs);
    Patient p;
    p.id = 7, p.firstName = u"Ida"_qs, p.lastName = u"Voss"_qs;
    s.patient = p;
    if (withPrescription) {
        PrescriptionWithDetails rx;
        rx.prescription.id = 50, rx.prescription.doctor = doctor;
        // Kept in UTC, so the expected "24.02.2026" also checks that the label goes back to the
        // local day wherever the two days differ.
        if (dated) rx.prescription.date = Timestamp::localFromParts(QDate(2026, 2, 24)).toUtc();
        s.prescription = rx;
    }
    s.items = {{.description = u"KG"_qs, .quantity = 3, .unitPriceCents = 1250}};
    return s;
}

TEST(InvoiceEditorScreenValues, BasisSentence) {
    const QString closing = u"Ich erlaube mir, folgende Leistungen zu berechnen:"_qs;
    struct Case { std::optional<QString> doctor; bool dated; bool prescription; bool reference; QString text; };
    // The second case shows that a date alone makes a reference, with a general phrase for the
    // doctor. In the third a prescription exists but has a blank doctor and no date, so the
    // sentence shrinks to the closing, just as in the fourth without any prescription.
    for (const Case& c : {Case{u" Dr. Hofmann "_qs, true, true, true,
                               u"Behandlungen aufgrund des Rezepts von Dr. Hofmann vom 24.02.2026. "_qs + closing},
                          Case{std::nullopt, true, true, true,
                               u"Behandlungen aufgrund des Rezepts von dem verordnenden Arzt vom 24.02.2026. "_qs + closing},
                          Case{u"  "_qs, false, true, false, closing},
                          Case{std::nullopt, false, false, false, closing}}) {
        Editor e(draft(c.doctor, c.dated, c.prescription));
        EXPECT_EQ(e.paper("hasBasisReference").toBool(), c.reference);
        EXPECT_EQ(e.paper("basisText").toString(), c.text);
        // The bold label stands at the start of the HTML when there is a reference and is absent
        // otherwise, so the first tag is enough to tell the two apart.
        EXPECT_EQ(e.paper("basisHtml").toString().startsWith(u"<b>"_qs), c.reference);
    }
    // The doctor's name is text, not markup.
    Editor e(draft(u"Dr. <i>Weiß</i>"_qs, true));
    EXPECT_TRUE(e.paper("basisHtml").toString().contains(u"Dr. &lt;i&gt;Weiß&lt;/i&gt;"_qs));
}

TEST(InvoiceEditorScreenValues, LetterheadAndFooter) {
    Editor e(draft(std::nullopt, false));
    EXPECT_EQ(e.paper("contactLine").toString(), u"040 1234 · praxis@nord.de"_qs);
    // The whole list is compared, so this also proves that the blank fax leaves no fourth line.
    // The owner is read from the view model because the office here sets none explicitly.
    EXPECT_EQ(e.paper("footerPractice").toStringList(),
              (QStringList{u"Praxis Nord · Inh. "_qs + e.vm->invoiceOwnerLabel(), u"Hafenstraße 1, 20457 Hamburg"_qs,
                           u"Tel. 040 1234"_qs}));
    EXPECT_EQ(e.paper("footerContact").toStringList(),
              (QStringList{u"praxis@nord.de"_qs, u"Steuer-Nr. "_qs + e.vm->invoiceTaxNumberLabel(), u"USt-IdNr. DE123456789"_qs}));
    EXPECT_TRUE(e.paper("footerBank").toStringList().contains(u"IBAN DE89 3704 0044 0532 0130 00"_qs));
    EXPECT_TRUE(e.paper("showPaymentQr").toBool());

    InvoiceEditorState bare = draft(std::nullopt, false);
    // A blank phone and an absent e-mail must both vanish together with the separator; a lone " ·
    // " would fail the check below.
    bare.office = office(u" "_qs, std::nullopt);
    Editor none(bare);
    EXPECT_EQ(none.paper("contactLine").toString(), QString());
}

TEST(InvoiceEditorScreenValues, QrHintFollowsTheFormOfAddress) {
    struct Case { std::optional<QString> practice; std::optional<QString> patient; bool formal; };
    // The last two cases carry the rules that are easy to break: the patient's informal choice
    // beats a formal practice, and with nothing set the hint is informal. "ask" leaves the
    // decision to the patient.
    for (const Case& c : {Case{u"formal"_qs, std::nullopt, true}, {u"informal"_qs, std::nullopt, false},
                          {u"ask"_qs, u"formal"_qs, true}, {u"formal"_qs, u"informal"_qs, false},
                          {std::nullopt, std::nullopt, false}}) {
        InvoiceEditorState s = draft(std::nullopt, false);
        s.office = office(std::nullopt, std::nullopt, c.practice);
        s.patient->salutation = c.patient;
        Editor e(s);
        EXPECT_EQ(e.paper("qrHint").toString().startsWith(u"Scannen Sie"_qs), c.formal);
        // Not a mere repeat of the line above: it pins the informal wording too, so any third text
        // would fail.
        EXPECT_EQ(e.paper("qrHint").toString().startsWith(u"Scanne den Code mit deiner"_qs), !c.formal);
    }
}

TEST(InvoiceEditorScreenValues, CloseOfferAndNoQrForAZeroTotal) {
    InvoiceEditorState closed = draft(std::nullopt, false);
    // The closing date alone withdraws the offer; the prescription is still in the state.
    closed.prescription->prescription.billingClosedAt = Timestamp::localFromParts(QDate(2026, 3, 1));
    EXPECT_FALSE(Editor(closed).paper("offersCloseWithoutInvoice").toBool());
    EXPECT_TRUE(Editor(draft(std::nullopt, false)).paper("offersCloseWithoutInvoice").toBool());
    // A manual invoice has no prescription at all, so there is nothing that could be closed.
    EXPECT_FALSE(Editor(draft(std::nullopt, false, false), {.manualPatientId = 7}).paper("offersCloseWithoutInvoice").toBool());
    InvoiceEditorState zero = draft(std::nullopt, false);
    // 3 × 0 cents make a subtotal of zero, and a payment code without an amount to pay must not be
    // shown.
    zero.items[0].unitPriceCents = 0;
    EXPECT_FALSE(Editor(zero).paper("showPaymentQr").toBool());
    InvoiceEditorState nobody = draft(std::nullopt, false);
    // Without a patient the close message falls back to a general phrase instead of an empty name.
    nobody.patient.reset();
    EXPECT_EQ(Editor(nobody).paper("closeMessageName").toString(), u"diesen Patienten"_qs);
}

TEST(InvoiceEditorScreenValues, DialogTextsInlineAmountAndCreateFlag) {
    Editor e(draft(std::nullopt, false));
    // Compares the complete map, so a new key in dialogValues has to be added here as well.
    EXPECT_EQ(e.vm->dialogValues(0), (QVariantMap{{u"isNew"_qs, false}, {u"description"_qs, u"KG"_qs},
                                                  {u"quantity"_qs, u"3"_qs}, {u"unitPrice"_qs, u"12,50"_qs}}));
    EXPECT_TRUE(e.vm->dialogValues(-1).value(u"isNew"_qs).toBool());
    struct Case { const char* quantity; const char* price; const char* amount; };
    // Empty, zero and unreadable quantities count as one. An empty price or a lone minus is worth
    // nothing, while "-5" stays negative. In the last case the point separates thousands: 3 ×
    // 123450 = 370350 cents, and the result is written without a separator.
    for (const Case c : {Case{"2", "12,5", "25,00"}, {"", "3", "3,00"}, {"0", "3", "3,00"}, {"x", "3", "3,00"},
                         {"1", "-5", "-5,00"}, {"2", "", "0,00"}, {"1", "-", "0,00"}, {"3", "1.234,5", "3703,50"}})
        EXPECT_EQ(e.vm->inlineAmountText(QString::fromUtf8(c.quantity), QString::fromUtf8(c.price)),
                  QString::fromUtf8(c.amount)) << c.quantity << " " << c.price;
    EXPECT_TRUE(e.vm->canCreate());
    InvoiceEditorState empty = draft(std::nullopt, false);
    empty.items.clear();
    EXPECT_FALSE(Editor(empty).vm->canCreate());
    // The line is still there, so it is the running save alone that blocks creating.
    InvoiceEditorState saving = draft(std::nullopt, false);
    saving.isSaving = true;
    EXPECT_FALSE(Editor(saving).vm->canCreate());
    // These arguments carry no prescription id, which sends pageKey down its second branch.
    EXPECT_EQ(Editor(draft(std::nullopt, false), {.appointmentIdsWithoutPrescription = {4, 9}}).vm->pageKey(),
              u"invoice_editor_without_prescription_4_9"_qs);
}

TEST(InvoiceEditorScreenValues, ServiceDatePickerRange) {
    InvoiceEditorState s = draft(std::nullopt, false);
    AppointmentWithDetails a;
    a.appointment.id = 1, a.appointment.start = Timestamp::localFromParts(QDate(2025, 6, 3), QTime(9, 0));
    a.appointment.end = Timestamp::localFromParts(QDate(2025, 6, 3), QTime(10, 0));
    // The single service date comes from this appointment, which makes index 0 valid and index 1
    // the first one out of range.
    s.billableAppointments = {a};
    Editor e(s);
    const QVariantMap range = e.vm->serviceDatePickerRange(0);
    EXPECT_EQ(QDate::fromJulianDay(range.value(u"initialDay"_qs).toLongLong()), QDate(2025, 6, 3));
    EXPECT_EQ(QDate::fromJulianDay(range.value(u"firstDay"_qs).toLongLong()), QDate(2023, 1, 1));
    EXPECT_EQ(QDate::fromJulianDay(range.value(u"lastDay"_qs).toLongLong()), QDate(2027, 1, 1));
    EXPECT_TRUE(e.vm->serviceDatePickerRange(1).isEmpty());
    // The cast is needed because Qt counts Julian days in 64 bits while the setter takes an int.
    // The new day is readable right after the call, without waiting for anything.
    e.vm->setServiceDay(0, int(QDate(2025, 6, 5).toJulianDay()));
    EXPECT_EQ(e.vm->appointmentDateLines(), QStringList{u"05.06.2025"_qs});
}

// The sheet's payment code and the rendered PDF's of the same draft read the same EPC text, and the
// sheet's colours are the PDF's.
TEST(InvoiceEditorScreenValues, PaperAndPdfCarryTheSamePaymentCodeAndPalette) {
    InvoiceEditorState s = draft(u"Dr. Hofmann"_qs, true);
    // The state holds its office as const, so the test changes a copy and puts a new shared object
    // back. The same copy later feeds the PDF, which keeps both sides on equal data.
    Office o = *s.office;
    o.invoiceBic = u"COBADEFFXXX"_qs, o.brandColor = u"#2E7D6B"_qs;
    s.office = std::make_shared<const Office>(o);
    // The total of 3750 has to agree with the draft's 3 × 1250 and with the item given to the PDF
    // below; differing amounts would give differing payment codes.
    Invoice inv;
    inv.id = 42, inv.officeId = 1, inv.patientId = 7, inv.prescriptionId = 50, inv.status = u"draft"_qs,
    inv.currency = u"EUR"_qs, inv.totalCents = 3750, inv.createdAt = Timestamp::localFromParts(QDate(2026, 3, 12), QTime(10, 0));
    // The PDF is made once the invoice has its number; the sheet's code names the same one.
    inv.publicInvoiceNumber = u"R2603-7"_qs;
    s.invoice = inv;
    Editor e(s);
    const QString payload = e.vm->paymentQrPayload();
    EXPECT_TRUE(payload.contains(u"R2603-7"_qs));
    // Stops the test here on purpose: with an empty payload, a PDF without any code would compare
    // as equal further down.
    ASSERT_FALSE(payload.isEmpty());

    // The sheet draws the code dark on white.
    QImage paper(480, 480, QImage::Format_ARGB32);
    paper.fill(Qt::white);
    // The painter is a temporary and ends with this statement, so the drawing is finished before
    // the image is read.
    QPainter(&paper).drawImage(QRect(40, 40, 400, 400), FormQrCode::moduleImage(payload, Qt::black));
    EXPECT_EQ(test::zbarRead(paper), payload);

    // Built by hand from the same invoice, office, patient and prescription the view model has;
    // the lines are given separately as stored items.
    InvoicePdfData data{.invoice = inv, .office = o, .patient = *s.patient, .prescription = s.prescription->prescription};
    data.items = {InvoiceItem{.id = 1, .invoiceId = 42, .officeId = 1, .description = u"KG"_qs, .quantity = 3,
                              .unitPriceCents = 1250, .totalCents = 3750}};
    const QByteArray pdf = InvoicePdfRenderer().buildPdf(data);
    QString pdfCode;
    // Searches from the last page backwards and stops at the first code found, so the test does
    // not depend on the number of pages. If no page has one, pdfCode stays empty and the
    // comparison fails.
    for (int page = test::pdfPageCount(pdf); page >= 1 && pdfCode.isEmpty(); --page)
        pdfCode = test::zbarRead(test::pdfPage(pdf, page, 200));
    EXPECT_EQ(pdfCode, payload);

    const InvoicePalette palette = invoice_pdf::buildPalette(o.brandColor);
    const QVariantMap colours = e.vm->paletteValues();
    // QColor::name() without an argument writes "#rrggbb", the same form paletteValues produces,
    // so the strings can be compared directly.
    EXPECT_EQ(colours.value(u"accent"_qs).toString(), palette.accent.name());
    EXPECT_EQ(colours.value(u"accentSurface"_qs).toString(), palette.accentSurface.name());
    EXPECT_EQ(colours.value(u"accentLineStrong"_qs).toString(), palette.accentLineStrong.name());
}

}  // namespace
}  // namespace halvex
