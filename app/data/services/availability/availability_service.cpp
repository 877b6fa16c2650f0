/*
 * Turns German free text about availability into time ranges, by rules or through a backend AI
 * function. The rule path is a chain of text rewrites: day words become tokens like "#mo", times
 * become tokens like "§09:00-12:00", and a small reader then turns the tokens into ranges per
 * weekday. Dated shift lists reuse the time rewriting but take their day from a calendar date. The
 * suggestions service at the end picks the path: texts with exceptions, weeks or months go to the
 * AI, whose JSON answer is decoded, and the rest is parsed locally. The passes depend on their
 * order, since each reads what the one before wrote.
 */
#include "data/services/availability/availability_service.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/safe_json.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/functions_client.h"

#include <QRegularExpression>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <stdexcept>

namespace halvex {
namespace {

// The spellings of one weekday, some common typos among them. They are compared with lower-case
// text, so new entries have to be lower case too.
struct WeekdayWords {
    QStringList words;
    int day;  // 1 Monday … 7 Sunday
};

const std::vector<WeekdayWords>& weekdayMap() {
    static const std::vector<WeekdayWords> map = {
        {{u"mo"_qs, u"montag"_qs, u"montags"_qs, u"montgs"_qs}, 1},
        {{u"di"_qs, u"dienstag"_qs, u"dienstags"_qs, u"dinstag"_qs}, 2},
        {{u"mi"_qs, u"mittwoch"_qs, u"mittwochs"_qs, u"mitwoch"_qs, u"mitwochs"_qs}, 3},
        {{u"do"_qs, u"donnerstag"_qs, u"donnerstags"_qs}, 4},
        {{u"fr"_qs, u"freitag"_qs, u"freitags"_qs, u"fretags"_qs, u"fretag"_qs, u"freitgs"_qs, u"freitg"_qs}, 5},
        {{u"sa"_qs, u"samstag"_qs, u"samstags"_qs}, 6},
        {{u"so"_qs, u"sonntag"_qs, u"sonntags"_qs, u"sontag"_qs}, 7},
    };
    return map;
}

// A time-of-day phrase and its range as start hour, start minute, end hour, end minute. Phrases
// may contain each other ("früh morgens" and "morgens"), so every user of the table sorts by
// length first.
struct WordRange {
    QString word;
    int h1, m1, h2, m2;
};

const std::vector<WordRange>& wordTimeRanges() {
    static const std::vector<WordRange> words = {
        {u"den ganzen tag"_qs, 0, 0, 23, 59}, {u"ganzen tag"_qs, 0, 0, 23, 59}, {u"früh morgens"_qs, 6, 0, 8, 0},
        {u"morgens"_qs, 6, 0, 10, 0},         {u"vormittags"_qs, 9, 0, 12, 0},  {u"vormittag"_qs, 9, 0, 12, 0},
        {u"nachmittags"_qs, 14, 0, 18, 0},    {u"nachmittag"_qs, 14, 0, 18, 0}, {u"späten nachmittag"_qs, 16, 0, 18, 0},
        {u"mittags"_qs, 12, 0, 14, 0},        {u"mittag"_qs, 12, 0, 14, 0},     {u"spät abends"_qs, 21, 0, 23, 0},
        {u"abends"_qs, 18, 0, 22, 0},         {u"abend"_qs, 18, 0, 22, 0},      {u"nachts"_qs, 22, 0, 23, 59},
    };
    return words;
}

// The day token of a weekday word (lower case), or an empty text.
QString dayTokenOf(const QString& word) {
    // The comparison is exact: the word must already be lower case and free of punctuation, which
    // fixDays sees to.
    for (const auto& d : weekdayMap())
        if (d.words.contains(word)) return AvailabilityService::weekDaysOrdered()[d.day - 1];
    return {};
}

// Builds the inside of a regex group. Alternatives are tried from left to right, so the longest
// comes first: "montags" is tried before "montag" and "mo". Escaping keeps the words literal,
// including the spaces in phrases.
QString longestFirstAlternation(QStringList words) {
    std::stable_sort(words.begin(), words.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (QString& w : words) w = QRegularExpression::escape(w);
    return words.join(u'|');
}

const QString& weekdayAlternation() {
    static const QString alternation = [] {
        QStringList words;
        for (const auto& d : weekdayMap()) words << d.words;
        return longestFirstAlternation(words);
    }();
    return alternation;
}

const QString& timeWordAlternation() {
    static const QString alternation = [] {
        QStringList words;
        for (const auto& w : wordTimeRanges()) words << w.word;
        return longestFirstAlternation(words);
    }();
    return alternation;
}

// ASCII classes and word boundaries (no Unicode properties), as the patterns are written for.
QRegularExpression rx(const QString& pattern, bool caseInsensitive = false) {
    return QRegularExpression(
        pattern, caseInsensitive ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption);
}

// Replaces every match by what `fn` gives; `fn` sees the match on the unchanged input.
QString replaceAllMapped(const QString& input, const QRegularExpression& re,
                         const std::function<QString(const QRegularExpressionMatch&)>& fn) {
    // Copies the gap before each match, then the replacement, then the tail. Replacements are not
    // scanned again, so a pass cannot match its own output; a later pass can.
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(input);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(input).mid(last, m.capturedStart() - last);
        out += fn(m);
        last = m.capturedEnd();
    }
    out += QStringView(input).mid(last);
    return out;
}

QString pad2(const QString& digits) { return digits.size() == 1 ? u'0' + digits : digits; }
QString minutesOr00(const QString& digits) { return digits.isEmpty() ? u"00"_qs : pad2(digits); }

// Gives the one time format the later steps read, always with two digits per number. Empty minutes
// count as "00": the texts "9", "", "12", "" give "§09:00-12:00".
QString timeToken(const QString& h1, const QString& m1, const QString& h2, const QString& m2) {
    return u'§' + pad2(h1) + u':' + minutesOr00(m1) + u'-' + pad2(h2) + u':' + minutesOr00(m2);
}

QString sevenDayTokens() { return AvailabilityService::weekDaysOrdered().join(u' '); }

// Both indices are inclusive: 0 and 4 give "#mo #di #mi #do #fr".
QString dayTokensFrom(int first, int last) {
    return AvailabilityService::weekDaysOrdered().mid(first, last - first + 1).join(u' ');
}

// One capturing group, so a pattern that uses it twice has the first day in group 1 and the second
// in group 2. It repeats the tokens of weekDaysOrdered and has to change with them.
const QString kDayTokenGroup = u"(#mo|#di|#mi|#do|#fr|#sa|#so)"_qs;

int minutesOf(const db::TimeOfDay& t) { return t.hour * 60 + t.minute; }

std::optional<TimeRange> parseTimeToken(const QString& token) {
    static const QRegularExpression re(u"§(\\d{2}):(\\d{2})-(\\d{2}):(\\d{2})"_qs);
    const auto m = re.match(token);
    if (!m.hasMatch()) return std::nullopt;
    TimeRange r{{m.captured(1).toInt(), m.captured(2).toInt()}, {m.captured(3).toInt(), m.captured(4).toInt()}};
    // A range without length is dropped. One that ends before it starts is cut at the end of the
    // day instead of running into the next: "§22:00-06:00" becomes 22:00 to 23:59.
    if (minutesOf(r.start) == minutesOf(r.end)) return std::nullopt;
    if (minutesOf(r.end) < minutesOf(r.start)) r.end = {23, 59};
    return r;
}

// After sorting by start, a range can only overlap or touch the last merged one, so one comparison
// is enough. 08:00-12:00, 12:00-14:00 and 13:00-13:30 become 08:00-14:00: the second touches, and
// the third lies inside and must not shorten the end.
std::vector<TimeRange> mergeTimeRanges(std::vector<TimeRange> ranges) {
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const TimeRange& a, const TimeRange& b) { return minutesOf(a.start) < minutesOf(b.start); });
    std::vector<TimeRange> merged;
    for (const TimeRange& r : ranges) {
        if (!merged.empty() && minutesOf(r.start) <= minutesOf(merged.back().end)) {
            if (minutesOf(r.end) > minutesOf(merged.back().end)) merged.back().end = r.end;
        } else {
            merged.push_back(r);
        }
    }
    return merged;
}

