// A questionnaire save that fails part-way against the stand-in, over a real encrypted cache: the
// backend refuses a later step every time, the patient corrects an entry, the refusal ends and the
// retry succeeds. The backend and the cache then hold what the screen showed at the retry, once.
#include "core/debug_log.h"
#include "data/crypto/field_crypto.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/patient_signature_dao.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"
#include "ui/office/screens/patients/questionnaire/anamnese/patient_anamnese_view_model.h"
#include "ui/office/screens/patients/questionnaire/masterdata/patient_questionnaire_view_model.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Both tests compare the error toasts with this exact text, so a change of wording in either page
// fails them.
const QString kRetrySaveFailed = u"Speichern fehlgeschlagen. Bitte erneut versuchen."_qs;

// Trimming drops the line end around the output, so that a single value compares equal to a plain
// "1" or "t".
QString retrySql(const QString& query) { return StandIn::instance().psql(query).trimmed(); }

// One signed-in device with its own practice, cache and sync. The member order matters: client is
// built from practice, and sync from client and local, so they must be declared in this order;
// destruction runs backwards and ends sync before the cache and the client it works on.
struct RetryDevice {
    Practice practice;
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    RecordingToasts toasts;
    QObject screen;
    qint64 patientId = 0;

    explicit RetryDevice(const QString& name)
        : practice(createPractice(name)), client(signedIn(practice.adminEmail)), sync(*client, *local.db, TimerSource::system()) {
        // The patient must exist at the backend before the tables are loaded below, because
        // patient() reads it from the cache.
        patientId = addPatientRow(*client, practice.officeId, "Ida", "Brandt");
        await(sync.office.initialLoadFromRemote());
        for (const QString& table : {u"patient"_qs, u"prescription"_qs, u"patient_signature"_qs, u"anamnesis_form"_qs})
            EXPECT_TRUE(await(sync.entities.loadTable(table))) << table.toStdString();
    }
    // The body runs before any member is destroyed, so work still pending during the spin finds
    // the sync, the cache and the client alive.
    ~RetryDevice() { spinFor(300); }

    // The cache's answer is dereferenced unchecked, which holds only after the constructor has
    // loaded the patient table.
    PatientWithDetails patient() { return PatientWithDetails{.patient = *await(local.db->patientsDao().getById(patientId))}; }

    // The patient's rows of one kind at the backend, decrypted, oldest first.
    std::vector<Json> backendRows(const char* documentType) {
        const Json rows = await(client->from(u"patient_signature"_qs)
                                    .select()
                                    .eq(u"patient_id"_qs, patientId)
                                    .eq(u"document_type"_qs, Json(documentType))
                                    .order(u"id"_qs)
                                    .rows());
        std::vector<Json> out;
        // Rows queried directly through the client have not passed the sync layer, so they are
        // decrypted here before a test can compare their fields.
        for (const Json& r : rows) out.push_back(FieldCrypto::instance().decryptEntityJson(u"patient_signature"_qs, r));
        return out;
    }
    // The same rows in the local cache.
    std::vector<PatientSignature> cachedRows(const char* documentType) {
        std::vector<PatientSignature> out;
        // Only the first emission is taken, and a missing one counts as no rows. The result is a
        // snapshot, so tests that wait for the cache call this again inside spinUntil.
        const auto all = await(local.db->patientSignatureDao().observeByPatient(patientId).first());
        for (const PatientSignature& s : all.value_or(std::vector<PatientSignature>{}))
            if (s.documentType == QLatin1String(documentType)) out.push_back(s);
        return out;
    }
};

// The proposed data may arrive as JSON text or as a JSON value; text is parsed, so callers can
// index the fields either way.
Json retryProposed(const Json& row) {
    const Json& data = row["proposed_data"];
    return data.is_string() ? Json::parse(data.get<std::string>()) : data;
}

