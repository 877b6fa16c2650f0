/*
 * Works out what a patient owes on a statutory prescription and how the billing file marks it.
 * gkvCoPaymentFor settles exemption and minority first, hands both to forPrescription for the
 * amount, then walks an ordered chain of cases that ends in a mark or a warning. It stores
 * nothing, and the caller passes in the current time. Receipt numbers are derived separately, from
 * the previous number alone.
 */
#include "data/billing/gkv/gkv_co_payment.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace halvex {

qint64 GkvCoPayment::forPrescription(bool exempt, bool minor, qint64 totalCents) {
    if (exempt || minor) return 0;
    const qint64 total = std::max<qint64>(0, totalCents);
    // 12345 cents give 1234.5, rounded to 1235, so the co-payment is 2235.
    const qint64 tenth = std::llround(double(total) * 0.1);
    // The cap matters for small totals: 500 would give 50 + 1000, but only 500 is due.
    return std::min(total, tenth + kFixedPartCents);
}

bool GkvCoPayment::isMinorAt(const std::optional<Timestamp>& birthDate, const Timestamp& at) {
    if (!birthDate) return false;
    const QDate born = birthDate->toLocal().date();
    const QDate day = at.toLocal().date();
    int age = day.year() - born.year();
    // The birthday has not yet come round in the year of the day asked about.
    if (day.month() < born.month() || (day.month() == born.month() && day.day() < born.day())) --age;
    return age < 18;
}

QString gkvFormatDate(const Timestamp& t) {
    const QDate d = t.date();
    return QString::number(d.day()).rightJustified(2, u'0') + u'.' +
           QString::number(d.month()).rightJustified(2, u'0') + u'.' + QString::number(d.year());
}

GkvCoPaymentResult gkvCoPaymentFor(const Prescription& p, const std::optional<Patient>& patient, qint64 totalCents,
                                   const Timestamp& now) {
    const bool exempt = gkvCoPaymentStatusFromDbValue(p.coPaymentStatus) == GkvCoPaymentStatus::exempt ||
                        (patient && patient->coPaymentExempt);
    const std::optional<Timestamp> birthDate = patient && patient->birthDate ? patient->birthDate : p.birthDate;
    const bool minor = GkvCoPayment::isMinorAt(birthDate, p.date.value_or(now));

    GkvCoPaymentResult r;
    r.coPaymentCents = GkvCoPayment::forPrescription(exempt, minor, totalCents);
    // Without a stored status the caller gets the amount alone, neither mark nor warning.
    if (!p.coPaymentStatus) return r;

    const auto openWarning = [](QString message) {
        return GkvValidationIssue{GkvIssueSeverity::warning, u"co_payment_open"_qs, std::move(message)};
    };
    // The order decides: money collected outranks a reminder, and exemption outranks both.
    if (exempt || minor) {
        r.coPaymentMark = 1;
    } else if (r.coPaymentCents <= 0) {
        r.coPaymentMark = 0;
    } else if (p.coPaymentCollectedCents.value_or(0) >= 1) {
        r.coPaymentMark = 3;
        r.retainedCoPaymentCents = *p.coPaymentCollectedCents;
    } else if (!p.coPaymentReminderSentAt) {
        r.warning = openWarning(
            u"Zuzahlung offen — erst kassieren oder die schriftliche Zahlungsaufforderung erstellen "
            u"(Rezept-Detail, Abschnitt \"Zuzahlung\")."_qs);
    } else {
        const Timestamp due = p.coPaymentReminderSentAt->addMicros(GkvCoPayment::kPaymentPeriodSeconds * 1000000);
        // Strictly later: at the exact due instant the period still runs.
        if (now > due)
            r.coPaymentMark = 2;
        else
            r.warning =
                openWarning(u"Zahlungsfrist der Aufforderung läuft noch bis "_qs + gkvFormatDate(due.toLocal()) +
                            u" — danach ist die Abrechnung mit Kennzeichen 2 möglich."_qs);
    }
    return r;
}

QString nextCoPaymentReceiptNumber(qint64 prescriptionId, const std::optional<QString>& previous) {
    static const QRegularExpression tail(u"-([0-9]+)$"_qs);
    qint64 n = 0;
    if (const auto m = tail.match(previous.value_or(QString()).trimmed()); m.hasMatch()) {
        bool ok = false;
        n = m.captured(1).toLongLong(&ok);
        // A tail too large for qint64, or one that n + 1 would overflow, restarts the count at 1.
        if (!ok || n == std::numeric_limits<qint64>::max()) n = 0;
    }
    return u"Z"_qs + QString::number(prescriptionId) + u'-' + QString::number(n + 1);
}

}  // namespace halvex
