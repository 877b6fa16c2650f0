// The sent-mail list of a practice with 100,000 mails over three years, a quarter of them statistics
// mailings in batches (half with a batch key, half chained by send time), 3,000 patients: the rows as
// the messages view model derives them on one search keystroke (grouping, the chosen sort, the search),
// against one stable sort of the mails by send time, which any newest-first list needs (the copy of the
// cached list included on both sides). Goal: ratio at most 3. Measured on the shared build machine under
// load: 440 to 670 ms against 225 to 250 ms, ratio 2.0 to 2.9.
#include "ui/office/screens/communication/communication_lists.h"

#include <QElapsedTimer>

#include <algorithm>
#include <random>

#include <benchmark/benchmark.h>

using namespace halvex;

namespace {

constexpr int kMails = 100000;
constexpr int kPatients = 3000;

std::vector<Patient> patients() {
    static const char16_t* first[] = {u"Anna", u"Jonas", u"Lea", u"Tim", u"Özge", u"Paul", u"Mia", u"Ben"};
    static const char16_t* last[] = {u"Berger", u"Keller", u"Wagner", u"Schulz", u"Öztürk", u"Brandt", u"Engel", u"Roth"};
    std::vector<Patient> out;
    for (int i = 1; i <= kPatients; ++i) {
        Patient p;
        p.id = i, p.firstName = QString::fromUtf16(first[i % 8]), p.lastName = QString::fromUtf16(last[(i / 8) % 8]) + QString::number(i);
        out.push_back(p);
    }
    return out;
}

std::vector<SentEmail> mails() {
    std::mt19937 random(7);
    const Timestamp start = Timestamp::utcFromParts(QDate(2023, 1, 1), QTime(8, 0));
    const qint64 span = qint64(3) * 365 * 24 * 3600;
    std::vector<SentEmail> out;
    out.reserve(kMails);
    qint64 id = 1;
    int batch = 0;
    while (int(out.size()) < kMails * 3 / 4) {
        SentEmail m;
        m.id = id++, m.officeId = 1, m.patientId = 1 + qint64(random() % kPatients);
        m.createdAt = start.addMicros(qint64(random() % span) * 1'000'000);
        m.sentAt = m.createdAt;
        m.status = random() % 40 == 0 ? u"failed"_qs : u"sent"_qs;
        m.provider = u"resend"_qs;
        m.templateIdentifier = u"invoice"_qs, m.templateTitle = u"Rechnung"_qs;
        m.subject = u"Ihre Rechnung "_qs + QString::number(id);
        m.recipientEmail = u"patient"_qs + QString::number(*m.patientId) + u"@example.org"_qs;
        m.metadata = Json{{"invoice_id", id}};
        out.push_back(std::move(m));
    }
    // Mailings of 100 mails each, one second apart.
    while (int(out.size()) < kMails) {
        const Timestamp at = start.addMicros(qint64(random() % span) * 1'000'000);
        const bool keyed = batch % 2 == 0;
        for (int i = 0; i < 100 && int(out.size()) < kMails; ++i) {
            SentEmail m;
            m.id = id++, m.officeId = 1, m.patientId = 1 + qint64(random() % kPatients);
            m.createdAt = at.addMicros(-qint64(i) * 1'000'000);
            m.sentAt = m.createdAt;
            m.status = u"sent"_qs, m.provider = u"resend"_qs;
            m.templateIdentifier = u"statistics_direct_send"_qs;
            m.subject = u"Neuigkeiten aus der Praxis"_qs;
            m.recipientEmail = u"patient"_qs + QString::number(*m.patientId) + u"@example.org"_qs;
            if (keyed) m.metadata = Json{{"batch_id", "batch-" + std::to_string(batch)}};
            out.push_back(std::move(m));
        }
        ++batch;
    }
    // The cache hands them out newest created first.
    std::sort(out.begin(), out.end(), [](const SentEmail& a, const SentEmail& b) { return a.createdAt > b.createdAt; });
    return out;
}

template <typename F>
double fastestMs(F&& f, int rounds) {
    double best = 1e12;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

void BM_SentMailListDerivationVsSort(benchmark::State& state) {
    const std::vector<Patient> people = patients();
    const std::vector<SentEmail> all = mails();
    double derive = 0, sort = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        derive = fastestMs(
            [&] {
                // What one keystroke costs: the index, the grouped and sorted rows, the search over them.
                const PatientIndex index = indexPatients(people);
                auto entries = sentEmailEntries(all, index, SentEmailSort{.column = u"patient"_qs, .ascending = true});
                rows = filterSentEmailEntries(std::move(entries), u"keller"_qs).size();
                benchmark::DoNotOptimize(rows);
            },
            5);
        sort = fastestMs(
            [&] {
                std::vector<SentEmail> copy = all;
                std::stable_sort(copy.begin(), copy.end(), [](const SentEmail& a, const SentEmail& b) {
                    return sendTimeOf(a) > sendTimeOf(b);
                });
                benchmark::DoNotOptimize(copy.data());
            },
            5);
    }
    state.counters["derivation_ms"] = derive;
    state.counters["sort_ms"] = sort;
    state.counters["ratio"] = derive / sort;
    state.counters["rows_found"] = double(rows);
}

}  // namespace

BENCHMARK(BM_SentMailListDerivationVsSort)->Unit(benchmark::kMillisecond)->Iterations(1);
