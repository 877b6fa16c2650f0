/*
 * Describes the master-data fields in one table and derives from it how they are read, compared,
 * checked and written. The table's rows, the enum and the text array share one index, so a field
 * is found by its enum value. officeFieldIssue() judges a single text, and
 * officeDetailsRefusalsOf() applies it to the changed fields and adds the rules for the name and
 * the missing record. officeDetailUpdate() checks nothing itself, so a caller asks for refusals
 * before building the update.
 */
#include "ui/office/screens/office/detail/office_detail_rules.h"

#include "ui/shared/views/field_rules.h"
#include "utils/brand_color_utils.h"
#include "utils/field_text_check.h"

#include <QHash>
#include <QRegularExpression>

namespace halvex {

namespace {

// The member pointer lets one loop read every field of an Office. noneWhenEmpty decides whether an
// empty text is written as null or as an empty string.
struct FieldInfo {
    const char* column;
    const char16_t* label;
    std::optional<QString> Office::*member;
    bool noneWhenEmpty;
};

// The rows must stand in the order of OfficeDetailField. A new field needs its row here, its enum
// value, a higher kOfficeDetailFieldCount and a QML key in the form. A forgotten row still
// compiles and leaves a zeroed entry with null pointers at the end.
constexpr std::array<FieldInfo, kOfficeDetailFieldCount> kFields{{
    {"name", u"Name", &Office::name, false},
    {"street", u"Straße", &Office::street, false},
    {"house_number", u"Hausnummer", &Office::houseNumber, false},
    {"zip", u"Postleitzahl", &Office::zip, false},
    {"city", u"Stadt", &Office::city, false},
    {"phone_number", u"Telefonnummer", &Office::phoneNumber, false},
    {"email", u"E-Mail", &Office::email, false},
    {"website", u"Webseite", &Office::website, false},
    {"google_maps_url", u"Google-Maps-Link (Bewertungen)", &Office::googleMapsUrl, true},
    {"fax", u"Fax", &Office::fax, true},
    {"invoice_owner_name", u"Inhaber", &Office::invoiceOwnerName, false},
    {"invoice_tax_number", u"Steuernummer", &Office::invoiceTaxNumber, false},
    {"invoice_vat_id", u"Umsatzsteuer-ID", &Office::invoiceVatId, true},
    {"invoice_bank_name", u"Bank", &Office::invoiceBankName, false},
    {"invoice_iban", u"IBAN", &Office::invoiceIban, false},
    {"invoice_bic", u"BIC", &Office::invoiceBic, false},
    {"ik", u"Institutionskennzeichen (IK)", &Office::ik, true},
    {"brand_color", u"Brand-Farbe", &Office::brandColor, true},
}};

const QString& text(const OfficeDetailTexts& texts, OfficeDetailField f) { return texts[static_cast<int>(f)]; }

// The separator appears only between two parts that are both present.
QString joined(const QString& a, const QString& b, const QString& separator) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return a + separator + b;
}

// The IBAN lengths of the SEPA countries.
const QHash<QString, int>& ibanLengths() {
    static const QHash<QString, int> lengths{
        {u"AD"_qs, 24}, {u"AT"_qs, 20}, {u"BE"_qs, 16}, {u"BG"_qs, 22}, {u"CH"_qs, 21}, {u"CY"_qs, 28},
        {u"CZ"_qs, 24}, {u"DE"_qs, 22}, {u"DK"_qs, 18}, {u"EE"_qs, 20}, {u"ES"_qs, 24}, {u"FI"_qs, 18},
        {u"FR"_qs, 27}, {u"GB"_qs, 22}, {u"GI"_qs, 23}, {u"GR"_qs, 27}, {u"HR"_qs, 21}, {u"HU"_qs, 28},
        {u"IE"_qs, 22}, {u"IS"_qs, 26}, {u"IT"_qs, 27}, {u"LI"_qs, 21}, {u"LT"_qs, 20}, {u"LU"_qs, 20},
        {u"LV"_qs, 21}, {u"MC"_qs, 27}, {u"MT"_qs, 31}, {u"NL"_qs, 18}, {u"NO"_qs, 15}, {u"PL"_qs, 28},
        {u"PT"_qs, 25}, {u"RO"_qs, 24}, {u"SE"_qs, 24}, {u"SI"_qs, 19}, {u"SK"_qs, 24}, {u"SM"_qs, 27},
        {u"VA"_qs, 22},
    };
    return lengths;
}

}  // namespace

