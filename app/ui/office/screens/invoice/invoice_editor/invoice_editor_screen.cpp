// What the editor screen reads and starts: the sheets of the preview, the header, the sheet's fixed texts
// and colours, the line operations in QML's terms, the openers and the missing-address dialog.
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_view_model.h"

#include "data/billing/money/money_format.h"
#include "data/services/invoice_pdf/invoice_pdf_renderer.h"
#include "data/services/patient/patient_service.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_labels.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_pages.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_reads.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/views/standard_dialogs.h"
#include "utils/salutation.h"

#include <QPointer>

namespace halvex {

namespace {

using namespace invoice_editor;

// Ends basisText and basisHtml alike in paperValues. Without a prescription reference it is the
// whole sentence; with one it follows "... vom 24.02.2026. ", which brings its own trailing space.
const QString kBasisClosing = u"Ich erlaube mir, folgende Leistungen zu berechnen:"_qs;

// An absent text and a blank one both come out empty, so callers need a single isEmpty() test to
// decide whether a label or line appears.
QString trimmedText(const std::optional<QString>& text) { return text ? text->trimmed() : QString(); }

// The money text without its trailing " €".
QString bareMoney(qint64 cents) {
    // 1250 cents give "12,50". The suffix is tested before two characters, the space and the sign,
    // are cut, so a text with another ending keeps its digits.
    QString text = formatMoney(cents);
    if (text.endsWith(u" €"_qs)) text.chop(2);
    return text;
}

// Shared by pageList and lineValues, so a line has the same keys whether QML reads it from a page
// or by index. The price goes out both as cents for calculating and as text for showing; the
// amount comes from the draft itself and is not multiplied again here.
QVariantMap lineMap(const InvoiceLineDraft& line) {
    return {{u"description"_qs, line.description},
            {u"quantity"_qs, line.quantity},
            {u"unitPriceCents"_qs, line.unitPriceCents},
            {u"unitPriceText"_qs, bareMoney(line.unitPriceCents)},
            {u"amountText"_qs, bareMoney(line.amountCents())},
            {u"isServerBooked"_qs, line.isServerBooked()}};
}

// Drops entries that are empty or hold just spaces and keeps the rest in order. The kept entries
// are not trimmed, so callers trim beforehand where it matters.
QStringList nonBlank(const QStringList& lines) {
    QStringList out;
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty()) out << l;
    return out;
}

// The loaded patient wins. The prescription's patient id steps in while no patient is loaded or
// the loaded one has no id; with neither, the openers get nullopt and do not navigate.
std::optional<qint64> patientIdOf(const InvoiceEditorState& s) {
    if (s.patient && s.patient->id) return s.patient->id;
    if (s.prescription) return s.prescription->prescription.patientId;
    return std::nullopt;
}

// Both arguments are taken by value, so they live in the coroutine's frame while it waits. A null
// service or a missing id ends at once with nullopt, the same answer callers get when no patient
// is found, so they have one case to test.
QCoro::Task<std::optional<PatientWithDetails>> firstPatient(PatientService* patients, std::optional<qint64> id) {
    if (!patients || !id) co_return std::nullopt;
    co_return co_await firstRow(patients->observePatientWithDetailsById(*id));
}

}  // namespace

// The namespace must be spelled out in these three: inside the class the member hides the free
// function of the same name, and an unqualified call would look up the member itself.
bool InvoiceEditorViewModel::hasPatientAddress() const { return invoice_editor::hasPatientAddress(state()); }
bool InvoiceEditorViewModel::addressMissing() const { return invoice_editor::addressMissing(state()); }
QString InvoiceEditorViewModel::appointmentDatesInline() const { return invoice_editor::appointmentDatesInline(state()); }

// Computes the split into sheets afresh from the current state on each call; nothing is cached, so
// a changed line, service date or prescription reference can move lines to another page.
QVariantList InvoiceEditorViewModel::pageList() const {
    QVariantList out;
    for (const InvoiceEditorPageSpec& page :
         buildInvoiceEditorPageSpecs(state().items, appointmentDatesInline(), hasPrescriptionReference(state()))) {
        QVariantList items;
        for (const InvoiceLineDraft& line : page.items) items << lineMap(line);
        // startIndex travels with the page because lineValues, dialogValues and updateItem count
        // over the whole draft, not within one page.
        out << QVariantMap{{u"startIndex"_qs, page.startIndex},
                           {u"items"_qs, items},
                           {u"showPaymentQr"_qs, page.showPaymentQr},
                           {u"showTotals"_qs, page.showTotals}};
    }
    return out;
}

