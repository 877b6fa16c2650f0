/*
 * Pulls the fields of a prescription out of an OcrDocument: numbers, codes, frequency, urgency,
 * treatments and diagnosis. Label-based extractors walk the candidates of valuesForLabel and
 * return the first one that passes a plausibility check; others scan the lines or the whole page.
 * A field that is not found comes back as nullopt, false or an empty list. The functions only read
 * the document and keep nothing between calls but constant patterns and tables, so their order is
 * free. Patterns run on raw text allow for umlauts, while those for normalizedText are written in
 * its form.
 */
#include "data/billing/treatment_rules.h"
#include "data/services/prescription_scan/prescription_ocr_rules.h"
#include "utils/german_date_parsing.h"

#include <map>

namespace halvex::prescription_ocr {

namespace {

bool isAsciiLetterOrDigit(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

QString digitsOf(const QString& text) {
    QString out;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') out.append(c);
    return out;
}

// Also true for an empty text, so the caller has to check the length.
bool onlyDigits(const QString& text) {
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    return ok ? std::optional(n) : std::nullopt;
}

}  // namespace

// An invalid pattern stops a debug build here; without assertions it would match nothing. Callers
// keep the result in a static local, so each pattern is compiled once.
QRegularExpression rx(const QString& pattern, bool ci) {
    QRegularExpression re(pattern, ci ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption);
    Q_ASSERT(re.isValid());
    return re;
}

QString without(QString text, const QRegularExpression& pattern) { return text.remove(pattern); }

bool hasMatch(const QRegularExpression& pattern, const QString& text) { return pattern.match(text).hasMatch(); }

QString repairDigitToken(const QString& token) {
    QString core;
    for (QChar c : token)
        if (isAsciiLetterOrDigit(c)) core.append(c);
    if (core.isEmpty()) return token;
    const int digits = countRealDigits(token);
    // A token is taken for a misread number if it has at least two real digits and at most two
    // other letters. "1O5" has 2 digits out of 3 and is converted; "EX1" has only 1 and stays as
    // it is.
    return digits >= 2 && digits >= core.size() - 2 ? normalizeOcrDigits(token) : token;
}

QString repairDigitTokens(const QString& text) {
    // Splitting at single blanks keeps empty tokens, so runs of blanks survive the join.
    QStringList tokens = text.split(u' ');
    for (QString& t : tokens) t = repairDigitToken(t);
    return tokens.join(u' ');
}

// Finds a number of exactly n digits that may be split by blanks, joining up to four neighbouring
// tokens from each start. For n = 9, "123 456 789" grows from 3 over 6 to 9 digits. Overshooting
// ends that start, so a longer unbroken number is not cut down to n digits. A joined text that
// still holds a letter or sign is refused, and the search goes on from the next token.
std::optional<QString> findDigitGroup(const QString& text, int n) {
    static const QRegularExpression blanks(uR"(\s+)"_qs);
    const QStringList tokens = text.split(blanks, Qt::SkipEmptyParts);
    for (qsizetype start = 0; start < tokens.size(); ++start) {
        QString joined;
        for (qsizetype k = start; k < tokens.size() && k < start + 4; ++k) {
            joined += normalizeOcrDigits(tokens[k]);
            const QString digits = digitsOf(joined);
            if (digits.size() > n) break;
            if (digits.size() == n && onlyDigits(joined)) return digits;
        }
    }
    return std::nullopt;
}

std::optional<QString> nineDigitFor(const OcrDocument& doc, const QRegularExpression& label) {
    for (const QString& candidate : doc.valuesForLabel(label))
        if (auto group = findDigitGroup(candidate, 9)) return group;
    return std::nullopt;
}

std::optional<QString> extractBsnr(const OcrDocument& doc) {
    static const auto label = rx(uR"(betriebsst[äa]tten[\s.\-]*(?:nr\.?|nummer)|\bbsnr\b)"_qs, true);
    return nineDigitFor(doc, label);
}

std::optional<QString> extractLanr(const OcrDocument& doc) {
    static const auto label = rx(uR"(arzt[\s.\-]*(?:nr\.?|nummer)|\blanr\b)"_qs, true);
    return nineDigitFor(doc, label);
}

std::optional<QString> extractInsuranceNumber(const OcrDocument& doc) {
    static const auto label = rx(uR"(versicherten[\s.\-]*(?:nr\.?|nummer)|versichertennummer)"_qs, true);
    // The lookbehind keeps the end of a word from passing as the leading letter, such as the r in
    // "Nr 123456789". Up to 13 characters leave room for blanks: "a 123 456 789" becomes
    // "A123456789".
    static const auto cardNumber = rx(uR"((?<![A-Za-z0-9])([A-Za-z])\s?([0-9OoIlSB ]{9,13}))"_qs);
    for (const QString& raw : doc.valuesForLabel(label)) {
        const QString candidate = raw.simplified();
        if (const auto m = cardNumber.match(candidate); m.hasMatch()) {
            const QString digits = digitsOf(normalizeOcrDigits(m.captured(2)));
            if (digits.size() == 9) return m.captured(1).toUpper() + digits;
        }
        // Ten digits without a usable letter are accepted too, and tried before the next candidate
        // is looked at.
        if (auto group = findDigitGroup(candidate, 10)) return group;
    }
    return std::nullopt;
}

std::optional<QString> extractCaseNumber(const OcrDocument& doc) {
    static const auto label = rx(uR"(aktenzeichen|\baz\.?\s*:)"_qs, true);
    static const auto edges = rx(uR"(^[ .:,\-]+|[ .:,\-]+$)"_qs);
    for (const QString& raw : doc.valuesForLabel(label)) {
        const QString value = without(raw.simplified(), edges);
        // Requiring a digit turns away plain words, such as another label that valuesForLabel
        // picked up from below or from the right.
        if (value.size() >= 3 && value.size() <= 40 && countRealDigits(value) > 0) return value;
    }
    return std::nullopt;
}

std::optional<QString> extractIcd10(const OcrDocument& doc) {
    static const auto label = rx(uR"(icd[\s.\-]*10[\s.\-]*(?:code)?\s*:?)"_qs, true);
    static const auto code = rx(uR"(\b([A-TV-Z][0-9]{2}(?:\.[0-9]{1,2})?)\s?([GVZA])?\b)"_qs);
    for (const QString& candidate : doc.valuesForLabel(label)) {
        QStringList codes;
        // A single G, V, Z or A behind a code is matched but left out of the result, and repeats
        // are dropped: "M54.5 G, m54.5, G43.1" gives "M54.5, G43.1". Codes from different
        // candidates are not merged.
        for (auto it = code.globalMatch(candidate.toUpper()); it.hasNext();) {
            const QString c = it.next().captured(1);
            if (!codes.contains(c)) codes << c;
        }
        if (!codes.isEmpty()) return codes.join(u", "_qs);
    }
    return std::nullopt;
}

std::optional<QString> extractIndicationKey(const OcrDocument& doc) {
    static const QStringList known = {u"WS1"_qs, u"WS2"_qs, u"WS3"_qs, u"EX1"_qs, u"EX2"_qs, u"EX3"_qs, u"EX4"_qs, u"ZN1"_qs,
                                      u"ZN2"_qs, u"ZN3"_qs, u"AT1"_qs, u"AT2"_qs, u"AT3"_qs, u"LY1"_qs, u"LY2"_qs, u"LY3"_qs,
                                      u"SO1"_qs, u"SO2"_qs, u"SO3"_qs, u"SO4"_qs, u"SB1"_qs, u"SB2"_qs, u"SB3"_qs, u"CS"_qs,
                                      u"PN"_qs,  u"CD"_qs,  u"GE"_qs,  u"SP1"_qs, u"SP2"_qs};
    static const auto label = rx(uR"(diagnosegruppe|indikationsschl[üu]ssel|indikation\s*:)"_qs, true);
    static const auto word = rx(uR"([A-Za-z]{2}[0-9]?)"_qs);
    static const auto standalone = rx(uR"((?<![A-Za-z0-9])([A-Z]{2}[0-9]?)(?![A-Za-z0-9]))"_qs);
    for (const QString& candidate : doc.valuesForLabel(label))
        for (auto it = word.globalMatch(candidate); it.hasNext();)
            if (const QString key = it.next().captured(0).toUpper(); known.contains(key)) return key;
    // Without a hit near a label the whole page is searched, where chance matches are likelier, so
    // the key must stand alone in capitals. This needs the raw text, as the normalised one is in
    // lower case.
    for (auto it = standalone.globalMatch(doc.text()); it.hasNext();)
        if (const QString key = it.next().captured(1); known.contains(key)) return key;
    return std::nullopt;
}

std::optional<std::pair<int, int>> extractFrequency(const OcrDocument& doc) {
    static const auto range =
        rx(uR"((\d)\s*(?:-|–|bis)\s*(\d)\s*(?:x|mal)?\s*(?:pro\s*woche|/\s*woche|je\s*woche|woechentlich|wo\b))"_qs);
    static const auto single = rx(uR"((\d)\s*(?:x|mal)\s*(?:pro\s*woche|/\s*woche|je\s*woche|woechentlich))"_qs);
    // The range has to be tried first: in "2-3x pro woche" the single pattern would find "3x pro
    // woche" and return 3 to 3 instead of 2 to 3.
    if (const auto m = range.match(doc.normalizedText()); m.hasMatch()) {
        const int min = m.captured(1).toInt(), max = m.captured(2).toInt();
        if (min >= 1 && max >= min && max <= 7) return std::pair(min, max);
    }
    if (const auto m = single.match(doc.normalizedText()); m.hasMatch()) {
        const int n = m.captured(1).toInt();
        if (n >= 1 && n <= 7) return std::pair(n, n);
    }
    return std::nullopt;
}

bool isUrgent(const OcrDocument& doc) {
    static const auto tick = rx(uR"(☒|✗|✓|\[\s*[xX]\s*\]|\(\s*[xX]\s*\)|(?<![A-Za-z])[xX](?![A-Za-z]))"_qs);
    // The word is looked up in the normalised line and the tick in the raw line of the same index.
    // An x inside a word does not count as a tick, because no ASCII letter may stand next to it.
    for (int i = 0; i < doc.size(); ++i)
        if (doc.normalizedLines()[i].contains(u"dringlich"_qs) &&
            (hasMatch(tick, doc.lines()[i].text) || doc.markerLeftOf(i)))
            return true;
    return false;
}

std::optional<int> extractAppointmentCount(const OcrDocument& doc) {
    static const auto label =
        rx(uR"(behandlungseinheiten|anzahl\s*(?:der)?\s*(?:behandlungen|einheiten)|verordnungsmenge)"_qs, true);
    static const auto number = rx(uR"(\d{1,3})"_qs);
    for (const QString& candidate : doc.valuesForLabel(label)) {
        const auto m = number.match(repairDigitTokens(candidate));
        if (!m.hasMatch()) continue;
        // Only the first number of a candidate is examined. If it is out of range, as 250 would
        // be, the next candidate gets its turn.
        if (const int n = m.captured(0).toInt(); n >= 1 && n <= 100) return n;
    }
    return std::nullopt;
}

std::optional<QString> matchTreatmentName(const QString& description) {
    static const auto longNumberTail = rx(uR"(\s+\d{6,}\b.*$)"_qs);
    static const auto doctorTail = rx(uR"(\s+(?:Dg\b|Diagnose\b|F[AÄ](?![a-z])|Facharzt\w*|Hausarzt\w*|Intern\w*).*$)"_qs);
    static const auto edges = rx(uR"(^[ .,;:\-]+|[ .,;:\-]+$)"_qs);
    static const auto streetOrZip = rx(uR"((?:str(?:asse|\.)\s*\d|\b\d{5}\b))"_qs);
    // The calls work from the inside out: the tails are cut first, so that punctuation left bare
    // by the cut is stripped with the edges.
    const QString sanitized = without(without(without(description.simplified(), longNumberTail), doctorTail), edges);
    if (sanitized.isEmpty()) return std::nullopt;
    const QString normalized = normalizeForMatch(sanitized);
    const auto letters = std::count_if(normalized.begin(), normalized.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
    if (letters < 2 || hasMatch(streetOrZip, normalized)) return std::nullopt;
    const QStringList words = sanitized.split(u' ', Qt::SkipEmptyParts);
    // Drops words from the end until a name is known. Starting with the longest run lets a longer
    // name win over a shorter one it begins with.
    for (qsizetype n = words.size(); n >= 1; --n)
        if (auto shortName = standardTreatmentShortNameFor(words.first(n).join(u' '))) return shortName;
    return std::nullopt;
}

std::vector<ScannedTreatment> extractTreatments(const OcrDocument& doc) {
    static const auto countFirst =
        rx(uR"((\d{1,2})\s*(?:x|×|mal)\s*([A-Za-zÄÖÜäöüß][A-Za-zÄÖÜäöüß\-/ .]{1,40}))"_qs, true);
    static const auto partSplit = rx(u"[;,]"_qs);
    static const auto leadingLabel = rx(uR"(^\s*(?:heilmittel|verordnete leistung|leistung)\s*:\s*)"_qs, true);
    static const auto countLast = rx(
        uR"(^\s*([A-Za-zÄÖÜäöüß][A-Za-zÄÖÜäöüß\-/ .]{0,40}?)\s*[: ]\s*(\d{1,3})\s*(?:x|mal|einheiten|eh|behandlungen)?\.?\s*$)"_qs,
        true);
    std::vector<ScannedTreatment> out;
    const auto add = [&](const QString& description, const QString& countText) {
        const std::optional<int> count = wholeNumber(countText);
        if (!count || *count < 1 || *count > 100) return;
        const std::optional<QString> shortName = matchTreatmentName(description);
        if (!shortName) return;
        // One line can satisfy both patterns below, and a treatment can appear on several lines.
        // The larger count is kept rather than the sum: 6 and then 10 gives 10.
        const auto it = std::find_if(out.begin(), out.end(), [&](const ScannedTreatment& t) { return t.shortName == *shortName; });
        if (it == out.end())
            out.push_back({*shortName, *count});
        else if (it->count < *count)
            it->count = *count;
    };
    for (const OcrLine& line : doc.lines()) {
        // The description cannot contain digits, commas or semicolons, so "6 x KG 2 x MT" yields
        // two matches, KG with 6 and MT with 2.
        for (auto it = countFirst.globalMatch(line.text); it.hasNext();) {
            const auto m = it.next();
            add(m.captured(2), m.captured(1));
        }
        for (const QString& part : line.text.split(partSplit)) {
            QString rest = part;
            // countLast is anchored at both ends and allows no colon inside the name, so a leading
            // label would block the match. "Heilmittel: KG 6, MT 4" is split into two parts and,
            // once the label is gone, offers KG with 6 and MT with 4.
            if (const auto m = leadingLabel.match(rest); m.hasMatch()) rest.remove(0, m.capturedLength(0));
            if (const auto m = countLast.match(rest); m.hasMatch()) add(m.captured(1), m.captured(2));
        }
    }
    return out;
}

namespace {

std::optional<QString> cleanDiagnosis(const QString& text) {
    static const auto leadingD = rx(uR"(^d\s*:\s*)"_qs, true);
    static const auto edges = rx(uR"(^[ .,:;\-]+|[ .,:;\-]+$)"_qs);
    static const auto noLetter = rx(uR"(^[^A-Za-zÄÖÜäöüß]*$)"_qs);
    QString s = text.simplified();
    if (const auto m = leadingD.match(s); m.hasMatch()) s.remove(0, m.capturedLength(0));
    s = without(s, edges);
    // The length is checked after stripping, so "D: LWS-Syndrom." is judged as "LWS-Syndrom".
    // Texts without a letter, such as a date, are refused.
    if (s.size() < 3 || s.size() > 200 || hasMatch(noLetter, s)) return std::nullopt;
    return s;
}

}  // namespace

std::optional<QString> extractDiagnosis(const OcrDocument& doc) {
    static const auto inlineLabel = rx(uR"(^\s*(?:DG|Diag(?:nose)?n?|D)\s*\.?\s*:\s*(\S.*)$)"_qs, true);
    static const auto label = rx(uR"(^\s*diagnose[n]?\b)"_qs, true);
    // A label with its text on the same line wins anywhere on the page, before neighbouring lines
    // are considered. Neither pattern accepts "Diagnosegruppe", whose value belongs to
    // extractIndicationKey.
    for (const OcrLine& line : doc.lines())
        if (const auto m = inlineLabel.match(line.text); m.hasMatch())
            if (auto d = cleanDiagnosis(m.captured(1))) return d;
    for (const QString& candidate : doc.valuesForLabel(label))
        if (auto d = cleanDiagnosis(candidate)) return d;
    return std::nullopt;
}

}  // namespace halvex::prescription_ocr
