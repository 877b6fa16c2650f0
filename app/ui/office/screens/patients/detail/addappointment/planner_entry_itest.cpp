// Before planning, against the stand-in: the treatments question stores its answer as the
// prescription's links (one replacement with the prescribed count), a refused write reaches the
// planner entry as its toast, and the holder prescription for appointments without prescription is
// reused until it is billed.
#include "ui/office/screens/patients/detail/addappointment/planner_entry.h"

#include "core/clock.h"
#include "data/services/prescriptions/orphan_prescription.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"
#include "ui/office/screens/patients/detail/addappointment/prescription_treatments_question.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

QString sql(const QString& query) { return StandIn::instance().psql(query).trimmed(); }

// One signed-in device of a freshly created practice, with its own local database. The member
// order matters: sync is built from client and local, so both have to be declared before it, and
// they are destroyed after it.
struct EntryDevice {
    Practice practice;
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    RecordingToasts toasts;

    explicit EntryDevice(const QString& name)
        : practice(createPractice(name)), client(signedIn(practice.adminEmail)), sync(*client, *local.db, TimerSource::system()) {
        // The first load finishes before a test adds its own records.
        await(sync.office.initialLoadFromRemote());
    }
    // The default type equals the therapy type that addPrescription sets. The helpers hand back
    // the record returned by the add, because the tests go on with its id.
    Treatment addTreatment(const QString& name, const QString& type = u"physiotherapie"_qs, bool initial = false) {
        Treatment t;
        t.officeId = practice.officeId, t.name = name, t.duration = 20, t.priceCents = 2600, t.therapyType = type;
        t.initialConsultation = initial;
        return *await(sync.entities.add(t));
    }
    Patient addPatient(const QString& first) {
        Patient p;
        p.officeId = practice.officeId, p.firstName = first, p.lastName = u"Brandt"_qs;
        return *await(sync.entities.add(p));
    }
    Prescription addPrescription(qint64 patientId, std::optional<qint64> count, std::optional<QString> type = std::nullopt,
                                 bool deleted = false) {
        Prescription p;
        p.officeId = practice.officeId, p.patientId = patientId, p.createdAt = Clock::now();
        p.numberOfAppointments = count, p.therapyType = u"physiotherapie"_qs, p.type = type, p.deleted = deleted;
        return *await(sync.entities.add(p));
    }
    // Returns void because ASSERT_TRUE leaves the function with a plain return; a failed add is
    // reported, but the calling test runs on.
    void addInvoice(qint64 patientId, qint64 prescriptionId, const QString& status, const QString& type = u"prescription"_qs, bool deleted = false) {
        Invoice i;
        i.officeId = practice.officeId, i.patientId = patientId, i.prescriptionId = prescriptionId, i.status = status;
        i.type = type, i.payerType = u"self_pay"_qs;
        i.createdAt = Clock::now(), i.deleted = deleted;
        ASSERT_TRUE(await(sync.entities.add(i)));
    }
    // The stand-in's links of a prescription as "treatment:count" in treatment order.
    QString links(qint64 prescriptionId) {
        // Without links string_agg yields NULL, which arrives as empty text; the checks for
        // "nothing stored" rely on that.
        return sql(u"SELECT string_agg(treatment_id || ':' || count, ',' ORDER BY treatment_id) FROM public.prescription_treatment "
                   "WHERE prescription_id = %1"_qs.arg(prescriptionId));
    }
    // The question with the real services, in which only the dialog is replaced by a fixed answer.
    PrescriptionTreatmentsQuestion question(std::vector<QString> choose) {
        PrescriptionTreatmentsQuestion q = PrescriptionTreatmentsQuestion::withServices(sync.entities, sync.links);
        // Picks by name from the candidates offered, so a chosen name that is not among them has
        // no effect. The names are captured by copy because the callback outlives this call.
        q.ask = [choose](QString, std::vector<Treatment> candidates) -> QCoro::Task<std::vector<Treatment>> {
            std::vector<Treatment> out;
            for (const Treatment& t : candidates)
                if (std::find(choose.begin(), choose.end(), t.name) != choose.end()) out.push_back(t);
            co_return out;
        };
        return q;
    }
};