// Takes the same three inputs as pageList. They must stay the same in both, or the index would
// point into a different split than the one on screen.
int InvoiceEditorViewModel::inlineAddPageIndex() const {
    return resolveInlineAddPageIndex(state().items, appointmentDatesInline(), hasPrescriptionReference(state()));
}

// Names the editor by what it bills. A prescription id takes precedence; otherwise the appointment
// ids are joined in their stored order, so 4 and 9 give "invoice_editor_without_prescription_4_9".
QString InvoiceEditorViewModel::pageKey() const {
    if (m_prescriptionId) return u"invoice_editor_"_qs + QString::number(*m_prescriptionId);
    QStringList ids;
    for (qint64 id : m_appointmentIdsWithoutPrescription) ids << QString::number(id);
    return u"invoice_editor_without_prescription_"_qs + ids.join(u'_');
}

// Empty until the patient's details are loaded, so QML has to cope with every key missing.
QVariantMap InvoiceEditorViewModel::header() const {
    const std::optional<PatientWithDetails>& details = state().patientWithDetails;
    if (!details) return {};
    const Patient& p = details->patient;
    QVariantMap out{{u"title"_qs, headerTitle(p)},
                    {u"patient"_qs, QVariantMap{{u"firstName"_qs, p.firstName},
                                                {u"lastName"_qs, p.lastName},
                                                {u"imageUrl"_qs, trimmedText(p.imageUrl)}}}};
    // The three therapist keys exist just when a therapist with an id is known; openTherapist asks
    // for the same id before it opens anything.
    if (details->therapist && details->therapist->id) {
        const Therapist& t = *details->therapist;
        out[u"therapistId"_qs] = *t.id;
        // The trim removes the joining space that is left over when the first or last name is
        // empty.
        out[u"therapistName"_qs] = QString(t.firstName + u' ' + t.lastName).trimmed();
        // Exactly "male" selects the masculine form; every other value gets the feminine one.
        out[u"therapistTooltip"_qs] = t.gender == u"male" ? u"Behandelnder Therapeut"_qs : u"Behandelnde Therapeutin"_qs;
    }
    return out;
}

