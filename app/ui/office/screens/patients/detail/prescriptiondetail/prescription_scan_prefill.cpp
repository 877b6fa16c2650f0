/*
 * Turns the loosely typed JSON of a recognised prescription into dates, flags, counts and
 * treatments, and finds the matching catalogue or insurer record. Values mostly pass through
 * scanValueText first, so the number 6 and the text "6" are handled alike, and a strict rule is
 * then applied to the text. Input that fits no rule ends as an empty optional, an empty text or a
 * default count, which leaves the decision to the caller. Names from parseScannedTreatments are in
 * the form matchScannedTreatment compares, and matchAccidentInsurer folds both sides with
 * normalizedInsurerName before comparing.
 */
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_scan_prefill.h"

#include "data/billing/treatment_rules.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace halvex {

namespace {

// The whole trimmed text has to be a number in the qint64 range. "6.0", "6x", an empty text and an
// overflowing number give none.
std::optional<qint64> wholeNumber(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

}  // namespace

QString scanValueText(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_boolean()) return value.get<bool>() ? u"true"_qs : u"false"_qs;
    if (value.is_number_integer()) return QString::number(value.get<qint64>());
    if (value.is_number_unsigned()) return QString::number(value.get<quint64>());
    // A whole floating-point value keeps a ".0" so that it stays distinguishable from an integer:
    // 5.0 becomes "5.0", which wholeNumber then refuses.
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e21)
            return QString::number(qint64(d)) + u".0"_qs;
        // Shortest gives the fewest digits that still read back as the same double, so 2.5 becomes
        // "2.5" without trailing digits.
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    return QString::fromStdString(value.dump());
}

// A missing key and a null value both come back as empty text; a caller that has to tell them
// apart must ask the map itself.
QString scanText(const Json& data, const char* key) {
    if (!data.is_object()) return {};
    const auto it = data.find(key);
    return it == data.end() ? QString() : scanValueText(*it);
}

std::optional<Timestamp> parseScanDate(const QString& raw) {
    const QString text = raw.trimmed();
    if (text.contains(u'-')) {
        // A calendar date must exist (no rolling over of 30 February); a date with time as ISO reads it.
        if (text.size() == 10) {
            // The length of ten picks the pure calendar form. "2025-13-01" is refused here and
            // does not reach the more general ISO reader below.
            const QDate date = QDate::fromString(text, Qt::ISODate);
            return date.isValid() ? std::optional<Timestamp>(Timestamp::localMidnight(date)) : std::nullopt;
        }
        return Timestamp::parseIso(text);
    }
    const QDate date = QDate::fromString(text, u"dd.MM.yyyy"_qs);
    if (!date.isValid()) return std::nullopt;
    return Timestamp::localMidnight(date);
}

// A substring is enough, so "Privat versichert" matches. The private test comes first and wins
// when a text contains both words.
std::optional<InsuranceType> insuranceTypeFromScan(const QString& text) {
    const QString t = text.toLower();
    if (t.contains(u"privat")) return InsuranceType::private_;
    if (t.contains(u"gesetzlich")) return InsuranceType::law;
    return std::nullopt;
}

// Digits are gathered from anywhere in the text, so "LANR 123-456-789" gives "123456789". The
// comparison with '0' to '9' leaves out digits of other scripts, and eight or ten digits give none
// instead of a cut or padded number.
std::optional<QString> nineDigitsFromScan(const QString& text) {
    QString digits;
    for (QChar c : text.trimmed())
        if (c >= u'0' && c <= u'9') digits += c;
    return digits.size() == 9 ? std::optional<QString>(digits) : std::nullopt;
}

// Works on a copy because remove changes the string in place. Blanks around an inner slash stay:
// "0761 / 123456" keeps two blanks in the middle.
QString phoneFromScan(const QString& text) { return QString(text).remove(u'/').trimmed(); }

