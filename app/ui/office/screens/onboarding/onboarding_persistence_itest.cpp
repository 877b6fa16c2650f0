// The first-run wizard's save batch against the stand-in, from answers as the wizard hands them over,
// on a device with a real encrypted cache: the steps in their order with what each writes, and a failure
// of any guarded step lets the next one run.
#include "ui/office/screens/onboarding/onboarding_persistence.h"

#include "core/clock.h"
#include "data/database/daos/office_dao.h"
#include "data/services/app_lock/app_lock_service_impl.h"
#include "data/services/app_lock/unlock_pin_service.h"
#include "data/services/appointmentfinder/scheduling_utils.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/calendar_import/calendar_import_service.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/office/office_image_uploader.h"
#include "data/services/office/office_settings_writer.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "data/services/tracking/tracking_service.h"
#include "stand_in.h"
#include "test_support/png_images.h"
#include "test_support/signed_in_device.h"
#include "ui/shared/main/app_values.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Trimming drops the white space around the answer, so a single value compares directly; line
// breaks between several rows stay.
QString sql(const QString& q) { return StandIn::instance().psql(q).trimmed(); }

// The step a request belongs to, by what it writes; empty for reads of no interest.
QString stepOf(const HttpRequest& r) {
    const QByteArray body = r.body;
    // Searches for the name with its JSON quotes, so a column whose name merely contains another
    // one does not match.
    auto writes = [&](const char* column) { return body.contains(QByteArray("\"") + column + "\""); };
    if (r.method == "PATCH" && r.path == u"/rest/v1/office") {
        // The first match wins, and a practice update with none of these columns counts as the
        // practice data. A request that carries one of them must therefore not belong to the
        // practice data step.
        if (writes("onboarding_completed_at")) return u"Abschluss"_qs;
        if (writes("patient_salutation")) return u"Anrede"_qs;
        if (writes("insurance_scope")) return u"Abrechnung"_qs;
        if (writes("dunning_fee_cents")) return u"Fristen"_qs;
        if (writes("appointment_duration_preset")) return u"Termindauer"_qs;
        if (writes("appointment_slot_length")) return u"Raster"_qs;
        return u"Praxisdaten"_qs;
    }
    if (r.method == "POST" && r.path == u"/rest/v1/therapist") return u"Therapeut"_qs;
    if (r.method == "POST" && r.path.startsWith(u"/storage/v1/object/branding/")) return u"Therapeuten-Foto"_qs;
    // Two steps patch a therapist: the hours step sends the rotation, and the picture step sends
    // the link to the uploaded image.
    if (r.method == "PATCH" && r.path == u"/rest/v1/therapist")
        return writes("rotation_weeks") ? u"Rotation"_qs : u"Foto-Link"_qs;
    if (r.path.startsWith(u"/rest/v1/rpc/save_child_rows")) return u"Arbeitszeiten"_qs;
    if (r.method == "PATCH" && r.path == u"/rest/v1/user_profile") return u"PIN"_qs;
    // Reading the shared catalogue stands for the whole default treatment step, so failing this
    // read fails the step before a treatment is written.
    if (r.method == "GET" && r.path == u"/rest/v1/default_treatment") return u"Standardbehandlungen"_qs;
    if (r.method == "POST" && r.path == u"/rest/v1/treatment") return u"Behandlung"_qs;
    if (r.method == "POST" && r.path == u"/rest/v1/appointment") return u"Termin-Import"_qs;
    if (r.method == "POST" && r.path == u"/rest/v1/tracking_event") return u"Tracking"_qs;
    // The interceptor neither records nor fails a request with an empty step.
    return {};
}

// One default treatment of our own in the shared catalogue while the test runs.
struct CatalogueEntry {
    // The unique part keeps entries of different runs apart and lets the destructor remove just
    // this one by its name.
    QString name = u"Wizard-Testbehandlung "_qs + uniqueEmail(u"x"_qs).section(u'@', 0, 0);
    CatalogueEntry() {
        await(serviceClient()->from(u"default_treatment"_qs)
                  .insert(Json{{"name", name.toStdString()}, {"duration", 25}, {"price_cents", 3100}})
                  .execute());
    }
    ~CatalogueEntry() {
        await(serviceClient()->from(u"default_treatment"_qs).remove().eq(u"name"_qs, name.toStdString()).execute());
    }
};