// Gathers all fixed texts of the sheet in one map. Optional values are trimmed first, then turned
// into labelled lines, and blank lines are dropped, so an incomplete office leaves no bare label
// behind.
QVariantMap InvoiceEditorViewModel::paperValues() const {
    const InvoiceEditorState& s = state();
    // May be null while no office is loaded, which is why each field read through it below has its
    // own fallback to an empty string.
    const Office* office = s.office.get();
    const QString name = officeName(), street = officeStreetLine(), city = officeCityLine();
    const QString phone = office ? trimmedText(office->phoneNumber) : QString();
    const QString email = office ? trimmedText(office->email) : QString();
    const QString fax = office ? trimmedText(office->fax) : QString();
    const QString website = office ? trimmedText(office->website) : QString();
    const QString vatId = office ? trimmedText(office->invoiceVatId) : QString();
    const QString logoUrl = office ? trimmedText(office->invoiceLogoUrl) : QString();

    QString basis;
    const bool reference = hasPrescriptionReference(s);
    // The prescription is dereferenced without a check of its own, so hasPrescriptionReference
    // must stay false whenever the state has none. A date alone is enough for a reference; the
    // doctor is then replaced by a general phrase.
    if (reference) {
        const QString doctor = trimmedText(s.prescription->prescription.doctor);
        basis = u"Behandlungen aufgrund des Rezepts von "_qs + (doctor.isEmpty() ? u"dem verordnenden Arzt"_qs : doctor) +
                u" vom "_qs + prescriptionDateLabel() + u". "_qs;
    }
    // The trimmed copies of owner and tax number just decide whether their parts appear; the text
    // printed is the label as delivered.
    const QString owner = invoiceOwnerLabel().trimmed();
    const QString tax = invoiceTaxNumberLabel().trimmed();
    // A missing part is passed as an empty string instead of a bare prefix so that nonBlank can
    // remove it: a fax stored as " " is trimmed to "" and leaves no "Fax " line.
    const QStringList practice = nonBlank({name + (owner.isEmpty() ? QString() : u" · Inh. "_qs + invoiceOwnerLabel()),
                                           street + u", "_qs + city, phone.isEmpty() ? QString() : u"Tel. "_qs + phone,
                                           fax.isEmpty() ? QString() : u"Fax "_qs + fax});
    const QStringList contact = nonBlank({email, website, tax.isEmpty() ? QString() : u"Steuer-Nr. "_qs + invoiceTaxNumberLabel(),
                                          vatId.isEmpty() ? QString() : u"USt-IdNr. "_qs + vatId});
    // IBAN and BIC follow the same pattern as the tax number: the trimmed value decides, the label
    // is printed. The bank name has no prefix, so nonBlank alone handles it.
    const QString iban = invoiceIbanLabel().trimmed(), bic = invoiceBicLabel().trimmed();
    const QStringList bank = nonBlank({invoiceBankNameLabel(), iban.isEmpty() ? QString() : u"IBAN "_qs + invoiceIbanLabel(),
                                       bic.isEmpty() ? QString() : u"BIC "_qs + invoiceBicLabel()});
    // The patient's own choice outranks the practice's: a formal practice with an informal patient
    // gives "Scanne den Code mit deiner ...". With neither set the result is informal.
    const bool formal = resolveSalutation(office ? office->patientSalutation : std::nullopt,
                                          s.patient ? s.patient->salutation : std::nullopt) == Salutation::formal;
    // Just its emptiness matters in this method. The code is shown when there is a payload and the
    // subtotal is above zero, so a draft with free lines alone carries no code.
    const QString qr = paymentQrPayload();
    const QString scan = s.prescription ? trimmedText(s.prescription->prescription.scanImageUrl) : QString();
    // In basisHtml the reference sentence is escaped because it contains the doctor's name, which
    // is free text: "<i>" must appear as typed and not switch to italics. The bold label and the
    // closing are fixed texts and go in as they are. Closing without an invoice is offered while a
    // prescription is present and has no billing closing date yet.
    return {{u"hasLogo"_qs, !logoUrl.isEmpty()},
            {u"logoUrl"_qs, logoUrl},
            {u"addressLine"_qs, street + u" · "_qs + city},
            {u"contactLine"_qs, nonBlank({phone, email}).join(u" · "_qs)},
            {u"senderLine"_qs, name + u" · "_qs + street + u" · "_qs + city},
            {u"hasBasisReference"_qs, reference},
            {u"basisText"_qs, basis + kBasisClosing},
            {u"basisHtml"_qs, (reference ? u"<b><font color=\"#16302c\">Grundlage: </font></b>"_qs : QString()) +
                                  basis.toHtmlEscaped() + kBasisClosing},
            {u"footerPractice"_qs, practice},
            {u"footerContact"_qs, contact},
            {u"footerBank"_qs, bank},
            {u"showPaymentQr"_qs, !qr.isEmpty() && subtotalCents() > 0},
            {u"qrHint"_qs, formal ? u"Scannen Sie den Code mit Ihrer Banking-App - Empfänger, IBAN und Betrag sind "
                                    u"bereits hinterlegt."_qs
                                  : u"Scanne den Code mit deiner Banking-App - Empfänger, IBAN und Betrag sind "
                                    u"bereits hinterlegt."_qs},
            {u"scanImageUrl"_qs, scan},
            {u"offersCloseWithoutInvoice"_qs, s.prescription && !s.prescription->prescription.billingClosedAt},
            {u"closeMessageName"_qs, s.patient ? s.patient->formattedName() : u"diesen Patienten"_qs}};
}

// Uses the palette builder of the PDF renderer, so the sheet on screen and the printed invoice
// share their colours. Without an office the builder gets no brand colour and has to supply the
// palette by itself.
QVariantMap InvoiceEditorViewModel::paletteValues() const {
    const InvoicePalette p =
        invoice_pdf::buildPalette(state().office ? state().office->brandColor : std::optional<QString>());
    // HexRgb writes "#rrggbb" and leaves out the alpha channel.
    const auto hex = [](const QColor& c) { return c.name(QColor::HexRgb); };
    return {{u"accent"_qs, hex(p.accent)},          {u"onAccent"_qs, hex(p.onAccent)},
            {u"accentSurface"_qs, hex(p.accentSurface)}, {u"accentLine"_qs, hex(p.accentLine)},
            {u"accentLineStrong"_qs, hex(p.accentLineStrong)}, {u"ink"_qs, hex(p.ink)},
            {u"inkBody"_qs, hex(p.inkBody)},        {u"inkMuted"_qs, hex(p.inkMuted)}};
}

