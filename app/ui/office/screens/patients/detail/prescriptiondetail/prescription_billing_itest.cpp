// The billing and patient-data writes of the prescription page through the stand-in, with realtime on and
// a second device of the practice watching: marking as billable and cancelling the future appointments
// write only their own columns (one cancellation refused at the backend and counted), and the values of
// the prescription taken over into the patient record (geocoded postcode, name history, birth date) or
// rejected, one after another, with the fade-out period on a manual clock.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"

#include "core/timer_source.h"
#include "data/crypto/field_crypto.h"
#include "data/services/gkv_documents_pdf/gkv_back_side_pdf_service.h"
#include "data/services/gkv_documents_pdf/gkv_co_payment_pdf_service.h"
#include "data/services/invoice_pdf/invoice_pdf_service.h"
#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_service.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_page.h"
#include "utils/document_output.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/di/service_registry.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/patient_diff.h"
#include "ui/shared/views/standard_dialogs.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/fixed_office_service.h"
#include "test_support/freed_memory.h"
#include "test_support/held_waits.h"
#include "test_support/recording_toasts.h"
#include "test_support/told_where.h"
#include "core/confirmed_writes.h"
#include "data/services/toast/toast_service_impl.h"

#include <QRegularExpression>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// One installation of the practice: its own cache, sync services and realtime channels.
struct Installation {
    TestClient device;
    DatabaseFixture local;
    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    FixedOffice office;
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{*device, lookup};
    UniversalAssociationService links{*device, lookup, [this]() -> OfficeService& { return office; }};
    UniversalOneToManyService children{*device, lookup};
    DisabledCrashReporter quiet;
    UniversalDetailsService details{quiet};

    Installation(const Practice& practice) : device(signedIn(practice.adminEmail)) {
        office.id = practice.officeId;
        registerSyncTables(entities, links, children, *local.db);
        for (auto* s : std::initializer_list<BaseUniversalService*>{&entities, &links})
            s->setRetryPolicy({.attempts = 1, .timeoutMs = 20000, .firstDelayMs = 10});
        entities.startSubscription<Appointment>();
        entities.startSubscription<Prescription>();
        entities.startSubscription<Patient>();
        EXPECT_TRUE(spinUntil([&] {
            for (const QString& t : {u"appointment"_qs, u"prescription"_qs, u"patient"_qs}) {
                auto* c = entities.channelSupervisor().channel(t);
                if (!c || !c->isJoined()) return false;
            }
            return true;
        }, 10000));
    }
};

// The printed documents as the page hands them on.
struct RecordedPrint {
    QString kind;
    qint64 cents = 0;
    std::optional<Timestamp> at;
    QString number;
    Prescription prescription;
    std::vector<GkvBackSideRow> rows;
};
struct RecordingDocuments : GkvCoPaymentPdfService, GkvBackSidePdfService, PrescriptionAppointmentsPdfService {
    std::vector<RecordedPrint> prints;
    bool result = true;
    QCoro::Task<bool> printReceipt(qint64 cents, Timestamp paidAt, Patient, Prescription p, QString number) override {
        prints.push_back({u"receipt"_qs, cents, paidAt, number, p, {}});
        co_return bool(result);
    }
    QCoro::Task<bool> printReminder(qint64 cents, Patient, Prescription p, Timestamp requestDate) override {
        prints.push_back({u"reminder"_qs, cents, requestDate, {}, p, {}});
        co_return bool(result);
    }
    QCoro::Task<bool> printFailedCollectionForm(qint64 cents, Patient, Prescription p) override {
        prints.push_back({u"failed"_qs, cents, std::nullopt, {}, p, {}});
        co_return bool(result);
    }
    QCoro::Task<bool> printBackSide(Patient, Prescription p, std::vector<GkvBackSideRow> rows) override {
        prints.push_back({u"backSide"_qs, 0, std::nullopt, {}, p, std::move(rows)});
        co_return bool(result);
    }
    // Takes a moment, as the print dialog does.
    QCoro::Task<bool> printAppointments(std::vector<AppointmentWithDetails> canceled, qint64 count, PatientWithDetails,
                                        std::vector<AppointmentWithDetails> active, PrescriptionWithDetails p) override {
        prints.push_back({u"appointments"_qs, count, std::nullopt, QString::number(active.size() + canceled.size()),
                          p.prescription, {}});
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(100);
        co_await qCoro(timer).waitForTimeout();
        co_return bool(result);
    }
    QStringList kinds() const {
        QStringList out;
        for (const RecordedPrint& p : prints) out << p.kind;
        return out;
    }
};

struct Practice2 {
    Practice practice = createPractice(u"Physio am Schlossberg"_qs);
    qint64 therapistId = addTherapist(practice, u"Katrin"_qs, u"Engel"_qs);
    Installation here{practice};
    Installation other{practice};
    AppointmentEventStore store;
    AppointmentServiceImpl appointments{here.entities, here.links, here.details, here.local.db->appointmentDao(), store};
    PrescriptionServiceImpl prescriptions{here.entities, here.links, here.details};
    PatientServiceImpl patients{here.entities, here.details, *here.device};
    ServiceRegistry registry;
    AddressServiceImpl address{[](QString, Json) -> QCoro::Task<Json> { co_return Json{{"ok", true}, {"results", Json::array()}}; }};
    RecordingToasts toasts;
    QObject screen;
    ManualTimerSource timers;
    std::vector<DialogAlertArgs> alerts;
    bool alertAnswer = true;
    RecordingDocuments documents;
    Patient patient;

    Practice2() {
        registry.registerReference<PatientService>(patients);
        Patient p;
        p.officeId = practice.officeId, p.firstName = u"Ida"_qs, p.lastName = u"Brandt"_qs;
        p.street = u"Hauptstraße"_qs, p.zip = u"79098"_qs, p.city = u"Freiburg"_qs;
        p.birthDate = Timestamp::localMidnight(QDate(1980, 5, 4));
        const std::optional<Patient> added = await(here.entities.add(p));
        EXPECT_TRUE(added && added->id);
        if (added) patient = *added;
        EXPECT_TRUE(await(here.entities.initialLoadFromRemote<Therapist>()));
    }

