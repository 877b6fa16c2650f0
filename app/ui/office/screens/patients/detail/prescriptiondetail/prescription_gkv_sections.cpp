/*
 * Flattens the view model's statutory billing data into one map of display texts, flags and choice
 * lists, covering the billing details, the co-payment and the back of the prescription form. The
 * map is a snapshot: it reads the form's controllers and the stored record at the time of the call
 * and changes neither, so it has to be built again after a change. Billing details come from the
 * view model's editable fields, while collection, reminder and abort data come from the stored
 * prescription and stay empty or off without one.
 */
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_gkv_sections.h"

#include "data/billing/gkv/gkv_co_payment.h"
#include "data/billing/money/money_format.h"
#include "data/entities/enums/gkv_enums.h"
#include "data/entities/enums/prescription_enums.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"

#include <QVariantList>

namespace halvex {

namespace {

QString localDateText(const QDate& date) { return date.toString(u"dd.MM.yyyy"_qs); }
// Converts to local time before taking the date, since a UTC time late in the evening can already
// belong to the next local day.
QString localDateText(const Timestamp& t) { return localDateText(t.toLocal().date()); }

template <typename E>
QVariantList enumOptions() {
    QVariantList out;
    for (const auto& e : EnumTable<E>::entries)
        out << QVariantMap{{u"value"_qs, e.stored.toString()}, {u"label"_qs, e.label.toString()}};
    return out;
}

template <typename E>
QString enumLabel(const std::optional<E>& member) {
    if (!member) return {};
    // Searches by member, so this lookup doesn't depend on the order of the table.
    for (const auto& e : EnumTable<E>::entries)
        if (e.member == *member) return e.label.toString();
    return {};
}

QVariantMap row(const QString& label, const QString& value) { return {{u"label"_qs, label}, {u"value"_qs, value}}; }

}  // namespace

QString gkvFrequencyLabel(const QString& minText, const QString& maxText) {
    bool ok = false;
    const qint64 min = minText.trimmed().toLongLong(&ok);
    // The minimum decides whether there is a label at all: an empty or non-numeric one gives an
    // empty text even if a maximum is entered.
    if (!ok) return {};
    const qint64 max = maxText.trimmed().toLongLong(&ok);
    // "2" and "3" give "2–3×", while "2" with an empty, unreadable or equal maximum gives "2×".
    if (ok && max != min) return u"%1–%2×"_qs.arg(min).arg(max);
    return u"%1×"_qs.arg(min);
}

QVariantMap gkvSectionValues(const PrescriptionDetailViewModel& vm, const Timestamp& now) {
    const auto& s = vm.state();
    // Null for a prescription not yet stored, so each use below has to be guarded by it or by a
    // flag derived from it.
    const Prescription* r = s.stored() ? &s.prescription->prescription : nullptr;
    QVariantMap g;

    // "GKV-Abrechnung"
    g[u"showInfo"_qs] = vm.showGkvSection();
    const auto category = gkvPrescriptionCategoryFromDbValue(vm.gkvPrescriptionCategory);
    const auto status = gkvCoPaymentStatusFromDbValue(vm.gkvCoPaymentStatus);
    const auto mark = gkvInterruptionMarkFromDbValue(vm.gkvInterruptionMark);
    g[u"category"_qs] = category ? vm.gkvPrescriptionCategory->trimmed() : QString();
    g[u"categoryLabel"_qs] = enumLabel(category);
    g[u"coPaymentStatus"_qs] = status ? *vm.gkvCoPaymentStatus : QString();
    g[u"coPaymentStatusLabel"_qs] = enumLabel(status);
    g[u"urgent"_qs] = vm.gkvUrgent;
    g[u"urgentLabel"_qs] = vm.gkvUrgent ? u"Ja — Beginn binnen 14 Tagen"_qs : u"Nein"_qs;
    g[u"frequencyLabel"_qs] =
        gkvFrequencyLabel(vm.frequencyPerWeekMinController.text(), vm.frequencyPerWeekMaxController.text());
    // Indexes the table by the member's numeric value, so the entries must stand in the order of
    // the enumerators, starting at zero.
    g[u"interruptionMark"_qs] = mark ? QString(EnumTable<GkvInterruptionMark>::entries[std::size_t(*mark)].stored.toString())
                                     : QString();
    g[u"interruptionMarkLabel"_qs] = enumLabel(mark);
    g[u"doctorNumberLabel"_qs] =
        s.formType == PrescriptionFormType::dentist ? u"Zahnarztnummer"_qs : u"LANR (Arztnummer)"_qs;
    // With no form type chosen yet the ICD-10 field stays visible.
    g[u"showIcd10"_qs] = !s.formType || showsIcd10(*s.formType);
    g[u"categories"_qs] = enumOptions<GkvPrescriptionCategory>();
    g[u"coPaymentStatuses"_qs] = enumOptions<GkvCoPaymentStatus>();
    // The empty value matches what is reported above when no mark is set, so "Kein" is the entry
    // that corresponds to it.
    QVariantList marks{QVariantMap{{u"value"_qs, QString()}, {u"label"_qs, u"Kein"_qs}}};
    marks += enumOptions<GkvInterruptionMark>();
    g[u"interruptionMarks"_qs] = marks;

    // "Zuzahlung"
    g[u"showCoPayment"_qs] = r && vm.showCoPaymentCollection();
    const std::optional<qint64> expected = vm.expectedCoPaymentCents();
    // An amount of zero counts as not collected, just like a missing one.
    const bool collected = r && r->coPaymentCollectedCents.value_or(0) > 0;
    const bool requested = r && r->coPaymentReminderSentAt.has_value();
    QVariantList rows;
    if (r) {
        if (expected) rows << row(u"Erwartete Zuzahlung"_qs, formatCentsEuro(*expected));
        QString paid = u"Noch offen"_qs;
        if (collected) {
            paid = formatCentsEuro(*r->coPaymentCollectedCents);
            if (r->coPaymentCollectedAt) paid += u" am "_qs + localDateText(*r->coPaymentCollectedAt);
        }
        rows << row(u"Kassiert"_qs, paid);
        const QString receipt = r->coPaymentReceiptNumber.value_or(QString()).trimmed();
        if (!receipt.isEmpty()) rows << row(u"Quittung"_qs, receipt);
        if (requested) {
            const QDate day = r->coPaymentReminderSentAt->toLocal().date();
            // The deadline is counted in local calendar days: a request of 05.03.2026 shows
            // 19.03.2026.
            rows << row(u"Zahlungsaufforderung"_qs,
                        u"vom "_qs + localDateText(day) + u" — Frist bis "_qs + localDateText(day.addDays(14)));
        }
        const auto attempts = vm.coPaymentAttempts();
        // Attempts are numbered from 1 in the order the view model returns them.
        for (std::size_t i = 0; i < attempts.size(); ++i) {
            QString value = localDateText(attempts[i].date);
            if (!attempts[i].note.trimmed().isEmpty()) value += u" — "_qs + attempts[i].note.trimmed();
            rows << row(u"Einzugsversuch %1"_qs.arg(i + 1), value);
        }
    }
    g[u"coPaymentRows"_qs] = rows;
    g[u"collected"_qs] = collected;
    g[u"collectLabel"_qs] = collected ? u"Neu kassieren (Korrektur)"_qs : u"Kassieren"_qs;
    g[u"expectedInput"_qs] = expected ? formatCentsToEuroInput(*expected) : QString();
    g[u"hasExpected"_qs] = expected.has_value();
    g[u"showReminder"_qs] = !collected;
    g[u"reminderLabel"_qs] = requested ? u"Aufforderung erneut drucken"_qs : u"Zahlungsaufforderung drucken"_qs;
    g[u"showAttempt"_qs] = !collected && requested;
    // Needs a request that is still unpaid, and "requested" also guarantees that the record exists
    // before it is dereferenced. The comparison works on the exact instant rather than the day,
    // and is strict, so the form is still hidden at the very end of the period. The seconds are
    // scaled to microseconds in 64-bit arithmetic.
    g[u"showFailedForm"_qs] =
        !collected && requested &&
        now > r->coPaymentReminderSentAt->addMicros(GkvCoPayment::kPaymentPeriodSeconds * 1000LL * 1000LL);

    // "Rückseite der Verordnung"
    g[u"showBackSide"_qs] = r && vm.showGkvSection() && !r->isOrphan();
    // The abort date alone decides; a reason stored without a date is not shown. With both, the
    // text reads like "am 05.03.2026 — Umzug".
    const bool aborted = r && r->treatmentAbortedAt.has_value();
    QString abortText = u"Nein"_qs;
    if (aborted) {
        abortText = u"am "_qs + localDateText(*r->treatmentAbortedAt);
        const QString reason = r->abortReason.value_or(QString()).trimmed();
        if (!reason.isEmpty()) abortText += u" — "_qs + reason;
    }
    g[u"aborted"_qs] = aborted;
    g[u"abortText"_qs] = abortText;
    return g;
}

}  // namespace halvex
