/*
 * Sets up real services on a local cache and hands their streams to the view model under test. A
 * test writes rows with the add methods, which wait for each write, and calls open(), which
 * collects the dependencies and attaches a context object. Time stands at kNow, so ages and
 * deadlines come out the same on each run. Alerts and toasts are recorded for the test to check,
 * and the billing computation can be held back to test late answers. The view model keeps pointers
 * into the harness, so it has to be destroyed first.
 */
#pragma once

// The invoice area's view model over a real encrypted cache with scripted rows and a fixed clock, for
// the area's unit tests: the services the registry would give, the rows each case needs, and helpers.
#include "ui/office/screens/invoice/invoice_view_model.h"

#include "core/clock.h"
#include "data/billing/bank_transaction_service.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/bank_transaction_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/invoice_item_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/database/daos/sent_email_dao.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/gkv_billing/gkv_billing_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "test_support/fixed_office_service.h"
#include "test_support/local_sync_services.h"
#include "test_support/lock_states.h"
#include "test_support/recording_toasts.h"

#include <QTime>

#include <functional>
#include <memory>
#include <vector>

namespace halvex {
namespace {

using namespace halvex::test;

const QDate kToday(2026, 6, 17);  // a Wednesday
Timestamp at(const QDate& d, int hour = 10, int minute = 0) { return Timestamp::localFromParts(d, QTime(hour, minute)); }
const Timestamp kNow = at(kToday, 12);
// Timestamps are moved in microseconds: 60 s are 60,000,000. A day is 86,400,000,000, too large
// for 32 bits.
constexpr qint64 kMinute = 60'000'000;
constexpr qint64 kDay = 24 * 60 * kMinute;
// Steps of exactly 24 hours, not calendar days: 3 gives 14 June at 12:00, but across a clock
// change the local hour shifts.
Timestamp daysBeforeNow(qint64 days) { return kNow.addMicros(-days * kDay); }

// The real billing computation, counted, optionally held until a gate opens: before it reads the cache
// (`gate`), or with its result (`resultGate`, as a slow computation over a large cache answers late).
struct CountingGkv : GkvBillingService {
    GkvBillingServiceImpl real;
    // Counted at the start of a computation, `finished` just before its result is returned; while
    // one is held, the two differ by one.
    int computations = 0;
    int finished = 0;
    std::optional<Stream<bool>> gate;
    std::optional<Stream<bool>> resultGate;
    CountingGkv(UniversalEntityService& e, OfficeService& o, db::AppointmentTreatmentDao& l) : real(e, o, l) {}
    QCoro::Task<std::vector<GkvBillablePrescription>> computeBillable() override {
        ++computations;
        // Copied at the start, so a test can change or clear resultGate for the next computation
        // while this one stays held. That lets a later computation answer before an earlier one.
        std::optional<Stream<bool>> heldResult = resultGate;
        // Waiting before the real call means that rows written in the meantime are still part of
        // the result.
        if (gate) co_await gate->first();
        std::vector<GkvBillablePrescription> out = co_await real.computeBillable();
        if (heldResult) co_await heldResult->first();
        ++finished;
        co_return out;
    }
    QCoro::Task<std::optional<GkvCreatedRun>> createRun(std::vector<GkvBillablePrescription> p) override {
        return real.createRun(std::move(p));
    }
    QCoro::Task<std::vector<GkvBillingRun>> loadRuns() override { return real.loadRuns(); }
    QCoro::Task<bool> updateRunStatus(GkvBillingRun run, QString status) override {
        return real.updateRunStatus(std::move(run), std::move(status));
    }
    QCoro::Task<QString> rebuildCsv(GkvBillingRun run) override { return real.rebuildCsv(std::move(run)); }
};

// Differs from the admin's state only in the effective role.
AppLockState therapistSignedIn() {
    AppLockState s = adminSignedIn();
    s.effectiveRole = UserRole::therapist;
    return s;
}

// Member order matters: services take references to members declared above them, such as `store`,
// `officeId` and `lock`, and are destroyed before them. Moving one up would hand it an object that
// does not exist yet.
struct Harness : LocalSyncServices {
    ScopedFixedClock clock{kNow};
    AppointmentEventStore store;
    AppointmentServiceImpl appointments{entities, links, details, db->appointmentDao(), store};
    PrescriptionServiceImpl prescriptions{entities, links, details};
    BankTransactionServiceImpl bank{entities};
    InvoiceSeenStateService seen{*db};
    FixedOffice officeId;
    CountingGkv gkv{entities, officeId, db->appointmentTreatmentDao()};
    Stream<AppLockState> lock = Stream<AppLockState>::replaying();
    PermissionService permissions{Stream<AppLockState>(lock), std::nullopt};
    RecordingToasts toasts;
    ManualTimerSource timers;
    QObject screen;
    std::vector<DialogAlertArgs> alerts;
    // What each alert answers; nullopt stands for an alert closed without an answer.
    std::optional<bool> alertAnswer = true;
    // One counter for all tables, so no two added rows share an id. It starts well above the fixed
    // id 1 used for office, therapist and default patient.
    qint64 nextId = 100;