// False while loading or saving, so a create cannot be offered over a half-loaded draft or during
// a running save. A missing address does not count here; addressMissing reports it separately.
bool InvoiceEditorViewModel::canCreate() const {
    return !state().isLoading && !state().isSaving && !state().items.empty();
}

// An index outside the draft gives an empty map instead of a read past the end, for example when a
// row has just been removed.
QVariantMap InvoiceEditorViewModel::lineValues(int index) const {
    const auto& items = state().items;
    if (index < 0 || std::size_t(index) >= items.size()) return {};
    return lineMap(items[std::size_t(index)]);
}

QString InvoiceEditorViewModel::unitPriceText(qint64 cents) const { return bareMoney(cents); }

// Turns "no error" into an empty string, since QML has no optional; an empty result means the
// input is accepted.
QString InvoiceEditorViewModel::euroInputError(const QString& text) const {
    return euroInputValidator(text).value_or(QString());
}

// Start texts for the line dialog. An index outside the draft, such as -1, means a new line:
// quantity "1" and an empty price rather than "0,00". For an existing line the numbers are turned
// into text for the input fields, 1250 cents into "12,50".
QVariantMap InvoiceEditorViewModel::dialogValues(int index) const {
    const auto& items = state().items;
    if (index < 0 || std::size_t(index) >= items.size())
        return {{u"isNew"_qs, true}, {u"description"_qs, QString()}, {u"quantity"_qs, u"1"_qs}, {u"unitPrice"_qs, QString()}};
    const InvoiceLineDraft& line = items[std::size_t(index)];
    return {{u"isNew"_qs, false},
            {u"description"_qs, line.description},
            {u"quantity"_qs, QString::number(line.quantity)},
            {u"unitPrice"_qs, bareMoney(line.unitPriceCents)}};
}

QStringList InvoiceEditorViewModel::zeroWarnings() const { return invoice_editor::zeroWarnings(state().items); }

qint64 InvoiceEditorViewModel::defaultQuantityForSuggestion(int startIndex, int count) const {
    const auto& items = state().items;
    const std::size_t from = std::size_t(std::clamp(startIndex, 0, int(items.size())));
    const std::size_t to = std::min(items.size(), from + std::size_t(std::max(count, 0)));
    return invoice_editor::defaultQuantityForSuggestion({items.begin() + qsizetype(from), items.begin() + qsizetype(to)});
}

// Live amount of the inline row while the user is typing, so half-finished input must still give a
// number. "2" and "12,5" make 2 × 1250 = 2500 cents, shown as "25,00".
QString InvoiceEditorViewModel::inlineAmountText(const QString& quantity, const QString& price) const {
    bool ok = false;
    qint64 q = quantity.trimmed().toLongLong(&ok);
    // An empty, unreadable or zero quantity counts as one: "x" with price "3" shows "3,00".
    if (!ok || q < 1) q = 1;
    return bareMoney(q * halvex::parseEuroToCents(price.trimmed()));
}

void InvoiceEditorViewModel::addItem(const QString& description, qint64 quantity, qint64 unitPriceCents) {
    upsertItem(description, quantity, unitPriceCents);
}

// A negative index is dropped here, so a call without a valid row can neither change a line nor
// add one; new lines go through addItem, which passes no index.
void InvoiceEditorViewModel::updateItem(int index, const QString& description, qint64 quantity, qint64 unitPriceCents) {
    if (index < 0) return;
    upsertItem(description, quantity, unitPriceCents, index);
}

