/*
 * Times how fast Patient::fromJson turns JSON rows back into Patient objects. The rows come from
 * Patient::toJson on generated patients, so both directions must agree on the row format, and they
 * are built before the timed loop so that only reading is measured.
 */
#include "data/entities/db/patient.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace halvex;

namespace {

std::vector<Json> encipheredPatientRows(int n) {
    std::vector<Json> rows;
    rows.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const QString k = QString::number(i);
        // The values follow from i, so each run uses the same patients. Days stay within 1 to 28,
        // which keeps the date valid in any month: i = 59 gives 1969-12-04.
        const Patient p{
            .id = i + 1,
            .gender = u"female"_qs,
            .location = u"52.52,13.405"_qs,
            .firstName = u"Anna "_qs + k,
            .lastName = u"Müller-Lüdenscheidt "_qs + k,
            .street = u"Hauptstraße"_qs,
            .houseNumber = k,
            .zip = u"10115"_qs,
            .city = u"Berlin"_qs,
            .phoneNumber = u"030 123 "_qs + k,
            .email = u"anna"_qs + k + u"@example.de"_qs,
            .notes = u"Knieschmerzen rechts seit drei Wochen, Treppensteigen schwierig."_qs,
            .insuranceType = u"law"_qs,
            .availability = u"Mo–Mi vormittags"_qs,
            .birthDate = Timestamp::localMidnight(QDate(1960 + i % 50, 1 + i % 12, 1 + i % 28)),
            .officeId = 1,
            .doctor = u"Dr. med. Hausarzt"_qs,
            .insuranceCompany = u"AOK Nordost"_qs,
            .insuranceNumber = u"A"_qs + k.rightJustified(9, u'0'),
            .previousNames =
                uR"([{"first_name":"Anna","last_name":"Schmidt","changed_at":"2020-01-01T10:00:00.000Z"}])"_qs,
        };
        rows.push_back(p.toJson());
    }
    return rows;
}

// Reading 2,000 enciphered backend rows of patients (field decryption included).
void BM_PatientFromJsonDecrypting2000(benchmark::State& state) {
    const auto rows = encipheredPatientRows(2000);
    for (auto _ : state) {
        for (const auto& r : rows) benchmark::DoNotOptimize(Patient::fromJson(r));
    }
    // Counts rows rather than passes, so the report gives rows per second: 3 iterations count as
    // 6,000 items.
    state.SetItemsProcessed(state.iterations() * std::int64_t(rows.size()));
}
BENCHMARK(BM_PatientFromJsonDecrypting2000)->Unit(benchmark::kMillisecond);

}  // namespace
