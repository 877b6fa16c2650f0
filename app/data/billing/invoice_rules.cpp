/*
 * Derives from invoice records what lists and documents show: status labels with colours and
 * tooltips, list buckets, numbers, names, payment terms and recipient lines. The functions change
 * no stored data; the status pill reads the clock if it is given no time. The German labels chosen
 * for the pill are also the keys of the colour and tooltip lookups, so a renamed label has to
 * change in all three places. Encoding and decoding of the metadata form a pair over the invoice's
 * notes and must agree on the JSON keys.
 */
#include "data/billing/invoice_rules.h"

#include "core/clock.h"
#include "data/billing/money/money_format.h"
#include "utils/date_time_formatting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace halvex {

namespace {

// Makes comparisons ignore case and outer spaces, so " Storno" equals "storno".
QString norm(const QString& s) { return s.trimmed().toLower(); }

QString twoDigits(int n) { return QString::number(n).rightJustified(2, u'0'); }

// Two digits each for year and month, so March 2026 gives 2603. The second modulo keeps the year
// part between 0 and 99 even for a negative year, where % alone yields a negative remainder.
QString yearMonth(const QDate& d) { return twoDigits(((d.year() % 100) + 100) % 100) + twoDigits(d.month()); }

}  // namespace

// A storno invoice has the status issued itself, so the type has to be checked first or it would
// count as billed.
bool invoiceCountsAsBilled(const Invoice& i) {
    if (i.deleted || norm(i.type) == u"storno") return false;
    const QString s = norm(i.status);
    return s == u"issued" || s == u"paid";
}

bool isInvoiceCancelled(const Invoice& i) { return norm(i.status) == u"cancelled"; }

// ---- Status pill

std::optional<InvoiceStatusPill> invoiceStatusPillFor(std::optional<qint64> assignedCents, qint64 dunningDays,
                                                      const std::optional<Timestamp>& dunningSentAt,
                                                      const Invoice& invoice, bool reminderSent, bool dunningBlocked,
                                                      const std::optional<Timestamp>& now) {
    // The first match wins, so the order of the checks is the priority of the labels. Cancelled
    // comes before everything else, and overpaid comes before paid: a paid invoice over 12000 with
    // 13000 assigned shows Überzahlt, with 12000 assigned it shows no pill.
    const QString status = norm(invoice.status);
    const auto pill = [](const char16_t* label, quint32 color) {
        return std::optional(InvoiceStatusPill{QString::fromUtf16(label), color});
    };
    if (status == u"cancelled") return pill(u"Storniert", kInvoiceTeal);
    if (norm(invoice.type) == u"storno") return pill(u"Stornorechnung", kInvoiceTeal);
    if (assignedCents && invoice.totalCents < *assignedCents) return pill(u"Überzahlt", kInvoiceRed);
    if (status == u"paid") return std::nullopt;
    if (dunningSentAt) {
        constexpr qint64 kMicrosPerDay = 86'400'000'000;
        // Whole days, with the rest cut off. With a term of 14 days, a notice sent 13 days and 23
        // hours ago still counts as 13 and shows Mahnung gesendet; from 14 full days on it is
        // Überfällig.
        const qint64 days = ((now ? *now : Clock::now()).micros() - dunningSentAt->micros()) / kMicrosPerDay;
        return days < dunningDays ? pill(u"Mahnung gesendet", kInvoiceTeal) : pill(u"Überfällig", kInvoiceRed);
    }
    if (dunningBlocked) return pill(u"Mahnung ausgesetzt", kInvoiceTeal);
    // Overpayment has already returned above, so a difference here means that less was assigned
    // than billed. None and 0 differ: an assigned amount of 0 on a total of 12000 also ends here,
    // while none goes on to the next check.
    if (assignedCents && *assignedCents != invoice.totalCents) return pill(u"Teilzahlung", kInvoiceTeal);
    if (reminderSent) return pill(u"Erinnerung gesendet", kInvoiceTeal);
    if (status == u"draft") return pill(u"Entwurf", kInvoiceTeal);
    if (status == u"issued") return pill(u"Offen", kInvoiceGreen);
    return std::nullopt;
}