// The picker opens on the service day and runs from 1 January two years before to 1 January two
// years after: 3 June 2025 gives 1 January 2023 to 1 January 2027. Days cross to QML as Julian day
// numbers, which have no time zone that could shift them.
QVariantMap InvoiceEditorViewModel::serviceDatePickerRange(int index) const {
    const std::vector<Timestamp> dates = serviceDates();
    if (index < 0 || std::size_t(index) >= dates.size()) return {};
    // Converted to local time before the day is taken, because near midnight the UTC date can be a
    // different one.
    const QDate day = dates[std::size_t(index)].toLocal().date();
    return {{u"initialDay"_qs, day.toJulianDay()},
            {u"firstDay"_qs, QDate(day.year() - 2, 1, 1).toJulianDay()},
            {u"lastDay"_qs, QDate(day.year() + 2, 1, 1).toJulianDay()}};
}

void InvoiceEditorViewModel::setServiceDay(int index, int julianDay) {
    // Zero and negative numbers count as "no day chosen" and leave the service date alone.
    if (julianDay <= 0) return;
    setServiceDate(index, Timestamp::localMidnight(QDate::fromJulianDay(julianDay)));
}

// Gives QML a plain call for a coroutine. Discarding the task does not stop it; the work goes on
// after this returns, and no result comes back to the caller.
void InvoiceEditorViewModel::startInsertServiceBlock(qint64 blockId) { (void)insertServiceBlock(blockId); }

void InvoiceEditorViewModel::startCreateAndSend() { (void)createAndSendInvoice(); }

void InvoiceEditorViewModel::startCloseWithoutInvoice() {
    // The lambda captures nothing on purpose: it is destroyed when this method returns, while its
    // coroutine may still be waiting. What the coroutine needs is passed as a parameter and copied
    // into its frame.
    auto run = [](OwnerGuard<InvoiceEditorViewModel> self) -> QCoro::Task<void> {
        const bool closed = co_await self->closeWithoutInvoice();
        // The view model or its page can be gone after the wait, so self is tested before it is
        // used. The signal goes out when the closing succeeded and the page is still there to
        // react.
        if (closed && self && !self->isDisposed() && isContextMounted(self->context())) Q_EMIT self->closedWithoutInvoice();
    };
    (void)run(QPointer<InvoiceEditorViewModel>(this));
}

void InvoiceEditorViewModel::openPatient() {
    if (!context()) return;
    // Service and patient id are read from the view model at the call, before any waiting, so a
    // later change of state does not alter which patient is opened.
    auto run = [](OwnerGuard<InvoiceEditorViewModel> self, PatientService* patients,
                  std::optional<qint64> id) -> QCoro::Task<void> {
        const std::optional<PatientWithDetails> patient = co_await firstPatient(patients, id);
        // A patient that was not found ends quietly, as does a page left during the wait;
        // navigating then would pull the user away from wherever they are now.
        if (!patient || !self || !isContextMounted(self->context())) co_return;
        navigate(self->context(), routeTo(PatientDetailRouteArgs{.patientWithDetails = *patient}));
    };
    (void)run(QPointer<InvoiceEditorViewModel>(this), m_deps.patients, patientIdOf(state()));
}

void InvoiceEditorViewModel::openPrescription() {
    if (!context() || !state().prescription) return;
    // Takes its own copy of the prescription, so the page opened later shows the one that was
    // clicked even if the state changes meanwhile. That copy is needed once and is therefore moved
    // into the route.
    auto run = [](OwnerGuard<InvoiceEditorViewModel> self, PatientService* patients, std::optional<qint64> id,
                  PrescriptionWithDetails prescription) -> QCoro::Task<void> {
        const std::optional<PatientWithDetails> patient = co_await firstPatient(patients, id);
        if (!patient || !self || !isContextMounted(self->context())) co_return;
        navigate(self->context(),
                 routeTo(PrescriptionDetailRouteArgs{.patient = *patient, .prescriptionWithDetails = std::move(prescription)}));
    };
    (void)run(QPointer<InvoiceEditorViewModel>(this), m_deps.patients, patientIdOf(state()), *state().prescription);
}

void InvoiceEditorViewModel::openTherapist() {
    const std::optional<PatientWithDetails>& details = state().patientWithDetails;
    // The details, the therapist and the id can each be missing; the order of the tests keeps
    // every dereference behind its own check.
    if (!context() || !details || !details->therapist || !details->therapist->id) return;
    (void)showTherapistDetailById(QPointer<QObject>(context()), *details->therapist->id);
}