// The page stores the questionnaire row before it adds the recommendation. A refused
// recommendation therefore leaves a stored row behind, and the retry has to bring that row up to
// date instead of adding a second one.
TEST(QuestionnaireRetryITest, AMasterDataRetryStoresTheCorrectedEntries) {
    RetryDevice d(u"Praxis am Kanal"_qs);
    PatientQuestionnaireViewModel::Dependencies m;
    m.office = d.sync.office.observeOffice();
    m.getOfficeId = [&d] { return d.sync.office.getOfficeId(); };
    m.addSignatures = [&d](std::vector<PatientSignature> rows) { return d.sync.entities.addAll(std::move(rows)); };
    m.updateSignature = [&d](qint64 id, Json fields) { return d.sync.entities.updateFields<PatientSignature>(id, std::move(fields)); };
    m.addReferral = [&d](PatientReferral row) { return d.sync.entities.add(std::move(row)); };
    m.setQuestionnaireMode = [](bool) {};
    m.lock = [] {};
    m.toast = &d.toasts;
    auto page = std::make_unique<PatientQuestionnaireViewModel>(
        PatientQuestionnaireRouteArgs{.patientWithDetails = d.patient(), .pageOffset = 1, .pagesAfter = 0}, m);
    page->attachContext(&d.screen);
    QVariantList closed;
    // Collects each close request with its result: an empty list means the page stayed open, a
    // single true means the save went through.
    QObject::connect(page.get(), &PatientQuestionnaireViewModel::closeRequested, [&closed](const QVariant& r) { closed << r; });

    page->input(u"email"_qs)->setText(u"ida@brandt.de"_qs);
    page->input(u"phone"_qs)->setText(u"0761 55"_qs);
    page->referralName()->setText(u"Jonas Weber"_qs);
    {
        // The recommendation is refused every time: the page says so and stays.
        InjectedFailure refuse(u"patient_referral"_qs, u"INSERT"_qs, d.practice.officeId);
        await(page->mainFlow());
        EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList{kRetrySaveFailed});
        EXPECT_TRUE(closed.isEmpty());
        // Pressed again unchanged while the refusal lasts: still one row.
        await(page->mainFlow());
        // Two presses with the same entries leave one row: the second press did not insert again.
        EXPECT_EQ(d.backendRows("questionnaire").size(), 1u);
    }
    // One entry is replaced and one is emptied, so the retry must also overwrite "0761 55" with an
    // empty text and not merely skip the empty field.
    page->input(u"email"_qs)->setText(u"ida@brandt.example"_qs);
    page->input(u"phone"_qs)->setText(u""_qs);
    // The injected refusal ended with the block above, so this press can get past the
    // recommendation.
    await(page->mainFlow());
    // Comparing the whole list checks that the page closed exactly once, over all three presses;
    // the error toasts are printed if it did not.
    ASSERT_EQ(closed, QVariantList{QVariant(true)}) << d.toasts.of(u"error"_qs).join(u"; "_qs).toStdString();

    const std::vector<Json> rows = d.backendRows("questionnaire");
    ASSERT_EQ(rows.size(), 1u);
    const Json stored = retryProposed(rows[0]);
    // The emptied phone number is stored as an empty string, and the updated row still waits for
    // staff as pending.
    EXPECT_EQ(std::tuple(stored["email"], stored["phone_number"], rows[0]["review_status"]),
              std::tuple(Json("ida@brandt.example"), Json(""), Json("pending")));
    // The cache may catch up later than the backend, so it is polled. Size and content are checked
    // together, because a single row with the old address would not do.
    ASSERT_TRUE(spinUntil([&] {
        const auto cached = d.cachedRows("questionnaire");
        return cached.size() == 1 && cached[0].proposedData && (*cached[0].proposedData)["email"] == "ida@brandt.example";
    }, 10000));
    // The refused attempts left no recommendation behind, and the successful one added exactly
    // one.
    EXPECT_EQ(retrySql(u"SELECT count(*) FROM public.patient_referral WHERE patient_id = %1"_qs.arg(d.patientId)), u"1"_qs);
    // The connection captures closed by reference, and closed would be destroyed before page at
    // the end of the scope; the reset ends the page first.
    page.reset();
}