    PrescriptionDetailViewModel::Dependencies deps() {
        return {.entities = &here.entities,
                .links = &here.links,
                .office = &here.office,
                .prescriptions = &prescriptions,
                .appointments = &appointments,
                .address = &address,
                .backend = &*here.device,
                .toast = &toasts,
                .alert = [this](const DialogAlertArgs& args) -> QCoro::Task<std::optional<bool>> {
                    alerts.push_back(args);
                    co_return bool(alertAnswer);
                },
                .addLocation = [this](Json& fields, std::optional<Patient> stored) -> QCoro::Task<void> {
                    co_await addGeocodedLocationToFields(fields, std::move(stored), registry);
                },
                .timers = &timers,
                .appointmentsPdf = &documents,
                .coPaymentPdf = &documents,
                .backSidePdf = &documents};
    }
    Prescription addPrescription(Json columns) {
        columns["office_id"] = practice.officeId;
        columns["patient_id"] = *patient.id;
        const Json row = await(here.device->from(u"prescription"_qs)
                                   .insert(FieldCrypto::instance().encryptEntityJson(u"prescription"_qs, columns))
                                   .select()
                                   .single()
                                   .rows());
        return Prescription::fromJson(row);
    }
    qint64 addAppointment(qint64 prescriptionId, const Timestamp& start, const char* status, const char* report = nullptr) {
        Json columns{{"office_id", practice.officeId},
                     {"patient_id", *patient.id},
                     {"therapist_id", therapistId},
                     {"prescription_id", prescriptionId},
                     {"start", start.toIsoUtc().toStdString()},
                     {"end", start.addMicros(30LL * 60 * 1000000).toIsoUtc().toStdString()},
                     {"status", status}};
        if (report) columns["report"] = report;
        return await(here.device->from(u"appointment"_qs)
                         .insert(FieldCrypto::instance().encryptEntityJson(u"appointment"_qs, columns))
                         .select()
                         .single()
                         .rows())["id"]
            .get<qint64>();
    }
    std::unique_ptr<PrescriptionDetailViewModel> open(const Prescription& row, std::optional<Patient> shown = std::nullopt) {
        auto vm = std::make_unique<PrescriptionDetailViewModel>(PatientWithDetails{.patient = shown.value_or(patient)},
                                                                PrescriptionWithDetails{.prescription = row}, deps());
        vm->attachContext(&screen);
        return vm;
    }
    Json backendRow(const QString& table, qint64 id) {
        const Json rows = await(serviceClient()->from(table).select().eq(u"id"_qs, id).rows());
        return rows.empty() ? Json() : rows[0];
    }
    // Another writer's change of some columns, enciphered as the application writes them.
    void otherWriter(const QString& table, qint64 id, Json fields) {
        await(serviceClient()->from(table).update(FieldCrypto::instance().encryptFieldUpdate(table, fields)).eq(u"id"_qs, id).execute());
    }
};

// Refuses updates of one row while it lives.
struct RefusedRow {
    QString table;
    RefusedRow(const QString& t, qint64 id) : table(t) {
        StandIn::instance().psql(uR"(CREATE OR REPLACE FUNCTION public.itest_refuse() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'refused' USING ERRCODE = 'XX001'; END $$;)"_qs);
        StandIn::instance().psql(u"CREATE TRIGGER itest_refuse_row BEFORE UPDATE ON public.%1 FOR EACH ROW WHEN (NEW.id = %2) "
                                 u"EXECUTE FUNCTION public.itest_refuse();"_qs.arg(table).arg(id));
    }
    ~RefusedRow() { StandIn::instance().psql(u"DROP TRIGGER IF EXISTS itest_refuse_row ON public.%1;"_qs.arg(table)); }
};

// The updates of the given rows as the backend applies them, in order ("patient", "prescription" …).
struct UpdateLog {
    std::vector<std::pair<QString, qint64>> rows;
    UpdateLog(std::vector<std::pair<QString, qint64>> watched) : rows(std::move(watched)) {
        StandIn::instance().psql(uR"(CREATE TABLE IF NOT EXISTS public.itest_updates (n bigserial PRIMARY KEY, tbl text);
TRUNCATE public.itest_updates;
CREATE OR REPLACE FUNCTION public.itest_log_update() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$
BEGIN INSERT INTO public.itest_updates (tbl) VALUES (TG_TABLE_NAME); RETURN NEW; END $$;)"_qs);
        for (const auto& [table, id] : rows)
            StandIn::instance().psql(u"CREATE TRIGGER itest_log_update_%2 AFTER UPDATE ON public.%1 FOR EACH ROW WHEN (NEW.id = %2) "
                                     u"EXECUTE FUNCTION public.itest_log_update();"_qs.arg(table).arg(id));
    }
    ~UpdateLog() {
        for (const auto& [table, id] : rows)
            StandIn::instance().psql(u"DROP TRIGGER IF EXISTS itest_log_update_%2 ON public.%1;"_qs.arg(table).arg(id));
    }
    // The tables updated since the last call, in order.
    QStringList drain() const {
        const QString out =
            StandIn::instance().psql(u"SELECT coalesce(string_agg(tbl, ',' ORDER BY n), '') FROM public.itest_updates;"_qs);
        StandIn::instance().psql(u"TRUNCATE public.itest_updates;"_qs);
        return out.trimmed().isEmpty() ? QStringList() : out.trimmed().split(u',');
    }
};

