/*
 * Turns the two raw files of a health card into one InsuredPersonData record. Each file goes
 * through the same steps: find gzip data, inflate it, decode the text by its declared encoding,
 * parse it into a flat element tree and pick values by local element name. A candidate that does
 * not inflate or parse is logged and the next one is tried, so damaged input normally ends as an
 * empty optional. The two partial records are then merged field by field. No state is kept between
 * calls.
 */
#include "data/services/card_reader/egk_vsd_parser.h"

#include "core/debug_log.h"

#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace halvex {

namespace {

// A parsed document, its elements in document order: the descendants of element i are the elements
// i + 1 to last[i].
struct XmlTree {
    // The three vectors run in parallel, one entry per element, and index 0 is the root. For
    // <a><b/><c/></a>, `last` is {2, 1, 2}: a leaf points to itself, so a subtree is the plain
    // index range i to last[i].
    std::vector<QString> localName;
    std::vector<QString> text;  // every text and CDATA node below the element, in document order
    std::vector<int> last;
};

// The part after the first colon, unless the name starts with it.
QString localNameOf(QStringView qualified) {
    const qsizetype colon = qualified.indexOf(u':');
    return colon > 0 ? qualified.mid(colon + 1).toString() : qualified.toString();
}

// The eight characters where ISO-8859-15 differs from Latin-1.
QString fromLatin9(const QByteArray& bytes) {
    // Latin-1 maps each byte to the code point of the same value, so the switch below can test the
    // original byte values, e.g. 0xA4 for the euro sign.
    QString out = QString::fromLatin1(bytes);
    for (QChar& c : out) {
        switch (c.unicode()) {
        case 0xA4: c = QChar(0x20AC); break;
        case 0xA6: c = QChar(0x0160); break;
        case 0xA8: c = QChar(0x0161); break;
        case 0xB4: c = QChar(0x017D); break;
        case 0xB8: c = QChar(0x017E); break;
        case 0xBC: c = QChar(0x0152); break;
        case 0xBD: c = QChar(0x0153); break;
        case 0xBE: c = QChar(0x0178); break;
        default: break;
        }
    }
    return out;
}

// By the declaration's encoding; UTF-8 (bad bytes as U+FFFD) when it names none or another.
QString decodeXml(const QByteArray& bytes) {
    static const QRegularExpression declared(uR"(^\s*<\?xml[^>]*\bencoding\s*=\s*["']([A-Za-z0-9._-]+)["'])"_qs);
    // The encoding is not known yet, so the start is read as Latin-1, which accepts any byte and
    // keeps the ASCII declaration intact. Without a match the capture is empty and the text falls
    // through to UTF-8.
    const QString encoding = declared.match(QString::fromLatin1(bytes.left(200))).captured(1).toUpper();
    if (encoding == u"ISO-8859-15" || encoding == u"LATIN-9" || encoding == u"LATIN9") return fromLatin9(bytes);
    if (encoding == u"ISO-8859-1" || encoding == u"LATIN1" || encoding == u"LATIN-1") return QString::fromLatin1(bytes);
    return QString::fromUtf8(bytes);
}

// Throws std::runtime_error with the reader's message.
XmlTree parseXml(const QString& text) {
    QXmlStreamReader xml(text);
    // Keeps the prefix in the qualified name for localNameOf to cut off, and lets a document
    // through whose prefixes are not declared.
    xml.setNamespaceProcessing(false);
    XmlTree tree;
    // Indexes of the elements not yet closed, outermost first.
    std::vector<int> open;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // As a std::runtime_error this rejects just the current candidate; firstXmlDocument
            // logs it and goes on.
            throw std::runtime_error("DTD nicht zugelassen");
        case QXmlStreamReader::StartElement:
            open.push_back(int(tree.localName.size()));
            tree.localName.push_back(localNameOf(xml.qualifiedName()));
            tree.text.emplace_back();
            // Provisional: an element counts as its own last descendant until its end tag is read.
            tree.last.push_back(open.back());
            break;
        case QXmlStreamReader::EndElement:
            // Elements are numbered as they start, so the newest index at the end tag belongs to
            // the last descendant.
            tree.last[open.back()] = int(tree.localName.size()) - 1;
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Added to every open element, so a parent also holds its children's text: in
            // <a>x<b>y</b></a>, a has "xy" and b has "y".
            for (int i : open) tree.text[i] += xml.text();
            break;
        default:
            break;
        }
    }
    // The loop also ends on an error, and a document cut off in the middle counts as one; without
    // this check a partial tree would be returned.
    if (xml.hasError()) throw std::runtime_error(xml.errorString().toStdString());
    // A returned tree has at least one element, which is what lets the parsers below use index 0
    // without a check.
    if (tree.localName.empty()) throw std::logic_error("Empty XML document");
    return tree;
}

