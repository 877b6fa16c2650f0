/*
 * Turns pasted CSV text into insurers or position prices, has the backend store them and mirrors
 * the result in the local cache. An import fetches the practice id, parses the text, sends the
 * accepted records in one remote call and passes the rows that come back to the cache step. Lines
 * without the required values are counted and left out, and do not stop the import. Exceptions
 * from the practice lookup, the call or the cache write reach the caller.
 */
#include "data/services/gkv_import/gkv_stammdaten_import_service.h"

#include "core/debug_log.h"
#include "data/services/office/office_service.h"
#include "data/services/universal/universal_entity_service.h"

#include <QRegularExpression>

namespace halvex {

namespace {

// A missing column and a blank cell give the same result, because QMap::value returns an empty
// string for an unknown key.
std::optional<QString> cell(const QMap<QString, QString>& row, const QString& column) {
    const QString value = row.value(column).trimmed();
    if (value.isEmpty()) return std::nullopt;
    return value;
}

// An absent value is sent as an explicit null, so every row of the call carries the same keys.
Json textOrNull(const std::optional<QString>& t) { return t ? Json(t->toStdString()) : Json(nullptr); }

}  // namespace

// Splitting is purely by character: quotation marks have no special meaning. The first line that
// is not blank is taken as the header.
std::vector<QMap<QString, QString>> GkvStammdatenImportService::parseRows(const QString& text) {
    // The two-character break stands first in the pattern so that it is matched as one break and
    // not as two.
    static const QRegularExpression breaks(u"\r\n|\r|\n"_qs);
    QStringList lines;
    for (const QString& line : text.split(breaks))
        if (const QString t = line.trimmed(); !t.isEmpty()) lines << t;
    // A header alone holds no data, and empty text has no header to read.
    if (lines.size() < 2) return {};
    // The header decides for all lines. With "ik;name" a cell such as "Kasse, Nord" stays whole;
    // with "ik,name" it would be split in two.
    const QChar separator = lines.front().contains(u';') ? u';' : u',';
    QStringList header;
    for (const QString& name : lines.front().split(separator)) header << name.trimmed().toLower();
    std::vector<QMap<QString, QString>> rows;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(separator);
        QMap<QString, QString> row;
        // A short line leaves its last columns out of the map, and surplus cells are dropped. With
        // three header names and two cells the row has two entries. If a header name occurs twice,
        // the later cell replaces the earlier one.
        for (qsizetype j = 0; j < std::min(header.size(), cells.size()); ++j) row.insert(header[j], cells[j].trimmed());
        rows.push_back(std::move(row));
    }
    return rows;
}

// A missing column counts as true, so the co-payment applies unless the cell says otherwise. Any
// text outside the list, such as "nein" or "0", is false.
bool GkvStammdatenImportService::parseBool(const std::optional<QString>& text) {
    const QString t = text.value_or(QString()).trimmed().toLower();
    return t.isEmpty() || t == u"1" || t == u"true" || t == u"ja" || t == u"j" || t == u"yes";
}

std::pair<std::vector<HealthInsurer>, int> GkvStammdatenImportService::parseInsurers(const QString& text, qint64 officeId) {
    static const QRegularExpression nineDigits(u"^[0-9]{9}$"_qs);
    std::vector<HealthInsurer> insurers;
    int skipped = 0;
    for (const QMap<QString, QString>& row : parseRows(text)) {
        const QString ik = row.value(u"ik"_qs).trimmed();
        const QString name = row.value(u"name"_qs).trimmed();
        // The pattern is anchored at both ends, so eight or ten digits are refused, as are digits
        // with spaces between them.
        if (name.isEmpty() || !nineDigits.match(ik).hasMatch()) {
            ++skipped;
            continue;
        }
        // No id is set here; ids arrive with the rows the backend returns.
        insurers.push_back(HealthInsurer{.officeId = officeId,
                                         .name = name,
                                         .ik = ik,
                                         .dataAcceptancePointIk = cell(row, u"data_acceptance_point_ik"_qs),
                                         .vknr = cell(row, u"vknr"_qs),
                                         .payerGroup = cell(row, u"payer_group"_qs)});
    }
    return {std::move(insurers), skipped};
}

