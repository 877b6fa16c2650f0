/*
 * Creates a practice's treatments from the default_treatment table, either the whole catalogue or
 * just the sport therapies. Both imports collect the names already present, add the missing ones
 * one at a time through the entity service and return how many were stored. Names are compared
 * trimmed and in lower case, and each stored name joins the set, so duplicates within one run are
 * skipped too. Nothing is rolled back: entries stored before an exception remain.
 */
#include "data/services/default_treatment_import/default_treatment_import.h"

#include "data/services/backend/backend_client.h"
#include "data/services/universal/universal_entity_service.h"

#include <set>
#include <stdexcept>

namespace halvex {

namespace {

const QString kSport = u"sporttherapie"_qs;

// The value of a catalogue column: none when it is missing or null; a value of another type ends the
// import.
const Json* present(const Json& row, const char* key) {
    // The result points into the row, so the row has to outlive it; the readers below copy the
    // value out at once.
    const auto it = row.find(key);
    return it == row.end() || it->is_null() ? nullptr : &*it;
}

[[noreturn]] void wrongType(const char* key) {
    throw std::runtime_error(std::string("default_treatment.") + key + " has a value of the wrong type");
}

std::optional<QString> textOf(const Json& row, const char* key) {
    const Json* v = present(row, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) wrongType(key);
    return QString::fromStdString(v->get<std::string>());
}

std::optional<qint64> integerOf(const Json& row, const char* key) {
    const Json* v = present(row, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) wrongType(key);
    // A number with a fraction is cut toward zero, so 24.9 becomes 24.
    return v->is_number_integer() ? v->get<qint64>() : qint64(v->get<double>());
}

std::optional<bool> flagOf(const Json& row, const char* key) {
    const Json* v = present(row, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) wrongType(key);
    return v->get<bool>();
}

// Ordering by id fixes which of several rows with the same name is tried first. The result is
// always an array: a reply that is no array gives an empty one, and elements that are not objects
// are dropped, so callers can read columns from each row.
QCoro::Task<Json> catalogueRows(UniversalEntityService& entities, QString columns) {
    const Json rows = co_await entities.client()
                          .from(u"default_treatment"_qs)
                          .select(columns)
                          .eq(u"deleted"_qs, false)
                          .order(u"id"_qs)
                          .rows();
    Json objects = Json::array();
    if (rows.is_array())
        for (const Json& row : rows)
            if (row.is_object()) objects.push_back(row);
    co_return objects;
}

QString key(const QString& name) { return name.trimmed().toLower(); }

}  // namespace

QCoro::Task<int> importDefaultTreatments(UniversalEntityService& entities, std::vector<Treatment> existing,
                                         qint64 officeId) {
    const Json rows =
        co_await catalogueRows(entities, u"name,short_name,duration,duration_private,price_cents,without_therapist"_qs);
    if (rows.empty()) co_return 0;
    std::set<QString> known;
    // Deleted treatments do not block their name, so a default whose entry was deleted is created
    // again.
    for (const auto& t : existing)
        if (!t.deleted) known.insert(key(t.name));
    int created = 0;
    for (const Json& row : rows) {
        const QString name = textOf(row, "name").value_or(QString()).trimmed();
        // Runs before the other columns are read, so a wrong type in a skipped row goes unnoticed.
        if (name.isEmpty() || known.count(name.toLower())) continue;
        Treatment treatment{.name = name,
                            .shortName = textOf(row, "short_name"),
                            .duration = integerOf(row, "duration").value_or(20),
                            .officeId = officeId,
                            .withoutTherapist = flagOf(row, "without_therapist").value_or(false),
                            .durationPrivate = integerOf(row, "duration_private"),
                            .priceCents = integerOf(row, "price_cents").value_or(0),
                            .initialConsultation = false,
                            .therapyType = u"physiotherapie"_qs,
                            .deleted = false};
        // A name counts as present once its entry is stored; after a failed write the next row of that
        // name is tried.
        if (!co_await entities.add(std::move(treatment))) continue;
        known.insert(name.toLower());
        ++created;
    }
    co_return created;
}

// Matches parts of words, so "Gerätetraining" counts through "gerät". The search words have to be
// lower case like the text, and the space between name and short name prevents a match across the
// two.
bool isSportTherapyLikeName(const QString& name, const std::optional<QString>& shortName) {
    const QString text = (name + u' ' + shortName.value_or(QString())).toLower();
    for (const char16_t* word : {u"kgg", u"gerät", u"geraet", u"sportther"})
        if (text.contains(QStringView(word))) return true;
    return false;
}

QCoro::Task<int> importDefaultSportTherapies(UniversalEntityService& entities, qint64 officeId,
                                             std::vector<Treatment> existing) {
    std::set<QString> known;
    for (const auto& t : existing)
        if (!t.deleted && t.therapyType.value() == kSport) known.insert(key(t.name));
    int created = 0;
    // Captures by reference and takes the name by reference, which holds because each call is
    // awaited at once, while the locals and the argument still exist.
    const auto addEntry = [&](const QString& rawName, std::optional<QString> shortName, qint64 duration,
                              qint64 priceCents) -> QCoro::Task<void> {
        const QString name = rawName.trimmed();
        if (name.isEmpty() || known.count(name.toLower())) co_return;
        Treatment treatment{.name = name,
                            .shortName = std::move(shortName),
                            .duration = duration,
                            .officeId = officeId,
                            .withoutTherapist = false,
                            .priceCents = priceCents,
                            .initialConsultation = false,
                            .therapyType = kSport,
                            .deleted = false};
        if (!co_await entities.add(std::move(treatment))) co_return;
        known.insert(name.toLower());
        ++created;
    };
    // First the practice's own treatments that look like sport therapy.
    for (const auto& t : existing) {
        // The original entry is left as it is; a second one with the sport type is added beside
        // it, with its duration and price.
        if (t.deleted || t.therapyType.value() == kSport || !isSportTherapyLikeName(t.name, t.shortName)) continue;
        co_await addEntry(t.name, t.shortName, t.duration, t.priceCents);
    }
    // One stored entry is enough to leave the catalogue out. When nothing matched, each name was
    // already present or each write failed, the count is 0 and the catalogue is tried.
    if (created > 0) co_return created;
    for (const Json& row : co_await catalogueRows(entities, u"name,short_name,duration,price_cents"_qs)) {
        const QString name = textOf(row, "name").value_or(QString()).trimmed();
        const std::optional<QString> shortName = textOf(row, "short_name");
        if (!isSportTherapyLikeName(name, shortName)) continue;
        // The fallback duration is 30 here, against 20 in the full import.
        co_await addEntry(name, shortName, integerOf(row, "duration").value_or(30), integerOf(row, "price_cents").value_or(0));
    }
    co_return created;
}

}  // namespace halvex
