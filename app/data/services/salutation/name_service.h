#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <QSet>

namespace halvex {

// Two fixed lists of first names, male and female (common German names first, then names of many other
// languages), that suggest a person's gender and complete a first name while it is typed. Every view
// model that needs it creates its own instance.
class NameService {
public:
    // The shipped lists.
    NameService();
    NameService(QStringList male, QStringList female);

    // Whether the name's first part (before the first "-", then before the first blank, trimmed) is a
    // name of the male list, ignoring case; false for an empty text.
    bool isMale(const QString& name) const { return inList(name, m_maleKeys); }
    bool isFemale(const QString& name) const { return inList(name, m_femaleKeys); }
    // The first entry (in list order, as stored) whose lower case starts with the trimmed, lower-cased
    // text and is longer; searched in the male list, else the female list, else both in that order.
    // None for fewer than two characters or no such entry.
    std::optional<QString> getAutocompleteSuggestion(const QString& typed, bool male = false, bool female = false) const;

    const QStringList& maleNames() const { return m_male; }
    const QStringList& femaleNames() const { return m_female; }

    // One name a line; empty lines and lines starting with "#" are left out.
    static QStringList readList(const QString& resourcePath);

private:
    static bool inList(const QString& name, const QSet<QString>& keys);
    static std::optional<QString> firstLonger(const QString& prefix, const QStringList& names,
                                              const QStringList& lower);

    QStringList m_male;
    QStringList m_female;
    QStringList m_maleLower;
    QStringList m_femaleLower;
    QSet<QString> m_maleKeys;
    QSet<QString> m_femaleKeys;
};

}  // namespace halvex