std::pair<std::vector<GkvTariff>, int> GkvStammdatenImportService::parseTariffs(const QString& text, qint64 officeId) {
    std::vector<GkvTariff> tariffs;
    int skipped = 0;
    for (const QMap<QString, QString>& row : parseRows(text)) {
        const QString number = row.value(u"position_number"_qs).trimmed();
        bool ok = false;
        // The conversion accepts whole numbers only: "2350" gives 2350, while "23.50" and an empty
        // cell clear the flag and the line is skipped.
        const qint64 price = row.value(u"price_cents"_qs).trimmed().toLongLong(&ok);
        if (number.isEmpty() || !ok) {
            ++skipped;
            continue;
        }
        tariffs.push_back(GkvTariff{.officeId = officeId,
                                    .positionNumber = number,
                                    .insurerIk = cell(row, u"insurer_ik"_qs),
                                    .region = cell(row, u"region"_qs),
                                    .description = cell(row, u"description"_qs),
                                    .priceCents = price,
                                    .coPaymentApplicable = parseBool(cell(row, u"co_payment_applicable"_qs))});
    }
    return {std::move(tariffs), skipped};
}

// T must be an entity type registered with the entity service, and the table name must belong to
// that same type.
template <typename T>
QCoro::Task<void> GkvStammdatenImportServiceImpl::storeReturned(const QString& table, const Json& rows) {
    // The changed rows into the cache as the sync engine's own writes: replaced rows read deleted at once.
    auto& config = m_entities.getConfig<T>();
    std::vector<T> records;
    std::vector<qint64> ids;
    for (const Json& row : rows) {
        records.push_back(config.fromJson(row));
        // The ids are collected now because the records are moved into the DAO below and cannot be
        // read afterwards.
        if (records.back().id) ids.push_back(*records.back().id);
    }
    co_await config.dao->insertAll(std::move(records));
    // The bookkeeping follows the insert, so a failed insert throws before any row is marked as
    // written here.
    for (const Json& row : rows) m_entities.rememberOwnWrite(table, row);
    m_entities.noteLocalWrites(table, ids);
}

// The text is taken by value so that it survives the suspension while the practice id is fetched.
QCoro::Task<GkvImportResult> GkvStammdatenImportServiceImpl::importInsurers(QString text) {
    const qint64 officeId = co_await m_office.getOfficeId();
    auto [insurers, skipped] = parseInsurers(text, officeId);
    // Without an accepted record no call is made, and the result reports only the skipped lines.
    if (!insurers.empty()) {
        Json rows = Json::array();
        for (const HealthInsurer& i : insurers)
            rows.push_back(Json{{"ik", i.ik.toStdString()},
                                {"name", i.name.toStdString()},
                                {"data_acceptance_point_ik", textOrNull(i.dataAcceptancePointIk)},
                                {"vknr", textOrNull(i.vknr)},
                                {"payer_group", textOrNull(i.payerGroup)}});
        const Json stored = co_await m_entities.client().rpc(u"import_health_insurers"_qs, Json{{"p_rows", rows}});
        // An answer that is not an array leaves the cache as it is; the import still counts as
        // done.
        if (stored.is_array()) co_await storeReturned<HealthInsurer>(u"health_insurer"_qs, stored);
        debugLog(u"✅ Kostenträger importiert: "_qs + QString::number(insurers.size()));
    }
    // Counts the records sent, not the rows returned.
    co_return GkvImportResult{.imported = int(insurers.size()), .skipped = skipped};
}

// Same course as for the insurers, with its own remote function and table.
QCoro::Task<GkvImportResult> GkvStammdatenImportServiceImpl::importTariffs(QString text) {
    const qint64 officeId = co_await m_office.getOfficeId();
    auto [tariffs, skipped] = parseTariffs(text, officeId);
    if (!tariffs.empty()) {
        Json rows = Json::array();
        // The price travels as a number in cents and the co-payment flag as a boolean; absent
        // optional texts become null.
        for (const GkvTariff& t : tariffs)
            rows.push_back(Json{{"position_number", t.positionNumber.toStdString()},
                                {"price_cents", t.priceCents},
                                {"description", textOrNull(t.description)},
                                {"insurer_ik", textOrNull(t.insurerIk)},
                                {"region", textOrNull(t.region)},
                                {"co_payment_applicable", t.coPaymentApplicable}});
        const Json stored = co_await m_entities.client().rpc(u"import_gkv_tariffs"_qs, Json{{"p_rows", rows}});
        if (stored.is_array()) co_await storeReturned<GkvTariff>(u"gkv_tariff"_qs, stored);
        debugLog(u"✅ Positionspreise importiert: "_qs + QString::number(tariffs.size()));
    }
    co_return GkvImportResult{.imported = int(tariffs.size()), .skipped = skipped};
}

}  // namespace halvex
