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

}  // namespace halvex