InvoiceListBucket invoiceListBucket(const Invoice& invoice, const Timestamp& now) {
    const QString status = invoice.status.toLower();
    const bool cancellation = isInvoiceCancelled(invoice) || invoice.type.trimmed().toLower() == u"storno";
    // The limit lies twelve months before `now`, counted in local time. An invoice created exactly
    // at the limit is not before it and can still be waiting.
    const Timestamp cutoff = Timestamp::fromQDateTime(monthsAgoClamped(now.toLocal().toQDateTime(), 12));
    const bool beforeCutoff = invoice.createdAt < cutoff;
    if (status == u"issued" && !cancellation && !beforeCutoff) return InvoiceListBucket::waiting;
    // Age closes an issued invoice even without payment: one created 13 months ago lands here. A
    // draft that is no storno invoice matches neither condition and gets no bucket.
    if (status == u"paid" || cancellation || (status == u"issued" && beforeCutoff)) return InvoiceListBucket::closed;
    return InvoiceListBucket::none;
}

std::optional<quint32> invoiceStatusColor(const QString& label) {
    // The match is exact, including case. Labels outside the three lists have no colour even if
    // they have a tooltip, such as Exportiert.
    static const QStringList green = {u"Offen"_qs, u"Bezahlt"_qs, u"Abgeschlossen"_qs};
    static const QStringList teal = {
        u"Entwurf"_qs,     u"Erinnerung gesendet"_qs, u"Mahnung gesendet"_qs, u"Mahnung ausgesetzt"_qs,
        u"Teilzahlung"_qs, u"Storniert"_qs,           u"Stornorechnung"_qs};
    static const QStringList red = {u"Überfällig"_qs, u"Überzahlt"_qs};
    if (green.contains(label)) return kInvoiceGreen;
    if (teal.contains(label)) return kInvoiceTeal;
    if (red.contains(label)) return kInvoiceRed;
    return std::nullopt;
}

std::optional<QString> invoiceStatusTooltip(const QString& label) {
    // Built once on the first call. Besides the labels of the status pill it holds some that the
    // pill does not produce, such as Bezahlt and Abgerechnet.
    static const std::vector<std::pair<QString, QString>> tooltips = {
        {u"Entwurf"_qs, u"Die Rechnung ist ein Entwurf und wurde noch nicht gestellt."_qs},
        {u"Storniert"_qs, u"Die Rechnung wurde durch eine Stornorechnung aufgehoben und ist gegenstandslos."_qs},
        {u"Stornorechnung"_qs, u"Diese Rechnung hebt eine früher gestellte Rechnung wieder auf."_qs},
        {u"Offen"_qs, u"Die Rechnung wurde gestellt — es wird auf den Zahlungseingang gewartet."_qs},
        {u"Erinnerung gesendet"_qs, u"Eine Zahlungserinnerung wurde per E-Mail versendet."_qs},
        {u"Mahnung gesendet"_qs, u"Eine Mahnung wurde versendet — die Zahlungsfrist läuft."_qs},
        {u"Mahnung ausgesetzt"_qs,
         u"Eine automatische Mahnung ist fällig, wird aber ausgesetzt, weil der letzte Konto-Import fehlgeschlagen "
         u"oder veraltet ist. Nach einem erfolgreichen Import wird sie versendet."_qs},
        {u"Überfällig"_qs, u"Die Zahlungsfrist der Mahnung ist verstrichen — weitere Schritte sind nötig."_qs},
        {u"Überzahlt"_qs,
         u"Es ist mehr Geld eingegangen als in Rechnung gestellt — der Differenzbetrag muss zurücküberwiesen "
         u"werden."_qs},
        {u"Teilzahlung"_qs,
         u"Es ist weniger Geld eingegangen als in Rechnung gestellt — es wird auf den Restbetrag gewartet."_qs},
        {u"Bezahlt"_qs, u"Die Rechnung wurde vollständig bezahlt."_qs},
        {u"Abgeschlossen"_qs, u"Die Rechnung ist bezahlt und abgeschlossen."_qs},
        {u"Exportiert"_qs, u"Die Rechnung wurde als DATEV-Buchungsstapel exportiert."_qs},
        {u"Abgerechnet"_qs, u"Die Rechnung zu diesem Rezept wurde bezahlt."_qs},
        {u"Warten auf Geldeingang"_qs, u"Die Rechnung wurde gestellt — es wird auf den Zahlungseingang gewartet."_qs},
    };
    for (const auto& [l, t] : tooltips)
        if (l == label) return t;
    return std::nullopt;
}

// ---- Numbers

QString buildPublicInvoiceNumber(const Timestamp& date, qint64 counter) {
    // The counter is not padded: 7 in March 2026 gives R2603-7.
    return u"R"_qs + yearMonth(date.toLocal().date()) + u'-' + QString::number(counter);
}

