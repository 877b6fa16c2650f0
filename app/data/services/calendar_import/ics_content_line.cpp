/*
 * Splits one unfolded line in two passes: the first finds the colon that ends the name and its
 * parameters, the second cuts that head at the semicolons outside quotes.
 */
#include "data/services/calendar_import/ics_content_line.h"

namespace halvex::ics {

ContentLine splitLine(const QString& line) {
    ContentLine out;
    bool quoted = false;
    qsizetype colon = -1;
    for (qsizetype i = 0; i < line.size() && colon < 0; ++i) {
        if (line[i] == u'"') quoted = !quoted;
        else if (line[i] == u':' && !quoted) colon = i;
    }
    // An unclosed quote can hide the colon from the first pass, so the search is repeated with
    // quotes ignored and the first colon wins.
    if (colon < 0) colon = line.indexOf(u':');
    if (colon < 0) return out;
    out.valid = true;
    out.value = line.mid(colon + 1);
    const QStringView head = QStringView(line).left(colon);
    qsizetype begin = 0;
    quoted = false;
    bool first = true;
    // i runs one past the end, so the last part is cut without a semicolon behind it.
    for (qsizetype i = 0; i <= head.size(); ++i) {
        if (i < head.size() && head[i] == u'"') quoted = !quoted;
        if (i < head.size() && (quoted || head[i] != u';')) continue;
        const QStringView part = head.sliced(begin, i - begin);
        begin = i + 1;
        if (first) {
            out.name = part.toString().toUpper();
            first = false;
            continue;
        }
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0) continue;
        QStringView value = part.sliced(eq + 1);
        if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') value = value.sliced(1, value.size() - 2);
        out.params.append({part.left(eq).trimmed().toString().toUpper(), value.toString()});
    }
    return out;
}

}  // namespace halvex::ics