// A new practice with one therapist already there ("Jonas Weber", two-week rotation), signed in on a
// device that knows the practice and its therapists, and the batch's services over it.
struct WizardDevice {
    // The order of the members matters: they are built from top to bottom, and the services
    // further down take references into the device, which itself needs the practice and its
    // administrator.
    Practice practice;
    qint64 jonas = 0;
    qint64 patient = 0;
    std::unique_ptr<SignedInDevice> device;
    UnlockPinService copies{*device->client};
    std::unique_ptr<AppLockServiceImpl> lock;
    // The picker answers that nothing was chosen. The batch does not need it, as the wizard's
    // picture arrives as bytes.
    OfficeImageUploader images{*device->client, localOfficeId(*device->local.db, *device->client),
                               []() -> QCoro::Task<std::optional<PickedImage>> { co_return std::nullopt; }};
    TherapistServiceImpl therapists{device->sync.entities, device->sync.children, device->sync.links, device->details,
                                    &images};
    CalendarImportService calendar{device->sync.entities};
    TrackingServiceImpl tracking{*device->client, []() -> QCoro::Task<QString> { co_return u"9.9.9"_qs; }};
    std::shared_ptr<OfficeSettingsWriter> writer;
    // The steps in the order of their requests, with a run of requests of the same step kept as
    // one entry.
    std::vector<QString> steps;
    // The failing step: its requests fail as if the backend could not be reached.
    QString failing;
    // One entry for each call of reportUnsaved: the labels and whether the completion mark was
    // left unset.
    std::vector<std::pair<QStringList, bool>> reports;

    static Practice newPractice() {
        Practice p = createPractice(u"Praxis Einrichtung"_qs);
        return p;
    }
    WizardDevice()
        : practice(newPractice()),
          jonas(addTherapist(practice, u"Jonas"_qs, u"Weber"_qs)),
          patient(addPatientRow(*signedIn(practice.adminEmail), practice.officeId, "Lena", "Vogt")),
          device(std::make_unique<SignedInDevice>(practice.adminEmail, TimerSource::system())) {
        // Set before the therapists are loaded below, so the device knows of the two weeks.
        // workingHours() sets a rotation back only if the therapist it found has more than one.
        updateEnciphered("therapist", jonas, {{"rotation_weeks", 2}, {"rotation_anchor_date", "2026-01-05"}});
        SyncStack& sync = device->sync;
        lock = createAppLockService(*device->client, sync.entities, *device->local.db, [this] { return &copies; });
        writer = std::make_shared<OfficeSettingsWriter>(sync.entities, device->local.db->officeDao(), sync.office,
                                                        &federalStateCodeForPostalCode);
        EXPECT_EQ(await(sync.office.initialLoadFromRemote()), practice.officeId);
        // Puts Jonas on the device before the batch runs; the check by name needs him there to
        // find him instead of creating a second one.
        EXPECT_TRUE(await(sync.entities.initialLoadFromRemote<Therapist>()));
        EXPECT_TRUE(await(sync.entities.initialLoadFromRemote<UserProfile>()));
        // The lock learns of the signed-in user asynchronously, so the set-up waits for it before
        // a test can reach the PIN step.
        EXPECT_TRUE(spinUntil([&] { return lock->currentState().authenticatedUser.has_value(); }));
        // Installed last, so that the loads above are neither recorded nor failed. It captures
        // this, so the object must stay where it was built.
        device->client->setSendInterceptor([this](const HttpRequest& r) -> QCoro::Task<void> {
            const QString step = stepOf(r);
            if (step.isEmpty()) co_return;
            // Only neighbours are merged: two appointments sent one after the other give one
            // entry, but the rotations of Anna and Jonas, with hours between them, give two.
            if (steps.empty() || steps.back() != step) steps.push_back(step);
            // Thrown after the step was recorded, so a failed step still shows in the list and the
            // tests can look for what follows it.
            if (step == failing) throw BackendException::network(u"offline"_qs);
        });
    }
    OnboardingPersistenceServices services() {
        return {.officeWriter = writer,
                .office = &device->sync.office,
                .entities = &device->sync.entities,
                .children = &device->sync.children,
                .therapists = &therapists,
                .appLock = lock.get(),
                .calendar = &calendar,
                .tracking = &tracking,
                .reportUnsaved = [this](const QStringList& failed, bool markSkipped) {
                    reports.push_back({failed, markSkipped});
                }};
    }
    OnboardingPersistenceResult persist(OnboardingSnapshot snapshot) {
        return await(onboarding::persistSnapshot(std::move(snapshot), services()));
    }
    // The text is pasted into the query as it is, so it may be a whole expression, such as two
    // columns joined by '|', and not just a column name.
    QString officeColumn(const char* column) {
        return sql(u"SELECT %1 FROM public.office WHERE id = %2"_qs.arg(QString::fromUtf8(column)).arg(practice.officeId));
    }
    // One line per therapist, oldest id first. Null columns become '-', because in SQL joining
    // text with a null would make the whole line null.
    QString therapistRows() {
        return sql(u"SELECT first_name || ',' || color || ',' || coalesce(roles, '-') || ',' || coalesce(gender, '-') || ','"
                   u" || coalesce(rotation_weeks::text, '-') || ',' || coalesce(rotation_anchor_date::text, '-') || ','"
                   u" || (image_url IS NOT NULL) FROM public.therapist WHERE office_id = %1 ORDER BY id"_qs
                       .arg(practice.officeId));
    }
    // One line per stored range, as week:weekday:start-end; "0:3:10:00:00-16:30:00" is week 0,
    // weekday 3, from 10:00 to 16:30.
    QString hourRows(qint64 therapistId) {
        return sql(u"SELECT week_index || ':' || weekday || ':' || start_time || '-' || end_time FROM "
                   u"public.therapist_working_hours WHERE therapist_id = %1 ORDER BY week_index, weekday"_qs
                       .arg(therapistId));
    }
};

