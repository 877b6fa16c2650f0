/*
 * Turns a list of unsubscribed addresses into newsletter switch-offs for one practice's patients.
 * detectEmailColumn yields the column that collectEmails reads; the distinct addresses then go to
 * unsubscribe, which has findPatients hash them and look the hashes up in chunks, and writes the
 * flag for the ids found. Matching compares e-mail hashes, so the lookup gets no plain address.
 * Backend access comes in through the functions in m_deps, which may be empty and are tested
 * before use.
 */
#include "data/services/unsubscribe_import/unsubscribe_import_service.h"

#include "core/debug_log.h"
#include "data/crypto/field_crypto.h"
#include "data/di/service_registry.h"
#include "data/entities/db/patient.h"
#include "data/services/backend/backend_client.h"
#include "data/services/office/office_service.h"
#include "data/services/universal/universal_entity_service.h"

#include <QRegularExpression>

#include <set>

namespace halvex {

QString UnsubscribeImportResult::toString() const {
    return u"UnsubscribeImportResult(read: "_qs + QString::number(read) + u", unsubscribed: "_qs +
           QString::number(unsubscribed) + u", withoutMatch: "_qs + QString::number(withoutMatch) + u')';
}

// Exactly 1 takes the singular; 0 reads "0 Patienten".
QString unsubscribeResultFirstLine(const UnsubscribeImportResult& r) {
    return QString::number(r.unsubscribed) + (r.unsubscribed == 1 ? u" Patient"_qs : u" Patienten"_qs) +
           u" vom Newsletter abgemeldet."_qs;
}

// The noun follows read, the total, and not withoutMatch: 1 of 3 gives "1 von 3 Adressen".
QString unsubscribeResultSecondLine(const UnsubscribeImportResult& r) {
    const QString addresses = r.read == 1 ? u"Adresse"_qs : u"Adressen"_qs;
    if (r.withoutMatch > 0)
        return QString::number(r.withoutMatch) + u" von "_qs + QString::number(r.read) + u' ' + addresses +
               u" ohne Treffer in dieser Praxis."_qs;
    // One address gets its own sentence rather than "Alle 1 Adressen".
    if (r.read == 1) return u"Die Adresse hatte eine Akte."_qs;
    return u"Alle "_qs + QString::number(r.read) + u" Adressen hatten eine Akte."_qs;
}

// A function is set only when its service is there; otherwise it stays empty and its user goes on
// without it or throws. The lambdas hold plain pointers into the registry, so the registered
// services must outlive every copy of the result.
UnsubscribeImportService::Dependencies UnsubscribeImportService::registryDependencies(ServiceRegistry& registry) {
    Dependencies d;
    if (registry.isRegistered<PatientImportService>()) {
        PatientImportService* import = &registry.get<PatientImportService>();
        d.aiMapping = [import](QStringList headers) { return import->requestAiMapping(std::move(headers)); };
    }
    if (registry.isRegistered<OfficeService>()) {
        OfficeService* office = &registry.get<OfficeService>();
        d.getOfficeId = [office] { return office->getOfficeId(); };
    }
    if (registry.isReady<UniversalEntityService>()) {
        UniversalEntityService* entities = &registry.get<UniversalEntityService>();
        // This lambda is itself a coroutine: its captured pointer lives in the closure, not in the
        // coroutine frame, so the std::function must exist until the task ends. The arguments come
        // by value and live in the frame.
        d.lookup = [entities](qint64 officeId, std::vector<QString> hashes) -> QCoro::Task<Json> {
            Json list = Json::array();
            for (const QString& h : hashes) list.push_back(h.toStdString());
            co_return co_await entities->client()
                .from(u"patient"_qs)
                .select(u"id,email_hash"_qs)
                .eq(u"office_id"_qs, officeId)
                .eq(u"deleted"_qs, false)
                .in(u"email_hash"_qs, list)
                .rows();
        };
        d.disableNewsletter = [entities](std::vector<qint64> ids) {
            return entities->updateFieldsForIds<Patient>(std::move(ids), Json{{"newsletter_enabled", false}});
        };
    }
    return d;
}

bool UnsubscribeImportService::isEmailAddress(const QString& cell) {
    static const QRegularExpression pattern(uR"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"_qs);
    return pattern.match(cell.trimmed()).hasMatch();
}

QStringList UnsubscribeImportService::collectEmails(const PatientImportTable& table, int column) {
    QStringList out;
    std::set<QString> seen;
    if (column < 0) return out;
    for (const QStringList& row : table.rows) {
        // A row may have fewer cells than the column asks for; it is passed over, as reading it
        // would go out of range.
        if (column >= row.size()) continue;
        const QString cell = row[column].trimmed().toLower();
        if (isEmailAddress(cell) && seen.insert(cell).second) out << cell;
    }
    return out;
}

// The leftmost header mapped to email wins. The trimmed form is tried only when the header as it
// stands is no key; a key mapped to no field therefore settles that header, and the search moves
// on to the next one.
std::optional<int> UnsubscribeImportService::emailColumnFromMapping(const QStringList& headers,
                                                                   const PatientImportMapping& mapping) {
    for (int i = 0; i < headers.size(); ++i) {
        auto it = mapping.find(headers[i]);
        if (it == mapping.end()) it = mapping.find(headers[i].trimmed());
        if (it != mapping.end() && it->second == PatientImportField::email) return i;
    }
    return std::nullopt;
}

std::optional<int> UnsubscribeImportService::guessEmailColumnFromValues(const PatientImportTable& table) {
    std::optional<int> best;
    int bestCount = 0;
    for (int column = 0; column < table.headers.size(); ++column) {
        int count = 0;
        for (const QStringList& row : table.rows)
            if (column < row.size() && isEmailAddress(row[column])) ++count;
        // The strict comparison keeps the left column on equal counts, and starting from 0 leaves
        // the result empty when no cell holds an address.
        if (count > bestCount) {
            best = column;
            bestCount = count;
        }
    }
    return best;
}

std::vector<std::pair<QString, QString>> UnsubscribeImportService::emailHashes(const QStringList& addresses) {
    std::vector<std::pair<QString, QString>> out;
    std::set<QString> seen;
    for (const QString& address : addresses) {
        // The same hash the patient writer stores with every address.
        const auto hash = FieldCrypto::instance().emailHash(address);
        if (hash && seen.insert(*hash).second) out.emplace_back(*hash, address);
    }
    return out;
}

// Tries the AI mapping, then the header names, then the cells, each only when the step before
// named no column. The table is taken by value because it is still needed after the suspension.
QCoro::Task<std::optional<int>> UnsubscribeImportService::detectEmailColumn(PatientImportTable table) {
    if (m_deps.aiMapping) {
        std::optional<PatientImportMapping> ai;
        // The copy keeps the function and its captures alive while the call is suspended.
        auto ask = m_deps.aiMapping;
        try {
            ai = co_await ask(table.headers);
        } catch (const std::exception& e) {
            // A failed AI call is only logged, since the two later steps need no backend.
            debugLog(u"⚠️ AI column mapping failed: "_qs + QString::fromUtf8(e.what()));
        }
        if (ai)
            if (const auto column = emailColumnFromMapping(table.headers, *ai)) co_return column;
    }
    if (const auto column = emailColumnFromMapping(table.headers, PatientImportService::heuristicMapping(table.headers)))
        co_return column;
    co_return guessEmailColumnFromValues(table);
}

QCoro::Task<UnsubscribeMatches> UnsubscribeImportService::findPatients(QStringList addresses) {
    const auto hashes = emailHashes(addresses);
    // Comes before the test of the dependencies, so a list without usable addresses needs no
    // lookup.
    if (hashes.empty()) co_return UnsubscribeMatches{};
    auto deps = m_deps;
    if (!deps.getOfficeId || !deps.lookup) throw std::runtime_error("no patient lookup");
    const qint64 officeId = co_await deps.getOfficeId();
    UnsubscribeMatches matches;
    std::set<qint64> ids;
    std::set<QString> found;
    // 250 hashes give chunks starting at 0, 100 and 200, the last one with 50.
    for (std::size_t from = 0; from < hashes.size(); from += kLookupChunk) {
        std::vector<QString> chunk;
        for (std::size_t i = from; i < std::min(hashes.size(), from + kLookupChunk); ++i) chunk.push_back(hashes[i].first);
        const Json rows = co_await deps.lookup(officeId, chunk);
        if (!rows.is_array()) continue;
        for (const Json& row : rows) {
            if (!row.is_object()) continue;
            // Patients sharing an address arrive as separate rows and are all kept; an id seen
            // before is not added again.
            if (row.contains("id") && row["id"].is_number_integer() && ids.insert(row["id"].get<qint64>()).second)
                matches.patientIds.push_back(row["id"].get<qint64>());
            if (row.contains("email_hash") && row["email_hash"].is_string())
                found.insert(QString::fromStdString(row["email_hash"].get<std::string>()));
        }
    }
    // Counts hashes, not patients: 250 hashes answered by 241 rows with 240 different hashes leave
    // 10. This relies on the lookup returning only hashes it was asked for.
    matches.withoutMatch = int(hashes.size() - found.size());
    co_return matches;
}

QCoro::Task<UnsubscribeImportResult> UnsubscribeImportService::unsubscribe(QStringList addresses) {
    if (addresses.isEmpty()) co_return UnsubscribeImportResult{};
    const UnsubscribeMatches matches = co_await findPatients(addresses);
    UnsubscribeImportResult result{.read = int(addresses.size()), .withoutMatch = matches.withoutMatch};
    if (matches.patientIds.empty()) co_return result;
    auto disable = m_deps.disableNewsletter;
    // Tested only once patients were found, so a list without a match ends normally even with no
    // writer set.
    if (!disable) throw std::runtime_error("no patient writer");
    // All lookups are done by now, so a failing lookup leaves every patient unchanged. The number
    // can exceed read when patients share an address.
    result.unsubscribed = co_await disable(matches.patientIds);
    co_return result;
}

}  // namespace halvex