std::optional<QString> positiveWholeNumberFromScan(const QString& text) {
    const auto n = wholeNumber(text);
    if (!n || *n <= 0) return std::nullopt;
    // Printing the parsed number again drops leading zeros, so "03" becomes "3".
    return QString::number(*n);
}

// The result is false just for a boolean false. A text such as "nein" gives none, so a caller
// cannot read it as an explicit "not urgent".
std::optional<bool> urgentFromScan(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    const QString t = scanValueText(value).trimmed().toLower();
    if (t == u"yes" || t == u"ja" || t == u"true") return true;
    return std::nullopt;
}

// Reports a missing signature on an explicit denial alone. Null, an unknown text and the number 0,
// whose text is "0", count as not missing.
bool scanMissesDoctorSignature(const Json& data) {
    if (!data.is_object()) return false;
    const auto it = data.find("doctor_signature_present");
    if (it == data.end()) return false;
    if (it->is_boolean()) return !it->get<bool>();
    const QString t = scanValueText(*it).trimmed().toLower();
    return t == u"no" || t == u"false" || t == u"nein";
}

std::optional<ScannedTreatment> parseTreatmentToken(const QString& raw, qint64 defaultCount) {
    // The name's letters: A-Z, a-z, the umlauts and ß, hyphen, slash and blank.
    static const QString letters = u"A-Za-z\\x{00C4}\\x{00D6}\\x{00DC}\\x{00E4}\\x{00F6}\\x{00FC}\\x{00DF}\\-/ "_qs;
    // The name's character set has no digits, which keeps a number inside a name from being taken
    // for a count. "8 MLD-45" fits neither pattern and stays whole as the name, with the default
    // count.
    static const QRegularExpression nameThenCount(u"^(["_qs + letters + u"]+)\\s*[:=]\\s*(\\d+)$"_qs);
    static const QRegularExpression countThenName(u"^(\\d+)\\s*x?\\s*(["_qs + letters + u"]+)$"_qs);
    const QString text = raw.trimmed();
    if (text.isEmpty()) return std::nullopt;
    QString name = text;
    qint64 count = defaultCount;
    if (const auto m = nameThenCount.match(text); m.hasMatch()) {
        name = m.captured(1).trimmed();
        count = m.captured(2).toLongLong();
    } else if (const auto m2 = countThenName.match(text); m2.hasMatch()) {
        count = m2.captured(1).toLongLong();
        name = m2.captured(2).trimmed();
    }
    // Zero stands for two cases: a written 0, and a digit run too long for qint64, for which
    // toLongLong returns 0. With a default of 6, "KG=0" therefore gives 6.
    if (count == 0) count = defaultCount;
    return ScannedTreatment{count, name.toLower()};
}

std::vector<ScannedTreatment> parseScannedTreatments(const Json& data) {
    std::vector<ScannedTreatment> out;
    if (!data.is_object()) return out;
    // Read before the treatments because the token lambda and the list branch both fall back to
    // it.
    qint64 defaultCount = wholeNumber(scanText(data, "number_of_appointments")).value_or(1);
    const auto it = data.find("treatments");
    if (it == data.end() || it->is_null()) return out;
    const auto token = [&](const QString& text) {
        if (auto t = parseTreatmentToken(text, defaultCount)) out.push_back(*t);
    };
    if (it->is_array()) {
        for (const Json& item : *it) {
            if (item.is_object()) {
                QString name = scanText(item, "short_name");
                // The second spelling of the key is consulted when the first is absent, not when
                // it is empty. An entry with an empty "short_name" is skipped below.
                if (!item.contains("short_name")) name = scanText(item, "shortName");
                name = name.trimmed().toLower();
                if (name.isEmpty()) continue;
                // Going through text accepts both 10 and "10"; "x", 0 and a missing count lead to
                // the default.
                const auto count = wholeNumber(scanText(item, "count"));
                out.push_back({count && *count >= 1 ? *count : defaultCount, name});
            } else if (item.is_string()) {
                token(QString::fromStdString(item.get<std::string>()));
            }
        }
        return out;
    }
    // Empty pieces, as after a trailing comma, yield no token. The order of the text and repeated
    // names are kept.
    for (const QString& piece : scanValueText(*it).split(u','))
        token(piece);
    return out;
}