// Starts on the full hour and ends at half past: range(8, 12) is 08:00 to 12:30.
TimeRange range(int fromHour, int toHour) { return TimeRange{{fromHour, 0}, {toHour, 30}}; }

// Everything the wizard asks, as the view model hands it over.
OnboardingSnapshot fullSnapshot(const WizardDevice& d) {
    OnboardingSnapshot s;
    s.practiceName = u"Physiotherapie am Markt"_qs;
    s.street = u"Marktstraße"_qs;
    s.houseNumber = u"12"_qs;
    // The state is not among the answers; the writer is expected to derive it from this postal
    // code, and the first test looks for "HE".
    s.zip = u"34117"_qs;
    s.city = u"Kassel"_qs;
    s.salutation = Salutation::formal;
    s.billing = BillingChoice::both;
    s.durationPreset = AppointmentDurationPreset::alwaysHalfHour;
    s.slotMinutes = 15;
    // The local ids 7 and 9 differ from the list positions 0 and 1, so mixing up the two would
    // show. Anna names one role twice, and it must be stored once.
    s.therapists = {OnboardingTherapist{.localId = 7,
                                        .firstName = u"Anna"_qs,
                                        .lastName = u"Berg"_qs,
                                        .gender = GenderType::female,
                                        .roles = {TherapistRole::physiotherapist, TherapistRole::heilpraktiker,
                                                  TherapistRole::physiotherapist},
                                        .imageBytes = solidPng(QSize(64, 64), QColor(0x57, 0x7D, 0xBA))},
                    // The practice's own therapist, typed in another case: found, not created again.
                    OnboardingTherapist{.localId = 9, .firstName = u" jonas"_qs, .lastName = u"WEBER "_qs}};
    // Both therapists have hours past their rotation: Anna keeps weeks 0 and 1 of three, Jonas
    // keeps week 0 of two. The dropped ones must not reach the table.
    s.hoursByTherapist = {
        {7, {.rotationWeeks = 2,
             .hoursByWeek = {{0, {{0, {range(8, 12)}}}}, {1, {{1, {range(9, 13)}}}}, {2, {{2, {range(7, 9)}}}}}}},
        {9, {.rotationWeeks = 1, .hoursByWeek = {{0, {{3, {range(10, 16)}}}}, {1, {{4, {range(10, 11)}}}}}}},
    };
    s.pin = u"480613"_qs;
    // The three numbers differ from each other and from the snapshot's defaults of 14, 14 and 0,
    // so a swapped or unwritten column shows.
    s.reminderDays = 21;
    s.dunningDays = 10;
    s.dunningFeeCents = 750;
    const QDate day = QDate::currentDate().addDays(3);
    s.calendarMatched = {
        MatchedAppointment{d.patient, u"Lena Vogt"_qs, Timestamp::localFromParts(day, QTime(9, 0)),
                           Timestamp::localFromParts(day, QTime(9, 30))},
        MatchedAppointment{d.patient, u"Lena Vogt"_qs, Timestamp::localFromParts(day.addDays(7), QTime(9, 0)),
                           Timestamp::localFromParts(day.addDays(7), QTime(9, 30))}};
    // The options: the existing Jonas first, then the wizard's therapists; the second option is Anna.
    s.existingTherapistIds = {d.jonas};
    // Option 0 is the one existing id, so option 1 is wizard position 0, which holds local id 7,
    // Anna.
    s.calendarTherapistOptionIndex = 1;
    s.startMode = StartMode::own;
    return s;
}

