#include "data/services/default_treatment_import/default_treatment_import.h"

#include "data/services/backend/backend_client.h"
#include "data/services/universal/universal_entity_service.h"

#include <set>

namespace halvex {

namespace {

std::optional<qint64> integerOf(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_number()) return std::nullopt;
    return it->is_number_integer() ? it->get<qint64>() : qint64(it->get<double>());
}

}  // namespace

QCoro::Task<int> importDefaultTreatments(UniversalEntityService& entities, std::vector<Treatment> existing,
                                         qint64 officeId) {
    const Json rows = co_await entities.client()
                          .from(u"default_treatment"_qs)
                          .select(u"name,short_name,duration,duration_private,price_cents,without_therapist"_qs)
                          .eq(u"deleted"_qs, false)
                          .order(u"id"_qs)
                          .rows();
    if (!rows.is_array() || rows.empty()) co_return 0;
    std::set<QString> known;
    for (const auto& t : existing)
        if (!t.deleted) known.insert(t.name.trimmed().toLower());
    int created = 0;
    for (const auto& row : rows) {
        const auto nameIt = row.find("name");
        if (nameIt == row.end() || !nameIt->is_string()) continue;
        const QString name = QString::fromStdString(nameIt->get<std::string>()).trimmed();
        if (name.isEmpty() || known.count(name.toLower())) continue;
        known.insert(name.toLower());
        Treatment treatment{.name = name,
                            .duration = integerOf(row, "duration").value_or(20),
                            .officeId = officeId,
                            .durationPrivate = integerOf(row, "duration_private"),
                            .priceCents = integerOf(row, "price_cents").value_or(0),
                            .initialConsultation = false,
                            .deleted = false};
        if (const auto s = row.find("short_name"); s != row.end() && s->is_string())
            treatment.shortName = QString::fromStdString(s->get<std::string>());
        if (const auto w = row.find("without_therapist"); w != row.end() && w->is_boolean())
            treatment.withoutTherapist = w->get<bool>();
        if (co_await entities.add(std::move(treatment))) ++created;
    }
    co_return created;
}

bool isSportTherapyLikeName(const QString& name, const std::optional<QString>& shortName) {
    const QString text = (name + u' ' + shortName.value_or(QString())).toLower();
    for (const char16_t* word : {u"kgg", u"gerät", u"geraet", u"sportther"})
        if (text.contains(QStringView(word))) return true;
    return false;
}

QCoro::Task<int> importDefaultSportTherapies(UniversalEntityService& entities, qint64 officeId,
                                             std::vector<Treatment> existing) {
    const QString sport = u"sporttherapie"_qs;
    std::set<QString> taken;
    for (const auto& t : existing)
        if (!t.deleted && t.therapyType.value() == sport) taken.insert(t.name.trimmed().toLower());
    int created = 0;
    for (const auto& t : existing) {
        if (t.deleted || t.therapyType.value() == sport || !isSportTherapyLikeName(t.name, t.shortName)) continue;
        const QString key = t.name.trimmed().toLower();
        if (taken.count(key)) continue;
        taken.insert(key);
        Treatment copy{.name = t.name,
                       .shortName = t.shortName,
                       .duration = t.duration,
                       .officeId = officeId,
                       .priceCents = t.priceCents,
                       .initialConsultation = false,
                       .therapyType = sport};
        if (co_await entities.add(std::move(copy))) ++created;
    }
    if (created > 0) co_return created;
    const Json rows = co_await entities.client()
                          .from(u"default_treatment"_qs)
                          .select(u"name,short_name,duration,price_cents"_qs)
                          .eq(u"deleted"_qs, false)
                          .order(u"id"_qs)
                          .rows();
    if (!rows.is_array()) co_return 0;
    for (const auto& row : rows) {
        const auto nameIt = row.find("name");
        if (nameIt == row.end() || !nameIt->is_string()) continue;
        const QString name = QString::fromStdString(nameIt->get<std::string>()).trimmed();
        std::optional<QString> shortName;
        if (const auto s = row.find("short_name"); s != row.end() && s->is_string())
            shortName = QString::fromStdString(s->get<std::string>());
        if (name.isEmpty() || !isSportTherapyLikeName(name, shortName) || taken.count(name.toLower())) continue;
        taken.insert(name.toLower());
        Treatment treatment{.name = name,
                            .shortName = shortName,
                            .duration = integerOf(row, "duration").value_or(30),
                            .officeId = officeId,
                            .priceCents = integerOf(row, "price_cents").value_or(0),
                            .initialConsultation = false,
                            .therapyType = sport};
        if (co_await entities.add(std::move(treatment))) ++created;
    }
    co_return created;
}

}  // namespace halvex