// Here one save writes two rows, the answers and the complaints, and then marks the prescription.
// The refusal hits that last step, so the retry has to correct both stored rows.
TEST(QuestionnaireRetryITest, AnAnamnesisRetryStoresTheCorrectedAnswersAndComplaints) {
    RetryDevice d(u"Praxis am Wehr"_qs);
    retrySql(u"INSERT INTO public.prescription (office_id, patient_id, number_of_appointments) VALUES (%1, %2, 6);"_qs
            .arg(d.practice.officeId)
            .arg(d.patientId));
    // The patient is new and has just this one prescription, so the query yields a single id.
    const qint64 prescriptionId = retrySql(u"SELECT id FROM public.prescription WHERE patient_id = %1"_qs.arg(d.patientId)).toLongLong();
    PatientAnamneseViewModel::Dependencies a;
    a.forms = d.sync.entities.observe<AnamnesisForm>();
    a.getOfficeId = [&d] { return d.sync.office.getOfficeId(); };
    a.addAll = [&d](std::vector<PatientSignature> rows) { return d.sync.entities.addAll(std::move(rows)); };
    a.updateSignature = [&d](qint64 id, Json fields) { return d.sync.entities.updateFields<PatientSignature>(id, std::move(fields)); };
    a.updatePrescription = [&d](qint64 id, Json fields) { return d.sync.entities.updateFields<Prescription>(id, std::move(fields)); };
    a.setQuestionnaireMode = [](bool) {};
    a.lock = [] {};
    a.toast = &d.toasts;
    auto page = std::make_unique<PatientAnamneseViewModel>(
        PatientAnamneseRouteArgs{.patientWithDetails = d.patient(), .pageOffset = 2, .pagesAfter = 0,
                                 .appointmentType = u"physiotherapie"_qs, .prescriptionId = prescriptionId},
        a);
    page->attachContext(&d.screen);
    QVariantList closed;
    QObject::connect(page.get(), &PatientAnamneseViewModel::closeRequested, [&closed](const QVariant& r) { closed << r; });

    page->occupation()->setText(u"Lehrer"_qs);
    page->descriptionAt(0)->setText(u"Knie"_qs);
    {
        // Marking the prescription is refused every time: both rows are stored, the page stays.
        InjectedFailure refuse(u"prescription"_qs, u"UPDATE"_qs, d.practice.officeId);
        await(page->mainFlow());
        EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList{kRetrySaveFailed});
        EXPECT_TRUE(closed.isEmpty());
        EXPECT_EQ(d.backendRows("anamnese").size(), 1u);
    }
    // The occupation is stored only with the answers, while the complaint's description goes into
    // both rows, so the two changes together show that each row was updated.
    page->occupation()->setText(u"Lehrerin"_qs);
    page->descriptionAt(0)->setText(u"Knie links"_qs);
    await(page->mainFlow());
    ASSERT_EQ(closed, QVariantList{QVariant(true)}) << d.toasts.of(u"error"_qs).join(u"; "_qs).toStdString();

    const std::vector<Json> anamnese = d.backendRows("anamnese");
    const std::vector<Json> complaints = d.backendRows("complaint_proposal");
    // One row of each kind means that the retry reused both rows of the failed press.
    ASSERT_EQ(std::tuple(anamnese.size(), complaints.size()), std::tuple(1u, 1u));
    const Json answers = retryProposed(anamnese[0]);
    EXPECT_EQ(answers["occupation"], "Lehrerin");
    // The answers hold the complaints as one joined text, of which only the beginning is compared;
    // the proposal row checked next holds them as a list of objects.
    EXPECT_TRUE(answers["complaints"].get<std::string>().starts_with("Knie links | Dauer: ")) << answers.dump();
    EXPECT_EQ(retryProposed(complaints[0])["complaints"][0]["description"], "Knie links");
    // psql prints a true boolean as t, so this shows that the marking refused before has now been
    // written.
    EXPECT_EQ(retrySql(u"SELECT anamnesis_completed_at IS NOT NULL FROM public.prescription WHERE id = %1"_qs.arg(prescriptionId)), u"t"_qs);
    // Both rows must show the corrected entries in the same pass; one that is up to date while the
    // other lags keeps the wait going.
    ASSERT_TRUE(spinUntil([&] {
        const auto cachedAnamnese = d.cachedRows("anamnese");
        const auto cachedComplaints = d.cachedRows("complaint_proposal");
        return cachedAnamnese.size() == 1 && cachedComplaints.size() == 1 && cachedAnamnese[0].proposedData &&
               (*cachedAnamnese[0].proposedData)["occupation"] == "Lehrerin" && cachedComplaints[0].proposedData &&
               (*cachedComplaints[0].proposedData)["complaints"][0]["description"] == "Knie links";
    }, 10000));
    // As in the first test, the page has to go before the list its connection writes to.
    page.reset();
}

}  // namespace
}  // namespace halvex
