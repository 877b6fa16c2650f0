/*
 * Asks a backend function which patient field each column of an imported list holds, and turns its
 * answer into a mapping keyed by header text. The headers first pass a local check, so a first row
 * that holds a patient instead of titles stays on the device. Failed calls and unusable answers
 * all end as none, so callers handle a single missing case; the reason for a failed call is found
 * only in the debug log.
 */
#include "data/services/patient_import/patient_import_service.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_exception.h"

#include <QRegularExpression>

#include <utility>

namespace halvex {

PatientImportService::PatientImportService(FunctionInvoker invoke, UniversalEntityService* entities)
    : m_invoke(std::move(invoke)), m_entities(entities) {}

PatientImportService::PatientImportService(BackendClient& client, UniversalEntityService* entities)
    : PatientImportService(functionInvokerFor(client), entities) {}

bool PatientImportService::looksLikeHeaders(const QStringList& headers) {
    // The year part needs just two digits, so "1.3.70" counts as a date, while a title such as
    // "Telefon 2" matches no branch and passes.
    static const QRegularExpression dataLike(uR"(@|\d{3}|\d{1,2}\s*[./-]\s*\d{1,2}\s*[./-]\s*\d{2})"_qs);
    bool any = false;
    for (const QString& h : headers) {
        if (h.trimmed().isEmpty()) continue;
        any = true;
        if (dataLike.match(h).hasMatch()) return false;
    }
    return any;
}

QCoro::Task<std::optional<PatientImportMapping>> PatientImportService::requestAiMapping(QStringList headers) {
    if (!looksLikeHeaders(headers)) {
        debugLog(u"ℹ️ map_patient_import_columns: the first row reads like data and is not sent"_qs);
        co_return std::nullopt;
    }
    Json names = Json::array();
    for (const QString& h : headers) names.push_back(h.toStdString());
    Json answer;
    try {
        answer = co_await m_invoke(u"map_patient_import_columns"_qs, Json{{"headers", std::move(names)}});
    } catch (const BackendException& e) {
        // An answer with an error status; other failures never reached one.
        if (e.kind == BackendException::Kind::Function && e.status != 0 && e.status != 200) {
            debugLog(u"❌ map_patient_import_columns failed: "_qs + QString::number(e.status));
        } else {
            debugLog(u"❌ map_patient_import_columns error: "_qs + e.message);
        }
        co_return std::nullopt;
    } catch (const std::exception& e) {
        debugLog(u"❌ map_patient_import_columns error: "_qs + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    if (!answer.is_object() || !answer.contains("mapping") || !answer["mapping"].is_object()) co_return std::nullopt;
    const Json& proposed = answer["mapping"];
    PatientImportMapping mapping;
    for (const QString& header : headers) {
        // A null entry counts as missing, so that the trimmed spelling is still tried: with "
        // Name  " null and "Name" set to "lastName", the padded header gets lastName.
        auto valueFor = [&proposed](const QString& key) -> const Json* {
            const auto it = proposed.find(key.toStdString());
            return it == proposed.end() || it->is_null() ? nullptr : &*it;
        };
        const Json* value = valueFor(header);
        if (!value) value = valueFor(header.trimmed());
        std::optional<PatientImportField> field;
        if (value && value->is_string()) field = patientImportFieldFromName(QString::fromStdString(value->get<std::string>()));
        // Each header gets an entry even without a usable value. A repeated header overwrites its
        // entry with an equal one, because the lookup depends on the text alone.
        mapping[header] = field;
    }
    co_return mapping;
}

}  // namespace halvex