// False in one case: a manual patient is set and there is neither a no-show appointment nor a
// prescription. An editor for appointments without a prescription has no manual patient and so
// passes by the last test.
bool InvoiceEditorViewModel::canKeepDraft() const {
    return m_noShowAppointmentId || m_prescriptionId || !m_manualPatientId;
}

// True lets the editor close, false keeps it open. Without unsaved changes the answer comes at
// once and no dialog appears.
QCoro::Task<bool> InvoiceEditorViewModel::confirmLeave() {
    if (!hasUnsavedChanges()) co_return true;
    // Taken before the dialog is awaited, because the view model can be destroyed while it is
    // open; afterwards members are reached through this guard.
    OwnerGuard<InvoiceEditorViewModel> self(this);
    // The invoice is not created yet: leaving either keeps it as a draft (where the editor finds it
    // again) or says that the lines are lost.
    const bool offerDraft = canKeepDraft();
    // Tells the coroutine that the extra button was pressed, which is kept apart from the dialog's
    // yes or no answer. It is shared because the button's action holds it too, and neither side
    // has to outlive the other.
    auto keep = std::make_shared<bool>(false);
    DialogAlertArgs args{
        .title = u"Änderungen verwerfen?"_qs,
        .message = offerDraft ? u"Die Rechnung ist noch nicht erstellt. Als Entwurf gespeichert öffnet sie sich beim "
                                u"nächsten Mal so wieder; beim Verwerfen gehen die Änderungen verloren."_qs
                              : u"Die Rechnung ist noch nicht erstellt. Beim Verwerfen gehen die Positionen verloren — "
                                u"eine manuelle Rechnung lässt sich nicht als Entwurf aufheben."_qs,
        .confirmLabel = u"Verwerfen"_qs,
        .onConfirm = [self] {
            // Runs from inside the dialog, when the view model may already be gone.
            if (self) self->confirmDiscardChanges();
        }};
    if (offerDraft) args.extra = DialogExtraAction{.label = u"Als Entwurf speichern"_qs, .icon = 0xE161, .action = [keep] { *keep = true; }};
    const std::optional<bool> answer = co_await showDialogAlert(std::move(args));
    // Comes before both remaining outcomes: without a view model there is no draft to save and
    // nothing left to decide.
    if (!self) co_return false;
    // The flag is read first, so choosing the draft is not mistaken for discarding or cancelling.
    // Otherwise a confirmed dialog leaves, and a dialog closed without an answer counts as
    // staying.
    if (!*keep) co_return answer.value_or(false);
    // Saved, the lines count as saved and the editor lets go; a failed save says why and stays.
    co_return co_await self->saveInvoiceDraft();
}

void InvoiceEditorViewModel::showMissingAddressDialog() {
    // Marked before the dialog opens, so a further check made while it is still on screen already
    // finds it shown.
    markMissingAddressDialogShown();
    // Works on the router, the service, the id and the name alone and holds no view model, so the
    // way to the patient still works if the editor closes under the dialog.
    auto run = [](QPointer<AppRouter> router, PatientService* patients, std::optional<qint64> id,
                  QString name) -> QCoro::Task<void> {
        DialogAlertArgs args{
            .title = u"Adresse fehlt"_qs,
            .message = u"Für "_qs + name +
                       u" ist keine vollständige Anschrift hinterlegt. Ohne Straße, Postleitzahl und Ort lässt sich "
                       u"keine Rechnung erstellen."_qs,
            .confirmLabel = u"Zum Patienten"_qs};
        const std::optional<bool> answer = co_await showDialogAlert(std::move(args));
        // Dismissing the dialog counts as declining. The router is held weakly and may have gone
        // while the dialog was open.
        if (!answer.value_or(false) || !id || !patients || !router) co_return;
        // The wait is limited by kOpenerWait, so a patient that does not arrive leads to no late
        // jump. The result is nested: the outer level says whether anything came in time, the
        // inner one whether it holds a patient.
        const auto patient =
            co_await firstWithin(patients->observePatientWithDetailsById(*id), kOpenerWait, TimerSource::system());
        // The router is tested again because the second wait gives it another chance to disappear.
        if (patient && *patient && router) router->navigate(routeTo(PatientDetailRouteArgs{.patientWithDetails = **patient}));
    };
    (void)run(QPointer<AppRouter>(routerFor(context())), m_deps.patients, patientIdOf(state()), patientName());
}

}  // namespace halvex