// The three tries run one after the other over the whole catalogue, so a short-name hit on the
// last entry still beats a full-name hit on the first. The entry found is returned as a copy.
std::optional<Treatment> matchScannedTreatment(const QString& name, const std::vector<Treatment>& catalogue) {
    const QString key = name.trimmed().toLower();
    if (key.isEmpty()) return std::nullopt;
    for (const Treatment& t : catalogue)
        if (t.shortName && t.shortName->trimmed().toLower() == key) return t;
    if (const auto standard = standardTreatmentShortNameFor(name))
        for (const Treatment& t : catalogue)
            if (t.shortName && t.shortName->compare(*standard, Qt::CaseInsensitive) == 0) return t;
    for (const Treatment& t : catalogue)
        if (t.name.trimmed().toLower() == key) return t;
    return std::nullopt;
}

QString normalizedInsurerName(const QString& text) {
    QString lower = text.toLower();
    // The umlauts must be spelt out before the filter below, which would otherwise turn them into
    // gaps. Lower-casing comes first so that capital umlauts are covered by the same replacements.
    lower.replace(u"\u00E4"_qs, u"ae"_qs).replace(u"\u00F6"_qs, u"oe"_qs).replace(u"\u00FC"_qs, u"ue"_qs)
        .replace(u"\u00DF"_qs, u"ss"_qs);
    QString out;
    bool gap = false;
    for (QChar c : lower) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            // The blank is written when the next kept character arrives, not when the gap begins.
            // That merges runs and leaves no blank at either end: "  Größe & Söhne—BG  " becomes
            // "groesse soehne bg".
            if (gap && !out.isEmpty()) out += u' ';
            gap = false;
            out += c;
        } else {
            gap = true;
        }
    }
    return out;
}

std::optional<AccidentInsurer> matchAccidentInsurer(const std::optional<QString>& text,
                                                    const std::vector<AccidentInsurer>& insurers) {
    const QString key = normalizedInsurerName(text.value_or(QString()));
    // A key of one or two characters would lie within too many names to say anything.
    if (key.size() <= 2) return std::nullopt;
    std::vector<const AccidentInsurer*> considered;
    for (const AccidentInsurer& a : insurers)
        if (!a.deleted) considered.push_back(&a);
    for (const AccidentInsurer* a : considered) {
        // The minimum of nine characters keeps an empty or short IK from matching by chance; an
        // empty text is contained in every key.
        const QString ik = a->ik.value_or(QString()).trimmed();
        if (ik.size() >= 9 && key.contains(ik)) return *a;
    }
    // Returns null for no hit and also for a second one, so an ambiguous text selects nobody
    // instead of the first insurer in the list.
    const auto single = [&](auto&& predicate) -> const AccidentInsurer* {
        const AccidentInsurer* found = nullptr;
        for (const AccidentInsurer* a : considered) {
            if (!predicate(normalizedInsurerName(a->name))) continue;
            if (found) return nullptr;
            found = a;
        }
        return found;
    };
    if (const auto* exact = single([&](const QString& name) { return name == key; })) return *exact;
    // "unfallkasse" lies within both "unfallkasse nord" and "unfallkasse baden wuerttemberg" and
    // so gives none. The length limit is on the insurer's name, because a very short name would
    // turn up inside unrelated texts.
    if (const auto* partial = single([&](const QString& name) {
            return name.size() >= 6 && (name.contains(key) || key.contains(name));
        }))
        return *partial;
    return std::nullopt;
}

}  // namespace halvex
