#pragma once

#include "core/timestamp.h"
#include "data/entities/db/patient.h"
#include "data/entities/enums/patient_enums.h"
#include "data/services/app_context/app_context.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace halvex {

class BackendClient;
class UniversalEntityService;

// The patient field a column of an imported list holds. The member names are also the field names the
// backend's mapping function answers with.
enum class PatientImportField {
    title,
    gender,
    firstName,
    lastName,
    fullName,
    birthDate,
    street,
    houseNumber,
    streetAndNumber,
    zip,
    city,
    phoneNumber,
    email,
    insuranceType,
    insuranceCompany,
    insuranceNumber,
    doctor,
    notes,
};

// "firstName", "streetAndNumber", … (the member name).
QString patientImportFieldName(PatientImportField field);
// The field of exactly that member name, or none.
std::optional<PatientImportField> patientImportFieldFromName(QStringView name);

// A patient list read from a file: trimmed header texts in column order and data rows of trimmed texts,
// each exactly as long as the headers.
struct PatientImportTable {
    QString name;  // the file name as given
    QStringList headers;
    std::vector<QStringList> rows;
    // Rows of the file without any text between the header row and the last data row; not in `rows`.
    int emptyRows = 0;

    friend bool operator==(const PatientImportTable&, const PatientImportTable&) = default;
};

// Header text → field, or none for a column that is not used.
using PatientImportMapping = std::map<QString, std::optional<PatientImportField>>;

// Column index (0-based) → field, or none for an unused column; visited in this order.
using PatientImportColumnMapping = std::vector<std::pair<qint64, std::optional<PatientImportField>>>;

// A cell of a row that was not taken into its patient: a birth date that is no date, or a postcode,
// phone number or e-mail address that the patient page refuses. The patient is built without it.
struct PatientImportNotice {
    int patient = 0;  // index into the built patients
    QString patientName;
    PatientImportField field = PatientImportField::birthDate;
    QString value;  // the cell as it was

    friend bool operator==(const PatientImportNotice&, const PatientImportNotice&) = default;
};

// The new patients of a table, in row order, and what was left out: rows without any name, rows without
// any text, rows repeating an earlier one (the same import key), and unreadable cells.
struct PatientImportBuildResult {
    std::vector<Patient> patients;
    int skipped = 0;
    int emptyRows = 0;
    int repeated = 0;
    std::vector<PatientImportNotice> notices;
};

// What an import stored: `skipped` counts the rows without any name, `existing` the patients left out
// because the practice has them already (or an earlier batch sent them); `emptyRows`, `repeated` and the
// notices (of the patients stored) as the build found them.
struct PatientImportResult {
    int imported = 0;
    int skipped = 0;
    int existing = 0;
    int emptyRows = 0;
    int repeated = 0;
    std::vector<PatientImportNotice> notices;

    friend bool operator==(const PatientImportResult&, const PatientImportResult&) = default;
};

// "Anna Berg: Geburtsdatum „31.02.1980“ ist kein gültiges Datum" (without the consequence).
QString patientImportNoticeText(const PatientImportNotice& notice);
// The name of a notice's field in the texts: "Geburtsdatum", "Postleitzahl", "Telefonnummer", "E-Mail-Adresse".
QString patientImportNoticeFieldLabel(PatientImportField field);

// Why a file gives no table.
enum class PatientImportFailure {
    unreadable,  // not readable as a spreadsheet (broken archive, sheet or part)
    tooLarge,    // over one of the limits on files from outside
    noTable,     // read, but no header row with data rows below it
};

// The German sentence the import screens show for a failure.
QString patientImportFailureText(PatientImportFailure failure);

// A whole table, or none with the reason; never a part of a file's rows.
struct PatientImportParseResult {
    std::optional<PatientImportTable> table;
    std::optional<PatientImportFailure> failure;  // set exactly when there is no table

    QString failureText() const { return failure ? patientImportFailureText(*failure) : QString(); }
};

// Reads patient lists (CSV or XLSX) into tables and proposes which column holds which patient field.
class PatientImportService {
public:
    // Limits on files from outside. Entry sizes are counted while decompressing, not taken from the
    // archive's directory; the ratio applies beyond the first kRatioFreeBytes of an entry.
    static constexpr qsizetype kMaxFileBytes = 32 * 1024 * 1024;
    static constexpr qint64 kMaxEntryBytes = 64 * 1024 * 1024;
    static constexpr qint64 kRatioFreeBytes = 1024 * 1024;
    static constexpr qint64 kMaxCompressionRatio = 100;
    static constexpr int kMaxRows = 100000;        // non-empty rows, header row included
    static constexpr qint64 kMaxCells = 2000000;   // cells of those rows, and shared strings of a workbook
    static constexpr int kMaxColumns = 100;        // header cells
    static constexpr int kMaxXmlDepth = 256;       // element nesting of a workbook part