TEST(PrescriptionBillingITest, CancellingAndMarkingAsBillableWriteOnlyTheirColumns) {
    Practice2 d;
    const Timestamp now = Timestamp::fromQDateTime(QDateTime::currentDateTime());
    const qint64 dayUs = 24LL * 3600 * 1000000;
    const Prescription row = d.addPrescription({{"number_of_appointments", 10}, {"first_name", "Ida"}, {"last_name", "Brandt"}});
    const qint64 id = *row.id;
    d.addAppointment(id, now.addMicros(-9 * dayUs), "completed", "Gut mobilisiert.");
    d.addAppointment(id, now.addMicros(-8 * dayUs), "completed", "Schmerzfrei.");
    const qint64 f1 = d.addAppointment(id, now.addMicros(3 * dayUs), "planned");
    const qint64 f2 = d.addAppointment(id, now.addMicros(4 * dayUs), "planned");
    const qint64 f3 = d.addAppointment(id, now.addMicros(5 * dayUs), "planned");
    auto vm = d.open(row);
    ASSERT_TRUE(spinUntil([&] { return vm->futureCancelableAppointments().size() == 3; }, 10000));
    EXPECT_FALSE(vm->canMarkAsBillable());  // future appointments
    // Another writer changes what this screen does not write.
    d.otherWriter(u"appointment"_qs, f3, {{"report", "Vorab notiert."}});
    d.otherWriter(u"prescription"_qs, id, {{"diagnosis", "Lumbago"}});

    // The second cancellation is refused: the others go through, one failure in the singular.
    {
        RefusedRow refuse(u"appointment"_qs, f2);
        await(vm->cancelAppointmentsAction());
    }
    ASSERT_EQ(d.alerts.size(), 1u);
    EXPECT_EQ(d.alerts[0].title, u"Termine absagen"_qs);
    EXPECT_EQ(d.alerts[0].message, u"Möchtest du wirklich alle 3 zukünftigen Termine dieses Rezepts absagen?"_qs);
    EXPECT_EQ(d.alerts[0].confirmLabel, u"Ja, absagen"_qs);
    EXPECT_TRUE(d.alerts[0].destructive);
    EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList{u"1 Termin konnte nicht abgesagt werden."_qs});
    for (const auto& [appointment, status] : std::vector<std::pair<qint64, const char*>>{
             {f1, "canceledByOffice"}, {f2, "planned"}, {f3, "canceledByOffice"}})
        EXPECT_EQ(d.backendRow(u"appointment"_qs, appointment)["status"], status) << appointment;
    EXPECT_EQ(Appointment::fromJson(d.backendRow(u"appointment"_qs, f3)).report, u"Vorab notiert."_qs);
    EXPECT_TRUE(d.backendRow(u"appointment"_qs, f3)["status_reason"].is_null());
    // The local table holds the cancellation at once.
    const auto local = await(d.here.local.db->appointmentDao().getById(f1));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->status, u"canceledByOffice"_qs);
    ASSERT_TRUE(spinUntil([&] { return vm->futureCancelableAppointments().size() == 1; }, 10000));

    // "Abrechenbar setzen": 3 of 10 with one future appointment; confirmed, it cancels and marks.
    await(vm->markAsBillableAction());
    ASSERT_EQ(d.alerts.size(), 2u);
    EXPECT_EQ(d.alerts[1].title, u"Rezept noch nicht vollständig"_qs);
    EXPECT_EQ(d.alerts[1].message,
              u"Es wurden erst 3 von 10 Terminen angelegt. Wenn du das Rezept jetzt als abrechenbar setzt, wird es trotz "
              u"fehlender Termine abgerechnet. Der zukünftige Termin wird abgesagt."_qs);
    EXPECT_EQ(d.alerts[1].confirmLabel, u"Trotzdem setzen"_qs);
    EXPECT_EQ(d.toasts.of(u"info"_qs), (QStringList{u"1 Termin abgesagt."_qs, u"Rezept als abrechenbar markiert"_qs}));
    EXPECT_EQ(d.backendRow(u"appointment"_qs, f2)["status"], "canceledByOffice");
    const Json after = d.backendRow(u"prescription"_qs, id);
    EXPECT_EQ(after["manually_billable"], true);
    EXPECT_EQ(Prescription::fromJson(after).diagnosis, u"Lumbago"_qs);  // the other writer's column stays
    EXPECT_TRUE(vm->state().prescription->prescription.manuallyBillable);
    EXPECT_FALSE(vm->canMarkAsBillable());
    // Nothing left to cancel.
    ASSERT_TRUE(spinUntil([&] { return vm->futureCancelableAppointments().empty(); }, 10000));
    await(vm->cancelAllFutureAppointments());
    EXPECT_EQ(d.toasts.of(u"info"_qs).last(), u"Keine zukünftigen Termine zum Absagen"_qs);

    // The second installation sees both through realtime.
    EXPECT_TRUE(spinUntil([&] {
        const auto p = await(d.other.local.db->prescriptionDao().getById(id));
        const auto a = await(d.other.local.db->appointmentDao().getById(f2));
        return p && p->manuallyBillable && a && a->status == u"canceledByOffice";
    }, 10000));
    vm->dispose();
}

TEST(PrescriptionBillingITest, CancellingSeveralNamesThemInThePluralAndTellsOfTheNotification) {
    Practice2 d;
    ASSERT_TRUE(await(d.here.entities.updateFields<Patient>(*d.patient.id, {{"email", "ida@example.org"}})));
    const Timestamp now = Timestamp::fromQDateTime(QDateTime::currentDateTime());
    const qint64 dayUs = 24LL * 3600 * 1000000;
    const Prescription row = d.addPrescription({{"number_of_appointments", 6}});
    d.addAppointment(*row.id, now.addMicros(2 * dayUs), "planned");
    d.addAppointment(*row.id, now.addMicros(3 * dayUs), "planned");
    auto vm = d.open(row);
    ASSERT_TRUE(spinUntil([&] { return vm->futureCancelableAppointments().size() == 2; }, 10000));
    {
        InjectedFailure refuseAll(u"appointment"_qs, u"UPDATE"_qs, d.practice.officeId);
        await(vm->cancelAllFutureAppointments());
    }
    EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList{u"2 Termine konnten nicht abgesagt werden."_qs});
    await(vm->cancelAllFutureAppointments());
    EXPECT_EQ(d.toasts.of(u"info"_qs),
              QStringList{u"2 Termine abgesagt. Der Patient erhält in Kürze eine Benachrichtigung."_qs});
    vm->dispose();
}

