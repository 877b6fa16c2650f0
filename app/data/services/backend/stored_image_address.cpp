/*
 * Reads image_url of one row and turns a missing row, a null or non-text value and any
 * std::exception into an empty result, so a caller sees no difference between them.
 */
#include "data/services/backend/stored_image_address.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_client.h"

namespace halvex {

QCoro::Task<std::optional<QString>> storedImageAddress(BackendClient& backend, QString table, qint64 id) {
    try {
        const Json row = co_await backend.from(table).select(u"image_url"_qs).eq(u"id"_qs, id).maybeSingle().rows();
        // Anything but an object means that no row was found.
        if (!row.is_object()) co_return std::nullopt;
        const auto it = row.find("image_url");
        if (it == row.end() || !it->is_string()) co_return std::nullopt;
        co_return QString::fromStdString(it->get<std::string>());
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Bild-Adresse nicht lesbar (%1 %2): %3"_qs.arg(table).arg(id).arg(QString::fromUtf8(e.what())));
        co_return std::nullopt;
    }
}

}  // namespace halvex