QString formatInvoiceNumber(const Invoice& invoice) {
    // A stored number wins; one of only spaces counts as missing. Without it a substitute is built
    // from the id, and an invoice without an id shows a dash.
    const QString number = invoice.publicInvoiceNumber.value_or(QString()).trimmed();
    if (!number.isEmpty()) return number;
    if (!invoice.id) return u"-"_qs;
    const qint64 id = *invoice.id;
    // Negated as an unsigned value, because the smallest qint64 has no positive counterpart and
    // negating it directly would overflow.
    const quint64 magnitude = id < 0 ? 0 - quint64(id) : quint64(id);
    // Id 12345 created in March 2026 gives R2603-02345. The zero in front keeps it apart from a
    // number built with a positive counter, which has no leading zero. Only the last four digits
    // of the id are used, so ids 10000 apart look the same within a month.
    return u"R"_qs + yearMonth(invoice.createdAt.toLocal().date()) + u"-0"_qs +
           QString::number(magnitude % 10000).rightJustified(4, u'0');
}

// ---- Metadata

QString encodeInvoiceMetadata(const std::vector<qint64>& appointmentIds, std::optional<qint64> cancelsInvoiceId,
                              std::optional<qint64> cancelledByInvoiceId) {
    // The set sorts the ids and drops duplicates, so 7, 3, 7 is written as [3,7] and the same
    // appointments give the same list in whatever order they arrive.
    const std::set<qint64> ids(appointmentIds.begin(), appointmentIds.end());
    Json o = Json::object();
    o["appointment_ids"] = Json(std::vector<qint64>(ids.begin(), ids.end()));
    if (cancelsInvoiceId) o["cancels_invoice_id"] = *cancelsInvoiceId;
    if (cancelledByInvoiceId) o["cancelled_by_invoice_id"] = *cancelledByInvoiceId;
    return QString::fromStdString(o.dump());
}

namespace {

// A number truncated toward zero, else the value's text parsed as a decimal integer.
std::optional<qint64> metadataId(const Json& v) {
    // An unsigned number above the largest qint64 would turn into a different id when converted,
    // so it is rejected first.
    if (v.is_number_integer()) {
        if (v.is_number_unsigned() && v.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return v.get<qint64>();
    }
    if (v.is_number_float()) {
        // 7.9 becomes 7 and -7.9 becomes -7. The limits of 9.2e18 lie just inside the range of
        // qint64, since converting a double beyond it is undefined. The condition is written as a
        // negation so that NaN, for which each comparison is false, is rejected too.
        const double d = std::trunc(v.get<double>());
        // Out of range (or not finite) cannot be an id.
        if (!(d >= -9.2e18 && d <= 9.2e18)) return std::nullopt;
        return qint64(d);
    }
    // " 42 " gives 42, while "4.5" or a JSON true does not parse as an integer and gives none.
    const QString text =
        v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump());
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional(n) : std::nullopt;
}

}  // namespace

InvoiceMetadata decodeInvoiceMetadata(const std::optional<QString>& notes) {
    if (!notes || notes->trimmed().isEmpty()) return {};
    // Parsing without exceptions returns a discarded value for invalid JSON. That is no object, so
    // ordinary text in the notes simply yields empty metadata.
    const Json v = Json::parse(notes->toStdString(), nullptr, false);
    if (!v.is_object()) return {};
    InvoiceMetadata m;
    if (const auto it = v.find("appointment_ids"); it != v.end() && !it->is_null()) {
        // A value of the wrong type here discards everything, the two links included. A single
        // unreadable element below is merely skipped, and the ids keep the order in which they
        // were written.
        if (!it->is_array()) return {};
        for (const auto& e : *it)
            if (const auto id = metadataId(e)) m.appointmentIds.push_back(*id);
    }
    // A missing key and an explicit null both mean that there is no link.
    const auto link = [&](const char* key) -> std::optional<qint64> {
        const auto it = v.find(key);
        if (it == v.end() || it->is_null()) return std::nullopt;
        return metadataId(*it);
    };
    m.cancelsInvoiceId = link("cancels_invoice_id");
    m.cancelledByInvoiceId = link("cancelled_by_invoice_id");
    return m;
}

// ---- List texts

QString formatInvoiceTotal(const Invoice& invoice) { return formatPriceListCents(invoice.totalCents); }

// Cancelled appointments do not count, so the result is none if all of them are cancelled as well
// as if there are none.
std::optional<Timestamp> invoiceLatestAppointmentDate(const PrescriptionWithDetails* details) {
    if (!details) return std::nullopt;
    std::optional<Timestamp> latest;
    for (const auto& a : details->appointments)
        if (!a.wasCanceled() && (!latest || a.start > *latest)) latest = a.start;
    return latest;
}