TEST(PrescriptionBillingITest, MarkingAsBillableChecksFirstThenAsksWhatFits) {
    Practice2 d;
    const Timestamp now = Timestamp::fromQDateTime(QDateTime::currentDateTime());
    const qint64 dayUs = 24LL * 3600 * 1000000;
    struct Case {
        const char* name;
        std::optional<int> prescribed;
        std::vector<std::pair<int, const char*>> appointments;  // days from now, status
        bool reports;                                            // completed ones carry a report
        bool answer;
        QString title;  // empty: no dialog
        QString message;
        bool written;
        QStringList infos;
    };
    const Case cases[] = {
        {"a completed one without report: only the problems", 10, {{-3, "completed"}}, false, true,
         u"Abrechnen noch nicht möglich"_qs,
         u"Bitte korrigiere zuerst folgende Punkte:\n•  Bei mindestens einem Termin fehlt der Bericht."_qs, false, {}},
        {"2 of 6, declined", 6, {{-4, "completed"}, {-3, "completed"}}, true, false, u"Rezept noch nicht vollständig"_qs,
         u"Es wurden erst 2 von 6 Terminen angelegt. Wenn du das Rezept jetzt als abrechenbar setzt, wird es trotz "
         u"fehlender Termine abgerechnet."_qs,
         false, {}},
        {"no prescribed count, all over: at once", std::nullopt, {{-3, "completed"}}, true, true, u""_qs, u""_qs, true,
         {u"Rezept als abrechenbar markiert"_qs}},
        {"no prescribed count, two to come: cancelled and marked", std::nullopt,
         {{-3, "completed"}, {2, "planned"}, {3, "planned"}}, true, true, u"Als abrechenbar setzen"_qs,
         u"Es gibt 2 zukünftige Termine zu diesem Rezept. Diese werden abgesagt und das Rezept wird als abrechenbar "
         u"gesetzt."_qs,
         true, {u"2 Termine abgesagt."_qs, u"Rezept als abrechenbar markiert"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.alerts.clear(), d.toasts.shown.clear(), d.alertAnswer = c.answer;
        Json columns = Json::object();
        if (c.prescribed) columns["number_of_appointments"] = *c.prescribed;
        const Prescription row = d.addPrescription(columns);
        std::vector<qint64> future;
        for (const auto& [days, status] : c.appointments) {
            const bool completed = std::string_view(status) == "completed";
            const qint64 a = d.addAppointment(*row.id, now.addMicros(days * dayUs), status,
                                              completed && c.reports ? "Gut mobilisiert." : nullptr);
            if (days > 0) future.push_back(a);
        }
        auto vm = d.open(row);
        ASSERT_TRUE(spinUntil([&] { return vm->state().appointments.size() == c.appointments.size(); }, 10000));
        await(vm->markAsBillableAction());
        if (c.title.isEmpty()) {
            EXPECT_TRUE(d.alerts.empty());
        } else {
            ASSERT_EQ(d.alerts.size(), 1u);
            EXPECT_EQ(d.alerts[0].title, c.title);
            EXPECT_EQ(d.alerts[0].message, c.message);
        }
        EXPECT_EQ(d.toasts.of(u"info"_qs), c.infos);
        EXPECT_TRUE(d.toasts.of(u"error"_qs).isEmpty());
        EXPECT_EQ(d.backendRow(u"prescription"_qs, *row.id)["manually_billable"], c.written);
        EXPECT_EQ(vm->state().prescription->prescription.manuallyBillable, c.written);
        for (qint64 a : future)
            EXPECT_EQ(d.backendRow(u"appointment"_qs, a)["status"], c.written ? "canceledByOffice" : "planned") << a;
        if (c.written) {
            EXPECT_FALSE(vm->canMarkAsBillable());
            // The second installation sees the mark and the cancellations.
            EXPECT_TRUE(spinUntil([&] {
                const auto p = await(d.other.local.db->prescriptionDao().getById(*row.id));
                if (!p || !p->manuallyBillable) return false;
                for (qint64 a : future) {
                    const auto seen = await(d.other.local.db->appointmentDao().getById(a));
                    if (!seen || seen->status != u"canceledByOffice") return false;
                }
                return true;
            }, 10000));
        }
        vm->dispose();
    }
}

TEST(PrescriptionBillingITest, TakingAllOverIsOnePatientUpdateThenOnePrescriptionUpdate) {
    Practice2 d;
    StandIn::instance().psql(
        u"INSERT INTO public.plz_geocache (zip, latitude, longitude) VALUES ('10115', 52.53, 13.38) ON CONFLICT (zip) DO UPDATE SET latitude = excluded.latitude, longitude = excluded.longitude;"_qs);
    const qint64 patientId = *d.patient.id;
    const Prescription first = d.addPrescription({{"first_name", "Ida"},
                                                  {"last_name", "Weber"},
                                                  {"patient_street", "Lindenweg"},
                                                  {"patient_house_number", "7"},
                                                  {"patient_zip_code", "10115"},
                                                  {"patient_city", "Berlin"}});
    // The same patient's older prescription still holds the old surname and street.
    const Prescription second = d.addPrescription({{"last_name", "Brandt"}, {"patient_street", "Hauptstraße"}});
    UpdateLog log({{u"patient"_qs, patientId}, {u"prescription"_qs, *first.id}, {u"prescription"_qs, *second.id}});
    const auto listed = [](const PrescriptionDetailViewModel& vm) {
        QStringList keys;
        for (const auto& diff : patientDiffs(vm.state().patient->patient, vm.state().prescription->prescription))
            keys << diff.key;
        return keys;
    };

    auto vm = d.open(first);
    const QStringList keys = listed(*vm);
    EXPECT_EQ(keys, (QStringList{u"last_name"_qs, u"street"_qs, u"house_number"_qs, u"zip"_qs, u"city"_qs}));
    await(vm->applyAllPrescriptionFieldsToPatient(keys));
    EXPECT_EQ(log.drain(), (QStringList{u"patient"_qs, u"prescription"_qs}));
    const Patient atBackend = Patient::fromJson(d.backendRow(u"patient"_qs, patientId));
    EXPECT_EQ(atBackend.lastName, u"Weber"_qs);
    EXPECT_EQ(atBackend.street, u"Lindenweg"_qs);
    EXPECT_EQ(atBackend.houseNumber, u"7"_qs);
    EXPECT_EQ(atBackend.zip, u"10115"_qs);
    EXPECT_EQ(atBackend.city, u"Berlin"_qs);
    EXPECT_EQ(atBackend.location, u"52.53,13.38"_qs);
    EXPECT_EQ(atBackend.previousNamesList().size(), 1u);
    EXPECT_EQ(Prescription::fromJson(d.backendRow(u"prescription"_qs, *first.id)).dismissedPatientDiffKeys, keys);
    EXPECT_EQ(d.toasts.of(u"info"_qs), QStringList{u"Patient aktualisiert."_qs});
    EXPECT_EQ(vm->state().patient->patient.location, u"52.53,13.38"_qs);
    EXPECT_EQ(vm->state().patient->patient.previousNamesList().size(), 1u);
    EXPECT_TRUE(listed(*vm).isEmpty());

    // Resolving again within the period starts its 950 ms anew; the write happens all the same.
    ASSERT_TRUE(vm->isPatientDiffFadingOut);
    d.timers.advance(std::chrono::milliseconds(500));
    await(vm->dismissPrescriptionPatientDiff(u"city"_qs));
    EXPECT_EQ(log.drain(), QStringList{u"prescription"_qs});
    d.timers.advance(std::chrono::milliseconds(949));
    EXPECT_TRUE(vm->isPatientDiffFadingOut);
    d.timers.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(vm->isPatientDiffFadingOut);

    // The other installation has the new patient with its location.
    EXPECT_TRUE(spinUntil([&] {
        const auto p = await(d.other.local.db->patientsDao().getById(patientId));
        return p && p->lastName == u"Weber" && p->location == u"52.53,13.38";
    }, 10000));
    vm->dispose();

    // The older prescription compares against the new record; rejecting all stores its keys in one update and
    // leaves the patient as it is.
    const auto cached = await(d.here.local.db->patientsDao().getById(patientId));
    ASSERT_TRUE(cached);
    auto older = d.open(second, *cached);
    const QStringList olderKeys = listed(*older);
    EXPECT_EQ(olderKeys, (QStringList{u"last_name"_qs, u"street"_qs}));
    await(older->dismissAllPrescriptionPatientDiffs(olderKeys));
    EXPECT_EQ(log.drain(), QStringList{u"prescription"_qs});
    EXPECT_EQ(Prescription::fromJson(d.backendRow(u"prescription"_qs, *second.id)).dismissedPatientDiffKeys, olderKeys);
    EXPECT_EQ(Patient::fromJson(d.backendRow(u"patient"_qs, patientId)).lastName, u"Weber"_qs);
    EXPECT_TRUE(listed(*older).isEmpty());
    EXPECT_TRUE(older->isPatientDiffFadingOut);
    EXPECT_TRUE(spinUntil([&] {
        const auto p = await(d.other.local.db->prescriptionDao().getById(*second.id));
        return p && p->dismissedPatientDiffKeys == olderKeys;
    }, 10000));
    older->dispose();
}

TEST(PrescriptionBillingITest, PrescriptionValuesAreTakenOverOrRejectedOneAfterAnother) {
    Practice2 d;
    StandIn::instance().psql(
        u"INSERT INTO public.plz_geocache (zip, latitude, longitude) VALUES ('10115', 52.53, 13.38) ON CONFLICT (zip) DO UPDATE SET latitude = excluded.latitude, longitude = excluded.longitude;"_qs);
    const Prescription row = d.addPrescription({{"first_name", "Ida"},
                                                {"last_name", "Brandt-Weber"},
                                                {"birth_date", "1980-05-06"},
                                                {"patient_street", "Hauptstraße"},
                                                {"patient_house_number", " 12a "},
                                                {"patient_zip_code", "10115"},
                                                {"patient_city", "Berlin"}});
    const qint64 id = *row.id;
    auto vm = d.open(row);
    const auto listed = [&] {
        QStringList keys;
        for (const auto& diff : patientDiffs(vm->state().patient->patient, vm->state().prescription->prescription))
            keys << diff.key;
        return keys;
    };
    EXPECT_EQ(listed(), (QStringList{u"last_name"_qs, u"birth_date"_qs, u"house_number"_qs, u"zip"_qs, u"city"_qs}));
    EXPECT_EQ(vm->overviewBadgeCount(), 5 + prescriptionMissingFieldCount(row, vm->gkvEnabled) + vm->appointmentIssueCount());

    // The postcode: geocoded in the same update; cache and state keep the row the backend returned.
    await(vm->applyPrescriptionFieldToPatient(u"zip"_qs));
    Json patientRow = d.backendRow(u"patient"_qs, *d.patient.id);
    EXPECT_EQ(Patient::fromJson(patientRow).zip, u"10115"_qs);
    EXPECT_EQ(Patient::fromJson(patientRow).location, u"52.53,13.38"_qs);
    EXPECT_EQ(vm->state().patient->patient.location, u"52.53,13.38"_qs);
    EXPECT_EQ(await(d.here.local.db->patientsDao().getById(*d.patient.id))->location, u"52.53,13.38"_qs);
    EXPECT_EQ(Prescription::fromJson(d.backendRow(u"prescription"_qs, id)).dismissedPatientDiffKeys, QStringList{u"zip"_qs});
    EXPECT_EQ(d.toasts.of(u"info"_qs), QStringList{u"Patient aktualisiert."_qs});

    // The last name carries the name history in the same update, and the state holds it.
    await(vm->applyPrescriptionFieldToPatient(u"last_name"_qs));
    patientRow = d.backendRow(u"patient"_qs, *d.patient.id);
    EXPECT_EQ(Patient::fromJson(patientRow).lastName, u"Brandt-Weber"_qs);
    ASSERT_EQ(Patient::fromJson(patientRow).previousNamesList().size(), 1u);
    EXPECT_EQ(vm->state().patient->patient.previousNamesList().size(), 1u);

    // Two quick rejects: the second merges into what the first stored.
    auto city = vm->dismissPrescriptionPatientDiff(u"city"_qs);
    auto house = vm->dismissPrescriptionPatientDiff(u"house_number"_qs);
    await(std::move(city));
    await(std::move(house));
    EXPECT_EQ(Prescription::fromJson(d.backendRow(u"prescription"_qs, id)).dismissedPatientDiffKeys,
              (QStringList{u"zip"_qs, u"last_name"_qs, u"city"_qs, u"house_number"_qs}));
    EXPECT_EQ(listed(), QStringList{u"birth_date"_qs});
    EXPECT_FALSE(vm->isPatientDiffFadingOut);

    // A refused patient update: the difference stays; a refused key write: its own toast.
    {
        InjectedFailure refuse(u"patient"_qs, u"UPDATE"_qs, d.practice.officeId);
        await(vm->applyAllPrescriptionFieldsToPatient({u"birth_date"_qs}));
    }
    EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList{u"Aktualisierung fehlgeschlagen."_qs});
    {
        RefusedRow refuse(u"prescription"_qs, id);
        await(vm->dismissPrescriptionPatientDiff(u"birth_date"_qs));
    }
    EXPECT_EQ(d.toasts.of(u"error"_qs).last(), u"Änderung konnte nicht gespeichert werden."_qs);
    EXPECT_EQ(listed(), QStringList{u"birth_date"_qs});

    // All at once: the birth date as its local date-time text, read back as the same calendar date.
    await(vm->applyAllPrescriptionFieldsToPatient({u"birth_date"_qs}));
    patientRow = d.backendRow(u"patient"_qs, *d.patient.id);
    EXPECT_EQ(Patient::fromJson(patientRow).birthDate, Timestamp::localMidnight(QDate(1980, 5, 6)));
    EXPECT_EQ(vm->state().patient->patient.birthDate, Timestamp::localMidnight(QDate(1980, 5, 6)));
    EXPECT_TRUE(listed().isEmpty());

    // The last one resolved: the fade-out period of 950 ms.
    EXPECT_TRUE(vm->isPatientDiffFadingOut);
    d.timers.advance(std::chrono::milliseconds(949));
    EXPECT_TRUE(vm->isPatientDiffFadingOut);
    d.timers.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(vm->isPatientDiffFadingOut);

    // The other installation has the new patient.
    EXPECT_TRUE(spinUntil([&] {
        const auto p = await(d.other.local.db->patientsDao().getById(*d.patient.id));
        return p && p->zip == u"10115" && p->lastName == u"Brandt-Weber";
    }, 10000));
    vm->dispose();
}

// The save dialog: answers as told and notes what the page showed while it was open.
class AnsweringOutput final : public DocumentOutput {
public:
    bool answer = true;
    std::function<void()> whileOpen;
    QStringList saved;
    QCoro::Task<void> print(QByteArray, QString) override { co_return; }
    QCoro::Task<void> share(QByteArray, QString) override { co_return; }
    QCoro::Task<bool> save(QString title, QString name, QString extension, QByteArray bytes) override {
        if (whileOpen) whileOpen();
        if (answer) saved << title + u'|' + name + u'|' + extension + u'|' + QString::number(bytes.startsWith("%PDF"));
        co_return bool(answer);
    }
};

TEST(PrescriptionBillingITest, TheInvoiceIsSavedThroughTheSaveDialogWhenItsCopyIsStored) {
    Practice2 d;
    auto output = std::make_shared<AnsweringOutput>();
    DocumentOutput::setShared(output);
    InvoicePdfServiceImpl pdf(*d.here.device);
    d.otherWriter(u"office"_qs, d.practice.officeId,
                  {{"name", "Physio am Schlossberg"}, {"street", "Schlossberg"}, {"house_number", "1"}, {"zip", "79098"},
                   {"city", "Freiburg"}});
    const Prescription row = d.addPrescription({{"number_of_appointments", 6}});
    Json invoice{{"office_id", d.practice.officeId}, {"patient_id", *d.patient.id}, {"prescription_id", *row.id},
                 {"payer_type", "self_pay"}, {"type", "prescription"}, {"status", "issued"}, {"currency", "EUR"},
                 {"total_cents", 9000}};
    const qint64 inv = await(serviceClient()->from(u"invoice"_qs)
                                 .insert(FieldCrypto::instance().encryptEntityJson(u"invoice"_qs, invoice))
                                 .select().single().rows())["id"].get<qint64>();
    await(serviceClient()->from(u"invoice_item"_qs)
              .insert(FieldCrypto::instance().encryptEntityJson(
                  u"invoice_item"_qs, {{"office_id", d.practice.officeId}, {"invoice_id", inv}, {"description", "KG – Krankengymnastik"},
                                       {"quantity", 3}, {"unit_price_cents", 3000}, {"total_cents", 9000}}))
              .execute());
    ASSERT_TRUE(await(d.here.entities.initialLoadFromRemote<Invoice>()));
    auto deps = d.deps();
    deps.invoicePdf = &pdf;
    auto vm = std::make_unique<PrescriptionDetailViewModel>(PatientWithDetails{.patient = d.patient},
                                                            PrescriptionWithDetails{.prescription = row}, deps);
    vm->attachContext(&d.screen);
    ASSERT_TRUE(spinUntil([&] { return vm->primaryInvoice && vm->primaryInvoice->id == inv; }, 10000));
    EXPECT_TRUE(vm->isBilled);

    // No stored copy: the warning, no dialog.
    await(vm->downloadInvoicePdf());
    EXPECT_EQ(d.toasts.of(u"warning"_qs),
              QStringList{u"Zu dieser Rechnung ist kein PDF hinterlegt. Übernommene Rechnungen stehen bei den Dokumenten des Patienten."_qs});
    EXPECT_TRUE(output->saved.isEmpty());
    EXPECT_FALSE(vm->isDownloadingInvoice);

    // Stored: saved through the dialog; while it is open the action reads "Wird heruntergeladen …".
    ASSERT_TRUE(await(pdf.createAndStoreDocumentForInvoiceId(inv)));
    QStringList labels;
    output->whileOpen = [&] {
        const auto bar = vm->actionBar();
        for (const auto& entry : bar)
            if (entry && entry->action == PrescriptionAction::downloadInvoice)
                labels << entry->label + (entry->enabled ? u" (aktiv)"_qs : u" (gesperrt)"_qs);
    };
    await(vm->downloadInvoicePdf());
    EXPECT_EQ(labels, QStringList{u"Wird heruntergeladen … (gesperrt)"_qs});
    ASSERT_EQ(output->saved.size(), 1);
    EXPECT_TRUE(output->saved[0].startsWith(u"Rechnung speichern|"_qs));
    EXPECT_TRUE(output->saved[0].endsWith(u".pdf|pdf|1"_qs));
    EXPECT_EQ(d.toasts.of(u"info"_qs), QStringList{u"Rechnung wurde gespeichert."_qs});
    EXPECT_FALSE(vm->isDownloadingInvoice);

    // The dialog cancelled.
    output->answer = false;
    await(vm->downloadInvoicePdf());
    EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList{u"Rechnung konnte nicht gespeichert werden."_qs});
    DocumentOutput::setShared(nullptr);
    vm->dispose();
}

