/*
 * Turns invoices into the text of a DATEV booking batch and encodes it as bytes at the very end.
 * Rows of several years first go through groupRowsByYear, and each group then makes one call of
 * buildBookingBatchBytes. Every invoice date is taken as a local day through localDate, so
 * grouping, the year check, the header's period and the booking lines agree. The service keeps no
 * state between calls.
 */
#include "data/billing/datev_export_service.h"

#include "core/clock.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace halvex {

namespace {

// The local day can fall in another year than the UTC day: 2025-12-31 23:30 UTC is 1 January 2026
// in a zone one hour ahead, and the invoice then belongs to the batch of 2026.
QDate localDate(const Timestamp& t) { return t.toLocal().date(); }

QString twoDigits(int n) { return QString::number(n).rightJustified(2, u'0'); }

QString yyyymmdd(const QDate& d) { return QString::number(d.year()) + twoDigits(d.month()) + twoDigits(d.day()); }

QString quoted(const QString& text) { return u'"' + text + u'"'; }

// Drops the sign, which bookingLine puts into the field beside it: -4550 gives "45,50" and 5 gives
// "0,05".
QString euros(qint64 cents) {
    const qint64 a = cents < 0 ? -cents : cents;
    return QString::number(a / 100) + u',' + twoDigits(int(a % 100));
}

// The titles are matched to the booking fields by position alone, title i heading f[i]. The list
// has 125 entries, the same as kBookingFields; a title added or removed here shifts the columns
// after it.
const QStringList& columnTitles() {
    static const QStringList titles = [] {
        QStringList t{u"Umsatz (ohne Soll/Haben-Kz)"_qs, u"Soll/Haben-Kennzeichen"_qs, u"WKZ Umsatz"_qs, u"Kurs"_qs,
                      u"Basisumsatz"_qs, u"WKZ Basisumsatz"_qs, u"Konto"_qs, u"Gegenkonto (ohne BU-Schlüssel)"_qs,
                      u"BU-Schlüssel"_qs, u"Belegdatum"_qs, u"Belegfeld 1"_qs, u"Belegfeld 2"_qs, u"Skonto"_qs,
                      u"Buchungstext"_qs, u"Postensperre"_qs, u"Diverse Adressnummer"_qs, u"Geschäftspartnerbank"_qs,
                      u"Sachverhalt"_qs, u"Zinssperre"_qs, u"Beleglink"_qs};
        for (int n = 1; n <= 8; ++n)
            t << u"Beleginfo - Art "_qs + QString::number(n) << u"Beleginfo - Inhalt "_qs + QString::number(n);
        t << u"KOST1 - Kostenstelle"_qs << u"KOST2 - Kostenstelle"_qs << u"Kost-Menge"_qs
          << u"EU-Land u. UStID (Bestimmung)"_qs << u"EU-Steuersatz (Bestimmung)"_qs << u"Abw. Versteuerungsart"_qs
          << u"Sachverhalt L+L"_qs << u"Funktionsergänzung L+L"_qs << u"BU 49 Hauptfunktionstyp"_qs
          << u"BU 49 Hauptfunktionsnummer"_qs << u"BU 49 Funktionsergänzung"_qs;
        for (int n = 1; n <= 20; ++n)
            t << u"Zusatzinformation - Art "_qs + QString::number(n)
              << u"Zusatzinformation- Inhalt "_qs + QString::number(n);
        t << u"Stück"_qs << u"Gewicht"_qs << u"Zahlweise"_qs << u"Forderungsart"_qs << u"Veranlagungsjahr"_qs
          << u"Zugeordnete Fälligkeit"_qs << u"Skontotyp"_qs << u"Auftragsnummer"_qs << u"Buchungstyp"_qs
          << u"USt-Schlüssel (Anzahlungen)"_qs << u"EU-Land (Anzahlungen)"_qs << u"Sachverhalt L+L (Anzahlungen)"_qs
          << u"EU-Steuersatz (Anzahlungen)"_qs << u"Erlöskonto (Anzahlungen)"_qs << u"Herkunft-Kz"_qs
          << u"Buchungs GUID"_qs << u"KOST-Datum"_qs << u"SEPA-Mandatsreferenz"_qs << u"Skontosperre"_qs
          << u"Gesellschaftername"_qs << u"Beteiligtennummer"_qs << u"Identifikationsnummer"_qs
          << u"Zeichnernummer"_qs << u"Postensperre bis"_qs << u"Bezeichnung SoBil-Sachverhalt"_qs
          << u"Kennzeichen SoBil-Buchung"_qs << u"Festschreibung"_qs << u"Leistungsdatum"_qs
          << u"Datum Zuord. Steuerperiode"_qs << u"Fälligkeit"_qs << u"Generalumkehr (GU)"_qs << u"Steuersatz"_qs
          << u"Land"_qs << u"Abrechnungsreferenz"_qs << u"BVV-Position"_qs << u"EU-Land u. UStID (Ursprung)"_qs
          << u"EU-Steuersatz (Ursprung)"_qs << u"Abw. Skontokonto"_qs;
        return t;
    }();
    return titles;
}

// Starts with 125 empty fields and fills only some, so the join still writes the separators of the
// unused ones and each value stays under its title.
QString bookingLine(qint64 cents, int counterAccount, const Invoice& invoice, const QString& text) {
    QStringList f(DatevExportService::kBookingFields);
    f[0] = euros(cents);
    f[1] = quoted(cents < 0 ? u"H"_qs : u"S"_qs);
    f[2] = quoted(u"EUR"_qs);
    f[6] = u"10000"_qs;
    f[7] = QString::number(counterAccount);
    const QDate d = localDate(invoice.createdAt);
    // Day and month only: 7 March becomes "0703". The line itself carries no year, which is why a
    // batch must not mix years.
    f[9] = twoDigits(d.day()) + twoDigits(d.month());
    // An absent or empty public number falls back to the invoice's id, and without an id the field
    // is an empty quoted text.
    const QString number = invoice.publicInvoiceNumber && !invoice.publicInvoiceNumber->isEmpty()
                               ? *invoice.publicInvoiceNumber
                               : (invoice.id ? QString::number(*invoice.id) : QString());
    f[10] = DatevExportService::textField(number, 36);
    f[13] = DatevExportService::textField(text, 60);
    return f.join(u';');
}

}  // namespace

