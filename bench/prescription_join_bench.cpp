// The list join of the prescription read model: prescriptions with their treatment links, appointments
// and treatments, at growing practice sizes (10 links and 6 appointments per 5 prescriptions, 200
// treatments). Linear growth is the expectation.
// Measured on the shared 4-core build machine (load about 20): 1,000 prescriptions 0.54 ms CPU, 4,096
// 2.6 ms, 16,384 24 ms, 64,000 143 ms; above a few thousand the copies of the records leave the caches.
#include "data/services/prescriptions/prescription_service.h"

#include <benchmark/benchmark.h>

using namespace halvex;

namespace {

struct Tables {
    std::vector<Prescription> prescriptions;
    std::vector<PrescriptionTreatment> links;
    std::vector<Appointment> appointments;
    std::vector<Treatment> treatments;
};

Tables tables(int prescriptions) {
    Tables t;
    for (qint64 i = 1; i <= 200; ++i) {
        Treatment tr;
        tr.id = i, tr.name = u"Behandlung %1"_qs.arg(i);
        t.treatments.push_back(tr);
    }
    for (qint64 i = 1; i <= prescriptions; ++i) {
        Prescription p;
        p.id = i;
        t.prescriptions.push_back(p);
        for (qint64 k = 0; k < 2; ++k) {
            PrescriptionTreatment l;
            l.prescriptionId = i, l.treatmentId = (i * 7 + k) % 200 + 1, l.count = 6;
            t.links.push_back(l);
        }
    }
    for (qint64 i = 1; i <= qint64(prescriptions) * 6 / 5; ++i) {
        Appointment a;
        a.id = i, a.prescriptionId = (i * 13) % prescriptions + 1;
        t.appointments.push_back(a);
    }
    return t;
}

void BM_PrescriptionListJoin(benchmark::State& state) {
    const Tables t = tables(int(state.range(0)));
    for (auto _ : state) {
        auto joined = joinPrescriptionsWithDetails(t.prescriptions, t.links, t.appointments, t.treatments);
        benchmark::DoNotOptimize(joined);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PrescriptionListJoin)->RangeMultiplier(4)->Range(1000, 64000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
