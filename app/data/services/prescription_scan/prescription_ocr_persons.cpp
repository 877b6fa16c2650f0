/*
 * Finds the people and places on a prescription: the patient's name, up to two doctors, the
 * stamp's phone and fax, and the addresses of patient and practice. Text patterns pick the
 * candidates, and line positions decide what belongs together. The name has to be read before the
 * addresses, since the patient's address is recognised by its distance below the name line.
 * Patterns with lower-case words such as "strasse" run on normalised lines, while those that rely
 * on capitals run on the original text.
 */
#include "data/billing/treatment_rules.h"
#include "data/services/prescription_scan/prescription_ocr_rules.h"

#include <cmath>

namespace halvex::prescription_ocr {

namespace {

const QRegularExpression& nameCharacters() {
    static const auto re = rx(uR"(^[A-Za-zÄÖÜäöüßÀ-ÿ ,.\-']+$)"_qs);
    return re;
}

// Meant for normalised text, hence the lower case. The title must start the line or follow a
// space, so letters inside a longer word do not count.
const QRegularExpression& titleMark() {
    static const auto re = rx(uR"((?:^|\s)(?:dr|prof)\.)"_qs);
    return re;
}

bool holdsDigit(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

// Cuts off form text that follows the name, then repairs spacing: "Hans-  Jürgen" becomes
// "Hans-Jürgen" and "MeierHans" becomes "Meier Hans". The edges are stripped last, because cutting
// the tail can leave a comma or hyphen behind. The result may be empty.
QString cleanPersonName(const QString& text) {
    static const auto formTail =
        rx(uR"(\s*(?:\bIch erlaube\b|\bHiermit\b|\bBeschreibung\b|\bVereinbarung\b|\bgeb\.\s|\bgeboren\b).*$)"_qs, true);
    static const auto splitHyphen = rx(uR"(-\s+(?=[A-ZÄÖÜ]))"_qs);
    static const auto runTogether = rx(uR"((?<=[a-zäöüß])(?=[A-ZÄÖÜ]))"_qs);
    static const auto edges = rx(uR"(^[ ,.\-]+|[ ,.\-]+$)"_qs);
    QString s = without(text.simplified(), formTail);
    s.replace(splitHyphen, u"-"_qs);
    s.replace(runTogether, u" "_qs);
    return without(s, edges);
}

// Accepts 2 to 40 characters without digits or form words. The words are searched anywhere in the
// normalised line, so "Kasse AOK" is refused because of "kasse".
bool looksLikeNameLine(const QString& text) {
    static const QStringList formWords = {u"kasse"_qs,   u"kostentraeger"_qs, u"versicherten"_qs, u"geb"_qs,
                                          u"geboren"_qs, u"strasse"_qs,       u"diagnose"_qs,     u"heilmittel"_qs,
                                          u"verordnung"_qs, u"arzt"_qs,       u"praxis"_qs,       u"unterschrift"_qs,
                                          u"stempel"_qs, u"name"_qs,          u"vorname"_qs,      u"status"_qs,
                                          u"gebuehr"_qs};
    const QString t = text.trimmed();
    if (t.size() < 2 || t.size() > 40 || holdsDigit(t) || !hasMatch(nameCharacters(), t)) return false;
    const QString normalized = normalizeForMatch(t);
    return std::none_of(formWords.begin(), formWords.end(), [&](const QString& w) { return normalized.contains(w); });
}

// A comma decides the order whatever lastNameFirst says: "Meier, Hans" has the last name in front.
// Without one, "Hans Peter Meier" with lastNameFirst false gives "Hans Peter" and "Meier". A
// single word becomes the last name with an empty first name. The caller has to set lineIndex.
std::optional<PatientName> splitPersonName(const QString& text, bool lastNameFirst) {
    const QString s = cleanPersonName(text);
    if (s.isEmpty() || !hasMatch(nameCharacters(), s)) return std::nullopt;
    if (const qsizetype comma = s.indexOf(u','); comma >= 0) {
        const QString last = s.left(comma).trimmed();
        if (last.isEmpty()) return std::nullopt;
        return PatientName{.firstName = s.mid(comma + 1).split(u',').join(u' ').trimmed(), .lastName = last};
    }
    QStringList words = s.split(u' ', Qt::SkipEmptyParts);
    if (words.size() == 1) return PatientName{.lastName = words[0]};
    if (lastNameFirst) {
        const QString last = words.takeFirst();
        return PatientName{.firstName = words.join(u' '), .lastName = last};
    }
    const QString last = words.takeLast();
    return PatientName{.firstName = words.join(u' '), .lastName = last};
}

// Searches the whole page for a name standing before "geb" or "geboren" first, and turns to the
// printed labels only when that fails. Names of the first kind are read first name first, those at
// a label last name first. The returned lineIndex is the line the name was read from, which
// extractAddresses measures from.
std::optional<PatientName> extractPatientName(const OcrDocument& doc) {
    static const auto forName = rx(uR"(\bf[üu]r\s+([A-ZÄÖÜ][A-Za-zÄÖÜäöüß.\- ]{2,50}?)\s*,?\s*(?:geb|geboren))"_qs, true);
    static const auto leadingName = rx(uR"(^([A-ZÄÖÜ][A-Za-zÄÖÜäöüß.\- ]{2,50}?)\s*,\s*(?:geb|geboren))"_qs, true);
    static const auto label =
        rx(uR"(name,?\s*vorname|name\s*des\s*versicherten|vorname\s*des\s*versicherten|^patient(?:in)?\s*[:.])"_qs, true);
    for (int i = 0; i < doc.size(); ++i) {
        QRegularExpressionMatch m = forName.match(doc.lines()[i].text);
        if (!m.hasMatch()) m = leadingName.match(doc.lines()[i].text);
        if (!m.hasMatch()) continue;
        if (auto name = splitPersonName(m.captured(1), false)) {
            name->lineIndex = i;
            return name;
        }
    }
    for (int i = 0; i < doc.size(); ++i) {
        const QString& text = doc.lines()[i].text;
        const QRegularExpressionMatch m = label.match(text);
        if (!m.hasMatch()) continue;
        // For "Name, Vorname des Versicherten" the label match ends after "Vorname", and the rest
        // holds the form word "versicherten". It is therefore refused as a name and the lines
        // below are tried.
        if (const auto value = OcrDocument::cleanValue(text.mid(m.capturedEnd(0))); value && looksLikeNameLine(*value))
            if (auto name = splitPersonName(*value, true)) {
                name->lineIndex = i;
                return name;
            }
        std::vector<int> collected;
        // The first line that cannot be a name ends the walk, so a street under an empty name box
        // does not lead on to some later name.
        for (int j : doc.indicesInColumn(i, true, 0.16)) {
            const QString line = doc.lines()[j].text.trimmed();
            if (!looksLikeNameLine(line)) break;
            collected.push_back(j);
            // A line with a comma already holds both parts; reading on would take a foreign line
            // for the first name.
            if (line.contains(u',') || collected.size() == 2) break;
        }
        // Two lines are last name above first name. The lower one becomes the name line, so the
        // distance to the address counts from there.
        if (collected.size() == 2)
            return PatientName{.firstName = cleanPersonName(doc.lines()[collected[1]].text),
                               .lastName = cleanPersonName(doc.lines()[collected[0]].text),
                               .lineIndex = collected[1]};
        if (collected.size() == 1)
            if (auto name = splitPersonName(doc.lines()[collected[0]].text.trimmed(), true)) {
                name->lineIndex = collected[0];
                return name;
            }
    }
    return std::nullopt;
}

// A line qualifies by its own title, or without one when the next line names a specialty. A
// specialty line without a title is skipped, so "Fachärztin für Allgemeinmedizin" does not become
// a doctor itself.
QStringList extractDoctors(const OcrDocument& doc) {
    static const auto context = rx(
        u"facharzt|fachaerztin|arzt fuer|aerztin fuer|orthopaed|allgemeinmedizin|chirurg|durchgangsarzt|hausarzt|praktischer arzt|zahnarzt|zahnaerztin"_qs);
    static const auto titled = rx(
        uR"(((?:Prof\.\s*)?Dr\.\s*(?:med\.\s*(?:dent\.\s*)?)?[A-ZÄÖÜ][A-Za-zÄÖÜäöüß\-]+(?:\s+[A-ZÄÖÜ][A-Za-zÄÖÜäöüß\-]+)*))"_qs);
    static const auto twoWords = rx(uR"(([A-ZÄÖÜ][A-Za-zÄÖÜäöüß\-]+(?:\s+[A-ZÄÖÜ][A-Za-zÄÖÜäöüß\-]+)+))"_qs);
    QStringList out;
    const QStringList& normalized = doc.normalizedLines();
    for (int i = 0; i < doc.size() && out.size() < 2; ++i) {
        const bool title = hasMatch(titleMark(), normalized[i]);
        const bool ownContext = hasMatch(context, normalized[i]);
        const bool hasContext = ownContext || (i + 1 < doc.size() && hasMatch(context, normalized[i + 1]));
        if ((!title && !hasContext) || (ownContext && !title)) continue;
        const QRegularExpressionMatch m = (title ? titled : twoWords).match(doc.lines()[i].text.trimmed());
        if (!m.hasMatch()) continue;
        const QString name = cleanPersonName(m.captured(1));
        // A repeated name takes no second place, so the search goes on to the next doctor. The
        // length is checked after cleaning: "Dr.X-" shrinks to four characters and is dropped.
        if (name.size() >= 5 && name.size() <= 60 && !out.contains(name)) out << name;
    }
    return out;
}

namespace {

// Returns the first candidate whose first number-like run holds at least six digits. The pattern
// also counts separators, so "1234-5" matches it with six characters but fails the digit count
// with five.
std::optional<QString> contactNumberFor(const OcrDocument& doc, const QRegularExpression& label) {
    static const auto number = rx(uR"([+0-9][0-9 /()\-]{5,25})"_qs);
    for (const QString& candidate : doc.valuesForLabel(label)) {
        const QRegularExpressionMatch m = number.match(candidate);
        if (!m.hasMatch()) continue;
        const QString text = m.captured(0).simplified();
        if (std::count_if(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }) >= 6) return text;
    }
    return std::nullopt;
}

}  // namespace

// The word boundary keeps "Telefax" from matching as a phone label, while the fax pattern still
// finds the end of that word.
void extractStampContact(const OcrDocument& doc, Json& fields) {
    static const auto phone = rx(uR"((?:tel(?:efon)?|fon)\b\.?\s*:?)"_qs, true);
    static const auto fax = rx(uR"(fax\b\.?\s*:?)"_qs, true);
    if (const auto p = contactNumberFor(doc, phone)) fields["office_phone"] = p->toStdString();
    if (const auto f = contactNumberFor(doc, fax)) fields["office_fax"] = f->toStdString();
}

bool looksLikeStreet(const QString& text) {
    static const auto capital = rx(u"^[A-ZÄÖÜ]"_qs);
    static const auto notStreet = rx(uR"(\b(?:tel|fax|nr)\b)"_qs);
    static const auto streetWord = rx(uR"((?:strasse|str\.|weg|allee|platz|gasse|ring|damm|ufer))"_qs);
    static const auto houseNumber = rx(uR"(\d{1,4}\s*[a-z]?$)"_qs);
    if (text.size() < 4 || text.size() > 60 || !hasMatch(capital, text)) return false;
    const QString normalized = normalizeForMatch(text);
    // Has to come before the house-number test, which "Tel. 0761 12" would pass with its final 12.
    if (hasMatch(notStreet, normalized)) return false;
    return hasMatch(streetWord, normalized) || hasMatch(houseNumber, text);
}

// "Bahnhofstr. 12 a" gives "Bahnhofstr." and "12a". Text without a separate number at its end
// comes back whole as the street, with an empty number.
std::pair<QString, QString> splitStreetAndNumber(const QString& text) {
    static const auto streetAndNumber = rx(uR"(^(.*?[A-Za-zÄÖÜäöüß.])\s+(\d{1,4}\s*[a-zA-Z]?)$)"_qs);
    const QString s = text.simplified();
    if (s.isEmpty()) return {};
    if (const auto m = streetAndNumber.match(s); m.hasMatch())
        return {m.captured(1).trimmed(), m.captured(2).remove(u' ')};
    return {s, QString()};
}

// A block starts from a line ending in a five-digit postal code and a city. The lookbehind refuses
// "123456 Berlin", where the last five digits would otherwise pass as a code.
std::vector<AddressBlock> findAddressBlocks(const OcrDocument& doc) {
    static const auto zipAndCity = rx(uR"((?<![0-9])([0-9]{5})\s+([A-ZÄÖÜ][A-Za-zÄÖÜäöüß.\- ]{1,40})$)"_qs);
    static const auto companyForm = rx(uR"(\s+(?:GmbH|AG|KG)$)"_qs);
    static const auto cityTail = rx(uR"([ ,.\-]+$)"_qs);
    static const auto streetTail = rx(uR"([,;]\s*$)"_qs);
    std::vector<AddressBlock> out;
    for (int p = 0; p < doc.size(); ++p) {
        const QString text = repairDigitTokens(doc.lines()[p].text.trimmed());
        const QRegularExpressionMatch m = zipAndCity.match(text);
        if (!m.hasMatch()) continue;
        AddressBlock block{.zipCode = m.captured(1), .zipLineIndex = p, .firstLineIndex = p};
        // The company form goes first, since it can leave punctuation behind: "Freiburg - GmbH"
        // becomes "Freiburg -" and then "Freiburg".
        block.city = without(without(m.captured(2), companyForm), cityTail).trimmed();
        QString street = without(text.left(m.capturedStart(0)).trimmed(), streetTail).trimmed();
        if (street.isEmpty() && p > 0) {
            const OcrLine& above = doc.lines()[p - 1];
            const QString aboveText = above.text.trimmed();
            // The line above counts as the street only if it overlaps this one and the gap is
            // below 1.5 times its height. With a height of 0.02 the gap must stay under 0.03.
            if (doc.overlap(p - 1, p) > 0 && doc.lines()[p].top - (above.top + above.height) < 1.5 * above.height &&
                looksLikeStreet(aboveText)) {
                street = aboveText;
                block.firstLineIndex = p - 1;
            }
        }
        std::tie(block.street, block.houseNumber) = splitStreetAndNumber(street);
        out.push_back(block);
    }
    return out;
}

// Looks both above and below line k, up to 0.12 away in the same column. Line k itself does not
// count.
bool hasStampMarkerNear(const OcrDocument& doc, int k) {
    static const auto marker = rx(uR"((?:tel\b|telefon|fax|praxis|klinik|mvz|zentrum|facharzt|fachaerztin|aerztin|arzt|dr\.))"_qs);
    for (int j = 0; j < doc.size(); ++j)
        if (j != k && std::abs(doc.lines()[j].top - doc.lines()[k].top) <= 0.12 && doc.isSameColumn(k, j) &&
            hasMatch(marker, doc.normalizedLines()[j]))
            return true;
    return false;
}

namespace {

// Starts above the block's first line, so a street above the postal code is not examined. "Praxis
// 2000" fails for its digits and "Praxis Dr. Roth" for its title.
std::optional<QString> officeNameFor(const OcrDocument& doc, const AddressBlock& block) {
    static const auto doctorWord = rx(u"facharzt|fachaerztin|aerztin|arzt fuer|unterschrift|stempel"_qs);
    static const auto practiceWord = rx(u"praxis|zentrum|klinik|mvz|physio|therapie|gemeinschaft"_qs);
    for (int j : doc.indicesAbove(block.firstLineIndex)) {
        const QString text = doc.lines()[j].text.trimmed();
        const QString& normalized = doc.normalizedLines()[j];
        if (text.size() >= 3 && text.size() <= 60 && !holdsDigit(text) && !hasMatch(titleMark(), normalized) &&
            !hasMatch(doctorWord, normalized) && hasMatch(practiceWord, normalized))
            return text;
    }
    return std::nullopt;
}

// The postal code is written without a check because a block exists only where one was matched.
void writeAddress(const AddressBlock& block, const std::string& prefix, Json& fields) {
    if (!block.street.isEmpty()) fields[prefix + "_street"] = block.street.toStdString();
    if (!block.houseNumber.isEmpty()) fields[prefix + "_house_number"] = block.houseNumber.toStdString();
    fields[prefix + "_zip_code"] = block.zipCode.toStdString();
    if (!block.city.isEmpty()) fields[prefix + "_city"] = block.city.toStdString();
}

}  // namespace

void extractAddresses(const OcrDocument& doc, std::optional<int> nameLine, Json& fields) {
    const std::vector<AddressBlock> blocks = findAddressBlocks(doc);
    if (blocks.empty()) return;
    std::optional<size_t> patient;
    if (nameLine) {
        const OcrLine& name = doc.lines()[*nameLine];
        for (size_t b = 0; b < blocks.size() && !patient; ++b) {
            const int zip = blocks[b].zipLineIndex;
            const double d = doc.lines()[zip].top - name.top;
            // The distance runs from the name line to the postal-code line, not to the street. The
            // lower bound rules out a code level with the name, and the marker test keeps a nearby
            // practice stamp from becoming the patient's address.
            if (d > 0.4 * name.height && d <= 0.16 && doc.isSameColumn(*nameLine, zip) && !hasStampMarkerNear(doc, zip))
                patient = b;
        }
    }
    std::optional<size_t> office;
    // An empty optional differs from every index, so without a patient all blocks are open to the
    // practice.
    for (size_t b = 0; b < blocks.size() && !office; ++b)
        if (b != patient && hasStampMarkerNear(doc, blocks[b].zipLineIndex)) office = b;
    // Without a marker the last free block is taken. The test runs before the decrement, so b goes
    // from size - 1 down to 0 despite being unsigned.
    for (size_t b = blocks.size(); b-- > 0 && !office;)
        if (b != patient) office = b;
    if (patient) writeAddress(blocks[*patient], "patient", fields);
    if (office) {
        writeAddress(blocks[*office], "office", fields);
        if (const auto name = officeNameFor(doc, blocks[*office])) fields["office_name"] = name->toStdString();
    }
}

}  // namespace halvex::prescription_ocr
