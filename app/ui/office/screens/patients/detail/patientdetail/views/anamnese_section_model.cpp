/*
 * Shows and edits a questionnaire kept as one JSON value in m_data, either as its custom_fields
 * or, when that list has no usable entry, as a fixed set of standard keys. initEditState copies
 * the values into text controllers and m_values, the setters change only this copy, and
 * collectEditedData merges it into a new JSON object. m_data itself changes only through setData.
 * initEditState has to run before text() is used, as it creates the controllers; clearEditState
 * drops them again.
 */
#include "ui/office/screens/patients/detail/patientdetail/views/anamnese_section_model.h"
#include "core/owner_guard.h"

#include <QDate>
#include <QDateTime>
#include <QQmlEngine>

#include <algorithm>

namespace halvex {

namespace {

const QStringList kActivityOptions{u"Überwiegend sitzend"_qs, u"Überwiegend stehend"_qs, u"Körperlich aktiv"_qs,
                                   u"Wechselnd"_qs, u"Rente / nicht berufstätig"_qs};

QString q(const std::string& s) { return QString::fromStdString(s); }

// The text form of a JSON value: strings as they are, other scalars as written.
QString textOf(const Json& v) {
    // Null gives an empty text here, since dump() would write the word null.
    if (v.is_null()) return {};
    if (v.is_string()) return q(v.get<std::string>());
    // For example, the number 12 becomes "12" and true becomes "true".
    return q(v.dump());
}

QString stringMember(const Json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    return it == object.end() ? QString() : textOf(*it);
}

// Accepts both stored forms, a list or a single text. The list ["Asthma", " ", "Gicht"] gives
// "Asthma, Gicht", as blank entries are skipped.
QString conditionsText(const Json& data) {
    if (!data.is_object()) return {};
    const auto it = data.find("conditions");
    if (it == data.end()) return {};
    if (it->is_array()) {
        QStringList parts;
        for (const Json& e : *it) {
            const QString t = textOf(e).trimmed();
            if (!t.isEmpty()) parts << t;
        }
        return parts.join(u", "_qs);
    }
    return textOf(*it).trimmed();
}

struct StandardField {
    const char* key;
    const char16_t* label;
    bool multiline;
};
// The order here is the display order in readFields. The keys are also written out in
// initEditState and collectEditedData, so a new entry has to be added there as well to be
// editable.
const StandardField kStandard[] = {{"occupation", u"Beruf", false},
                                   {"activity_level", u"Überwiegende Tätigkeit", false},
                                   {"sport", u"Sport / Freizeitaktivitäten", false},
                                   {"conditions", u"Vorerkrankungen", true},
                                   {"medications", u"Medikamente", true}};

}  // namespace

// Picks the newest undeleted signature of this document type that carries data. With equal
// signedAt the first one in the span wins, because only a strictly later one replaces it.
std::optional<Json> latestAnamneseData(std::span<const PatientSignature> signatures) {
    const PatientSignature* best = nullptr;
    for (const PatientSignature& s : signatures) {
        if (s.documentType != u"anamnese" || s.deleted || !s.proposedData) continue;
        if (!best || best->signedAt < s.signedAt) best = &s;
    }
    if (!best) return std::nullopt;
    return best->proposedData;
}

// Missing data, a missing key or a wrong type gives an empty list, which callers take as the sign
// to use the standard fields. Entries that are not objects are left out, so positions count only
// the kept ones.
std::vector<Json> anamneseCustomFields(const std::optional<Json>& data) {
    std::vector<Json> out;
    if (!data || !data->is_object()) return out;
    const auto it = data->find("custom_fields");
    if (it == data->end() || !it->is_array()) return out;
    for (const Json& e : *it)
        if (e.is_object()) out.push_back(e);
    return out;
}

// The edit state is stored under this key, so each caller must pass the index within
// anamneseCustomFields. A field without an id at index 2 gets "field_2".
QString anamneseFieldKey(const Json& field, int position) {
    const QString id = stringMember(field, "id");
    return id.isEmpty() ? u"field_"_qs + QString::number(position) : id;
}

QStringList anamneseOptions(const Json& field) {
    QStringList out;
    const auto it = field.find("options");
    if (it == field.end() || !it->is_array()) return out;
    for (const Json& e : *it) {
        const QString t = textOf(e);
        if (!t.isEmpty()) out << t;
    }
    return out;
}

// Decides where a field's edit state lives: true means m_values, false a text controller. Filling,
// showing and collecting all ask here, so they agree. A select without options has nothing to
// choose from and is edited as text.
bool anamneseUsesEditValue(const QString& type, const Json& field) {
    if (type == u"yesno" || type == u"date" || type == u"multiselect") return true;
    if (type == u"select") return !anamneseOptions(field).isEmpty();
    return false;
}

QString anamneseFormatValue(const Json& value, const QString& type) {
    if (value.is_null()) return {};
    if (type == u"yesno") {
        if (value.is_boolean()) return value.get<bool>() ? u"Ja"_qs : u"Nein"_qs;
        // A yes/no value that is not a boolean counts as unanswered and shows as empty.
        return {};
    }
    if (value.is_array()) {
        QStringList parts;
        for (const Json& e : value) parts << textOf(e).trimmed();
        return parts.join(u", "_qs);
    }
    return textOf(value).trimmed();
}

AnamneseSectionModel::AnamneseSectionModel(QObject* parent) : QObject(parent) {}

// The flag is cleared before detaching, so a collector still held elsewhere returns an empty
// object instead of reading a destroyed model.
AnamneseSectionModel::~AnamneseSectionModel() {
    *m_alive = false;
    detach();
}

void AnamneseSectionModel::setData(std::optional<Json> data) {
    // Setting equal data emits nothing, which keeps bindings from running again without need.
    if (data == m_data) return;
    m_data = std::move(data);
    Q_EMIT dataChanged();
}

QString AnamneseSectionModel::dataText() const { return m_data ? q(m_data->dump()) : QString(); }

void AnamneseSectionModel::setDataText(const QString& text) {
    if (text.trimmed().isEmpty()) {
        setData(std::nullopt);
        return;
    }
    // With exceptions turned off, a syntax error yields a discarded value, which is stored as no
    // data below.
    Json parsed = Json::parse(text.toStdString(), nullptr, false);
    setData(parsed.is_discarded() ? std::nullopt : std::optional<Json>(std::move(parsed)));
}

QVariantList AnamneseSectionModel::readFields() const {
    QVariantList out;
    const auto fields = anamneseCustomFields(m_data);
    // Custom fields replace the standard ones entirely; the two are never mixed.
    if (!fields.empty()) {
        for (int i = 0; i < int(fields.size()); ++i) {
            const Json& f = fields[std::size_t(i)];
            const QString type = stringMember(f, "type");
            const auto v = f.find("value");
            out << QVariantMap{{u"key"_qs, anamneseFieldKey(f, i)},
                               {u"label"_qs, stringMember(f, "label")},
                               {u"type"_qs, type},
                               {u"value"_qs, v == f.end() ? QString() : anamneseFormatValue(*v, type)},
                               {u"multiline"_qs, type == u"textarea"},
                               {u"info"_qs, type == u"info"}};
        }
        return out;
    }
    const Json data = m_data.value_or(Json::object());
    for (const StandardField& s : kStandard) {
        const QString key = QString::fromLatin1(s.key);
        // conditions may be a list, which stringMember would show as raw JSON.
        const QString value = key == u"conditions" ? conditionsText(data) : stringMember(data, s.key).trimmed();
        out << QVariantMap{{u"key"_qs, key},   {u"label"_qs, QString::fromUtf16(s.label)},
                           {u"type"_qs, u"text"_qs}, {u"value"_qs, value},
                           {u"multiline"_qs, s.multiline}, {u"info"_qs, false}};
    }
    return out;
}

// Describes the custom fields only. The list is empty for a standard questionnaire, whose inputs
// are reached by their fixed keys through text() and the activity level.
QVariantList AnamneseSectionModel::editFields() const {
    QVariantList out;
    const auto fields = anamneseCustomFields(m_data);
    for (int i = 0; i < int(fields.size()); ++i) {
        const Json& f = fields[std::size_t(i)];
        const QString type = stringMember(f, "type");
        out << QVariantMap{{u"key"_qs, anamneseFieldKey(f, i)},
                           {u"label"_qs, stringMember(f, "label")},
                           {u"type"_qs, type},
                           {u"options"_qs, anamneseOptions(f)},
                           {u"usesValue"_qs, anamneseUsesEditValue(type, f)}};
    }
    return out;
}

void AnamneseSectionModel::setActivityLevel(const QString& level) {
    if (level == m_activityLevel) return;
    m_activityLevel = level;
    Q_EMIT editChanged();
}

QStringList AnamneseSectionModel::activityOptions() const {
    QStringList out = kActivityOptions;
    const QString stored = stringMember(m_data.value_or(Json::object()), "activity_level").trimmed();
    // A stored level outside the fixed options is put first, so it stays selectable and is not
    // lost when the form is edited.
    if (!stored.isEmpty() && !kActivityOptions.contains(stored)) out.prepend(stored);
    return out;
}

// The initial text counts only when the controller is created; an existing one keeps what was
// typed until clearEditState removes it.
TextController* AnamneseSectionModel::ensureText(const QString& key, const QString& initial) {
    auto& slot = m_texts[key];
    if (!slot) slot = std::make_unique<TextController>(initial);
    return slot.get();
}

void AnamneseSectionModel::initEditState() {
    const auto fields = anamneseCustomFields(m_data);
    if (!fields.empty()) {
        for (int i = 0; i < int(fields.size()); ++i) {
            const Json& f = fields[std::size_t(i)];
            const QString type = stringMember(f, "type");
            // Info fields get no edit state, so editedCustomValue later finds no controller and
            // returns their stored value.
            if (type == u"info") continue;
            const QString key = anamneseFieldKey(f, i);
            const auto v = f.find("value");
            const Json value = v == f.end() ? Json() : *v;
            if (!anamneseUsesEditValue(type, f)) {
                ensureText(key, anamneseFormatValue(value, type));
            } else if (type == u"multiselect") {
                // Entries are turned into strings, so [1, "a"] becomes ["1", "a"] and matches the
                // texts from anamneseOptions. Anything but a list starts as an empty selection.
                Json list = Json::array();
                if (value.is_array())
                    for (const Json& e : value) list.push_back(textOf(e).toStdString());
                m_values[key] = list;
            } else {
                m_values[key] = value;
            }
        }
    } else {
        const Json data = m_data.value_or(Json::object());
        for (const char* key : {"occupation", "sport", "medications"})
            ensureText(QString::fromLatin1(key), stringMember(data, key).trimmed());
        ensureText(u"conditions"_qs, conditionsText(data));
        m_activityLevel = stringMember(data, "activity_level").trimmed();
    }
    m_editing = true;
    if (m_controller) {
        const OwnerGuard alive(this, m_alive);
        // The second argument is a snapshot of the form as it opens, so this must come after the
        // edit state is filled. The collector checks the guard because it may be called after this
        // model is gone.
        m_controller->attach([this, alive] { return alive ? collectEditedData() : Json::object(); },
                             collectEditedData());
    }
    Q_EMIT editChanged();
}

void AnamneseSectionModel::detach() {
    if (m_controller) m_controller->detach();
}

void AnamneseSectionModel::clearEditState() {
    // This destroys the controllers that text() has handed out.
    m_texts.clear();
    m_values.clear();
    m_activityLevel.clear();
    m_editing = false;
    detach();
    Q_EMIT editChanged();
}

QObject* AnamneseSectionModel::text(const QString& key) const {
    const auto it = m_texts.find(key);
    if (it == m_texts.end()) return nullptr;
    // A parentless QObject returned to QML may be taken over by the JavaScript engine and garbage
    // collected. m_texts owns it, so that would delete it twice.
    QQmlEngine::setObjectOwnership(it->second.get(), QQmlEngine::CppOwnership);
    return it->second.get();
}

QVariant AnamneseSectionModel::editValue(const QString& key) const {
    const auto it = m_values.find(key);
    if (it == m_values.end() || it->second.is_null()) return {};
    const Json& v = it->second;
    // Booleans keep their type, so that false stays distinct from an unanswered field, which gives
    // an invalid QVariant.
    if (v.is_boolean()) return v.get<bool>();
    return textOf(v);
}

void AnamneseSectionModel::setEditValue(const QString& key, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        m_values[key] = Json();
    } else if (value.typeId() == QMetaType::Bool) {
        m_values[key] = value.toBool();
    } else if (value.canConvert<QStringList>() && value.typeId() != QMetaType::QString) {
        Json list = Json::array();
        for (const QString& s : value.toStringList()) list.push_back(s.toStdString());
        m_values[key] = list;
    } else {
        m_values[key] = value.toString().toStdString();
    }
    Q_EMIT editChanged();
}

