#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// One built-in e-mail template: the body for patients addressed with "du" and with "Sie".
struct EmailTemplateDefinition {
    QString identifier;
    QString title;
    QString informalBody;
    QString formalBody;

    // The body in the practice's form of address.
    const QString& body(bool formal) const { return formal ? formalBody : informalBody; }
};

// The system's built-in e-mail templates and the rule that turns a title into an identifier.
class EmailTemplateDefaults {
public:
    EmailTemplateDefaults() = delete;

    // The twelve built-in definitions, in list order.
    static const std::vector<EmailTemplateDefinition>& definitions();

    // The definition whose title equals the text exactly, or none.
    static std::optional<EmailTemplateDefinition> byTitle(const QString& title);
    // The definition with exactly that identifier, or none.
    static std::optional<EmailTemplateDefinition> byIdentifier(const QString& identifier);

    // A built-in title gives its identifier, one of the two legacy titles its fixed identifier,
    // any other title its slug. Never empty.
    static QString identifierForTitle(const QString& title);

private:
    // Lower-cased, umlauts and ß transliterated, every other run of characters outside a-z and
    // 0-9 one "_", no "_" at either end; "template" when nothing is left.
    static QString slugify(const QString& title);
};

}  // namespace halvex