// Where the document's gzip data may start: the fixed offset when it holds the magic, then every magic.
std::vector<qsizetype> gzipOffsets(const QByteArray& bytes, qsizetype fixed) {
    // Needs two bytes, so a match on the last byte alone is not read past the end.
    const auto magicAt = [&](qsizetype i) { return i + 1 < bytes.size() && quint8(bytes[i]) == 0x1F && quint8(bytes[i + 1]) == 0x8B; };
    std::vector<qsizetype> out;
    if (magicAt(fixed)) out.push_back(fixed);
    // The two magic bytes can also turn up by chance, in the header or within compressed data, so
    // this only collects candidates; inflating and parsing decide. The fixed offset is skipped to
    // avoid trying it twice.
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i)
        if (i != fixed && magicAt(i)) out.push_back(i);
    return out;
}

std::optional<XmlTree> firstXmlDocument(const QByteArray& bytes, qsizetype fixed) {
    // A file that ends at or before the fixed offset holds no document and is not searched at all.
    if (fixed >= bytes.size()) return std::nullopt;
    for (qsizetype offset : gzipOffsets(bytes, fixed)) {
        // The slice runs to the end of the file, as the compressed length is not read from the
        // header; gunzipBytes stops at the end of the stream.
        const std::optional<QByteArray> inflated = gunzipBytes(bytes.mid(offset));
        if (!inflated) {
            debugLog(u"eGK: GZIP an Offset %1 nicht entpackbar: kein gültiger gzip-Strom"_qs.arg(offset));
            continue;
        }
        try {
            return parseXml(decodeXml(*inflated));
        } catch (const std::runtime_error& e) {
            debugLog(u"eGK: XML an Offset %1 nicht lesbar: %2"_qs.arg(offset).arg(QString::fromUtf8(e.what())));
        }
    }
    return std::nullopt;
}

std::optional<int> firstElement(const XmlTree& tree, std::optional<int> start, const QString& name) {
    if (!start) return std::nullopt;
    // Starts at the element itself and takes the first match in document order at any depth. An
    // empty `start` gives an empty result, so a missing parent needs no check by the caller.
    for (int i = *start; i <= tree.last[*start]; ++i)
        if (tree.localName[i] == name) return i;
    return std::nullopt;
}

// A missing element and a blank one both come out as an empty string, the form in which
// InsuredPersonData holds an absent text.
QString textOf(const XmlTree& tree, std::optional<int> start, const QString& name) {
    const std::optional<int> e = firstElement(tree, start, name);
    return e ? tree.text[*e].trimmed() : QString();
}

template <typename T>
T pick(const T& mine, const T& theirs) {
    // Absence is tested by type: an empty QString, or an optional without a value.
    if constexpr (std::is_same_v<T, QString>) return theirs.isEmpty() ? mine : theirs;
    else return theirs ? theirs : mine;
}

}  // namespace

QString InsuredPersonData::fullName() const {
    QStringList parts;
    for (const QString& p : {namePrefix, firstName, nameSuffix, lastName})
        if (!p.trimmed().isEmpty()) parts << p.trimmed();
    return parts.join(u' ');
}

bool InsuredPersonData::isUsable() const { return !lastName.trimmed().isEmpty() || !insuranceNumber.trimmed().isEmpty(); }

InsuredPersonData InsuredPersonData::mergeWith(const InsuredPersonData& o) const {
    // Positional initialisation: the order must match the member declarations in the header. Many
    // neighbours share a type, so two swapped entries would compile and mix up the fields.
    return {pick(firstName, o.firstName),   pick(lastName, o.lastName),         pick(namePrefix, o.namePrefix),
            pick(nameSuffix, o.nameSuffix), pick(birthDate, o.birthDate),       pick(sex, o.sex),
            pick(street, o.street),         pick(houseNumber, o.houseNumber),   pick(zipCode, o.zipCode),
            pick(city, o.city),             pick(countryCode, o.countryCode),   pick(insuranceNumber, o.insuranceNumber),
            pick(insurerName, o.insurerName), pick(insurerIk, o.insurerIk),     pick(insuredKind, o.insuredKind),
            pick(coverageStart, o.coverageStart), pick(coverageEnd, o.coverageEnd)};
}

QString InsuredPersonData::toString() const {
    const auto shown = [](const QString& v) { return v.isEmpty() ? u"null"_qs : u"…"_qs; };
    // The insurer's name and code appear in full, the person's values only as "…". The four values
    // are filled in by one call, so a "%1" inside an insurer's name is not replaced in turn.
    return u"InsuredPersonData(%1, KVNR: %2, Kasse: %3/%4)"_qs.arg(fullName().isEmpty() ? u""_qs : u"…"_qs, shown(insuranceNumber),
                                                                    insurerName.isEmpty() ? u"null"_qs : insurerName,
                                                                    insurerIk.isEmpty() ? u"null"_qs : insurerIk);
}

