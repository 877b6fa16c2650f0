#pragma once

#include "data/entities/db/base_entity.h"

namespace halvex::test {

// What a statutory prescription form for Jürgen Müller, drawn or as recognised lines, holds: the scan data map
// a reader writes for it, in its key order (without the signature, which recognition cannot tell).
inline Json statutoryPrescriptionFields() {
    return {
        {"prescription_form_type", "statutory"},
        {"insurance_type", "Gesetzlich"},
        {"insurance_company", "AOK"},
        {"date", "10.06.2026"},
        {"birth_date", "12.03.1962"},
        {"first_name", "Jürgen"},
        {"last_name", "Müller"},
        {"patient_street", "Hauptstraße"},
        {"patient_house_number", "5"},
        {"patient_zip_code", "79098"},
        {"patient_city", "Freiburg"},
        {"office_street", "Bahnhofstr."},
        {"office_house_number", "12a"},
        {"office_zip_code", "79100"},
        {"office_city", "Freiburg"},
        {"office_name", "Gemeinschaftspraxis am Park"},
        {"treatments", Json::array({Json{{"short_name", "KG"}, {"count", 10}}})},
        {"number_of_appointments", 10},
        {"diagnosis", "Lumbalgie"},
        {"doctor", "Dr. med. Anna Weiß"},
        {"office_phone", "0761 123456"},
        {"office_fax", "0761 123457"},
        {"icd10_code", "M54.5"},
        {"indication_key", "WS2"},
        {"doctor_bsnr", "123456789"},
        {"doctor_lanr", "987654321"},
        {"insurance_number", "A123456789"},
        {"frequency_per_week_min", 2},
        {"frequency_per_week_max", 3},
        {"urgent", true},
    };
}

}  // namespace halvex::test
