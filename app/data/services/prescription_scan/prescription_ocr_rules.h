#pragma once

// The reading rules of the prescription parser, one function per field, over the page model.

#include "data/entities/db/base_entity.h"
#include "data/services/prescription_scan/ocr_document.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace halvex::prescription_ocr {

// Compiled once by each caller (static); ci: case-insensitive.
QRegularExpression rx(const QString& pattern, bool ci = false);
// Every match of the pattern removed.
QString without(QString text, const QRegularExpression& pattern);
bool hasMatch(const QRegularExpression& pattern, const QString& text);

// ---- Fields and codes

// A token that is mostly digits with OCR letters among them, written in digits.
QString repairDigitToken(const QString& token);
// Each single-space token of the text repaired.
QString repairDigitTokens(const QString& text);
// n digits spread over at most four consecutive tokens that hold nothing else.
std::optional<QString> findDigitGroup(const QString& text, int n);
std::optional<QString> nineDigitFor(const OcrDocument& doc, const QRegularExpression& label);
std::optional<QString> extractBsnr(const OcrDocument& doc);
std::optional<QString> extractLanr(const OcrDocument& doc);
std::optional<QString> extractInsuranceNumber(const OcrDocument& doc);
std::optional<QString> extractCaseNumber(const OcrDocument& doc);
std::optional<QString> extractIcd10(const OcrDocument& doc);
std::optional<QString> extractIndicationKey(const OcrDocument& doc);
std::optional<std::pair<int, int>> extractFrequency(const OcrDocument& doc);
bool isUrgent(const OcrDocument& doc);
std::optional<int> extractAppointmentCount(const OcrDocument& doc);

struct ScannedTreatment {
    QString shortName;
    int count = 0;
    friend bool operator==(const ScannedTreatment&, const ScannedTreatment&) = default;
};
std::vector<ScannedTreatment> extractTreatments(const OcrDocument& doc);
// The statutory short name of a treatment description, or none for noise, streets and postal codes.
std::optional<QString> matchTreatmentName(const QString& description);
std::optional<QString> extractDiagnosis(const OcrDocument& doc);

// ---- Persons, stamp and addresses

struct PatientName {
    QString firstName;
    QString lastName;
    int lineIndex = 0;
};
struct AddressBlock {
    QString street;
    QString houseNumber;
    QString zipCode;
    QString city;
    int zipLineIndex = 0;
    int firstLineIndex = 0;
};
QString cleanPersonName(const QString& text);
bool looksLikeNameLine(const QString& text);
std::optional<PatientName> splitPersonName(const QString& text, bool lastNameFirst);
std::optional<PatientName> extractPatientName(const OcrDocument& doc);
QStringList extractDoctors(const OcrDocument& doc);
// office_phone and office_fax.
void extractStampContact(const OcrDocument& doc, Json& fields);
std::vector<AddressBlock> findAddressBlocks(const OcrDocument& doc);
bool looksLikeStreet(const QString& text);
std::pair<QString, QString> splitStreetAndNumber(const QString& text);
bool hasStampMarkerNear(const OcrDocument& doc, int k);
// The patient's and the practice's address and the practice's name.
void extractAddresses(const OcrDocument& doc, std::optional<int> nameLine, Json& fields);

// ---- Dates, insurer, form type and score

struct PrescriptionDates {
    std::optional<QDate> issueDate;
    std::optional<QDate> birthDate;
    std::optional<QDate> accidentDate;
};
PrescriptionDates extractDates(const OcrDocument& doc, const QDateTime& now);
std::optional<QString> cleanInsurer(const QString& text);
std::optional<QString> extractInsuranceCompany(const OcrDocument& doc);
std::optional<QString> detectFormType(const OcrDocument& doc);
std::optional<QString> detectInsuranceType(const OcrDocument& doc, const std::optional<QString>& formType);
QStringList matchKeywords(const QString& normalizedText);
int score(const OcrDocument& doc, bool issueDate, bool treatments, bool nameOrBirthDate, int keywordCount);

}  // namespace halvex::prescription_ocr
