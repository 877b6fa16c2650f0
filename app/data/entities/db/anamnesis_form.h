#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"
#include "data/entities/enums/appointment_enums.h"
#include "data/entities/row/copy_arg.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace halvex {

// The decoded JSON value of a text; an empty array when the text is not JSON or decodes to null.
Json jsonDecodeSafe(const QString& text);
// The JSON text of a value; "[]" when it cannot be encoded.
QString jsonEncodeSafe(const Json& value);

// One question of an anamnesis form.
struct AnamnesisFormField {
    friend bool operator==(const AnamnesisFormField&, const AnamnesisFormField&) = default;
    QString id;     // identifier within the form
    QString label;  // the question (for `info`, the text shown)
    AnamnesisFieldType type = AnamnesisFieldType::text;
    bool required = false;
    QStringList options;           // choices of select and multiselect questions
    std::optional<QString> group;  // the section the question is shown under

    // Throws TypeError when "options" is present but no list.
    static AnamnesisFormField fromJson(const Json& object);
    Json toJson() const;

    // The questions of a form's `fields` text in array order. Items that are no objects, and
    // questions that cannot be read, are skipped; a text that is no JSON array gives no questions.
    static std::vector<AnamnesisFormField> decode(const QString& text);
    static QString encode(const std::vector<AnamnesisFormField>& fields);
};

// A questionnaire of the practice for the medical history of its patients (table "anamnesis_form").
struct AnamnesisForm {
    friend bool operator==(const AnamnesisForm&, const AnamnesisForm&) = default;
    std::optional<qint64> id;
    qint64 officeId = 0;
    QString name;
    QString fields = u"[]"_qs;              // the questions as a JSON array text
    bool showComplaints = true;             // also ask for complaints on the body map
    std::optional<QString> defaultForType;  // the AppointmentType text this form is the default of
    Timestamp createdAt;
    Timestamp updatedAt;
    bool deleted = false;

    std::vector<AnamnesisFormField> fieldList() const { return AnamnesisFormField::decode(fields); }

    // Given values replace the old ones; `defaultForType` given as none clears the default.
    struct Changes {
        std::optional<qint64> officeId;
        std::optional<QString> name;
        std::optional<QString> fields;
        std::optional<bool> showComplaints;
        CopyArg<QString> defaultForType;
    };
    // `updatedAt` is always the given time; id, createdAt and deleted are kept.
    AnamnesisForm copyWith(const Changes& c, const Timestamp& updatedAt) const;

    // Throws TypeError for a non-integer id and non-boolean flags, FormatError for an office_id
    // that does not read as an integer.
    static AnamnesisForm fromJson(const Json& row);
    // "fields" carries the JSON value of the text. A text that is not JSON leaves the key out, so
    // that a write never replaces the questions the backend holds with an empty list.
    Json toJson() const;
};

}  // namespace halvex
