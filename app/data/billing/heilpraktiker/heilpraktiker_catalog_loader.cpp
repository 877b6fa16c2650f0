#include "data/billing/heilpraktiker/heilpraktiker_catalog_loader.h"

#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"

#include <QFile>

#include <map>
#include <stdexcept>

namespace halvex {

namespace {

QString textOf(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

qint64 centsOf(const Json& row, const char* key) {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_number()) return 0;
    return it->is_number_integer() ? it->get<qint64>() : qint64(it->get<double>());
}

std::vector<HeilpraktikerCatalogEntry> readBuiltIn() {
    QFile file(u":/assets/catalogs/heilpraktiker_catalog.json"_qs);
    if (!file.open(QIODevice::ReadOnly)) throw std::logic_error("The built-in fee catalogue is missing.");
    const QByteArray bytes = file.readAll();
    const Json doc = Json::parse(bytes.constData(), bytes.constData() + bytes.size());
    std::vector<HeilpraktikerCatalogEntry> entries;
    for (const Json& row : doc.at("entries")) entries.push_back(HeilpraktikerCatalogEntry::fromJson(row));
    return entries;
}

}  // namespace

HeilpraktikerCatalogEntry HeilpraktikerCatalogEntry::fromJson(const Json& row) {
    HeilpraktikerCatalogEntry entry{.type = textOf(row, "type"),
                                    .code = textOf(row, "code"),
                                    .name = textOf(row, "name"),
                                    .priceMinCents = centsOf(row, "price_min_cents"),
                                    .priceMaxCents = centsOf(row, "price_max_cents")};
    if (const auto it = row.find("short_name"); it != row.end() && it->is_string())
        entry.shortName = QString::fromStdString(it->get<std::string>());
    return entry;
}

const std::vector<HeilpraktikerCatalogEntry>& HeilpraktikerCatalogLoader::builtIn() {
    static const std::vector<HeilpraktikerCatalogEntry> entries = readBuiltIn();
    return entries;
}

std::vector<HeilpraktikerCatalogEntry> HeilpraktikerCatalogLoader::mergeWithDefaults(
    const std::vector<HeilpraktikerCatalogEntry>& loaded) {
    std::vector<HeilpraktikerCatalogEntry> merged = builtIn();
    std::map<QString, std::size_t> indexByKey;
    for (std::size_t i = 0; i < merged.size(); ++i) indexByKey.emplace(merged[i].key(), i);
    for (const HeilpraktikerCatalogEntry& entry : loaded) {
        if (entry.type.isEmpty() || entry.code.isEmpty()) continue;
        const auto [it, inserted] = indexByKey.emplace(entry.key(), merged.size());
        if (inserted)
            merged.push_back(entry);
        else
            merged[it->second] = entry;
    }
    return merged;
}

QCoro::Task<std::vector<HeilpraktikerCatalogEntry>> HeilpraktikerCatalogLoader::load(BackendClient& client) {
    std::vector<HeilpraktikerCatalogEntry> loaded;
    try {
        const Json rows = co_await client.from(u"default_heilpraktiker_service"_qs)
                              .select(u"type,code,name,short_name,price_min_cents,price_max_cents"_qs)
                              .eq(u"deleted"_qs, false)
                              .order(u"id"_qs)
                              .rows();
        if (rows.is_array())
            for (const Json& row : rows)
                if (row.is_object()) loaded.push_back(HeilpraktikerCatalogEntry::fromJson(row));
    } catch (const std::exception& e) {
        debugLog(u"❌ load default_heilpraktiker_service failed: "_qs + QString::fromUtf8(e.what()));
        loaded.clear();
    }
    co_return mergeWithDefaults(loaded);
}

QCoro::Task<std::vector<HeilpraktikerCatalogEntry>> HeilpraktikerCatalogLoader::load() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<BackendClient>()) co_return builtIn();
    co_return co_await load(registry.get<BackendClient>());
}

}  // namespace halvex