TEST(PrescriptionBillingITest, TheCoPaymentIsCollectedRequestedAndItsAttemptsDocumented) {
    Practice2 d;
    const Prescription row = d.addPrescription({{"number_of_appointments", 6}, {"co_payment_status", "liable"}});
    const qint64 id = *row.id;
    const QString prefix = u"Z%1-"_qs.arg(id);
    PrescriptionDetailPage page;
    page.open(d.open(row));
    PrescriptionDetailViewModel& vm = *page.viewModel();
    UpdateLog updates({{u"prescription"_qs, id}});

    // Letters, 0 and nothing are refused before anything is written.
    for (const QString& amount : {u"zwölf"_qs, u"0"_qs, u""_qs}) page.collectCoPayment(amount);
    EXPECT_EQ(d.toasts.of(u"blocked"_qs), QStringList(3, u"Ungültiger Betrag — Zuzahlung wurde nicht kassiert."_qs));
    EXPECT_TRUE(updates.drain().isEmpty());

    // 12,5 is 1250 cents with the first receipt number; two quick corrections queue one after another.
    page.collectCoPayment(u"12,5"_qs);
    (void)vm.collectCoPayment(2900);
    await(vm.collectCoPayment(3100));
    ASSERT_EQ(d.documents.prints.size(), 3u);
    EXPECT_EQ(d.documents.prints[0].cents, 1250);
    const QStringList numbers{d.documents.prints[0].number, d.documents.prints[1].number, d.documents.prints[2].number};
    EXPECT_EQ(numbers, (QStringList{prefix + u'1', prefix + u'2', prefix + u'3'}));
    EXPECT_EQ(d.toasts.of(u"info"_qs).first(),
              u"Zuzahlung kassiert — Quittung "_qs + prefix + u"1 liegt bei den Dokumenten des Patienten."_qs);
    Prescription stored = Prescription::fromJson(d.backendRow(u"prescription"_qs, id));
    EXPECT_EQ(stored.coPaymentCollectedCents, 3100);
    EXPECT_EQ(stored.coPaymentReceiptNumber, prefix + u'3');
    ASSERT_TRUE(stored.coPaymentCollectedAt);
    EXPECT_TRUE(stored.coPaymentCollectedAt->isSameInstant(*d.documents.prints[2].at));
    EXPECT_EQ(vm.state().prescription->prescription.coPaymentReceiptNumber, prefix + u'3');

    // A receipt that could not be made: the collection stays, the toast says so.
    d.documents.result = false;
    await(vm.collectCoPayment(3100));
    EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList{u"Zuzahlung kassiert — die Quittung konnte nicht erstellt werden."_qs});
    EXPECT_EQ(Prescription::fromJson(d.backendRow(u"prescription"_qs, id)).coPaymentReceiptNumber, prefix + u'4');
    d.documents.result = true;
    // A refused write: nothing printed.
    {
        RefusedRow refuse(u"prescription"_qs, id);
        await(vm.collectCoPayment(100));
    }
    EXPECT_EQ(d.toasts.of(u"error"_qs).last(), u"Zuzahlung konnte nicht gespeichert werden."_qs);
    EXPECT_EQ(d.documents.prints.size(), 4u);

    // The payment request: written once, a reprint keeps the first date.
    d.documents.prints.clear();
    updates.drain();
    await(vm.printCoPaymentReminder(2900));
    await(vm.printCoPaymentReminder(2900));
    EXPECT_EQ(updates.drain(), QStringList{u"prescription"_qs});
    ASSERT_EQ(d.documents.kinds(), (QStringList{u"reminder"_qs, u"reminder"_qs}));
    EXPECT_EQ(d.documents.prints[0].at, d.documents.prints[1].at);
    stored = Prescription::fromJson(d.backendRow(u"prescription"_qs, id));
    ASSERT_TRUE(stored.coPaymentReminderSentAt);
    EXPECT_TRUE(stored.coPaymentReminderSentAt->isSameInstant(*d.documents.prints[0].at));

    // Three attempts with their trimmed notes; a fourth is refused before any write.
    for (const QString& note : {u"  Telefonisch erinnert "_qs, u""_qs, u"Patient weigert sich"_qs, u"vierter"_qs})
        await(vm.addCoPaymentAttempt(note));
    EXPECT_EQ(d.toasts.of(u"info"_qs).mid(d.toasts.of(u"info"_qs).size() - 3),
              (QStringList{u"Einzugsversuch dokumentiert (1 von 3)."_qs, u"Einzugsversuch dokumentiert (2 von 3)."_qs,
                           u"Einzugsversuch dokumentiert (3 von 3)."_qs}));
    EXPECT_EQ(d.toasts.of(u"blocked"_qs).last(),
              u"Es sind bereits 3 Einzugsversuche dokumentiert — mehr sieht der Vordruck nicht vor."_qs);
    const auto attempts = parseCoPaymentAttempts(Prescription::fromJson(d.backendRow(u"prescription"_qs, id)).coPaymentAttempts);
    ASSERT_EQ(attempts.size(), 3u);
    EXPECT_EQ(attempts[0].note, u"Telefonisch erinnert"_qs);
    EXPECT_EQ(attempts[1].note, QString());
    EXPECT_EQ(attempts[0].date, QDate::currentDate());
    EXPECT_EQ(vm.coPaymentAttempts().size(), 3u);
    await(vm.printCoPaymentFailedForm(2900));
    ASSERT_EQ(d.documents.kinds().last(), u"failed"_qs);
    EXPECT_EQ(parseCoPaymentAttempts(d.documents.prints.back().prescription.coPaymentAttempts).size(), 3u);
}

