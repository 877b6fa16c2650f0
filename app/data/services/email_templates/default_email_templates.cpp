#include "data/services/email_templates/default_email_templates.h"

#include "core/debug_log.h"
#include "data/entities/db/office.h"
#include "data/entities/email_templates/email_template_defaults.h"
#include "data/services/backend/backend_client.h"
#include "data/services/office/office_service.h"
#include "data/services/universal/universal_entity_service.h"

#include <QPointer>
#include <QSet>

#include <optional>

namespace halvex {

namespace {

// A column's value as text; none for null or a missing column.
std::optional<QString> textOf(const Json& row, const char* column) {
    if (!row.is_object()) return std::nullopt;
    const auto it = row.find(column);
    if (it == row.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

}  // namespace

std::vector<EmailTemplate> missingDefaultEmailTemplates(const Json& rows, qint64 officeId, bool formal) {
    QSet<QString> identifiers;
    QSet<QString> titles;
    if (rows.is_array()) {
        for (const auto& row : rows) {
            if (auto v = textOf(row, "identifier")) identifiers.insert(*v);
            if (auto v = textOf(row, "title")) titles.insert(*v);
        }
    }
    std::vector<EmailTemplate> missing;
    for (const auto& d : EmailTemplateDefaults::definitions()) {
        if (identifiers.contains(d.identifier) || titles.contains(d.title)) continue;
        missing.push_back(EmailTemplate{.officeId = officeId,
                                        .identifier = d.identifier,
                                        .title = d.title,
                                        .body = d.body(formal)});
    }
    return missing;
}

QCoro::Task<void> ensureDefaultEmailTemplates(UniversalEntityService& entities, OfficeService& offices,
                                              BackendClient& client) {
    std::optional<QString> failure;
    // A sign-out may reset the services while a step waits.
    const QPointer<UniversalEntityService> entitiesAlive(&entities);
    const QPointer<BackendClient> clientAlive(&client);
    const auto checkAlive = [&] {
        if (!entitiesAlive || !clientAlive) throw std::runtime_error("services closed");
    };
    try {
        const qint64 officeId = co_await offices.getOfficeId();
        checkAlive();
        // The mail renderer sends a stored body as it stands: it must match the practice's form of address.
        bool formal = false;
        for (const auto& office : co_await entities.getAll<Office>())
            if (office.id == officeId) formal = office.effectivePatientSalutation() == u"formal"_qs;
        checkAlive();
        const Json rows = co_await client.from(u"email_templates"_qs)
                              .select(u"identifier,title"_qs)
                              .eq(u"office_id"_qs, officeId)
                              .rows();
        checkAlive();
        auto missing = missingDefaultEmailTemplates(rows, officeId, formal);
        if (!missing.empty()) {
            co_await entities.addAll<EmailTemplate>(std::move(missing));
            debugLog(u"✅ Default E-Mail Vorlagen erstellt."_qs);
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = u"unknown error"_qs;
    }
    if (failure) debugLog(u"⚠️ Default E-Mail Vorlagen konnten nicht erstellt werden: "_qs + *failure);
}

}  // namespace halvex
