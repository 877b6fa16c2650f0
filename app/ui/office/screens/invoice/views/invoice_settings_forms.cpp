/*
 * Keeps the typed inputs of two invoice settings sections between the office record and a save.
 * Both share the states editing and saving in their base: setOffice() fills the inputs unless the
 * user is editing, and cancelEdit() puts the record's values back. A form's beginSave() parses the
 * inputs and only returns the values; saving then stays on, and blocks a second save, until
 * finishSave() reports the outcome. The changed signal announces each of these steps.
 */
#include "ui/office/screens/invoice/views/invoice_settings_forms.h"

#include "core/clock.h"
#include "data/billing/bank_receipts.h"
#include "data/billing/invoice_rules.h"
#include "data/billing/money/money_format.h"
#include "data/utils/reminder_inputs.h"
#include "ui/office/screens/invoice/views/office_record_ref.h"

namespace halvex {

namespace {

// "5,00" of 500 cents: the screens' money text without its unit.
QString euroInputText(qint64 cents) {
    QString text = formatCentsEuro(cents);
    // Two characters go, the space and the sign; text with another ending stays whole.
    if (text.endsWith(u" €")) text.chop(2);
    return text;
}

// Empty text, letters, decimals and numbers beyond 64 bits give nullopt, while outer spaces are
// ignored: " 42 " gives 42, "4.2" gives nothing.
std::optional<qint64> parseWholeNumber(const QString& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

}  // namespace

// ---- Both sections

void InvoiceSettingsFormBase::setOffice(const QVariant& office) {
    std::shared_ptr<const Office> record = OfficeRecordRef::of(office);
    m_officeValue = office;
    // Compares pointers, not contents, so a new record object with equal values still refills the
    // inputs and emits changed.
    if (record == m_office) return;
    m_office = std::move(record);
    // While editing the inputs stay as typed; "Abbrechen" takes the new values.
    if (!m_editing) applyOfficeValues();
    Q_EMIT changed();
}

void InvoiceSettingsFormBase::beginEdit() {
    if (!m_office || m_editing) return;
    m_editing = true;
    Q_EMIT changed();
}

// The inputs are restored first, so whoever reacts to editing going off already reads the record's
// values.
void InvoiceSettingsFormBase::cancelEdit() {
    applyOfficeValues();
    leaveEditing();
}

void InvoiceSettingsFormBase::leaveEditing() {
    m_editing = false;
    Q_EMIT changed();
}

// True only for the caller that turns saving on; until finishSave() others get false and must not
// store anything.
bool InvoiceSettingsFormBase::startSaving() {
    if (m_saving) return false;
    m_saving = true;
    Q_EMIT changed();
    return true;
}

void InvoiceSettingsFormBase::finishSave(bool stored) {
    if (!m_saving) return;
    m_saving = false;
    // A failed save stays in editing with the typed inputs intact, so the user can try again.
    if (stored) m_editing = false;
    Q_EMIT changed();
}

// ---- Deadlines, fee and automatic sending

InvoiceReminderSettingsForm::InvoiceReminderSettingsForm(QObject* parent) : InvoiceSettingsFormBase(parent) {
    applyOfficeValues();
}

void InvoiceReminderSettingsForm::applyOfficeValues() {
    const Office* o = record();
    // The fallback applies both without an office and for a field never set; a stored 0 is a value
    // and shows as "0".
    const auto days = [o](std::optional<qint64> Office::*field, qint64 fallback) {
        return QString::number(o ? (o->*field).value_or(fallback) : fallback);
    };
    m_paymentReminderDays.setText(days(&Office::paymentReminderAfterDays, kDefaultPaymentReminderDays));
    m_dunningAfterReminderDays.setText(days(&Office::dunningAfterReminderDays, kDefaultDunningAfterReminderDays));
    m_dunningDays.setText(days(&Office::invoiceDunningAfterDays, kDefaultDunningDays));
    m_dunningFee.setText(euroInputText(o ? o->dunningFeeCents.value_or(0) : 0));
    // A switch never set reads as off, as the escalation reads it.
    m_autoSendPaymentReminders = o && o->autoSendPaymentReminders.value_or(false);
    m_autoSendDunning = o && o->autoSendDunning.value_or(false);
    Q_EMIT changed();
}

void InvoiceReminderSettingsForm::setAutoSendPaymentReminders(bool on) {
    if (on == m_autoSendPaymentReminders) return;
    m_autoSendPaymentReminders = on;
    Q_EMIT changed();
}

void InvoiceReminderSettingsForm::setAutoSendDunning(bool on) {
    if (on == m_autoSendDunning) return;
    m_autoSendDunning = on;
    Q_EMIT changed();
}

bool InvoiceReminderSettingsForm::bankConnected() const { return officeBankAccountConnected(record()); }

qint64 InvoiceReminderSettingsForm::parseDays(const QString& text, qint64 fallback) {
    return parseReminderDays(text, fallback);
}

qint64 InvoiceReminderSettingsForm::parseDunningFeeCents(const QString& text) {
    // The namespace is required: the member hides the free function of the same name, and an
    // unqualified call would recurse without end.
    return halvex::parseDunningFeeCents(text);
}

OfficeSettingsWriter::AutoReminderSettings InvoiceReminderSettingsForm::currentValues() const {
    // The switches as held, whether or not the bank is connected (the view shows them off without one).
    return {.dunningAfterReminderDays = parseDays(m_dunningAfterReminderDays.text(), kDefaultDunningAfterReminderDays),
            .dunningFeeCents = parseDunningFeeCents(m_dunningFee.text()),
            .paymentReminderAfterDays = parseDays(m_paymentReminderDays.text(), kDefaultPaymentReminderDays),
            .autoSendPaymentReminders = m_autoSendPaymentReminders,
            .invoiceDunningAfterDays = parseDays(m_dunningDays.text(), kDefaultDunningDays),
            .autoSendDunning = m_autoSendDunning};
}

QVariantMap InvoiceReminderSettingsForm::beginSave() {
    // The office is checked first, because startSaving() would otherwise turn saving on with no
    // values to store and nobody to end it. An empty map tells the caller that there is nothing to
    // save.
    if (!hasOffice() || !startSaving()) return {};
    const auto v = currentValues();
    // The dereferenced values are always filled by currentValues(), also when a switch is off.
    return {{u"autoSendPaymentReminders"_qs, *v.autoSendPaymentReminders},
            {u"paymentReminderAfterDays"_qs, v.paymentReminderAfterDays},
            {u"dunningAfterReminderDays"_qs, v.dunningAfterReminderDays},
            {u"invoiceDunningAfterDays"_qs, *v.invoiceDunningAfterDays},
            {u"dunningFeeCents"_qs, v.dunningFeeCents},
            {u"autoSendDunning"_qs, *v.autoSendDunning}};
}

// An empty string means that the fee text has no issue.
QString InvoiceReminderSettingsForm::feeError(const QString& text) const { return dunningFeeIssue(text).value_or(QString()); }

// ---- Invoice counter

InvoiceNumberSettingsForm::InvoiceNumberSettingsForm(QObject* parent) : InvoiceSettingsFormBase(parent) {
    applyOfficeValues();
    // A new input, or leaving the edit view, takes the refusal back.
    connect(&m_counter, &TextController::textChanged, this, [this] { setRefusal({}); });
    // Clearing a refusal emits changed and so enters this handler again; the equality check in
    // setRefusal() ends that on the second pass.
    connect(this, &InvoiceSettingsFormBase::changed, this, [this] {
        if (!editing()) setRefusal({});
    });
}

void InvoiceNumberSettingsForm::setRefusal(const QString& text) {
    if (m_refusal == text) return;
    m_refusal = text;
    Q_EMIT changed();
}

qint64 InvoiceNumberSettingsForm::currentCounter() const {
    const Office* o = record();
    return o ? o->invoiceNumberNext.value_or(1) : 1;
}

// Built from the record's counter and the current time, so typing a new number does not alter the
// example.
QString InvoiceNumberSettingsForm::exampleNumber() const { return buildPublicInvoiceNumber(Clock::now(), currentCounter()); }

void InvoiceNumberSettingsForm::applyOfficeValues() {
    m_counter.setText(QString::number(currentCounter()));
    Q_EMIT changed();
}

// With the counter at 42, "42" just leaves editing, "abc" and "0" are refused as below 1, "41" is
// refused as a step back, and "43" is returned for saving. An invalid QVariant means that nothing
// is to be stored.
QVariant InvoiceNumberSettingsForm::beginSave() {
    if (saving()) return {};
    const auto number = parseWholeNumber(m_counter.text());
    // An unreadable input is an empty optional, which equals no counter, so it passes on to the
    // refusal below instead of silently cancelling.
    if (!hasOffice() || number == currentCounter()) {
        cancelEdit();
        return {};
    }
    if (!number || *number < 1) {
        setRefusal(u"Die Rechnungsnummer muss mindestens 1 sein."_qs);
        return {};
    }
    // The series never steps back: a number below the current counter could be given twice.
    if (*number < currentCounter()) {
        setRefusal(u"Kleinere Werte als der aktuelle Stand ("_qs + QString::number(currentCounter()) +
                   u") werden nicht übernommen."_qs);
        return {};
    }
    // The result can be ignored, since saving() was ruled out at the top.
    startSaving();
    return QVariant::fromValue(*number);
}

}  // namespace halvex