    // Patients sent per insert request by importPatients.
    static constexpr int kImportBatchSize = 100;

    // `entities` is needed by importPatients only.
    explicit PatientImportService(FunctionInvoker invoke, UniversalEntityService* entities = nullptr);
    explicit PatientImportService(BackendClient& client, UniversalEntityService* entities = nullptr);

    // A file whose name ends in ".xlsx" (any case) is read as a workbook, anything else as CSV text.
    static PatientImportParseResult parseBytes(const QByteArray& bytes, const QString& fileName);

    // Each header by its normalised form to the first field with that alias; a field goes to the first
    // header that names it, later ones get none. Keyed by header text: a repeated text keeps the result
    // of its last occurrence.
    static PatientImportMapping heuristicMapping(const QStringList& headers);

    // The backend's proposal (server function "map_patient_import_columns"), or none when it gives no
    // usable answer; failures go to the debug log only. Headers that do not look like headers (see
    // looksLikeHeaders) are not sent, and give none.
    QCoro::Task<std::optional<PatientImportMapping>> requestAiMapping(QStringList headers);
    // False when a cell reads like a patient's data rather than a column title: an e-mail address, a
    // date or three digits in a row (phone, postcode, birth year, insurance number); also false when
    // every cell is empty. A file without a header row has its first patient here.
    static bool looksLikeHeaders(const QStringList& headers);

    // Lower case, ä ö ü ß spelled out, then everything but a–z and 0–9 dropped ("E-Mail" → "email").
    static QString normalizeHeader(const QString& header);
    // Without a UTF-8 byte-order mark; strict UTF-8, else Latin-1.
    static QString decodeText(const QByteArray& bytes);
    // The zero-based column of a cell reference ("A1" → 0, "AA7" → 26), or none without leading letters.
    static std::optional<qint64> columnIndexFromRef(QStringView ref);
    // 30 December 1899 plus the whole days of a spreadsheet serial date.
    static QDate excelSerialToDate(double serial);

    // The header-keyed mapping by column: each header's field, in column order.
    static PatientImportColumnMapping columnMapping(const QStringList& headers, const PatientImportMapping& mapping);

    // One new patient of `officeId` per row that has a first or a last name and does not repeat an earlier
    // row's import key; unreadable values stay absent (a birth date or e-mail address given but unusable is
    // named in the notices). Never fails.
    static PatientImportBuildResult buildPatients(const PatientImportTable& table, const PatientImportColumnMapping& mapping,
                                                  qint64 officeId);

    // Stores the built patients in batches of kImportBatchSize, leaving out those whose key is already
    // cached or was sent before (also in the same batch), then reloads the patients once when any were stored. A
    // failed read or batch is thrown; earlier batches stay stored.
    QCoro::Task<PatientImportResult> importPatients(PatientImportBuildResult built);

    // Lenient readers of single cells (absent or empty gives none).
    static std::optional<TitleType> parseTitle(const std::optional<QString>& text);
    static std::optional<GenderType> parseGender(const std::optional<QString>& text);
    static std::optional<GenderType> genderFromTitle(const std::optional<QString>& text);
    // A birth date at local midnight: "yyyy-m-d…" or "d.m.yy(yy)" (separators ".", "/" or "-"). A
    // two-digit year is in this century unless that lies after the current year. None before 1900,
    // after now, or for a date that does not exist.
    static std::optional<Timestamp> parseDate(const std::optional<QString>& text);
    static std::optional<Timestamp> dateFromParts(int year, int month, int day);
    static std::optional<InsuranceType> parseInsuranceType(const std::optional<QString>& text);
    // "Last, First Names" or "First Names Last"; a single word is the last name.
    static std::pair<QString, QString> splitFullName(const QString& text);
    // "Hauptstraße 12a" → street and number; without a number the whole text is the street.
    static std::pair<std::optional<QString>, std::optional<QString>> splitStreetAndNumber(const QString& text);
    // Lower-cased trimmed first and last name and the birth date's epoch milliseconds, "|"-separated.
    static QString importKey(const Patient& patient);

private:
    FunctionInvoker m_invoke;
    UniversalEntityService* m_entities = nullptr;
};

}  // namespace halvex