    Harness() {
        // The same office id that the add methods write into their rows.
        officeId.id = 1;
        lock.add(adminSignedIn());
    }
    // The seen state's start and its marks (started, not awaited, by the view models that went) finish
    // before the service and the cache go: the cache's worker drained, then a while without events.
    ~Harness() {
        spinUntil([this] { return seen.observeSnapshot().lastValue().has_value(); }, 20000);
        sql(u"SELECT 1"_qs);
        spinFor(300);
    }

    // Each call observes the streams anew. A test can replace single fields, for example
    // `invoices` by a failing stream, before passing the result to open().
    InvoiceViewModel::Dependencies deps() {
        return {.prescriptions = prescriptions.observePrescriptionsWithDetails(),
                .appointments = appointments.observeAppointmentsWithDetails(),
                .invoices = entities.observe<Invoice>(),
                .patients = entities.observeAllIncludingDeleted<Patient>(),
                .bankTransactions = bank.observeBankTransactions(),
                .sentEmails = entities.observe<SentEmail>(),
                .office = db->officeDao().watchOffice(),
                .seenState = seen.observeSnapshot(),
                .permissions = permissions.observe(),
                .gkvBillingRuns = entities.observe<GkvBillingRun>(),
                .gkvBilling = &gkv,
                .entities = &entities,
                .backend = &client,
                .seen = &seen,
                .invoiceItems = &db->invoiceItemDao(),
                .settings = std::make_shared<OfficeSettingsWriter>(entities, db->officeDao(), officeId),
                .alert = [this](DialogAlertArgs args) -> QCoro::Task<std::optional<bool>> {
                    // The answer is read when the alert is asked, so a test can change it between
                    // two alerts.
                    alerts.push_back(args);
                    co_return std::optional<bool>(alertAnswer);
                },
                .toast = &toasts,
                .timers = &timers};
    }
    std::unique_ptr<InvoiceViewModel> open(InvoiceViewModel::Dependencies d) {
        auto vm = std::make_unique<InvoiceViewModel>(std::move(d));
        vm->attachContext(&screen);
        return vm;
    }
    std::unique_ptr<InvoiceViewModel> open() { return open(deps()); }