QString DatevExportService::textField(const QString& text, int maxLength) {
    QString raw = text;
    for (QChar& c : raw)
        if (c == u'\r' || c == u'\n' || c == u';') c = u' ';
    QString out;
    int length = 0;
    for (const QChar c : raw) {
        const int width = c == u'"' ? 2 : 1;
        // A quote costs two characters and goes in whole or not at all. With a limit of 3, the
        // text ab"c ends as ab, since the quote would bring the length to 4; with a limit of 4 the
        // doubled quote fits and c is dropped. The enclosing quotes are not counted.
        if (length + width > maxLength) break;
        length += width;
        out += c;
        if (c == u'"') out += c;
    }
    return quoted(out);
}

QByteArray DatevExportService::latin1(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) bytes.append(c.unicode() < 256 ? char(c.unicode()) : '?');
    return bytes;
}

QByteArray DatevExportService::buildBookingBatchBytes(const std::vector<DatevExportRow>& rows) const {
    std::set<int> years;
    for (const DatevExportRow& r : rows) years.insert(localDate(r.invoice.createdAt).year());
    if (years.size() > 1) {
        QStringList list;
        for (int y : years) list << QString::number(y);
        throw std::invalid_argument((u"DATEV-Buchungsstapel darf nur ein Kalenderjahr enthalten (enthalten: "_qs +
                                     list.join(u", "_qs) + u"). Vorher mit groupRowsByYear aufteilen."_qs)
                                        .toStdString());
    }
    // This must come before the search for the first and last invoice, whose iterators are
    // dereferenced and would point at the end of an empty vector.
    if (rows.empty()) throw std::invalid_argument("DATEV-Buchungsstapel ohne Rechnungen");
    const auto [firstIt, lastIt] = std::minmax_element(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.invoice.createdAt < b.invoice.createdAt;
    });
    const QDate first = localDate(firstIt->invoice.createdAt);
    const QDate last = localDate(lastIt->invoice.createdAt);
    const QDateTime now = Clock::now().toLocal().toQDateTime();

    // The fields are read by position, so the empty ones must stay: together they make the 31 of
    // kHeaderFields. QString() leaves a field bare, while quoted(QString()) writes a pair of
    // quotes. The period runs from the earliest to the latest invoice day, whatever the order of
    // the rows.
    const QStringList header{quoted(u"EXTF"_qs),
                             u"700"_qs,
                             u"21"_qs,
                             quoted(u"Buchungsstapel"_qs),
                             u"13"_qs,
                             now.toString(u"yyyyMMddHHmmss"_qs) + u"000"_qs,
                             QString(),
                             quoted(QString()),
                             quoted(u"halvex"_qs),
                             quoted(QString()),
                             u"1001"_qs,
                             u"1"_qs,
                             yyyymmdd(QDate(first.year(), 1, 1)),
                             u"4"_qs,
                             yyyymmdd(first),
                             yyyymmdd(last),
                             quoted(u"halvex Rechnungsexport"_qs),
                             quoted(QString()),
                             u"1"_qs,
                             u"0"_qs,
                             u"0"_qs,
                             quoted(u"EUR"_qs),
                             QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                             QString()};
    QStringList lines{header.join(u';'), columnTitles().join(u';')};
    for (const DatevExportRow& r : rows) {
        const qint64 total = r.invoice.totalCents;
        const bool credit = total < 0;
        // A credit note is booked whole, and a dunning fee given with it is ignored: a total of
        // -4550 makes one line of 45,50 marked H.
        const qint64 fee = credit ? 0 : r.dunningFeeCents;
        const qint64 main = total - fee;
        // The total includes the fee, so a total of 12000 with a fee of 500 gives 11500 on 8120
        // and 500 on 2700. If the fee is the whole total, only the fee line is written; an invoice
        // of zero without a fee still gets its line of 0,00.
        if (main != 0 || fee == 0)
            lines << bookingLine(main, 8120, r.invoice, (credit ? u"Gutschrift "_qs : u"Rechnung "_qs) + r.patientName);
        if (fee != 0) lines << bookingLine(fee, 2700, r.invoice, u"Mahngebühr "_qs + r.patientName);
    }
    return latin1(lines.join(u"\r\n"_qs));
}

std::vector<DatevYearGroup> DatevExportService::groupRowsByYear(const std::vector<DatevExportRow>& rows) const {
    std::map<int, std::vector<DatevExportRow>> byYear;
    for (const DatevExportRow& r : rows) byYear[localDate(r.invoice.createdAt).year()].push_back(r);
    std::vector<DatevYearGroup> groups;
    // The map has sorted the years, and each list passes the one-year check above because both use
    // localDate.
    for (auto& [year, list] : byYear) groups.push_back(DatevYearGroup{.rows = std::move(list), .year = year});
    return groups;
}

QString DatevExportService::fileName(const Timestamp& date, const std::optional<QString>& prefix) const {
    // With the prefix "2025", 20 March 2026 gives EXTF_Buchungsstapel_2025_20260320.csv. A prefix
    // that is present but empty still adds its underscore.
    return u"EXTF_Buchungsstapel_"_qs + (prefix ? *prefix + u'_' : QString()) +
           localDate(date).toString(u"yyyyMMdd"_qs) + u".csv"_qs;
}

}  // namespace halvex