// Follows the answer from the question to the stored links, first by calling the question
// directly, then through the planner entry with a refused and a successful write.
TEST(PlannerEntryITest, TheTreatmentsAnswerIsStoredAsTheLinksWithThePrescribedCount) {
    EntryDevice d(u"Praxis Lindenhof"_qs);
    const Treatment kg = d.addTreatment(u"Krankengymnastik"_qs), mt = d.addTreatment(u"Manuelle Therapie"_qs);
    d.addTreatment(u"Befund"_qs, u"physiotherapie"_qs, true);
    const Patient lea = d.addPatient(u"Lea"_qs);
    QObject screen;

    struct Case {
        const char* name;
        std::optional<qint64> count;
        QString expected;
    };
    // A missing or zero count is stored as 1, while 10 is kept. The expected text lists kg before
    // mt because kg is added first and the links are ordered by treatment id.
    for (const Case& c : {Case{"ten prescribed", 10, u"%1:10,%2:10"_qs.arg(*kg.id).arg(*mt.id)},
                          Case{"no number", std::nullopt, u"%1:1,%2:1"_qs.arg(*kg.id).arg(*mt.id)},
                          Case{"zero", 0, u"%1:1,%2:1"_qs.arg(*kg.id).arg(*mt.id)}}) {
        SCOPED_TRACE(c.name);
        // A new prescription for each case, so the links of one do not show up in the next.
        const Prescription stored = d.addPrescription(*lea.id, c.count);
        const PrescriptionWithDetails before{.prescription = stored};
        // Befund is part of the answer on purpose: as an initial consultation it must not be among
        // the candidates, so two treatments come back for three names.
        const PrescriptionWithDetails after = await(ensurePrescriptionTreatments(
            &screen, before, d.question({u"Krankengymnastik"_qs, u"Manuelle Therapie"_qs, u"Befund"_qs})));
        EXPECT_EQ(d.links(*stored.id), c.expected);
        ASSERT_EQ(after.treatments.size(), 2u);  // the initial consultation is not offered
        EXPECT_EQ(after.treatmentCounts.at(*kg.id), c.count && *c.count > 0 ? *c.count : 1);
    }

    // Nothing chosen: nothing stored.
    const Prescription untouched = d.addPrescription(*lea.id, 6);
    // Serves again below: it has no treatments yet and six prescribed appointments.
    const PrescriptionWithDetails plain{.prescription = untouched};
    EXPECT_EQ(await(ensurePrescriptionTreatments(&screen, plain, d.question({}))), plain);
    EXPECT_EQ(d.links(*untouched.id), u""_qs);

    // A refused link write reaches the planner entry: its toast, and the planner does not open.
    std::optional<Session> session = [] {
        Session s;
        s.accessToken = u"token"_qs;
        s.user = Json{{"id", "u1"}, {"app_metadata", {{"office_id", 1}}}};
        return s;
    }();
    // Both guards read the session through this reference, so it has to outlive the router.
    SessionSource source = [&session] { return session; };
    AppRouter router{AuthGuard(source), OfficeGuard(source)};
    router.start();
    // The planner entry gets only the screen as its context, so the router is attached to it.
    screen.setProperty("router", QVariant::fromValue(&router));
    router.navigate(routeNamed(u"CalendarRoute"_qs));
    // Taken after the calendar route is in place, so an unchanged depth later means that no screen
    // was opened.
    const std::size_t depth = router.entries().size();
    PlannerEntrySources sources{.prescriptions = Stream<std::vector<PrescriptionWithDetails>>::replaying(),
                                .invoices = d.sync.entities.observe<Invoice>(),
                                .therapists = d.sync.entities.observe<Therapist>()};
    // Added before the planner entry subscribes; the replaying stream still delivers it, to the
    // first call as well as to the second.
    sources.prescriptions.add({plain});
    sources.toast = &d.toasts;
    // The real storing function with a fixed answer, so the refused write travels the same path as
    // in the application.
    sources.ensureTreatments = [&](QPointer<QObject> context, PrescriptionWithDetails p) {
        return ensurePrescriptionTreatments(std::move(context), std::move(p), d.question({u"Krankengymnastik"_qs}));
    };
    PatientWithDetails patient{.patient = lea};
    {
        // Refuses inserts into the link table for this practice until the block ends; the second
        // call below then gets through.
        InjectedFailure refuse(u"prescription_treatment"_qs, u"INSERT"_qs, d.practice.officeId);
        // The weeks keep the entry out of the wizard branch, which would open without ensuring
        // treatments.
        await(openTerminplannerForPatient(patient, &screen, {.waitlistWeeks = 2}, sources));
    }
    EXPECT_EQ(router.entries().size(), depth);
    EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList{u"Behandlungen konnten nicht gespeichert werden."_qs});
    EXPECT_EQ(d.links(*untouched.id), u""_qs);
    // Asked again the next time, and stored: the planner opens with the treatment.
    await(openTerminplannerForPatient(patient, &screen, {.waitlistWeeks = 2}, sources));
    ASSERT_EQ(router.entries().back().route.name, u"AddAppointmentFinderRoute"_qs);
    const auto* planner = router.entries().back().route.args->as<AddAppointmentFinderRouteArgs>();
    ASSERT_EQ(planner->selectedPrescription->treatments.size(), 1u);
    // The count comes from the prescription's six appointments.
    EXPECT_EQ(d.links(*untouched.id), u"%1:6"_qs.arg(*kg.id));
}