    // A deleted patient still reaches the view model, because deps() observes patients including
    // deleted ones.
    qint64 addPatient(const char* first, const char* last, bool deleted = false) {
        Patient p;
        p.id = nextId++, p.officeId = 1, p.firstName = QString::fromUtf8(first), p.lastName = QString::fromUtf8(last);
        p.deleted = deleted;
        await(db->patientsDao().insertOrUpdate(p));
        return *p.id;
    }
    // A self-paid prescription of a new patient; `edit` sets what the case needs.
    Prescription addPrescription(const std::function<void(Prescription&)>& edit = {}) {
        Prescription r;
        // Takes two ids: in a new harness the prescription gets 100 and its patient 101.
        r.id = nextId++, r.officeId = 1, r.patientId = addPatient("Lena", "Wagner");
        r.createdAt = at(kToday.addMonths(-6));
        r.insuredType = u"selfPayer"_qs;
        r.numberOfAppointments = 10;
        r.firstName = u"Lena"_qs, r.lastName = u"Wagner"_qs;
        // Runs after the defaults and before the write, so it can override any of them; the new
        // patient is already stored by then.
        if (edit) edit(r);
        await(db->prescriptionDao().insertOrUpdate(r));
        return r;
    }
    void addAppointment(const Prescription& r, const Timestamp& start, const char* status = "completed") {
        Appointment a;
        a.id = nextId++, a.officeId = 1, a.patientId = r.patientId.value_or(0), a.therapistId = 1, a.prescriptionId = r.id;
        a.start = start, a.end = start.addMicros(30 * kMinute), a.status = QString::fromUtf8(status);
        await(db->appointmentDao().insertOrUpdate(a));
    }
    // Weekly steps back from `last`: with n = 3 and 17 June the appointments fall on 17, 10 and 3
    // June. With n = 0 nothing is written.
    void addAppointments(const Prescription& r, int n, const Timestamp& last, const char* status = "completed") {
        for (int i = 0; i < n; ++i) addAppointment(r, last.addMicros(-i * 7 * kDay), status);
    }
    Invoice addInvoice(const std::function<void(Invoice&)>& edit = {}) {
        Invoice i;
        // Patient 1 is not created here; a case that needs the patient's name sets patientId from
        // addPatient.
        i.id = nextId++, i.officeId = 1, i.patientId = 1, i.createdAt = daysBeforeNow(3);
        i.payerType = u"self_pay"_qs, i.type = u"prescription"_qs, i.status = u"issued"_qs, i.currency = u"EUR"_qs;
        i.totalCents = 12000;
        if (edit) edit(i);
        await(db->invoiceDao().insertOrUpdate(i));
        return i;
    }
    void addMail(const char* kind, const std::function<void(SentEmail&)>& edit) {
        SentEmail e;
        e.id = nextId++, e.officeId = 1, e.templateIdentifier = QString::fromUtf8(kind), e.status = u"sent"_qs;
        // updatedAt is copied before `edit` runs, so an edit that moves createdAt has to move
        // updatedAt as well.
        e.provider = u"resend"_qs, e.createdAt = daysBeforeNow(30), e.updatedAt = e.createdAt;
        edit(e);
        await(db->sentEmailDao().insertOrUpdate(e));
    }
    // The amount is in euros while invoices count cents: 120.0 matches the default totalCents of
    // 12000.
    void addReceipt(qint64 invoiceId, double euros, const char* status = "matched") {
        BankTransaction t;
        t.id = nextId++, t.officeId = 1, t.externalId = QString::number(*t.id), t.matchedInvoiceId = invoiceId;
        t.matchingStatus = QString::fromUtf8(status), t.amount = euros, t.currency = u"EUR"_qs;
        t.bookingDate = t.valueDate = Timestamp::localMidnight(kToday.addDays(-1));
        t.createdAt = t.updatedAt = kNow;
        await(db->bankTransactionDao().insertOrUpdate(t));
    }
    // Starts from a blank office on each call, so `edit` must set all that the case needs, even
    // after an earlier call.
    void setOffice(const std::function<void(Office&)>& edit) {
        Office o;
        o.id = 1;
        o.ik = u"260326822"_qs;
        edit(o);
        await(db->officeDao().replaceOffice(o));
    }
};

// Keeps the list's order, so tests can compare sorting; each entry must have an id.
std::vector<qint64> idsOf(const SharedValueList<Invoice>& list) {
    std::vector<qint64> out;
    for (const Invoice& i : list) out.push_back(*i.id);
    return out;
}
std::vector<qint64> idsOf(const std::vector<Invoice>& list) {
    std::vector<qint64> out;
    for (const Invoice& i : list) out.push_back(*i.id);
    return out;
}
std::vector<qint64> idsOf(const std::vector<PrescriptionWithDetails>& list) {
    std::vector<qint64> out;
    for (const auto& p : list) out.push_back(*p.prescription.id);
    return out;
}

// Null when the prescription is not in the billable list. The pointer leads into the current list
// and must not be kept once the state takes a new one.
const PrescriptionWithDetails* billable(const InvoiceViewModel& vm, qint64 id) {
    for (const auto& p : vm.state().completedPrescriptions)
        if (p.prescription.id == id) return &p;
    return nullptr;
}


}  // namespace
}  // namespace halvex
