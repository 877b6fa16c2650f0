// The patient list's search per keystroke: a two-word query typed one character at a time through
// applyPatientFilter (folded tokens, all fields, phone digits) over 10,000 generated patients, against a
// plain case-insensitive substring scan of the same names. The search texts are prepared once per
// list and the search of the keystroke before is carried over, as the view models do. Counters: filter and scan time per keystroke, ratio = filter ÷ scan.
#include "core/clock.h"
#include "data/utils/patient_utils.h"

#include <QTime>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace halvex;

namespace {

std::vector<PatientWithDetails> generatedPatients(int count) {
    static const char16_t* firsts[] = {u"Jürgen", u"Jörg",  u"Ülker", u"Günther", u"Lena",  u"Marie-Luise",
                                       u"Björn",  u"Søren", u"Ayşe",  u"Paweł",   u"Thomas", u"Käthe"};
    static const char16_t* lasts[] = {u"Müller", u"Groß",   u"Weiß",   u"Schäfer", u"Bäcker", u"Öztürk",
                                      u"Krüger", u"Straßer", u"Wagner", u"Becker", u"Hoffmann", u"Kowalski",
                                      u"Berg",   u"Mueller", u"Fuß",    u"Zöller"};
    static const char16_t* streets[] = {u"Lindenstraße", u"Hauptstraße", u"Am Anger", u"Rosenweg", u"Gartenstraße"};
    static const char16_t* cities[] = {u"München", u"Würzburg", u"Göttingen", u"Düsseldorf", u"Köln"};
    std::vector<PatientWithDetails> out;
    out.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        Patient p;
        p.id = i + 1;
        p.officeId = 1;
        p.firstName = QString::fromUtf16(firsts[i % 12]);
        p.lastName = QString::fromUtf16(lasts[(i / 12) % 16]) + (i % 3 ? QString() : u"-%1"_qs.arg(i % 97));
        p.street = QString::fromUtf16(streets[i % 5]);
        p.houseNumber = QString::number(i % 120 + 1);
        p.zip = u"%1"_qs.arg(80000 + (i * 37) % 9999, 5, 10, QChar(u'0'));
        p.city = QString::fromUtf16(cities[i % 5]);
        p.birthDate = Timestamp::localMidnight(QDate(1930 + i % 80, i % 12 + 1, i % 28 + 1));
        p.phoneNumber = u"0%1 %2-%3"_qs.arg(170 + i % 9).arg(1000 + (i * 7) % 9000).arg(100 + i % 900);
        p.email = u"patient%1@beispiel.de"_qs.arg(i);
        if (i % 10 == 0)
            p.previousNames = u"[{\"first_name\":\"%1\",\"last_name\":\"Früher%2\"}]"_qs.arg(p.firstName).arg(i % 50);
        out.push_back({.patient = p});
    }
    return out;
}

void BM_PatientSearchPerKeystroke(benchmark::State& state) {
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 3, 13), QTime(9, 0)));
    const auto patients = generatedPatients(10'000);
    const auto texts = patientSearchTexts(patients);
    PatientFilterMemo memo;
    std::vector<QString> names;
    for (const auto& p : patients) names.push_back(p.patient.formattedName());
    const QString query = u"müller jürg"_qs;
    using Clock = std::chrono::steady_clock;
    Clock::duration filterTime{}, scanTime{};
    std::size_t keys = 0, found = 0;
    for (auto _ : state) {
        for (qsizetype n = 1; n <= query.size(); ++n) {
            const QString typed = query.left(n);
            const auto a = Clock::now();
            const auto hits = applyPatientFilter(patients, typed, false, false, {}, &texts, &memo);
            const auto b = Clock::now();
            std::size_t plain = 0;
            for (const QString& name : names) plain += name.contains(typed, Qt::CaseInsensitive);
            const auto c = Clock::now();
            benchmark::DoNotOptimize(plain);
            filterTime += b - a;
            scanTime += c - b;
            found += hits.size();
            ++keys;
        }
    }
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    state.counters["filter_ms_per_key"] = ms(filterTime) / double(keys);
    state.counters["scan_ms_per_key"] = ms(scanTime) / double(keys);
    state.counters["ratio"] = ms(filterTime) / ms(scanTime);
    state.counters["hits_per_key"] = double(found) / double(keys);
}
BENCHMARK(BM_PatientSearchPerKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