// The local instant of a time of day on a date; hours and minutes beyond the day roll over into the
// following days (the parser does not range-check "zwischen 30 und 40").
Timestamp atTime(const QDate& date, const db::TimeOfDay& t) {
    // Example: 30:00 is 1800 minutes, which is one whole day (1440) plus 360 minutes, so it gives
    // 06:00 on the following day.
    const int total = t.hour * 60 + t.minute;
    return Timestamp::localFromParts(date.addDays(total / 1440), QTime((total % 1440) / 60, total % 60));
}

// Dart-style date construction: day overflow moves into the next month.
QDate rolledDate(int year, int month, int day) { return QDate(year, month, 1).addDays(day - 1); }

// Resolves a written date, or gives none if it does not exist, such as 31.04. A year below 100 is
// taken as 20xx, so "25" means 2025.
std::optional<QDate> resolveDate(int day, int month, const QString& yearText) {
    if (!yearText.isEmpty()) {
        int year = yearText.toInt();
        if (year < 100) year += 2000;
        if (!QDate::isValid(year, month, day)) return std::nullopt;
        return QDate(year, month, day);
    }
    // Without a year the next occurrence is meant, and today still counts: on 10 December "12.01."
    // falls in the coming year. The comparison uses the rolled date because 29.02. may not exist
    // in the current year; validity is checked once the year is settled.
    const QDate today = Clock::now().toLocal().date();
    int year = today.year();
    if (rolledDate(year, month, day) < today) ++year;
    if (!QDate::isValid(year, month, day)) return std::nullopt;
    return QDate(year, month, day);
}

}  // namespace