std::optional<QByteArray> gunzipBytes(const QByteArray& data) {
    if (data.isEmpty()) return std::nullopt;
    z_stream s{};
    // Adding 16 makes zlib expect a gzip header and trailer; zlib-wrapped or raw deflate data is
    // refused.
    if (inflateInit2(&s, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = uInt(data.size());
    QByteArray out;
    char buffer[4096];
    int rc = Z_OK;
    while (rc == Z_OK) {
        s.next_out = reinterpret_cast<Bytef*>(buffer);
        s.avail_out = sizeof buffer;
        rc = inflate(&s, Z_NO_FLUSH);
        // Only the filled part of the buffer is taken; the last round rarely uses all 4096 bytes.
        out.append(buffer, qsizetype(sizeof buffer - s.avail_out));
        // Checked after every round, so the output passes the limit by at most one buffer. It also
        // overrides a stream that has just ended: exactly 1,048,576 bytes are accepted, one more
        // gives none.
        if (out.size() > kMaxInflated) rc = Z_DATA_ERROR;
        if (rc == Z_BUF_ERROR && s.avail_in == 0) break;  // the data end inside the stream
    }
    inflateEnd(&s);
    // Z_STREAM_END is reported once the gzip trailer's checksum and length have matched, so
    // truncated or corrupted data end here.
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

namespace EgkVsdParser {

std::optional<QDate> parseDate(const QString& text) {
    QString digits;
    // Separators drop out, so "1985-02-10" and "19850210" give the same date; digits after the
    // eighth are ignored.
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') digits += c;
    if (digits.size() < 4) return std::nullopt;
    const int year = digits.left(4).toInt();
    // An incomplete pair counts as missing: "19851" gives 1 January 1985. A month or day written
    // as 00 is present and is rejected below.
    const int month = digits.size() >= 6 ? digits.mid(4, 2).toInt() : 1;
    const int day = digits.size() >= 8 ? digits.mid(6, 2).toInt() : 1;
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    const QDate first(year, month, 1);
    if (!first.isValid()) return std::nullopt;
    // Counting from the first of the month produces the rollover: 20230231 is 1 February plus 30
    // days, 3 March 2023.
    return first.addDays(day - 1);
}

std::optional<InsuredPersonData> parsePersonalData(const QByteArray& bytes) {
    const std::optional<XmlTree> tree = firstXmlDocument(bytes, 2);
    if (!tree) return std::nullopt;
    const std::optional<int> root = 0;
    std::optional<int> address = firstElement(*tree, root, u"StrassenAdresse"_qs);
    // The post box is used only without a street address. With neither, `address` stays empty and
    // so do the five address fields.
    if (!address) address = firstElement(*tree, root, u"PostfachAdresse"_qs);
    InsuredPersonData d;
    d.firstName = textOf(*tree, root, u"Vorname"_qs);
    d.lastName = textOf(*tree, root, u"Nachname"_qs);
    d.namePrefix = textOf(*tree, root, u"Vorsatzwort"_qs);
    d.nameSuffix = textOf(*tree, root, u"Namenszusatz"_qs);
    d.birthDate = parseDate(textOf(*tree, root, u"Geburtsdatum"_qs));
    d.sex = textOf(*tree, root, u"Geschlecht"_qs);
    d.insuranceNumber = textOf(*tree, root, u"Versicherten_ID"_qs);
    // Searched below the chosen address only, so a post box's postcode cannot mix with a street
    // address.
    d.street = textOf(*tree, address, u"Strasse"_qs);
    d.houseNumber = textOf(*tree, address, u"Hausnummer"_qs);
    d.zipCode = textOf(*tree, address, u"Postleitzahl"_qs);
    d.city = textOf(*tree, address, u"Ort"_qs);
    d.countryCode = textOf(*tree, address, u"Wohnsitzlaendercode"_qs);
    return d;
}

std::optional<InsuredPersonData> parseInsuranceData(const QByteArray& bytes) {
    const std::optional<XmlTree> tree = firstXmlDocument(bytes, 8);
    if (!tree) return std::nullopt;
    const std::optional<int> root = 0;
    InsuredPersonData d;
    // The first "Name" in document order is taken, so an insurer named further down, such as the
    // billing one, does not replace it.
    d.insurerName = textOf(*tree, root, u"Name"_qs);
    d.insurerIk = textOf(*tree, root, u"Kostentraegerkennung"_qs);
    d.insuredKind = textOf(*tree, root, u"Versichertenart"_qs);
    d.coverageStart = parseDate(textOf(*tree, root, u"Beginn"_qs));
    d.coverageEnd = parseDate(textOf(*tree, root, u"Ende"_qs));
    return d;
}

std::optional<InsuredPersonData> parse(const std::optional<QByteArray>& personalData, const std::optional<QByteArray>& insuranceData) {
    const std::optional<InsuredPersonData> personal = personalData ? parsePersonalData(*personalData) : std::nullopt;
    const std::optional<InsuredPersonData> insurance = insuranceData ? parseInsuranceData(*insuranceData) : std::nullopt;
    // The insurance record would win on a shared field, but the two parsers fill separate sets of
    // fields, so nothing is overwritten. A returned record may still be blank, which isUsable
    // tells.
    if (personal && insurance) return personal->mergeWith(*insurance);
    return personal ? personal : insurance;
}

}  // namespace EgkVsdParser

}  // namespace halvex