TEST(PrescriptionBillingITest, TheAbortTheBackSideAndTheAppointmentsOverview) {
    Practice2 d;
    const Timestamp now = Timestamp::fromQDateTime(QDateTime::currentDateTime());
    const qint64 dayUs = 24LL * 3600 * 1000000;
    const Prescription row = d.addPrescription({{"number_of_appointments", 6}});
    const qint64 id = *row.id;
    PrescriptionDetailPage page;
    page.open(d.open(row));
    PrescriptionDetailViewModel& vm = *page.viewModel();

    // Blanks around the reason are dropped, an empty one stores none; taking it back clears both.
    await(vm.abortTreatment(u"  Therapieziel erreicht "_qs));
    Prescription stored = Prescription::fromJson(d.backendRow(u"prescription"_qs, id));
    EXPECT_EQ(stored.abortReason, u"Therapieziel erreicht"_qs);
    EXPECT_TRUE(stored.treatmentAbortedAt);
    EXPECT_TRUE(page.gkv()[u"aborted"_qs].toBool());
    await(vm.abortTreatment(u"   "_qs));
    stored = Prescription::fromJson(d.backendRow(u"prescription"_qs, id));
    EXPECT_FALSE(stored.abortReason);
    EXPECT_TRUE(stored.treatmentAbortedAt);
    await(vm.revertTreatmentAbort());
    const Json cleared = d.backendRow(u"prescription"_qs, id);
    EXPECT_TRUE(cleared["treatment_aborted_at"].is_null());
    EXPECT_TRUE(cleared["abort_reason"].is_null());
    EXPECT_EQ(page.gkv()[u"abortText"_qs], u"Nein"_qs);
    EXPECT_EQ(d.toasts.of(u"info"_qs), QStringList(2, u"Behandlungsabbruch dokumentiert."_qs));

    // No appointment took place yet: nothing is printed.
    await(vm.printBackSideDocumentation());
    EXPECT_EQ(d.toasts.of(u"blocked"_qs),
              QStringList{u"Noch keine stattgefundenen Termine — die Rückseite dokumentiert nur erbrachte Behandlungen."_qs});
    EXPECT_TRUE(d.documents.prints.empty());

    // Only completed appointments become rows, by start.
    d.addAppointment(id, now.addMicros(-2 * dayUs), "completed");
    d.addAppointment(id, now.addMicros(-5 * dayUs), "completed");
    d.addAppointment(id, now.addMicros(-4 * dayUs), "missed");
    d.addAppointment(id, now.addMicros(-3 * dayUs), "canceledByPatient");
    d.addAppointment(id, now.addMicros(2 * dayUs), "planned");
    // The page's values follow the feed once its pass is over.
    ASSERT_TRUE(spinUntil([&] { return page.appointments()[u"count"_qs].toInt() == 5; }, 10000));
    ASSERT_EQ(vm.state().appointments.size() + vm.state().canceledAppointments.size(), 5u);
    await(vm.printBackSideDocumentation());
    ASSERT_EQ(d.documents.kinds(), QStringList{u"backSide"_qs});
    const auto& rows = d.documents.prints[0].rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_LT(rows[0].treatmentDate, rows[1].treatmentDate);
    EXPECT_EQ(rows[0].durationMinutes, 30);
    EXPECT_FALSE(rows[0].isHomeVisit);

    // "Termine drucken": enabled, the edited count printed, a second start while one runs does nothing.
    QVariantMap print;
    for (const QVariant& a : page.page()[u"actions"_qs].toList())
        if (a.toMap()[u"action"_qs] == u"printAppointments"_qs) print = a.toMap();
    EXPECT_TRUE(print[u"enabled"_qs].toBool());
    vm.numberOfAppointmentsController.setText(u"8"_qs);
    page.trigger(u"printAppointments"_qs);
    page.trigger(u"printAppointments"_qs);
    ASSERT_TRUE(spinUntil([&] { return !vm.isPrintingAppointments; }, 5000));
    ASSERT_EQ(d.documents.kinds(), (QStringList{u"backSide"_qs, u"appointments"_qs}));
    EXPECT_EQ(d.documents.prints[1].cents, 8);
    EXPECT_EQ(d.documents.prints[1].number, u"5"_qs);
    EXPECT_EQ(d.toasts.of(u"info"_qs).last(), u"Terminübersicht abgelegt unter den Dokumenten des Patienten."_qs);
    d.documents.result = false;
    page.trigger(u"printAppointments"_qs);
    ASSERT_TRUE(spinUntil([&] { return !vm.isPrintingAppointments; }, 5000));
    EXPECT_EQ(d.toasts.of(u"error"_qs).last(), u"Terminübersicht konnte nicht erstellt werden."_qs);
}

