/*
 * Turns the recognised lines of one page into the field map of a scan result. The parser drops
 * blank lines, builds one OcrDocument from the rest and hands it to the extractors, which read
 * that document and not the raw recognition. A missing or empty finding leaves its key out of the
 * map. The current time is read once per page, and the score comes last because it looks at the
 * finished fields.
 */
#include "data/services/prescription_scan/prescription_ocr_parser.h"

#include "core/clock.h"
#include "data/services/prescription_scan/prescription_ocr_rules.h"
#include "utils/german_date_parsing.h"

namespace halvex {

// An empty function, which is also the header's default, selects the application clock in local
// time, so m_now can be called without a check.
PrescriptionOcrParser::PrescriptionOcrParser(std::function<QDateTime()> now)
    : m_now(now ? std::move(now) : [] { return Clock::now().toQDateTime().toLocalTime(); }) {}

PrescriptionOcrParseResult PrescriptionOcrParser::parse(const OcrResult& recognition) const {
    using namespace prescription_ocr;
    // Line indices passed between extractors, such as the patient's name line, count these kept
    // lines, not those of the recognition.
    std::vector<OcrLine> kept;
    for (const OcrLine& l : recognition.lines)
        if (!l.text.trimmed().isEmpty()) kept.push_back(l);
    if (kept.empty()) return {};
    const OcrDocument doc(std::move(kept));
    const QDateTime now = m_now();
    PrescriptionOcrParseResult result;
    Json& fields = result.fields;
    const auto put = [&](const char* key, const std::optional<QString>& value) {
        if (value && !value->isEmpty()) fields[key] = value->toStdString();
    };

    result.keywords = matchKeywords(doc.normalizedText());
    const std::optional<QString> formType = detectFormType(doc);
    put("prescription_form_type", formType);
    put("insurance_type", detectInsuranceType(doc, formType));
    put("insurance_company", extractInsuranceCompany(doc));

    const PrescriptionDates dates = extractDates(doc, now);
    const auto putDate = [&](const char* key, const std::optional<QDate>& date) {
        if (date) fields[key] = formatGermanDate(*date).toStdString();
    };
    putDate("date", dates.issueDate);
    putDate("birth_date", dates.birthDate);
    putDate("accident_date", dates.accidentDate);

    const std::optional<PatientName> name = extractPatientName(doc);
    if (name) {
        put("first_name", name->firstName);
        put("last_name", name->lastName);
    }
    // Needs the name first, because its line index tells which address block is the patient's;
    // without a name no block is taken for the patient.
    extractAddresses(doc, name ? std::optional(name->lineIndex) : std::nullopt, fields);

    const std::vector<ScannedTreatment> treatments = extractTreatments(doc);
    if (!treatments.empty()) {
        Json list = Json::array();
        // Counts of 6 and 10 give 10 appointments: the largest count is used, not the sum.
        int most = 0;
        for (const ScannedTreatment& t : treatments) {
            list.push_back(Json{{"short_name", t.shortName.toStdString()}, {"count", t.count}});
            most = std::max(most, t.count);
        }
        fields["treatments"] = std::move(list);
        fields["number_of_appointments"] = most;
    } else if (const auto count = extractAppointmentCount(doc)) {
        fields["number_of_appointments"] = *count;
    }
    put("diagnosis", extractDiagnosis(doc));

    const QStringList doctors = extractDoctors(doc);
    if (!doctors.isEmpty()) put("doctor", doctors[0]);
    if (doctors.size() > 1) put("additional_doctor", doctors[1]);
    extractStampContact(doc, fields);

    put("icd10_code", extractIcd10(doc));
    put("indication_key", extractIndicationKey(doc));
    put("doctor_bsnr", extractBsnr(doc));
    put("doctor_lanr", extractLanr(doc));
    put("insurance_number", extractInsuranceNumber(doc));
    if (const auto frequency = extractFrequency(doc)) {
        fields["frequency_per_week_min"] = frequency->first;
        fields["frequency_per_week_max"] = frequency->second;
    }
    if (isUrgent(doc)) fields["urgent"] = true;
    put("case_number", extractCaseNumber(doc));
    // Stays after the extractors, because it is added only when something else was read; otherwise
    // a page without findings would get a non-empty map.
    if (!fields.empty()) fields["doctor_signature_present"] = "unknown";

    result.score = score(doc, dates.issueDate.has_value(), !treatments.empty(),
                         fields.contains("last_name") || dates.birthDate.has_value(), int(result.keywords.size()));
    result.plausible = result.score >= 24;
    return result;
}

}  // namespace halvex
