#include "data/services/anamnesis/anamnesis_form_import_helper.h"

#include "core/debug_log.h"
#include "data/entities/row/json_row.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/functions_client.h"
#include "data/services/prescription_scan/scan_image_utils.h"
#include "data/services/universal/async_support.h"

namespace halvex {

namespace {

// A present value that has the wrong kind fails the whole import.
struct MalformedAnswer {};

// The member as text, trimmed; missing and null give the empty text.
QString trimmedText(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    return textForm(*it).trimmed();
}

// The items of a list member as trimmed texts without the empty ones; missing and null give none.
QStringList trimmedTexts(const Json& object, const char* key) {
    QStringList out;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return out;
    if (!it->is_array()) throw MalformedAnswer{};
    for (const Json& item : *it) {
        const QString text = item.is_null() ? QString() : textForm(item).trimmed();
        if (!text.isEmpty()) out << text;
    }
    return out;
}

}  // namespace

std::optional<AnamnesisFormImportResult> AnamnesisFormImportHelper::parseResponse(const Json& answer,
                                                                                  const IdMaker& ids) {
    if (!answer.is_object()) return std::nullopt;
    const auto fields = answer.find("fields");
    if (fields == answer.end() || !fields->is_array()) return std::nullopt;
    try {
        AnamnesisFormImportResult result;
        for (const Json& entry : *fields) {
            if (!entry.is_object()) continue;
            const QString label = trimmedText(entry, "label");
            if (label.isEmpty()) continue;
            const auto typeText = entry.find("type");
            AnamnesisFieldType type = AnamnesisFieldType::text;
            if (typeText != entry.end() && typeText->is_string())
                type = anamnesisFieldTypeFromValue(OptText(jsonText(*typeText)));
            QStringList options;
            if (type == AnamnesisFieldType::select || type == AnamnesisFieldType::multiselect) {
                options = trimmedTexts(entry, "options");
                if (options.isEmpty()) type = AnamnesisFieldType::text;
            }
            const QString group = trimmedText(entry, "group");
            const auto required = entry.find("required");
            AnamnesisFormField field{
                .id = ids ? ids(int(result.fields.size())) : QString(),
                .label = label,
                .type = type,
                .required = required != entry.end() && required->is_boolean() && required->get<bool>() &&
                            type != AnamnesisFieldType::info,
                .options = options,
                .group = group.isEmpty() ? std::nullopt : std::optional<QString>(group),
            };
            result.fields.push_back(std::move(field));
        }
        result.skipped = trimmedTexts(answer, "skipped");
        return result;
    } catch (const MalformedAnswer&) {
        debugLog(u"Error invoking analyze_anamnesis_form: malformed answer"_qs);
        return std::nullopt;
    }
}

QCoro::Task<std::optional<AnamnesisFormImportResult>> AnamnesisFormImportHelper::analyzeImage(
    QByteArray image, IdMaker ids, bool skipComplaintQuestions) {
    QByteArray base64;
    try {
        base64 = co_await onWorker([image] { return ScanImageUtils::compressToBase64(image, 90, 1600); });
    } catch (const std::exception& e) {
        debugLog(u"Could not decode anamnesis form image: "_qs + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    co_return co_await invoke(std::move(base64), u"image/jpeg"_qs, std::move(ids), skipComplaintQuestions);
}

QCoro::Task<std::optional<AnamnesisFormImportResult>> AnamnesisFormImportHelper::analyzePdf(
    QByteArray pdf, IdMaker ids, bool skipComplaintQuestions) {
    co_return co_await invoke(pdf.toBase64(), u"application/pdf"_qs, std::move(ids), skipComplaintQuestions);
}

QCoro::Task<std::optional<AnamnesisFormImportResult>> AnamnesisFormImportHelper::invoke(
    QByteArray base64, QString mimeType, IdMaker ids, bool skipComplaintQuestions) {
    if (!m_client) {
        debugLog(u"Error invoking analyze_anamnesis_form: no backend client"_qs);
        co_return std::nullopt;
    }
    try {
        const Json answer = co_await invokeFunction(*m_client, u"analyze_anamnesis_form"_qs,
                                                    Json{{"file_base64", base64.toStdString()},
                                                         {"mime_type", mimeType.toStdString()},
                                                         {"skip_complaint_questions", skipComplaintQuestions}});
        co_return parseResponse(answer, ids);
    } catch (const BackendException& e) {
        // The answer may repeat what the form shows: only its status and length are logged.
        if (e.status > 0) {
            const qsizetype length = e.body.is_null() ? 0 : qsizetype(e.body.dump().size());
            debugLog(u"analyze_anamnesis_form failed: "_qs + QString::number(e.status) + u" ("_qs +
                     QString::number(length) + u" bytes)"_qs);
        } else {
            debugLog(u"Error invoking analyze_anamnesis_form: "_qs + e.message);
        }
    } catch (const std::exception& e) {
        debugLog(u"Error invoking analyze_anamnesis_form: "_qs + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

}  // namespace halvex