const char* officeDetailColumn(OfficeDetailField field) { return kFields[static_cast<int>(field)].column; }

QString officeDetailLabel(OfficeDetailField field) {
    return QString::fromUtf16(kFields[static_cast<int>(field)].label);
}

OfficeDetailTexts officeDetailTexts(const Office& office) {
    OfficeDetailTexts out;
    for (int i = 0; i < kOfficeDetailFieldCount; ++i) out[i] = (office.*kFields[i].member).value_or(QString());
    return out;
}

QString officeAddressLine(const QString& street, const QString& houseNumber, const QString& zip, const QString& city) {
    const QString blank = u" "_qs;
    // Without a house number, "Hauptstraße", "12345" and "Bonn" give "Hauptstraße, 12345 Bonn";
    // without the street as well, only "12345 Bonn" is left and no comma.
    return joined(joined(street.trimmed(), houseNumber.trimmed(), blank), joined(zip.trimmed(), city.trimmed(), blank),
                  u", "_qs);
}

bool officeDetailsDiffer(const Office& office, const OfficeDetailTexts& texts) {
    // An absent value is read as the empty text, so a null column and an empty field count as
    // equal.
    const OfficeDetailTexts stored = officeDetailTexts(office);
    for (int i = 0; i < kOfficeDetailFieldCount; ++i)
        if (stored[i].trimmed() != texts[i].trimmed()) return true;
    return false;
}

bool isValidIban(const QString& text) {
    QString iban = text;
    iban.remove(u' ');
    iban = iban.toUpper();
    static const QRegularExpression shape(u"^[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}$"_qs);
    // Two letters, two digits and 11 to 30 further characters allow 15 to 34 in total. This check
    // comes first because the arithmetic below counts on digits and capital letters.
    if (!shape.match(iban).hasMatch()) return false;
    const auto length = ibanLengths().constFind(iban.left(2));
    // A German IBAN must have 22 characters, so one with 21 fails here. A country that is not in
    // the table is judged by shape and checksum alone.
    if (length != ibanLengths().constEnd() && iban.size() != *length) return false;
    // The country and check digits move to the end; letters count as 10…35.
    const QString rotated = iban.mid(4) + iban.left(4);
    int remainder = 0;
    for (const QChar c : rotated) {
        const int value = c.isDigit() ? c.digitValue() : c.unicode() - u'A' + 10;
        // The remainder is carried along because the whole number would not fit an integer. A
        // letter adds two decimal digits, hence the factor 100: remainder 5 followed by D (13)
        // gives 513, and 513 % 97 is 28. The largest intermediate value is 96 * 100 + 35 = 9635.
        remainder = (remainder * (value >= 10 ? 100 : 10) + value) % 97;
    }
    return remainder == 1;
}

bool isValidBic(const QString& text) {
    static const QRegularExpression shape(u"^[A-Z]{4}[A-Z]{2}[A-Z0-9]{2}([A-Z0-9]{3})?$"_qs);
    return shape.match(text.trimmed().toUpper()).hasMatch();
}

std::optional<QString> officeFieldIssue(OfficeDetailField field, const QString& text) {
    using F = OfficeDetailField;
    const QString t = text.trimmed();
    // Empty passes for every field, the name included; that a name is required is checked in
    // officeDetailsRefusalsOf().
    if (t.isEmpty()) return std::nullopt;
    switch (field) {
    case F::zip: return postcodeIssue(t);
    case F::phoneNumber: return checkFieldText(t, false, false, true).error;
    case F::email: return checkFieldText(t, false, true, false).error;
    case F::brandColor:
        if (!parseHexColor(t)) return u"Bitte einen gültigen HEX-Code wie #088177 eingeben."_qs;
        return std::nullopt;
    case F::ik: {
        static const QRegularExpression nineDigits(u"^[0-9]{9}$"_qs);
        if (!nineDigits.match(t).hasMatch())
            return u"Das Institutionskennzeichen (IK) muss aus genau 9 Ziffern bestehen."_qs;
        return std::nullopt;
    }
    case F::invoiceIban:
        if (!isValidIban(t)) return u"Bitte eine gültige IBAN eingeben."_qs;
        return std::nullopt;
    case F::invoiceBic:
        if (!isValidBic(t)) return u"Bitte einen gültigen BIC (8 oder 11 Zeichen) eingeben."_qs;
        return std::nullopt;
    default: return std::nullopt;
    }
}

