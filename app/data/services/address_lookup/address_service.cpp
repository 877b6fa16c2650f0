#include "data/services/address_lookup/address_service.h"

#include "core/debug_log.h"
#include "core/stream_ops.h"
#include "data/entities/row/json_row.h"

#include <QRegularExpression>
#include <QSet>

namespace halvex {

namespace {

const QString kFunction = u"lookup_address"_qs;

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

// A result's text member; a result that does not fit fails the lookup.
QString textOf(const Json& result, const char* key) {
    if (!result.is_object() || !result.contains(key) || !result[key].is_string())
        throw TypeError(u"result without text \""_qs + QString::fromUtf8(key) + u'"');
    return jsonText(result[key]);
}

// The results of an "ok" answer (a missing list counts as empty); none for any other answer.
std::optional<Json> okResults(const Json& response) {
    if (!response.is_object() || !response.contains("ok") || response["ok"] != Json(true)) return std::nullopt;
    if (!response.contains("results") || response["results"].is_null()) return Json::array();
    if (!response["results"].is_array()) throw TypeError(u"results is not a list"_qs);
    return response["results"];
}

}  // namespace

std::vector<Street> streetsOnceByName(const QList<Street>& streets) {
    std::vector<Street> unique;
    QSet<QString> names;
    for (const Street& s : streets)
        if (!names.contains(s.name)) {
            names.insert(s.name);
            unique.push_back(s);
        }
    return unique;
}

AddressServiceImpl::AddressServiceImpl(FunctionInvoker invoke) : m_invoke(std::move(invoke)) {
    m_selectedLocality.add(nullptr);
    debugLog(u"AddressService initialized (Supabase edge proxy)."_qs);
}

Stream<QList<Locality>> AddressServiceImpl::localityResults() const {
    FunctionInvoker invoke = m_invoke;
    return switchMap(m_postalCodeInput.distinct(),
                     [invoke](const QString& code) { return findLocalities(invoke, code); });
}

Stream<QList<Street>> AddressServiceImpl::streetResults() const {
    FunctionInvoker invoke = m_invoke;
    const auto query = m_streetQueryInput.debounce(kStreetDebounceMs).distinct();
    return switchMap(combineLatestAll(query, m_selectedLocality.distinct()),
                     [invoke](const std::tuple<QString, LocalityRef>& latest) -> QCoro::Task<QList<Street>> {
                         const auto& [text, locality] = latest;
                         if (!locality || text.isEmpty()) return []() -> QCoro::Task<QList<Street>> { co_return {}; }();
                         return findStreets(invoke, *locality, text);
                     });
}

QCoro::Task<QList<Locality>> AddressServiceImpl::findLocalities(FunctionInvoker invoke, QString input) {
    static const QRegularExpression fiveDigits(u"^[0-9]{5}$"_qs);
    const QString code = input.trimmed();
    if (!fiveDigits.match(code).hasMatch()) {
        debugLog(u"Address search query '"_qs + input + u"' is not a 5-digit postal code. Operation skipped."_qs);
        co_return {};
    }
    try {
        const Json response =
            co_await invoke(kFunction, Json{{"type", "locality"}, {"postal_code", code.toStdString()}});
        const auto results = okResults(response);
        if (!results) {
            debugLog(u"⚠️ lookup_address (locality) unexpected payload: "_qs +
                     QString::fromStdString(response.dump()));
            co_return {};
        }
        QList<Locality> out;
        for (const Json& r : *results) {
            Locality l{.postalCode = textOf(r, "postalCode"), .name = textOf(r, "name")};
            if (!r.contains("municipality") || !r["municipality"].is_object())
                throw TypeError(u"result without municipality"_qs);
            textOf(r["municipality"], "key");
            out.push_back(std::move(l));
        }
        co_return out;
    } catch (const std::exception& e) {
        debugLog(u"❌ lookup_address (locality) failed for '"_qs + input + u"': "_qs + errorText(e));
    }
    co_return {};
}

QCoro::Task<QList<Street>> AddressServiceImpl::findStreets(FunctionInvoker invoke, Locality locality, QString query) {
    if (query.isEmpty()) co_return {};
    try {
        // The query is sent as typed.
        const Json response = co_await invoke(kFunction, Json{{"type", "streets"},
                                                              {"postal_code", locality.postalCode.toStdString()},
                                                              {"locality", locality.name.toStdString()},
                                                              {"query", query.toStdString()},
                                                              {"page_size", kStreetPageSize}});
        const auto results = okResults(response);
        if (!results) {
            debugLog(u"⚠️ lookup_address (streets) unexpected payload: "_qs +
                     QString::fromStdString(response.dump()));
            co_return {};
        }
        QList<Street> out;
        for (const Json& r : *results) out.push_back(Street{.name = textOf(r, "name")});
        co_return out;
    } catch (const std::exception& e) {
        debugLog(u"❌ lookup_address (streets) failed for '"_qs + query + u"' in '"_qs + locality.name + u"': "_qs +
                 errorText(e));
    }
    co_return {};
}

}  // namespace halvex