QString invoiceAppointmentsText(const PrescriptionWithDetails* details) {
    if (!details) return u"-"_qs;
    // Three appointments that were not cancelled out of six prescribed give "3 von 6". If the
    // prescribed number is missing or 0, only "3" is shown.
    const auto planned = std::count_if(details->appointments.begin(), details->appointments.end(),
                                       [](const Appointment& a) { return !a.wasCanceled(); });
    const qint64 prescribed = details->prescription.numberOfAppointments.value_or(0);
    const QString n = QString::number(planned);
    return prescribed > 0 ? n + u" von "_qs + QString::number(prescribed) : n;
}

// Either part of the name may be blank and is then left out without a stray space. The patient id
// is shown only if both are blank or no patient is given.
QString invoicePatientName(const Invoice& invoice, const PatientWithDetails* patient) {
    if (patient) {
        QStringList parts;
        for (const QString& p : {patient->patient.firstName.trimmed(), patient->patient.lastName.trimmed()})
            if (!p.isEmpty()) parts << p;
        if (!parts.isEmpty()) return parts.join(u' ');
    }
    return u"Patient "_qs + QString::number(invoice.patientId);
}

// The name on the prescription takes precedence over the patient record; the id is the last
// resort.
QString invoiceListPatientName(const Invoice& invoice, const Prescription* prescription, const Patient* patient) {
    if (prescription) {
        QStringList parts;
        for (const auto& name : {prescription->firstName, prescription->lastName}) {
            const QString trimmed = name.value_or(QString()).trimmed();
            if (!trimmed.isEmpty()) parts << trimmed;
        }
        if (!parts.isEmpty()) return parts.join(u' ');
    }
    const QString name = patient ? patient->formattedName() : QString();
    return name.isEmpty() ? u"Patient "_qs + QString::number(invoice.patientId) : name;
}

// None means that total and lines fit. Missing lines are checked first, so an invoice with total 0
// and no lines reports the missing lines and not the zero prices.
std::optional<QString> invoiceTotalMismatchReason(qint64 totalCents, qint64 lineCount, qint64 lineSumCents) {
    if (lineCount == 0) return u"Die Rechnung hat keine Positionen."_qs;
    if (totalCents == lineSumCents) {
        if (totalCents == 0)
            return u"Alle Positionen stehen auf 0,00 €. Bitte die Preise der Behandlungen ergänzen."_qs;
        return std::nullopt;
    }
    return u"Der Rechnungsbetrag ("_qs + formatPriceListCents(totalCents) +
           u") passt nicht zur Summe der Positionen ("_qs + formatPriceListCents(lineSumCents) + u")."_qs;
}

QString formatInvoicePaymentTerm(const Timestamp& invoiceDate, std::optional<qint64> termDays) {
    // Without a term 14 days apply: an invoice of 20 March 2026 is "zahlbar bis 03.04.2026". A
    // term of 0 or less means payable at once.
    const qint64 days = termDays.value_or(14);
    if (days < 1) return u"sofort"_qs;
    const QDate due = invoiceDate.toLocal().date().addDays(days);
    return u"zahlbar bis "_qs + twoDigits(due.day()) + u'.' + twoDigits(due.month()) + u'.' +
           QString::number(due.year());
}

// ---- Recipient

InvoiceRecipient invoiceRecipientFor(const AccidentInsurer* insurer, const InvoiceRecipient& patient) {
    // With an insurer the patient's address is not used at all, not even to fill blank parts, and
    // the salutation stays empty.
    if (!insurer) return patient;
    return {.name = insurer->name.trimmed(),
            .salutation = QString(),
            .streetLine = insurer->streetLine(),
            .cityLine = insurer->cityLine()};
}

QStringList accidentInsuranceLines(const AccidentInsurer* insurer, const QString& insuredName,
                                   const QString& birthDateText, const QString& accidentDateText,
                                   const QString& caseNumber) {
    // Without an insurer there are no lines. With one, the line for the insured person is present
    // even if the name is blank, while the others appear only if they have text.
    if (!insurer) return {};
    QStringList insured = {insuredName.trimmed()};
    if (!birthDateText.trimmed().isEmpty()) insured << u"geb. "_qs + birthDateText.trimmed();
    QStringList lines = {u"Versicherte(r): "_qs + insured.join(u", "_qs)};
    if (!accidentDateText.trimmed().isEmpty()) lines << u"Unfalltag: "_qs + accidentDateText.trimmed();
    if (!caseNumber.trimmed().isEmpty()) lines << u"Aktenzeichen: "_qs + caseNumber.trimmed();
    const QString ik = insurer->ik.value_or(QString()).trimmed();
    if (!ik.isEmpty()) lines << u"IK des Kostenträgers: "_qs + ik;
    return lines;
}

}  // namespace halvex
