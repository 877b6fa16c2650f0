#include "data/services/calendar_import/ics_parser.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace halvex {

QStringList IcsParser::unfold(const QString& text) {
    QString t = text;
    t.replace(u"\r\n"_qs, u"\n"_qs);
    t.replace(u'\r', u'\n');
    QStringList lines;
    for (const QString& line : t.split(u'\n', Qt::SkipEmptyParts)) {
        if ((line.startsWith(u' ') || line.startsWith(u'\t')) && !lines.isEmpty())
            lines.back() += QStringView(line).mid(1);
        else
            lines << line;
    }
    return lines;
}

namespace {

// The zone a TZID parameter names, when this system knows it (IANA or Windows names); else none.
std::optional<QTimeZone> zoneOf(const QString& nameWithParams) {
    static const QRegularExpression tzid(u";TZID=(\"[^\"]*\"|[^;:]*)"_qs, QRegularExpression::CaseInsensitiveOption);
    const auto m = tzid.match(nameWithParams);
    if (!m.hasMatch()) return std::nullopt;
    QString id = m.captured(1);
    if (id.startsWith(u'"')) id = id.mid(1, id.size() - 2);
    id = id.trimmed();
    if (id.startsWith(u'/')) id = id.mid(1);  // "/Europe/Berlin" of some exporters
    if (id.isEmpty() || id.size() > 100) return std::nullopt;
    QTimeZone zone(id.toLatin1());
    if (!zone.isValid()) {
        const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(id.toLatin1());
        if (!iana.isEmpty()) zone = QTimeZone(iana);
    }
    if (!zone.isValid()) return std::nullopt;
    return zone;
}

}  // namespace

std::optional<Timestamp> IcsParser::parseDateTime(const QString& nameWithParams, const QString& rawValue) {
    static const QRegularExpression dateOnly(u"^(\\d{4})(\\d{2})(\\d{2})$"_qs);
    static const QRegularExpression anyDate(u"(\\d{4})(\\d{2})(\\d{2})"_qs);
    static const QRegularExpression dateTime(u"^(\\d{4})(\\d{2})(\\d{2})T(\\d{2})(\\d{2})(\\d{2})(Z?)$"_qs);
    const QString value = rawValue.trimmed();
    const auto localDate = [](const QRegularExpressionMatch& m) -> std::optional<Timestamp> {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!d.isValid()) return std::nullopt;
        return Timestamp::localMidnight(d);
    };
    if (const auto m = dateOnly.match(value); m.hasMatch()) return localDate(m);
    if (nameWithParams.toUpper().contains(u"VALUE=DATE"_qs)) {
        const auto m = anyDate.match(value);
        if (!m.hasMatch()) return std::nullopt;
        return localDate(m);
    }
    const auto m = dateTime.match(value);
    if (!m.hasMatch()) return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!d.isValid() || !t.isValid()) return std::nullopt;
    if (!m.captured(7).isEmpty()) return Timestamp::utcFromParts(d, t).toLocal();
    // A time in a named zone is that zone's wall-clock time; a floating time is local wall-clock time.
    if (const auto zone = zoneOf(nameWithParams)) return Timestamp::fromQDateTime(QDateTime(d, t, *zone)).toLocal();
    return Timestamp::localFromParts(d, t);
}

QString IcsParser::unescapeText(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            out += (next == u'n' || next == u'N') ? QChar(u'\n') : next;
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<IcsEvent> IcsParser::parse(const QString& text) {
    std::vector<IcsEvent> events;
    bool open = false;
    std::optional<QString> summary;
    std::optional<Timestamp> start, end;
    for (const QString& line : unfold(text)) {
        if (line == u"BEGIN:VEVENT") {
            open = true;
            summary.reset();
            start.reset();
            end.reset();
            continue;
        }
        if (line == u"END:VEVENT") {
            if (open && start) events.push_back({summary.value_or(QString()).trimmed(), *start, end});
            open = false;
            continue;
        }
        if (!open) continue;
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0) continue;
        const QString namePart = line.left(colon);
        const QString value = line.mid(colon + 1);
        const QString name = namePart.section(u';', 0, 0).toUpper();
        if (name == u"SUMMARY") {
            summary = unescapeText(value);
        } else if (name == u"DTSTART") {
            if (auto t = parseDateTime(namePart, value)) start = t;
        } else if (name == u"DTEND") {
            if (auto t = parseDateTime(namePart, value)) end = t;
        }
    }
    return events;
}

}  // namespace halvex
