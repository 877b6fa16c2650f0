#pragma once

#include <QString>

namespace halvex {

// A text this device keeps under a preferences key: in the registry's preferences, or in memory only
// while there are none (tools, tests without a registry). A preferences store that fails reads as empty.
class RememberedText {
public:
    explicit RememberedText(QString key) : m_key(std::move(key)) {}
    QString value() const;
    void remember(const QString& value) const;

private:
    QString m_key;
};

}  // namespace halvex
