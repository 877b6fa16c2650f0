#pragma once

#include "data/entities/db/gkv_tariff.h"
#include "data/entities/db/health_insurer.h"

#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>
#include <vector>

namespace halvex {

class OfficeService;
class UniversalEntityService;

struct GkvImportResult {
    int imported = 0;  // records handed to storage
    int skipped = 0;   // data lines without the required values
    friend bool operator==(const GkvImportResult&, const GkvImportResult&) = default;
};

// The GKV master data pasted as CSV: insurers and position prices. Each import replaces the practice's
// rows of its kind in one backend transaction; an insurer whose IK is already stored keeps its id.
class GkvStammdatenImportService {
public:
    virtual ~GkvStammdatenImportService() = default;

    // Throw when the practice is unknown or the backend write fails; nothing changes without a record.
    virtual QCoro::Task<GkvImportResult> importInsurers(QString text) = 0;
    virtual QCoro::Task<GkvImportResult> importTariffs(QString text) = 0;

    // A line needs a name and an IK of nine digits.
    static std::pair<std::vector<HealthInsurer>, int> parseInsurers(const QString& text, qint64 officeId);
    // A line needs a position number and a price in whole cents.
    static std::pair<std::vector<GkvTariff>, int> parseTariffs(const QString& text, qint64 officeId);
    // Header names (trimmed, lower case) to trimmed cells, one map per data line; separator ";" when the
    // header holds one, else ",".
    static std::vector<QMap<QString, QString>> parseRows(const QString& text);
    // Empty, "1", "true", "ja", "j", "yes": true.
    static bool parseBool(const std::optional<QString>& text);
};

class GkvStammdatenImportServiceImpl final : public GkvStammdatenImportService {
public:
    GkvStammdatenImportServiceImpl(UniversalEntityService& entities, OfficeService& office)
        : m_entities(entities), m_office(office) {}

    QCoro::Task<GkvImportResult> importInsurers(QString text) override;
    QCoro::Task<GkvImportResult> importTariffs(QString text) override;

private:
    template <typename T>
    QCoro::Task<void> storeReturned(const QString& table, const Json& rows);

    UniversalEntityService& m_entities;
    OfficeService& m_office;
};

}  // namespace halvex
