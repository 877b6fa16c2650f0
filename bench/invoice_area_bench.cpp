// The invoice area of an older practice: 20,000 invoices over 8,000 prescriptions (6 appointments each),
// 5,000 patients and a reminder for every fourth invoice. Measured: a new invoice list (both invoice
// lists, the billable list and every row's pill, next step and texts with one "now"), one search over all
// invoices, and the pills of the whole waiting list once the rows stand. No invoice has a public number,
// so every number is derived from the local creation month (the dearer case).
// Measured on the shared build machine (load about 23): a new list of 5,000 invoices 26 ms CPU, of 20,000
// 89 ms (linear; the local-time conversions of the numbers and due dates are half of it); a search over
// 20,000 invoices 1.6 ms; the pills of the waiting list (13,334 rows) 0.9 ms.
#include "ui/office/screens/invoice/invoice_view_model.h"

#include <benchmark/benchmark.h>

using namespace halvex;

namespace {

constexpr qint64 kDay = 86'400'000'000;

struct Practice {
    std::vector<PrescriptionWithDetails> prescriptions;
    std::vector<Invoice> invoices;
    std::vector<Patient> patients;
    std::vector<SentEmail> mails;
};

Practice practice(int invoices) {
    Practice p;
    const Timestamp now = Timestamp::fromQDateTime(QDateTime::currentDateTime());
    for (qint64 i = 1; i <= 5000; ++i) {
        Patient x;
        x.id = i, x.firstName = u"Vorname%1"_qs.arg(i), x.lastName = u"Nachname%1"_qs.arg(i);
        p.patients.push_back(x);
    }
    for (qint64 i = 1; i <= 8000; ++i) {
        PrescriptionWithDetails d;
        d.prescription.id = i, d.prescription.patientId = i % 5000 + 1, d.prescription.numberOfAppointments = 6;
        d.prescription.createdAt = now.addMicros(-(i % 700) * kDay);
        d.prescription.firstName = u"Vorname%1"_qs.arg(i % 5000 + 1), d.prescription.lastName = u"Nachname"_qs;
        for (qint64 k = 0; k < 6; ++k) {
            Appointment a;
            a.id = i * 10 + k, a.prescriptionId = i, a.status = u"completed"_qs;
            a.start = d.prescription.createdAt.addMicros(k * 7 * kDay), a.end = a.start.addMicros(kDay / 48);
            d.appointments.push_back(a);
        }
        p.prescriptions.push_back(std::move(d));
    }
    for (qint64 i = 1; i <= invoices; ++i) {
        Invoice inv;
        inv.id = i, inv.patientId = i % 5000 + 1, inv.prescriptionId = i % 8000 + 1, inv.totalCents = 4500 + i % 100;
        inv.createdAt = now.addMicros(-(i % 720) * kDay), inv.status = i % 3 ? u"issued"_qs : u"paid"_qs;
        inv.type = u"prescription"_qs;
        p.invoices.push_back(inv);
        if (i % 4 == 0) {
            SentEmail m;
            m.id = i, m.templateIdentifier = u"invoice_reminder"_qs, m.metadata = {{"invoice_id", i}};
            m.createdAt = inv.createdAt.addMicros(20 * kDay);
            p.mails.push_back(m);
        }
    }
    return p;
}

struct Area {
    Stream<std::vector<PrescriptionWithDetails>> prescriptions = Stream<std::vector<PrescriptionWithDetails>>::replaying();
    Stream<std::vector<Invoice>> invoices = Stream<std::vector<Invoice>>::replaying();
    Stream<std::vector<Patient>> patients = Stream<std::vector<Patient>>::replaying();
    Stream<std::vector<SentEmail>> mails = Stream<std::vector<SentEmail>>::replaying();
    ManualTimerSource timers;
    std::unique_ptr<InvoiceViewModel> vm;

    explicit Area(const Practice& p) {
        prescriptions.add(p.prescriptions);
        patients.add(p.patients);
        mails.add(p.mails);
        vm = std::make_unique<InvoiceViewModel>(InvoiceViewModel::Dependencies{
            .prescriptions = prescriptions, .invoices = invoices, .patients = patients, .sentEmails = mails, .timers = &timers});
    }
};

void BM_InvoiceAreaNewInvoiceList(benchmark::State& state) {
    const Practice p = practice(int(state.range(0)));
    Area area(p);
    for (auto _ : state) {
        area.invoices.add(p.invoices);
        benchmark::DoNotOptimize(area.vm->invoiceStatusPill(area.vm->state().openInvoices[0]));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_InvoiceAreaNewInvoiceList)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_InvoiceAreaSearch(benchmark::State& state) {
    const Practice p = practice(20000);
    Area area(p);
    area.invoices.add(p.invoices);
    const std::vector<Invoice> open = area.vm->state().openInvoices.items();
    area.vm->searchController()->setText(u"nachname42"_qs);
    area.vm->filterInvoices(open);  // the search texts of the rows
    for (auto _ : state) benchmark::DoNotOptimize(area.vm->filterInvoices(open));
}
BENCHMARK(BM_InvoiceAreaSearch)->Unit(benchmark::kMillisecond);

void BM_InvoiceAreaPillsOfTheWaitingList(benchmark::State& state) {
    const Practice p = practice(20000);
    Area area(p);
    area.invoices.add(p.invoices);
    const std::vector<Invoice> open = area.vm->state().openInvoices.items();
    for (auto _ : state)
        for (const Invoice& i : open) benchmark::DoNotOptimize(area.vm->invoiceStatusPill(i));
}
BENCHMARK(BM_InvoiceAreaPillsOfTheWaitingList)->Unit(benchmark::kMillisecond);

}  // namespace
