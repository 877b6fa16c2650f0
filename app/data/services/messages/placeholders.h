#pragma once

#include "data/entities/db/patient.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace halvex {

// One placeholder of patient texts: the key with its braces and the description shown beside it.
struct EmailPlaceholder {
    QString key;
    QString description;
    bool operator==(const EmailPlaceholder&) const = default;

    // Every key of the vocabulary, in table order.
    static const QList<EmailPlaceholder>& all();
    // The placeholder of a key, or none.
    static std::optional<EmailPlaceholder> byKey(const QString& key);
    // The keys the template editor offers for a template identifier (exact comparison); a template of
    // the practice's own gets the general list of twelve.
    static QList<EmailPlaceholder> forIdentifier(const QString& identifier);
    // forIdentifier of the identifier a template title stands for.
    static QList<EmailPlaceholder> forTitle(const QString& title);
};

// "Liebe", "Lieber" or "Hallo" by the gender text.
QString buildAnredeLieb(const std::optional<QString>& gender);
// "Sehr geehrte Frau <last>", "Sehr geehrter Herr <last>", otherwise "Guten Tag <first last>".
QString buildAnredeFormell(const std::optional<QString>& gender, const QString& firstName, const QString& lastName);

// Fills the patient and practice placeholders of a text; the keys only the backend can fill
// (appointments, invoices, tasks) become empty, "{{mahnfrist_tage}}", "{{praxis_telefon}}" and
// unknown keys stay. One pass over the text: an inserted value is never read as a placeholder, and
// placeholder keys inside a value are dropped, so no name can smuggle a key to the backend.
QString renderPatientPlaceholders(const Patient& patient, const QString& practiceName, const QString& text);

// Replaces every key of `values` (tried in list order at each position) in one pass over the text.
// Values are inserted as given: they are not scanned for keys again.
QString replacePlaceholderKeys(const QString& text, const std::vector<std::pair<QString, QString>>& values);
// The value with every "{{…}}" key removed.
QString withoutPlaceholderKeys(const QString& value);

}  // namespace halvex