// The order carries meaning. The index is the key of WeekdayAvailability, equals Qt's dayOfWeek()
// minus 1, and is what day ranges are computed with.
const QStringList& AvailabilityService::weekDaysOrdered() {
    static const QStringList days = {u"#mo"_qs, u"#di"_qs, u"#mi"_qs, u"#do"_qs, u"#fr"_qs, u"#sa"_qs, u"#so"_qs};
    return days;
}

// Hyphens are padded first so that "mo-fr" splits into words fixDays can recognise. "Mo-Fr
// vormittags" then runs through "#mo - #fr vormittags", "#mo #di #mi #do #fr vormittags" and "#mo
// #di #mi #do #fr §09:00-12:00" to the final text, in which every day carries its own time token.
QString AvailabilityService::prepareForParsing(const QString& text) const {
    QString t = text;
    t.replace(u"-"_qs, u" - "_qs);
    return extendTimesToDayRange(fixTimes(fixDayRanges(fixDays(t))));
}

QString AvailabilityService::fixDays(const QString& text) const {
    const QString& wd = weekdayAlternation();
    const QString& tw = timeWordAlternation();
    QString t = text.toLower();
    // Written as finished tokens right away. The word loop below does not find "#sa" in the
    // weekday table and passes it through unchanged.
    t.replace(rx(u"\\bwochenende(n|s)?\\b"_qs), u"#sa #so"_qs);
    static const QRegularExpression dayPoint = rx(u"\\b("_qs + wd + u")\\."_qs);
    t = replaceAllMapped(t, dayPoint, [](const auto& m) { return m.captured(1) + u' '; });
    t.replace(rx(u"[/+]"_qs), u" "_qs);
    // The hyphen in "mo - vormittags" merely separates day and time. Left in, fixDayRanges would
    // read it as an open range from Monday to Sunday.
    static const QRegularExpression dayDashTime = rx(u"("_qs + wd + u")\\s*-\\s*("_qs + tw + u")\\b"_qs);
    t = replaceAllMapped(t, dayDashTime, [](const auto& m) { return m.captured(1) + u' ' + m.captured(2); });
    // The same danger exists for "mo - und di". This has to run before "und" is removed below,
    // because the lookahead needs the word.
    static const QRegularExpression dayDashJoin = rx(u"("_qs + wd + u")\\s*-\\s+(?=(?:und|oder|bzw\\.?)\\s)"_qs);
    t = replaceAllMapped(t, dayDashJoin, [](const auto& m) { return m.captured(1) + u' '; });
    // Splits compounds such as "montagabend" into "montag abend", so that the word loop finds the
    // day and fixTimes finds the time.
    static const QRegularExpression dayTime = rx(u"("_qs + wd + u")("_qs + tw + u")\\b"_qs);
    t = replaceAllMapped(t, dayTime, [](const auto& m) { return m.captured(1) + u' ' + m.captured(2); });
    // Filler has to go because extendTimesToDayRange closes a group at any plain word. If "von"
    // stayed in "mo von 8-12", Monday would count as a whole day and 8-12 would go to all seven
    // days.
    for (const char16_t* p : {u"\\b(von|nur)\\b", u"\\bund\\b", u"\\boder\\b", u"\\bwieder\\b", u"\\bam\\b"})
        t.remove(rx(QString::fromUtf16(p)));
    t.replace(u","_qs, u" "_qs);

    QStringList pieces;
    static const QRegularExpression space(u"\\s+"_qs);
    for (const QString& piece : t.split(space, Qt::SkipEmptyParts)) {
        if (const QString token = dayTokenOf(piece); !token.isEmpty()) {
            pieces << token;
            continue;
        }
        // Reached with an unspaced hyphen, so by direct calls of fixDays and not through
        // prepareForParsing, which pads every hyphen. "mo-fr" becomes "#mo-#fr".
        const QStringList parts = piece.split(u'-');
        if (parts.size() == 2) {
            const QString a = dayTokenOf(parts[0]), b = dayTokenOf(parts[1]);
            if (!a.isEmpty() && !b.isEmpty()) {
                pieces << a + u'-' + b;
                continue;
            }
        }
        pieces << piece;
    }
    QString out = pieces.join(u' ').simplified();
    // Text before the first day token is dropped, so "ich kann mo" leaves "#mo". Text without any
    // day is kept whole, since a bare time still means something: it later applies to every day.
    if (const qsizetype hash = out.indexOf(u'#'); hash >= 0) out = out.mid(hash);
    return out;
}