TEST(OnboardingPersistenceItest, TheStepsRunInOrderAndWriteTheAnswers) {
    // Created before the batch runs, because the new practice has no treatments of its own and the
    // import must find this entry in the catalogue.
    CatalogueEntry catalogue;
    WizardDevice d;
    std::vector<bool> running;
    // Serves as the context of the connection: when it is destroyed at the end of the test, the
    // lambda, which refers to a local vector, is disconnected.
    QObject watcher;
    QObject::connect(&AppValues::instance(), &AppValues::onboardingPersistenceRunningChanged, &watcher,
                     [&] { running.push_back(AppValues::instance().onboardingPersistenceRunning()); });

    const OnboardingPersistenceResult result = d.persist(fullSnapshot(d));
    // Exactly one switch on and one off, and the flag is already off when the awaited batch
    // returns.
    EXPECT_EQ(running, (std::vector<bool>{true, false}));
    EXPECT_TRUE(result.failed.isEmpty()) << result.failed.join(u", "_qs).toStdString();
    EXPECT_TRUE(result.completionMarked);
    EXPECT_TRUE(d.reports.empty());
    // The batch does not await the tracking call, so its request may go out only after persist()
    // has returned.
    ASSERT_TRUE(spinUntil([&] { return d.steps.back() == u"Tracking"; }));
    // Only Anna causes a "Therapeut" request, since Jonas is found by name. Rotation and hours
    // come twice, for local id 7 and then 9. "Raster" is the second write of the duration step,
    // and "Foto-Link" follows the upload.
    const std::vector<QString> order{u"Praxisdaten"_qs, u"Anrede"_qs,    u"Abrechnung"_qs, u"Fristen"_qs,
                                     u"Termindauer"_qs, u"Raster"_qs,    u"Therapeut"_qs,  u"Therapeuten-Foto"_qs,
                                     u"Foto-Link"_qs,   u"Rotation"_qs,  u"Arbeitszeiten"_qs, u"Rotation"_qs,
                                     u"Arbeitszeiten"_qs, u"PIN"_qs,     u"Standardbehandlungen"_qs,
                                     u"Behandlung"_qs,  u"Termin-Import"_qs, u"Abschluss"_qs, u"Tracking"_qs};
    EXPECT_EQ(d.steps, order);

    // The practice record.
    EXPECT_EQ(d.officeColumn("name"), u"Physiotherapie am Markt"_qs);
    EXPECT_EQ(d.officeColumn("federal_state"), u"HE"_qs);
    EXPECT_EQ(d.officeColumn("patient_salutation"), u"formal"_qs);
    // A boolean joined to text reads "true"; selected alone, as in the check of the completion
    // mark, it reads "t".
    EXPECT_EQ(d.officeColumn("insurance_scope || '|' || gkv_enabled"), u"both|true"_qs);
    EXPECT_EQ(d.officeColumn("payment_reminder_after_days || '|' || dunning_after_reminder_days || '|' || dunning_fee_cents"),
              u"21|10|750"_qs);
    EXPECT_EQ(d.officeColumn("appointment_duration_preset || '|' || appointment_slot_length"), u"always_half_hour|15"_qs);
    EXPECT_EQ(d.officeColumn("onboarding_completed_at IS NOT NULL"), u"t"_qs);
    // The device's own copy must carry the answers too, not only the server's record.
    const std::optional<Office> cached = await(d.device->local.db->officeDao().getOfficeById(d.practice.officeId));
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->street, u"Marktstraße"_qs);
    EXPECT_TRUE(cached->onboardingCompletedAt.has_value());

    // Anna is new (colour 0, her roles once each, her picture, two weeks from this Monday); Jonas stays
    // one therapist and now rotates in one week; the hours of weeks beyond a rotation are dropped.
    const QString anchor = onboarding::dateOnly(anchorForCurrentWeekIndex().date());
    // Jonas keeps his colour and his anchor date, as setting the rotation back writes the week
    // count alone. Anna's colour is 0 from her position in the list, and her two roles sit in one
    // column, joined by a comma.
    EXPECT_EQ(d.therapistRows(), u"Jonas,3,-,-,1,2026-01-05,false\nAnna,0,physiotherapist,heilpraktiker,female,2,"_qs +
                                     anchor + u",true"_qs);
    const qint64 anna = sql(u"SELECT id FROM public.therapist WHERE office_id = %1 AND first_name = 'Anna'"_qs
                                .arg(d.practice.officeId))
                            .toLongLong();
    // Her week 2 is missing because the rotation has two weeks, numbered 0 and 1.
    EXPECT_EQ(d.hourRows(anna), u"0:0:08:00:00-12:30:00\n1:1:09:00:00-13:30:00"_qs);
    EXPECT_EQ(d.hourRows(d.jonas), u"0:3:10:00:00-16:30:00"_qs);

    // The administrator's PIN, the catalogue's treatment, and the two appointments with Anna.
    EXPECT_TRUE(sql(u"SELECT unlock_pin_hash FROM public.user_profile WHERE uuid = '%1'"_qs.arg(d.practice.adminUserId))
                    .startsWith(u"scrypt$"));
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.treatment WHERE office_id = %1 AND name = '%2'"_qs
                      .arg(d.practice.officeId)
                      .arg(catalogue.name)),
              u"1"_qs);
    // The minima fold the rows into one line that gives their number, a therapist and a status.
    EXPECT_EQ(sql(u"SELECT count(*) || '|' || min(therapist_id) || '|' || min(status) FROM public.appointment "
                  u"WHERE office_id = %1 AND patient_id = %2"_qs.arg(d.practice.officeId).arg(d.patient)),
              u"2|"_qs + QString::number(anna) + u"|planned"_qs);
}