void AnamneseSectionModel::setEditDate(const QString& key, const QVariant& date) {
    const QDateTime dt = date.toDateTime();
    if (!date.isValid() || date.isNull() || !dt.isValid()) {
        m_values[key] = Json();
    } else {
        // The calendar day as picked, never moved through UTC.
        m_values[key] = dt.toLocalTime().date().toString(Qt::ISODate).toStdString();
    }
    Q_EMIT editChanged();
}

QVariant AnamneseSectionModel::editDate(const QString& key) const {
    const auto it = m_values.find(key);
    if (it == m_values.end() || !it->second.is_string()) return {};
    // Ten characters are the length of an ISO date (yyyy-MM-dd), so a stored time part is cut off
    // before parsing.
    const QDate d = QDate::fromString(q(it->second.get<std::string>()).left(10), Qt::ISODate);
    // Local midnight matches setEditDate, which takes the local calendar day, so a date read and
    // set again stays the same.
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

QStringList AnamneseSectionModel::editList(const QString& key) const {
    QStringList out;
    const auto it = m_values.find(key);
    if (it == m_values.end() || !it->second.is_array()) return out;
    for (const Json& e : it->second) out << textOf(e);
    return out;
}

// Reads the edited value from the place anamneseUsesEditValue names. Text comes back trimmed and
// always as a string, so a stored number 12 in a text field returns as "12".
Json AnamneseSectionModel::editedCustomValue(const Json& field, int position) const {
    const QString type = stringMember(field, "type");
    const QString key = anamneseFieldKey(field, position);
    if (anamneseUsesEditValue(type, field)) {
        const auto it = m_values.find(key);
        return it == m_values.end() ? Json() : it->second;
    }
    const auto t = m_texts.find(key);
    if (t == m_texts.end()) {
        const auto v = field.find("value");
        return v == field.end() ? Json() : *v;
    }
    return t->second->text().trimmed().toStdString();
}

Json AnamneseSectionModel::collectEditedData() const {
    // Starts from a copy of the stored object, so keys the form does not know are kept. Data that
    // is not an object is replaced by an empty one.
    Json out = m_data && m_data->is_object() ? *m_data : Json::object();
    const auto fields = anamneseCustomFields(m_data);
    if (!fields.empty()) {
        Json list = Json::array();
        for (int i = 0; i < int(fields.size()); ++i) {
            Json f = fields[std::size_t(i)];
            // The other members of the field, such as its label and options, stay as stored; only
            // value is overwritten.
            f["value"] = editedCustomValue(fields[std::size_t(i)], i);
            list.push_back(std::move(f));
        }
        out["custom_fields"] = std::move(list);
        return out;
    }
    const auto textOfKey = [this](const char* key) {
        const auto it = m_texts.find(QString::fromLatin1(key));
        return it == m_texts.end() ? QString() : it->second->text().trimmed();
    };
    Json conditions = Json::array();
    // Reverses conditionsText: "Asthma, , Gicht" becomes ["Asthma", "Gicht"]. An empty text gives
    // an empty list, as blank parts are dropped.
    for (const QString& part : textOfKey("conditions").split(u',')) {
        const QString t = part.trimmed();
        if (!t.isEmpty()) conditions.push_back(t.toStdString());
    }
    out["occupation"] = textOfKey("occupation").toStdString();
    out["activity_level"] = m_activityLevel.toStdString();
    out["sport"] = textOfKey("sport").toStdString();
    out["conditions"] = std::move(conditions);
    out["medications"] = textOfKey("medications").toStdString();
    return out;
}

}  // namespace halvex