QString AvailabilityService::fixDayRanges(const QString& text) const {
    QString t = text.toLower();
    // Each of these phrases stands for all seven days, Saturday and Sunday included. "flexibel ab
    // 15" becomes the seven tokens followed by "ab 15".
    for (const char16_t* p : {u"\\bimmer\\b", u"\\bflexibel\\b", u"die ganze woche", u"jeden tag", u"jede woche",
                              u"an jedem wochentag", u"an jedem tag", u"wochentagen"}) {
        const QString pattern = QString::fromUtf16(p);
        // If the phrase is the entire text, a whole-day phrase is added, which fixTimes turns into
        // "§00:00-23:59". With other text around it, the times are left to that text.
        const bool alone = rx(u"^(?:"_qs + pattern + u")$"_qs, true).match(t.trimmed()).hasMatch();
        t.replace(rx(pattern), alone ? sevenDayTokens() + u" ganzen tag"_qs : sevenDayTokens());
    }
    const QStringList& days = weekDaysOrdered();
    // Spells out "#mo - #fr" or "#mo bis #fr" day by day. A pair whose second day comes earlier in
    // the week is left as written.
    static const QRegularExpression range = rx(kDayTokenGroup + u"\\s*(?:-|bis)\\s*"_qs + kDayTokenGroup, true);
    t = replaceAllMapped(t, range, [&days](const QRegularExpressionMatch& m) {
        const auto first = days.indexOf(m.captured(1).toLower()), last = days.indexOf(m.captured(2).toLower());
        return last >= first ? dayTokensFrom(int(first), int(last)) : m.captured(0);
    });
    // In "#mo - 8 - 12" the first hyphen separates day and time. It must be removed before the
    // open-range step, whose lookahead does not rule out digits.
    static const QRegularExpression beforeDigit = rx(kDayTokenGroup + u"\\s*-\\s*(?=\\d)"_qs, true);
    t = replaceAllMapped(t, beforeDigit, [](const auto& m) { return m.captured(1) + u' '; });
    // A hyphen with no day after it runs to Sunday: "#do -" becomes "#do #fr #sa #so". The
    // lookahead leaves alone the pairs that the range step did not resolve.
    static const QRegularExpression open = rx(kDayTokenGroup + u"\\s*-(?!\\s*(?:#|bis\\b))"_qs, true);
    t = replaceAllMapped(t, open, [&days](const QRegularExpressionMatch& m) {
        return dayTokensFrom(int(days.indexOf(m.captured(1).toLower())), 6);
    });
    return t;
}