QCoro::Task<std::optional<bool>> heldConfirmation(HeldWaits* waits) {
    co_await waits->pass();
    co_return std::optional<bool>(true);
}
// Each update of an appointment or a prescription passes the held waits and is counted by table and id.
QCoro::Task<void> passIfUpdate(HeldWaits* waits, std::map<std::pair<QString, qint64>, int>* writes, HttpRequest r) {
    if (r.method != "PATCH" || (r.path != u"/rest/v1/appointment"_qs && r.path != u"/rest/v1/prescription"_qs)) co_return;
    const QRegularExpressionMatch m = QRegularExpression(u"id=eq\\.(\\d+)"_qs).match(QString::fromLatin1(r.query));
    co_await waits->pass();
    ++(*writes)[{r.path.section(u'/', -1), m.hasMatch() ? m.captured(1).toLongLong() : 0}];
}

// "Trotzdem setzen" with two future appointments, the page closed (view model deleted, memory reused, view
// gone) at each wait in turn: the confirmation, each cancellation, the billable mark. Closed at the
// confirmation nothing is written; closed later, each appointment is cancelled once and the prescription
// marked once. Told once: on the page while it is there; a failure (one cancellation refused) in the shell
// when it is gone, a success of a gone page not at all.
TEST(PrescriptionBillingITest, CancellingTheFutureAndMarkingClosedAtEachWaitRunsToItsEndAndTellsOnce) {
    Practice2 d;
    const Timestamp now = Timestamp::fromQDateTime(QDateTime::currentDateTime());
    const qint64 dayUs = 24LL * 3600 * 1000000;
    int runs = 0;
    for (const bool refused : {false, true}) {
        int waitCount = 0;
        for (int holdAt = 1;; ++holdAt) {
            SCOPED_TRACE(testing::Message() << (refused ? "one refused" : "all written") << ", held at wait " << holdAt);
            const Prescription row = d.addPrescription({{"number_of_appointments", 10}});
            // Each run on days of its own: the therapist's appointments never overlap.
            const qint64 first = 3 + 2 * runs++;
            const qint64 f1 = d.addAppointment(*row.id, now.addMicros(first * dayUs), "planned");
            const qint64 f2 = d.addAppointment(*row.id, now.addMicros((first + 1) * dayUs), "planned");
            HeldWaits waits(holdAt);
            std::map<std::pair<QString, qint64>, int> writes;
            d.here.device->setSendInterceptor([&waits, &writes](const HttpRequest& r) { return passIfUpdate(&waits, &writes, r); });
            ToldWhere overlay;
            ToastServiceImpl toasts(&overlay, nullptr);
            PrescriptionDetailViewModel::Dependencies deps = d.deps();
            deps.toast = &toasts;
            deps.alert = [&waits](const DialogAlertArgs&) { return heldConfirmation(&waits); };
            auto vm = std::make_unique<PrescriptionDetailViewModel>(PatientWithDetails{.patient = d.patient},
                                                                    PrescriptionWithDetails{.prescription = row}, std::move(deps));
            auto view = std::make_unique<QObject>();
            QObject* const page = view.get();
            vm->attachContext(page);
            ASSERT_TRUE(spinUntil([&] { return vm->futureCancelableAppointments().size() == 2; }, 10000));
            std::optional<RefusedRow> refuse;
            if (refused) refuse.emplace(u"appointment"_qs, f2);

            QCoro::Task<void> running = vm->markAsBillableAction();
            const bool held = waits.closeAtHeldWait(running, vm, view);
            await(std::move(running));
            await(ConfirmedWrites::shared().idle());
            d.here.device->setSendInterceptor({});
            refuse.reset();

            const bool confirmed = !held || holdAt > 1;
            using Writes = std::map<std::pair<QString, qint64>, int>;
            const Writes once{{{u"appointment"_qs, f1}, 1}, {{u"appointment"_qs, f2}, 1}, {{u"prescription"_qs, *row.id}, 1}};
            EXPECT_EQ(writes, confirmed ? once : Writes{});
            EXPECT_EQ(d.backendRow(u"appointment"_qs, f1)["status"], confirmed ? "canceledByOffice" : "planned");
            EXPECT_EQ(d.backendRow(u"appointment"_qs, f2)["status"], confirmed && !refused ? "canceledByOffice" : "planned");
            EXPECT_EQ(d.backendRow(u"prescription"_qs, *row.id)["manually_billable"] == true, confirmed);

            using Told = std::vector<ToldToast>;
            // The cancellations are told before the mark's wait: on the page when it went only there.
            Told expected;
            const QString cancelled = refused ? u"1 Termin konnte nicht abgesagt werden."_qs : u"2 Termine abgesagt."_qs;
            const ToastRole role = refused ? ToastRole::Error : ToastRole::Info;
            if (confirmed && (!held || holdAt == 4)) expected.push_back({page, role, cancelled});
            else if (confirmed && refused) expected.push_back({nullptr, role, cancelled});
            if (!held) expected.push_back({page, ToastRole::Info, u"Rezept als abrechenbar markiert"_qs});
            EXPECT_EQ(overlay.told, expected);
            if (!held) {
                waitCount = waits.passed();
                break;
            }
        }
        EXPECT_EQ(waitCount, 4);
    }
}

