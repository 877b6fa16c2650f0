#pragma once

#include "data/services/patient_import/patient_import_service.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace halvex {

class BackendClient;
class ServiceRegistry;
class UniversalEntityService;

struct UnsubscribeMatches {
    std::vector<qint64> patientIds;
    int withoutMatch = 0;
    friend bool operator==(const UnsubscribeMatches&, const UnsubscribeMatches&) = default;
};

struct UnsubscribeImportResult {
    int read = 0;
    int unsubscribed = 0;
    int withoutMatch = 0;
    friend bool operator==(const UnsubscribeImportResult&, const UnsubscribeImportResult&) = default;
    QString toString() const;
};

// The result lines: "u Patient(en) vom Newsletter abgemeldet." and the line on the addresses without
// a patient.
QString unsubscribeResultFirstLine(const UnsubscribeImportResult& result);
QString unsubscribeResultSecondLine(const UnsubscribeImportResult& result);

// Brings a mailing service's list of unsubscribed addresses into the practice: finds the column with
// the addresses, matches the practice's live patients by the e-mail hash the patient writer stores, and
// switches their newsletter off.
class UnsubscribeImportService {
public:
    static constexpr int kLookupChunk = 100;

    struct Dependencies {
        // The AI header mapping; none: detection goes on without it.
        std::function<QCoro::Task<std::optional<PatientImportMapping>>(QStringList headers)> aiMapping;
        std::function<QCoro::Task<qint64>()> getOfficeId;
        // One chunk of hashes: the rows (id, email_hash) of the practice's live patients with one of them.
        std::function<QCoro::Task<Json>(qint64 officeId, std::vector<QString> hashes)> lookup;
        // newsletter_enabled = false on the ids (in chunks); the number of rows updated.
        std::function<QCoro::Task<int>(std::vector<qint64> ids)> disableNewsletter;
    };
    explicit UnsubscribeImportService(Dependencies deps) : m_deps(std::move(deps)) {}
    // Over the registered patient import, entity and practice services and the backend.
    static Dependencies registryDependencies(ServiceRegistry& registry);

    // The trimmed cell matches one "@", no white space, and a dot with text on both sides after the "@".
    static bool isEmailAddress(const QString& cell);
    static QStringList collectEmails(const PatientImportTable& table, int column);
    static std::optional<int> emailColumnFromMapping(const QStringList& headers, const PatientImportMapping& mapping);
    static std::optional<int> guessEmailColumnFromValues(const PatientImportTable& table);
    // Hash → first address with it; addresses without a hash are left out. In the order of the addresses.
    static std::vector<std::pair<QString, QString>> emailHashes(const QStringList& addresses);

    QCoro::Task<std::optional<int>> detectEmailColumn(PatientImportTable table);
    QCoro::Task<UnsubscribeMatches> findPatients(QStringList addresses);
    // Throws when a backend call fails.
    QCoro::Task<UnsubscribeImportResult> unsubscribe(QStringList addresses);

private:
    Dependencies m_deps;
};

}  // namespace halvex