// Rewrites time phrases to "§hh:mm-hh:mm" tokens, most specific form first. parseShiftSchedule
// calls it directly, so it cannot rely on fixDays having removed words such as "und".
QString AvailabilityService::fixTimes(const QString& text) const {
    QString t = text.toLower();
    t.remove(u"uhr"_qs);
    // "bzw." is not affected, because there is no word boundary between its "b" and "zw".
    t.replace(rx(u"\\bzw\\."_qs), u"zwischen"_qs);
    // Longest phrase first: if "morgens" were replaced before "früh morgens", the text would keep
    // "früh" and get 06:00-10:00 instead of 06:00-08:00.
    static const std::vector<std::pair<QRegularExpression, QString>> words = [] {
        std::vector<WordRange> sorted = wordTimeRanges();
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const WordRange& a, const WordRange& b) { return a.word.size() > b.word.size(); });
        std::vector<std::pair<QRegularExpression, QString>> out;
        for (const WordRange& w : sorted)
            out.emplace_back(
                rx(u"\\b"_qs + QRegularExpression::escape(w.word) + u"\\b"_qs),
                timeToken(QString::number(w.h1), QString::number(w.m1), QString::number(w.h2), QString::number(w.m2)));
        return out;
    }();
    for (const auto& [re, token] : words) t.replace(re, token);

    // Two groups per time, hour and optional minutes. A pattern with two times therefore has
    // groups 1 to 4 in the order timeToken takes them.
    const QString time = u"(\\d{1,2})(?:[:.](\\d{2}))?"_qs;
    // Plain white space is accepted between the two times because fixDays has already removed
    // "und": "zwischen 8 und 12" arrives here as "zwischen 8 12".
    static const QRegularExpression between =
        rx(u"zwischen\\s+"_qs + time + u"(?:\\s*(?:und|bis|-)\\s*|\\s+)"_qs + time);
    static const QRegularExpression untilWord = rx(time + u"\\s+bis\\s+"_qs + time);
    static const QRegularExpression from = rx(u"(?:ab|nach)\\s+"_qs + time);
    static const QRegularExpression until = rx(u"(?:bis|vor)\\s+"_qs + time);
    static const QRegularExpression dash = rx(time + u"\\s*-\\s*"_qs + time);
    // A single number that may be a start time. The lookbehinds skip digits inside existing tokens
    // and dates such as "dem 12"; the lookaheads skip unfinished times and counts such as "2 mal"
    // or "3 tage".
    static const QRegularExpression lone =
        rx(u"(?<![§\\d:.\\-])(?<!\\b(?:dem|den|der)\\s)\\b(\\d{1,2})(?:[:.](\\d{2}))?\\b(?![:.\\-])"
           "(?!\\s*(?:tage?n?|termine?n?|mal|x|wochen?|monate?n?|jahre?n?|minuten?|min)\\b)"_qs);
    const auto twoTimes = [](const QRegularExpressionMatch& m) {
        return timeToken(m.captured(1), m.captured(2), m.captured(3), m.captured(4));
    };
    // Two-sided forms run before one-sided ones. If "bis 12" were replaced first, "8 bis 12" would
    // become "8 §00:00-12:00" and lose its start.
    t = replaceAllMapped(t, between, twoTimes);
    t = replaceAllMapped(t, untilWord, twoTimes);
    t = replaceAllMapped(t, from,
                         [](const auto& m) { return timeToken(m.captured(1), m.captured(2), u"23"_qs, u"59"_qs); });
    t = replaceAllMapped(t, until,
                         [](const auto& m) { return timeToken(u"00"_qs, u"00"_qs, m.captured(1), m.captured(2)); });
    const QString input = t;
    // The tokens made so far contain "hh:mm-hh:mm" themselves and match this pattern. The "§" in
    // front marks them as done; without the check they would get a second "§".
    t = replaceAllMapped(input, dash, [&input, &twoTimes](const QRegularExpressionMatch& m) {
        if (input.left(m.capturedStart()).trimmed().endsWith(u'§')) return m.captured(0);
        return twoTimes(m);
    });
    t = replaceAllMapped(t, lone, [](const QRegularExpressionMatch& m) {
        const int hour = m.captured(1).toInt();
        const int minute = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
        // A bare number counts as a start time between 6 and 22, open until the end of the day:
        // "15" becomes "§15:00-23:59", while "5" stays as it is.
        if (hour >= 6 && hour <= 22 && minute < 60) return timeToken(m.captured(1), m.captured(2), u"23"_qs, u"59"_qs);
        return m.captured(0);
    });
    t.remove(rx(u"\\bund\\b"_qs));
    t.remove(rx(u"\\bzwischen\\b"_qs));
    return t.simplified();
}