TEST(OnboardingPersistenceItest, AFailedStepIsReportedAndTheNextOneRuns) {
    CatalogueEntry catalogue;
    struct Case {
        QString failing;
        QString next;  // the step that still runs after it
    };
    // Some successors skip an entry of the full order: a failed preset means that no slot length
    // is sent, and a failed upload means that no picture link follows, so the next request belongs
    // to a later step.
    const std::vector<Case> cases{
        {u"Praxisdaten"_qs, u"Anrede"_qs},
        {u"Anrede"_qs, u"Abrechnung"_qs},
        {u"Abrechnung"_qs, u"Fristen"_qs},
        {u"Fristen"_qs, u"Termindauer"_qs},
        {u"Termindauer"_qs, u"Therapeut"_qs},
        {u"Therapeuten-Foto"_qs, u"Rotation"_qs},
        {u"Arbeitszeiten"_qs, u"PIN"_qs},
        {u"PIN"_qs, u"Standardbehandlungen"_qs},
        {u"Standardbehandlungen"_qs, u"Termin-Import"_qs},
        {u"Termin-Import"_qs, u"Abschluss"_qs},
        {u"Abschluss"_qs, u"Tracking"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing.toStdString());
        // Each case gets a new practice and device; on a used one Anna would already exist, and no
        // picture would be uploaded.
        WizardDevice d;
        // Set after the device is built, so its own loading does not fail.
        d.failing = c.failing;
        const OnboardingPersistenceResult result = d.persist(fullSnapshot(d));
        // The list holds exactly this one label, so a failure neither spreads to later steps nor
        // is recorded twice.
        EXPECT_EQ(result.failed, QStringList{c.failing});
        ASSERT_TRUE(spinUntil([&] { return !d.steps.empty() && d.steps.back() == u"Tracking"; }));
        const auto failedAt = std::find(d.steps.begin(), d.steps.end(), c.failing);
        ASSERT_NE(failedAt, d.steps.end());
        // The search starts at the failed step, so an earlier request of the same name does not
        // count as the next one.
        EXPECT_NE(std::find(failedAt, d.steps.end(), c.next), d.steps.end()) << "the next step ran";
        // Without the practice data, or with the mark itself failing, the set-up is offered again.
        const bool marked = c.failing != u"Praxisdaten" && c.failing != u"Abschluss";
        EXPECT_EQ(result.completionMarked, marked);
        EXPECT_EQ(d.officeColumn("onboarding_completed_at IS NOT NULL"), marked ? u"t"_qs : u"f"_qs);
        ASSERT_EQ(d.reports.size(), 1u);
        EXPECT_EQ(d.reports.front().first, QStringList{c.failing});
        // The report's second value is the reverse of the mark: true tells the user that the
        // set-up is not finished yet.
        EXPECT_EQ(d.reports.front().second, !marked);
    }
    {
        SCOPED_TRACE("a PIN the app lock refuses is not saved");
        WizardDevice d;
        OnboardingSnapshot s = fullSnapshot(d);
        s.pin = u"1234"_qs;  // four digits for an administrator
        // No request is made to fail here: the lock itself turns the PIN down, and the batch must
        // report that like a failed write.
        EXPECT_EQ(d.persist(std::move(s)).failed, QStringList{u"PIN"_qs});
    }
}

}  // namespace
}  // namespace halvex