// "Zuzahlung kassieren" and the payment request with the page closed (view model deleted, memory reused, view
// gone) at their write: the columns stand and the receipt or the request is still printed and filed, once,
// with what was written; the success of a gone page is told to nobody.
TEST(PrescriptionBillingITest, ACoPaymentWhosePageGoesAtItsWriteStillFilesItsDocument) {
    Practice2 d;
    for (const bool collection : {true, false}) {
        for (const bool close : {false, true}) {
            SCOPED_TRACE(testing::Message() << (collection ? "collection" : "request") << (close ? ", page closed" : ""));
            const Prescription row = d.addPrescription({{"number_of_appointments", 6}, {"co_payment_status", "liable"}});
            d.documents.prints.clear();
            ToldWhere overlay;
            ToastServiceImpl toasts(&overlay, nullptr);
            PrescriptionDetailViewModel::Dependencies deps = d.deps();
            deps.toast = &toasts;
            auto vm = std::make_unique<PrescriptionDetailViewModel>(PatientWithDetails{.patient = d.patient},
                                                                    PrescriptionWithDetails{.prescription = row}, std::move(deps));
            auto view = std::make_unique<QObject>();
            QObject* const page = view.get();
            vm->attachContext(page);
            ASSERT_TRUE(spinUntil([&] { return vm->state().prescription && vm->state().patient; }, 10000));
            HeldWaits waits(close ? 1 : 0);
            std::map<std::pair<QString, qint64>, int> writes;
            d.here.device->setSendInterceptor([&waits, &writes](const HttpRequest& r) { return passIfUpdate(&waits, &writes, r); });
            QCoro::Task<void> running = collection ? vm->collectCoPayment(1250) : vm->printCoPaymentReminder(2900);
            EXPECT_EQ(waits.closeAtHeldWait(running, vm, view), close);
            await(std::move(running));
            await(ConfirmedWrites::shared().idle());
            d.here.device->setSendInterceptor({});

            EXPECT_EQ(writes, (std::map<std::pair<QString, qint64>, int>{{{u"prescription"_qs, *row.id}, 1}}));
            const Prescription stored = Prescription::fromJson(d.backendRow(u"prescription"_qs, *row.id));
            ASSERT_EQ(d.documents.prints.size(), 1u);
            using Told = std::vector<ToldToast>;
            if (collection) {
                const QString number = u"Z%1-1"_qs.arg(*row.id);
                EXPECT_EQ(stored.coPaymentCollectedCents, 1250);
                EXPECT_EQ(stored.coPaymentReceiptNumber, number);
                EXPECT_EQ(d.documents.kinds(), QStringList{u"receipt"_qs});
                EXPECT_EQ(d.documents.prints[0].number, number);
                const Told told = close ? Told{}
                                        : Told{{page, ToastRole::Info,
                                                u"Zuzahlung kassiert — Quittung "_qs + number + u" liegt bei den Dokumenten des Patienten."_qs}};
                EXPECT_EQ(overlay.told, told);
            } else {
                ASSERT_TRUE(stored.coPaymentReminderSentAt);
                EXPECT_EQ(d.documents.kinds(), QStringList{u"reminder"_qs});
                EXPECT_TRUE(stored.coPaymentReminderSentAt->isSameInstant(*d.documents.prints[0].at));
                EXPECT_TRUE(overlay.told.empty());
            }
        }
    }
}

}  // namespace
}  // namespace halvex