// Gives every day its own copy of the times that follow it. "#mo #di §08:00-12:00 #mi
// §14:00-18:00" becomes "#mo §08:00-12:00 #di §08:00-12:00 #mi §14:00-18:00".
QString AvailabilityService::extendTimesToDayRange(const QString& text) const {
    static const QRegularExpression space(u"\\s+"_qs);
    const QStringList pieces = text.split(space, Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return {};
    QStringList out, days, times;
    // Writes out the open group and clears it. Days without times get the whole day, times without
    // days go to all seven days, and an empty group writes nothing.
    const auto emit = [&] {
        if (!days.isEmpty() && !times.isEmpty()) {
            for (const QString& d : days) out << d + u' ' + times.join(u' ');
        } else if (!days.isEmpty()) {
            for (const QString& d : days) out << d + u" §00:00-23:59"_qs;
        } else if (!times.isEmpty()) {
            for (const QString& d : weekDaysOrdered()) out << d + u' ' + times.join(u' ');
        }
        days.clear();
        times.clear();
    };
    for (const QString& piece : pieces) {
        if (piece.startsWith(u'#')) {
            // A day after a time starts a new group, whereas consecutive days collect in one group
            // and share the times that follow.
            if (!times.isEmpty()) emit();
            days << piece;
        } else if (piece.startsWith(u'§')) {
            times << piece;
        } else {
            emit();
            out << piece;
        }
    }
    emit();
    return out.join(u' ').trimmed();
}

WeekdayAvailability AvailabilityService::parseAvailability(const QString& text) const {
    WeekdayAvailability out = parseAvailabilityAsWritten(text);
    for (auto& [day, ranges] : out) ranges = mergeTimeRanges(std::move(ranges));
    return out;
}

WeekdayAvailability AvailabilityService::parseAvailabilityAsWritten(const QString& text) const {
    const QString prepared = prepareForParsing(text);
    if (prepared.isEmpty()) return {};
    std::map<int, std::vector<TimeRange>> found;
    std::optional<int> current;
    for (const QString& token : prepared.split(u' ')) {
        if (token.startsWith(u'#')) {
            // The user may type a "#" word of their own, so a piece can start like a day token
            // without being one.
            const auto day = weekDaysOrdered().indexOf(token);
            if (day < 0) continue;
            current = int(day);
            found[*current];
        } else if (token.startsWith(u'§')) {
            const auto range = parseTimeToken(token);
            if (!range) continue;
            if (current) {
                found[*current].push_back(*range);
            } else {
                for (int d = 0; d < 7; ++d) found[d].push_back(*range);
            }
        }
    }
    WeekdayAvailability out;
    // Fills all seven keys even if no token was found. An empty map therefore means that the
    // prepared text was empty, not that no time was recognised.
    for (int d = 0; d < 7; ++d) out[d] = std::move(found[d]);
    return out;
}

std::vector<DateTimeRange> AvailabilityService::fetchAvailability(const QString& text, int numberOfWeeks) const {
    const WeekdayAvailability parsed = parseAvailability(text);
    if (parsed.empty()) return {};
    const Timestamp now = Clock::now().toLocal();
    const QDate today = now.date();
    std::vector<DateTimeRange> out;
    // Starts with today and covers numberOfWeeks times seven days; zero weeks give an empty list.
    for (int i = 0; i < numberOfWeeks * 7; ++i) {
        const QDate date = today.addDays(i);
        const auto it = parsed.find(date.dayOfWeek() - 1);
        if (it == parsed.end()) continue;
        for (const TimeRange& r : it->second) {
            const Timestamp start = atTime(date, r.start), end = atTime(date, r.end);
            // Ranges that are over, or end exactly now, are dropped, and a running one starts now:
            // at 10:00, today's 09:00-12:00 becomes 10:00-12:00.
            if (end <= now) continue;
            out.push_back({start < now ? now : start, end});
        }
    }
    return out;
}

// Each item between commas, semicolons or line breaks needs its own date; items without one are
// skipped. Items with the same date add to one list, which is merged again after each.
ShiftAvailability AvailabilityService::parseShiftSchedule(const QString& text) const {
    static const QRegularExpression separators(u"[,;\\n]"_qs);
    static const QRegularExpression datePattern(u"(\\d{1,2})\\.(\\d{1,2})(?:\\.(\\d{2,4}))?"_qs);
    static const QRegularExpression tokenPattern(u"§\\d{2}:\\d{2}-\\d{2}:\\d{2}"_qs);
    ShiftAvailability out;
    for (const QString& raw : text.split(separators)) {
        const QString item = raw.trimmed();
        if (item.isEmpty()) continue;
        std::optional<QRegularExpressionMatch> dateMatch;
        auto it = datePattern.globalMatch(item);
        while (it.hasNext()) {
            const auto m = it.next();
            const int day = m.captured(1).toInt(), month = m.captured(2).toInt();
            // A time such as "18.30" looks like a date but has no valid month, so the search goes
            // on: in "18.30-20 am 12.01." the date found is 12.01.
            if (day >= 1 && day <= 31 && month >= 1 && month <= 12) {
                dateMatch = m;
                break;
            }
        }
        if (!dateMatch) continue;
        const auto date =
            resolveDate(dateMatch->captured(1).toInt(), dateMatch->captured(2).toInt(), dateMatch->captured(3));
        if (!date) continue;
        // The date is cut out before the times are read, since "12.01" could otherwise pass for
        // the time 12:01. The space keeps the two remaining parts from running together.
        const QString rest = item.left(dateMatch->capturedStart()) + u' ' + item.mid(dateMatch->capturedEnd());
        // Creates the entry even if no time follows, so a date with an empty list was named
        // without a readable time.
        std::vector<TimeRange>& ranges = out[*date];
        auto tokens = tokenPattern.globalMatch(fixTimes(rest));
        while (tokens.hasNext())
            if (const auto r = parseTimeToken(tokens.next().captured(0))) ranges.push_back(*r);
        ranges = mergeTimeRanges(std::move(ranges));
    }
    return out;
}

// Both values must be ISO texts and are converted to local time. Each failure throws, so the
// caller never gets half a range.
DateTimeRange DateTimeRangeParsing::fromMap(const Json& map) {
    if (!map.is_object() || !map.contains("start") || !map.contains("end"))
        throw std::invalid_argument("Map must contain 'start' and 'end' keys.");
    const auto read = [](const Json& value) {
        if (!value.is_string()) throw std::invalid_argument("Error parsing date strings from map: not a text");
        const QString text = QString::fromStdString(value.get<std::string>());
        const auto t = Timestamp::parseIso(text);
        if (!t) throw std::invalid_argument("Error parsing date strings from map: invalid date " + text.toStdString());
        return t->toLocal();
    };
    return {read(map["start"]), read(map["end"])};
}

// The client is held by reference and must outlive this object and its running requests. An empty
// delay is replaced here, so m_delay can be called without a check.
AvailabilityServiceGemini::AvailabilityServiceGemini(BackendClient& client, Delay delay)
    : m_client(client), m_delay(std::move(delay)) {
    if (!m_delay) m_delay = [](std::chrono::milliseconds d) -> QCoro::Task<void> { co_await QCoro::sleepFor(d); };
}

namespace {

// Gives the answer's text, or none if it is missing, not a string or too long. The length is
// checked before the code fences are removed, so they count towards it.
std::optional<QString> answerText(const Json& answer) {
    if (!answer.is_object() || !answer.contains("text") || !answer["text"].is_string()) return std::nullopt;
    QString text = QString::fromStdString(answer["text"].get<std::string>());
    if (text.size() > AvailabilityServiceGemini::kMaxAnswerChars) {
        debugLog(u"⚠️ gemini_text fetch_availability: answer too long ("_qs + QString::number(text.size()) +
                 u")"_qs);
        return std::nullopt;
    }
    text.replace(u"```json"_qs, QString());
    text.replace(u"```"_qs, QString());
    return text;
}

}  // namespace

QCoro::Task<AvailabilityServiceGemini::Attempt> AvailabilityServiceGemini::request(Json body) {
    QString failure;
    try {
        // An answer without usable text still counts as answered. fetchAvailability repeats only
        // requests that threw.
        co_return Attempt{.answered = true,
                          .text = answerText(co_await invokeFunction(m_client, u"gemini_text"_qs, body))};
    } catch (const BackendException& e) {
        if (e.kind == BackendException::Kind::Function)
            failure = u"gemini_text fetch_availability failed: "_qs + QString::number(e.status) + u' ' +
                      (e.body.is_null() ? e.message : QString::fromStdString(e.body.dump()));
        else
            failure = u"Error invoking gemini_text: "_qs + e.message;
    } catch (const std::exception& e) {
        failure = u"Error invoking gemini_text: "_qs + QString::fromUtf8(e.what());
    }
    co_return Attempt{.answered = false, .failure = failure};
}

QCoro::Task<std::optional<QString>> AvailabilityServiceGemini::fetchAvailability(QString text) {
    QString now = Clock::now().toLocal().toIsoString();
    // Index 10 is the "T" after the ten characters of yyyy-MM-dd; the function gets "2025-01-12
    // 09:30:00" in place of "2025-01-12T09:30:00".
    now[10] = u' ';
    const Json body = {{"operation", "fetch_availability"}, {"input", text.toStdString()}, {"now", now.toStdString()}};
    const Attempt first = co_await request(body);
    if (first.answered) co_return first.text;
    debugLog(first.failure);
    co_await m_delay(std::chrono::milliseconds(1000));
    // The retry sends the same body, with the time of the first attempt. If it fails as well, its
    // text is unset and the caller gets none.
    co_return (co_await request(body)).text;
}

AppointmentSuggestionsServiceImpl::AppointmentSuggestionsServiceImpl(AvailabilityService& local,
                                                                     AvailabilityServiceGemini& ai)
    : m_local(local), m_ai(ai) {}

// The words match anywhere in the text, so the month stems cover long and short forms: "feb" also
// finds "februar".
bool AppointmentSuggestionsServiceImpl::needsGemini(const QString& text) {
    const QString t = text.toLower();
    for (const char16_t* w : {u"pause", u"außer", u"sonst", u"nicht"})
        if (t.contains(QString::fromUtf16(w))) return true;
    // Whole words only, so "wochenende" stays with the local parser. "jede woche" and "die ganze
    // woche" go to the AI, although fixDayRanges knows them for direct callers.
    static const QRegularExpression week(u"\\bwochen?\\b"_qs);
    if (week.match(t).hasMatch()) return true;
    for (const char16_t* m :
         {u"januar", u"feb", u"mär", u"april", u"mai", u"jun", u"jul", u"aug", u"sep", u"okt", u"nov", u"dez"})
        if (t.contains(QString::fromUtf16(m))) return true;
    return false;
}

std::vector<DateTimeRange> AppointmentSuggestionsServiceImpl::decodeAnswer(const QString& answer) {
    // The limit leaves room for every text answerText lets through: 262144 UTF-16 units take at
    // most 786432 bytes in UTF-8, below the 1048576 given here.
    const Json json = parseJsonLimited<Json>(answer.toStdString(), std::size_t(1024) * 1024);
    if (json.is_discarded()) throw std::invalid_argument("the availability answer is not JSON");
    const Json* list = nullptr;
    if (json.is_array())
        list = &json;
    else if (json.is_object() && json.contains("slots") && json["slots"].is_array())
        list = &json["slots"];
    if (!list) throw std::invalid_argument("Unexpected JSON format for availability response");
    std::vector<DateTimeRange> out;
    // One bad entry throws and discards the whole answer, so a partly read list is not returned.
    for (const Json& item : *list) out.push_back(DateTimeRangeParsing::fromMap(item));
    return out;
}

// None means that there was no text or no usable AI answer; an empty list means that nothing was
// found. numberOfWeeks affects the local path only and is not sent to the AI.
QCoro::Task<std::optional<std::vector<DateTimeRange>>> AppointmentSuggestionsServiceImpl::fetchAndParseAvailability(
    QString text, int numberOfWeeks) {
    if (text.isEmpty()) co_return std::nullopt;
    if (!needsGemini(text)) co_return m_local.fetchAvailability(text, numberOfWeeks);
    const std::optional<QString> answer = co_await m_ai.fetchAvailability(text);
    if (!answer) co_return std::nullopt;
    debugLog(u"Received availability response from Gemini: "_qs + *answer);
    // decodeAnswer reports malformed answers by throwing. They end here as none, so callers need
    // not handle them as exceptions.
    try {
        co_return decodeAnswer(*answer);
    } catch (const std::exception&) {
        debugLog(u"Terminfinder-KI antwortet nicht."_qs);
    }
    co_return std::nullopt;
}

}  // namespace halvex
