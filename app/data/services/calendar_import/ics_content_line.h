#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

namespace halvex::ics {

// One content line of an iCalendar file: the property name (upper case), its parameters (names upper
// case, values without their quotes) and the value.
struct ContentLine {
    bool valid = false;  // false for a line without ":"
    QString name;
    QList<std::pair<QString, QString>> params;
    QString value;

    QString param(QStringView upperName) const {
        for (const auto& [n, v] : params)
            if (n == upperName) return v;
        return QString();
    }
    // "BEGIN:X" or "END:X" for the component X (case-insensitive).
    bool opens(QStringView component) const { return delimits(u"BEGIN", component); }
    bool closes(QStringView component) const { return delimits(u"END", component); }

private:
    bool delimits(QStringView keyword, QStringView component) const {
        return valid && name == keyword && value.trimmed().compare(component, Qt::CaseInsensitive) == 0;
    }
};

// The name and its parameters end at the first ":" outside a quoted parameter value (a quote that is never
// closed quotes nothing).
ContentLine splitLine(const QString& line);

}  // namespace halvex::ics
