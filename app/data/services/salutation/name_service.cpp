/*
 * Answers gender and completion queries from two name lists, each held as written, in lower case
 * and as a key set. Gender checks use the sets, while completion scans the lower-case list in
 * order and returns the entry as written.
 */
#include "data/services/salutation/name_service.h"

#include <QFile>
#include <QTextStream>

namespace halvex {

namespace {

// Keeps order and length, so index i means the same name in both lists; firstLonger relies on
// this.
QStringList lowered(const QStringList& names) {
    QStringList out;
    out.reserve(names.size());
    for (const QString& n : names) out << n.toLower();
    return out;
}

QSet<QString> keySet(const QStringList& lower) { return QSet<QString>(lower.begin(), lower.end()); }

}  // namespace

NameService::NameService()
    : NameService(readList(u":/assets/names/first_names_male.txt"_qs), readList(u":/assets/names/first_names_female.txt"_qs)) {}

// Members initialise in declaration order: the lower-case lists read the members already filled,
// not the moved-from parameters.
NameService::NameService(QStringList male, QStringList female)
    : m_male(std::move(male)),
      m_female(std::move(female)),
      m_maleLower(lowered(m_male)),
      m_femaleLower(lowered(m_female)),
      m_maleKeys(keySet(m_maleLower)),
      m_femaleKeys(keySet(m_femaleLower)) {}

QStringList NameService::readList(const QString& resourcePath) {
    QFile file(resourcePath);
    QStringList out;
    // A file that cannot be opened gives an empty list, so no name matches it.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#')) out << line;
    }
    return out;
}

bool NameService::inList(const QString& name, const QSet<QString>& keys) {
    if (name.isEmpty()) return false;
    QString part = name.trimmed();
    // Cuts at the hyphen, then at the blank: "Karl-Heinz Otto" becomes "Karl". A lone "-" leaves
    // an empty part.
    part = part.left(part.indexOf(u'-') < 0 ? part.size() : part.indexOf(u'-'));
    part = part.left(part.indexOf(u' ') < 0 ? part.size() : part.indexOf(u' '));
    return keys.contains(part.toLower());
}

std::optional<QString> NameService::firstLonger(const QString& prefix, const QStringList& names,
                                                const QStringList& lower) {
    // For "jan" in Jan, Jannik, the equal entry is passed over and "Jannik" returned.
    for (qsizetype i = 0; i < lower.size(); ++i)
        if (lower[i].startsWith(prefix) && lower[i] != prefix) return names[i];
    return std::nullopt;
}

std::optional<QString> NameService::getAutocompleteSuggestion(const QString& typed, bool male, bool female) const {
    const QString prefix = typed.trimmed().toLower();
    if (prefix.size() < 2) return std::nullopt;
    // A set flag rules out falling back to the other list; with both set, male wins.
    if (male) return firstLonger(prefix, m_male, m_maleLower);
    if (female) return firstLonger(prefix, m_female, m_femaleLower);
    if (auto m = firstLonger(prefix, m_male, m_maleLower)) return m;
    return firstLonger(prefix, m_female, m_femaleLower);
}

}  // namespace halvex