TEST(PlannerEntryITest, TheHolderPrescriptionIsReusedUntilBilled) {
    EntryDevice d(u"Praxis Eichengrund"_qs);
    const Patient ida = d.addPatient(u"Ida"_qs), ole = d.addPatient(u"Ole"_qs);
    // Uses EXPECT because ASSERT cannot be used in a lambda that returns a value. A failed lookup
    // gives 0, which no stored holder has.
    auto orphanOf = [&](const Patient& p) {
        std::optional<Prescription> r = await(findOrCreateOrphanPrescription(d.sync.entities, d.practice.officeId, *p.id));
        EXPECT_TRUE(r && r->id && *r->id > 0);  // stored at the backend, no placeholder
        return r ? r->id.value_or(0) : 0;
    };
    // Counts deleted holders too, so the expected numbers below include the deleted one added
    // next.
    auto orphansAtStandIn = [&](const Patient& p) {
        return sql(u"SELECT count(*) FROM public.prescription WHERE type = 'orphan' AND patient_id = %1"_qs.arg(*p.id)).toInt();
    };
    // A deleted holder and another patient's holder are never reused.
    d.addPrescription(*ida.id, std::nullopt, u"orphan"_qs, true);
    const qint64 olesHolder = orphanOf(ole);
    const qint64 first = orphanOf(ida);
    EXPECT_NE(first, olesHolder);
    // The deleted holder and the new one.
    EXPECT_EQ(orphansAtStandIn(ida), 2);
    // Reads the new holder as one line of text; the dash stands for a missing therapy type.
    const auto row = sql(u"SELECT patient_id || '|' || office_id || '|' || deleted || '|' || manually_billable || '|' || "
                         "coalesce(therapy_type, '-') FROM public.prescription WHERE id = %1"_qs.arg(first));
    EXPECT_EQ(row, u"%1|%2|false|false|-"_qs.arg(*ida.id).arg(d.practice.officeId));

    // A draft, a cancelled and a deleted invoice keep it in use.
    d.addInvoice(*ida.id, first, u"draft"_qs);
    // Paid on its own would bill the holder; here the cancellation type has to outweigh it, even
    // with a leading space and a capital letter.
    d.addInvoice(*ida.id, first, u"paid"_qs, u" Storno"_qs);
    d.addInvoice(*ida.id, first, u"issued"_qs, u"prescription"_qs, true);
    EXPECT_EQ(orphanOf(ida), first);
    EXPECT_EQ(orphansAtStandIn(ida), 2);
    // An issued invoice bills it: the next appointments start a new holder.
    d.addInvoice(*ida.id, first, u" Issued"_qs);
    // The status just added is written with a leading space and a capital letter and still has to
    // count as issued.
    const qint64 second = orphanOf(ida);
    EXPECT_NE(second, first);
    // The deleted holder, the billed one and the new one.
    EXPECT_EQ(orphansAtStandIn(ida), 3);
    // A repeated call finds the second holder instead of creating a third, and the billing of
    // Ida's first one leaves Ole's in use.
    EXPECT_EQ(orphanOf(ida), second);
    EXPECT_EQ(orphanOf(ole), olesHolder);
}

}  // namespace
}  // namespace halvex