bool officeFieldChanged(const std::optional<Office>& stored, const OfficeDetailTexts& texts, OfficeDetailField field) {
    // Without a record every field counts as changed, so a first entry gets checked too.
    if (!stored) return true;
    const int i = static_cast<int>(field);
    return ((*stored).*kFields[i].member).value_or(QString()).trimmed() != texts[i].trimmed();
}

std::vector<OfficeDetailRefusal> officeDetailsRefusalsOf(const OfficeDetailTexts& texts,
                                                        const std::optional<Office>& stored) {
    using F = OfficeDetailField;
    using R = OfficeDetailRefusal;
    // An unchanged field yields no message, whatever its stored value looks like.
    auto issue = [&](F f) { return officeFieldChanged(stored, texts, f) ? officeFieldIssue(f, text(texts, f)) : std::nullopt; };
    std::vector<R> out;
    // The name has its own check because officeFieldIssue() accepts an empty text. Clearing a
    // stored name is refused, while a name that was already empty does not hold up other changes.
    if (officeFieldChanged(stored, texts, F::name) && text(texts, F::name).trimmed().isEmpty())
        out.push_back(R{F::name, u"Bitte gib einen Praxisnamen ein."_qs});
    // The order of the checks matters, since officeDetailsRefusalOf() reports only the first. With
    // a bad e-mail and a bad IBAN, that is the e-mail.
    for (F f : {F::brandColor, F::email})
        if (auto message = issue(f)) out.push_back(R{f, *message});
    // Without a record, only the name, the colour and the e-mail are checked. The message about
    // the missing practice appears when those three raise nothing, and the result is never empty
    // in this case.
    if (!stored) {
        if (out.empty()) out.push_back(R{std::nullopt, u"Praxis konnte nicht gespeichert werden (keine Praxis geladen)."_qs});
        return out;
    }
    for (F f : {F::ik, F::invoiceIban, F::invoiceBic, F::zip, F::phoneNumber})
        if (auto message = issue(f)) out.push_back(R{f, *message});
    return out;
}

std::optional<OfficeDetailRefusal> officeDetailsRefusalOf(const OfficeDetailTexts& texts,
                                                         const std::optional<Office>& stored) {
    std::vector<OfficeDetailRefusal> all = officeDetailsRefusalsOf(texts, stored);
    if (all.empty()) return std::nullopt;
    return all.front();
}

std::optional<QString> officeDetailsRefusal(const OfficeDetailTexts& texts, const std::optional<Office>& stored) {
    const auto refusal = officeDetailsRefusalOf(texts, stored);
    return refusal ? std::optional(refusal->message) : std::nullopt;
}

Json officeDetailUpdate(const OfficeDetailTexts& texts,
                        const std::function<std::optional<QString>(const std::optional<QString>&)>& federalStateOf) {
    Json out = Json::object();
    // Every column is written, not just the changed ones.
    for (int i = 0; i < kOfficeDetailFieldCount; ++i) {
        const QString value = texts[i].trimmed();
        // An empty fax becomes null, an empty street an empty string.
        out[kFields[i].column] = kFields[i].noneWhenEmpty && value.isEmpty() ? Json(nullptr) : Json(value.toStdString());
        if (static_cast<OfficeDetailField>(i) == OfficeDetailField::zip) {
            // The function gets the trimmed postal code even when it is empty. If no function is
            // given or it finds no state, federal_state is written as null, so a state from an
            // earlier postal code does not remain.
            const auto state = federalStateOf ? federalStateOf(value) : std::nullopt;
            out["federal_state"] = state ? Json(state->toStdString()) : Json(nullptr);
        }
    }
    return out;
}

}  // namespace halvex
