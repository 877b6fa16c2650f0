// What patients proposed in the questionnaire, reviewed on the patient page against the stand-in: taken
// over field by field or rejected, each status written once, a value the form would refuse kept out, and
// a questionnaire walked through and then taken over.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_itest_device.h"

#include "core/clock.h"
#include "core/confirmed_writes.h"
#include "data/services/toast/toast_service_impl.h"
#include "test_support/freed_memory.h"
#include "test_support/held_waits.h"
#include "test_support/told_where.h"
#include "data/crypto/field_crypto.h"
#include "data/services/address_lookup/address_service.h"
#include "ui/office/screens/patients/detail/patientdetail/views/proposal_review_model.h"
#include "ui/office/screens/patients/questionnaire/anamnese/patient_anamnese_view_model.h"
#include "ui/office/screens/patients/questionnaire/masterdata/patient_questionnaire_view_model.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using Device = PatientDetailDevice;

// A proposal row as the questionnaire writes it, signed `minutesAgo` before now.
qint64 propose(Device& d, qint64 patientId, const char* type, Json data, int minutesAgo) {
    const Json row = FieldCrypto::instance().encryptEntityJson(
        u"patient_signature"_qs,
        Json{{"office_id", d.practice.officeId}, {"patient_id", patientId}, {"document_type", type},
             {"document_version", "1.0"}, {"storage_path", ""}, {"proposed_data", std::move(data)},
             {"review_status", "pending"},
             {"signed_at", Clock::now().addMicros(-qint64(minutesAgo) * 60'000'000).toIsoUtc().toStdString()}});
    const Json back = await(d.client->from(u"patient_signature"_qs).insert(row).select().rows());
    return back[0]["id"].get<qint64>();
}

QString reviewStatus(qint64 id) { return sql(u"SELECT review_status FROM public.patient_signature WHERE id = %1"_qs.arg(id)); }

// The audit sources of the patient's changes of one column, oldest first.
QString sourcesOf(qint64 patientId, const char* column) {
    return sql(u"SELECT string_agg(coalesce(source, '-'), ',' ORDER BY id) FROM public.audit_log WHERE table_name = 'patient' "
               u"AND record_id = %1 AND operation = 'update' AND changes ? '%2'"_qs.arg(patientId).arg(QLatin1String(column)));
}

TEST(PatientDetailViewModelITest, ProposalsAreTakenOverFieldByFieldAndEachStatusIsWrittenOnce) {
    Device d(u"Praxis am Schlossberg"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    sql(u"INSERT INTO public.plz_geocache (zip, latitude, longitude) VALUES ('79098', 47.99, 7.85) ON CONFLICT DO NOTHING;"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
    await(d.client->from(u"patient"_qs)
              .update(FieldCrypto::instance().encryptEntityJson(u"patient"_qs, Json{{"phone_number", "0761 111111"}}))
              .eq(u"id"_qs, patientId)
              .execute());
    const qint64 older = propose(d, patientId, "questionnaire",
                                 {{"phone_number", "0761 222222"}, {"street", "Alte Gasse"}, {"zip", "79098"}, {"availability", "abends"}}, 120);
    const qint64 newer = propose(d, patientId, "questionnaire",
                                 {{"first_name", "Idah"}, {"phone_number", "0761 333333"}, {"availability", "vormittags"}}, 60);
    const qint64 same = propose(d, patientId, "questionnaire", {{"first_name", "Ida"}}, 30);
    const qint64 complaints = propose(d, patientId, "complaint_proposal",
                                      {{"complaints", Json::array({Json{{"description", "Knie"}, {"pain_level", 7},
                                                                        {"pain_character", Json::array({"stechend"})}},
                                                                   "kein Eintrag", Json{{"duration", "3 Tage"}, {"operated", true}}})}},
                                      10);
    d.load();
    auto vm = d.open(PatientWithDetails{.patient = *d.cached(patientId)});
    ProposalReviewModel review;
    review.setViewModel(vm.get());
    ASSERT_TRUE(spinUntil([&] { return review.cards().size() == 1 && review.rows().size() == 4; }, 10000));

    // The availability of the proposal later in the list is taken over at once, marked as the patient's,
    // and leaves both proposals pending; the proposal equal to the record is not counted.
    ASSERT_TRUE(spinUntil([&] { return Patient::fromJson(d.backendRow(u"patient"_qs, patientId)).availability == u"vormittags"; }, 10000));
    EXPECT_EQ(sourcesOf(patientId, "availability"), u"questionnaire"_qs);
    EXPECT_EQ(vm->actionableProposalCount(), 3);
    EXPECT_EQ(review.openCount(), 5);
    EXPECT_EQ(reviewStatus(same), u"pending"_qs);
    std::vector<std::tuple<QString, QString, qint64>> rows;
    for (const auto& c : review.openChanges()) rows.emplace_back(c.key, c.newValue, *c.proposal->id);
    EXPECT_EQ(rows, (std::vector<std::tuple<QString, QString, qint64>>{{u"first_name"_qs, u"Idah"_qs, newer},
                                                                        {u"street"_qs, u"Alte Gasse"_qs, older},
                                                                        {u"zip"_qs, u"79098"_qs, older},
                                                                        {u"phone_number"_qs, u"0761 333333"_qs, newer}}));

    // One field taken over, one turned down: the taken one is written as the patient's entry.
    await(review.decide(u"phone_number"_qs, true));
    await(review.decide(u"street"_qs, false));
    EXPECT_EQ(Patient::fromJson(d.backendRow(u"patient"_qs, patientId)).phoneNumber, u"0761 333333"_qs);
    EXPECT_EQ(sourcesOf(patientId, "phone_number"), u"-,questionnaire"_qs);
    EXPECT_EQ(review.rows().size(), 2);
    EXPECT_EQ(review.openCount(), 5);

    // "Alle übernehmen" twice at once: one run writes the rest once, resolves each proposal once and
    // takes over every complaint entry.
    auto first = review.acceptAll();
    auto second = review.acceptAll();
    await(std::move(second));
    await(std::move(first));
    const Patient back = Patient::fromJson(d.backendRow(u"patient"_qs, patientId));
    EXPECT_EQ(back.firstName, u"Idah"_qs);
    EXPECT_EQ(back.zip, u"79098"_qs);
    EXPECT_EQ(back.location, u"47.99,7.85"_qs);
    EXPECT_NE(back.street.value_or(QString()), u"Alte Gasse"_qs);
    ASSERT_TRUE(back.previousNames);
    EXPECT_EQ(Json::parse(back.previousNames->toStdString()).size(), 1u) << back.previousNames->toStdString();
    EXPECT_EQ(sourcesOf(patientId, "first_name"), u"questionnaire"_qs);
    EXPECT_EQ(reviewStatus(newer), u"accepted"_qs);
    EXPECT_EQ(reviewStatus(older), u"accepted"_qs);  // its postal code was taken over
    EXPECT_EQ(reviewStatus(same), u"pending"_qs);
    EXPECT_EQ(reviewStatus(complaints), u"accepted"_qs);
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.audit_log WHERE table_name = 'patient_signature' AND record_id IN (%1, %2, %3) "
                  u"AND operation = 'update'"_qs.arg(older).arg(newer).arg(complaints)),
              u"3"_qs);
    EXPECT_EQ(sql(u"SELECT string_agg(pain_level || '/' || operated, ',' ORDER BY id) FROM public.pain_areas WHERE patient_id = %1"_qs
                      .arg(patientId)),
              u"7/false,5/true"_qs);
    EXPECT_EQ(d.toasts.of(u"info"_qs).count(u"Alle Änderungswünsche übernommen."_qs), 1);
    EXPECT_TRUE(d.toasts.of(u"error"_qs).isEmpty()) << d.toasts.of(u"error"_qs).join(u"; "_qs).toStdString();

    // The newest proposal, equal to the record before, now differs from the first name taken over: it is
    // listed on its own once the others are resolved, and turning it down writes nothing.
    ASSERT_TRUE(spinUntil([&] { return vm->actionableProposalCount() == 1 && review.rows().size() == 1; }, 10000));
    const std::vector<MasterDataChange> left = review.openChanges();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(std::tuple(left[0].key, left[0].oldValue, left[0].newValue, *left[0].proposal->id),
              std::tuple(u"first_name"_qs, u"Idah"_qs, u"Ida"_qs, same));
    EXPECT_EQ(review.openCount(), 1);
    await(review.decide(u"first_name"_qs, false));
    EXPECT_EQ(reviewStatus(same), u"rejected"_qs);

    // The cache keeps the row the backend returned, name history included; the review is empty.
    ASSERT_TRUE(spinUntil([&] { return !review.hasContent() && vm->actionableProposalCount() == 0; }, 10000));
    const std::optional<Patient> cached = d.cached(patientId);
    ASSERT_TRUE(cached && cached->previousNames);
    EXPECT_EQ(*cached->previousNames, *back.previousNames);
    EXPECT_EQ(cached->firstName, u"Idah"_qs);
    EXPECT_TRUE(review.hadContent());
    Device::settle(*vm);
}

TEST(PatientDetailViewModelITest, RejectedProposalsWriteNoFieldAndAFailedWriteRecordsNothing) {
    Device d(u"Praxis im Rebland"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
    const qint64 mail = propose(d, patientId, "questionnaire", {{"email", "ida@brandt.example"}, {"city", "Kehl"}}, 90);
    const qint64 card = propose(d, patientId, "complaint_proposal",
                                {{"complaints", Json::array({Json{{"description", "Knie"}}, Json{{"description", "Rücken"}},
                                                             Json{{"description", "Schulter"}}})}},
                                80);
    const qint64 other = propose(d, patientId, "complaint_proposal", {{"complaints", Json::array({Json{{"description", "Hüfte"}}})}}, 70);
    d.load();
    auto vm = d.open(PatientWithDetails{.patient = *d.cached(patientId)});
    ProposalReviewModel review;
    review.setViewModel(vm.get());
    ASSERT_TRUE(spinUntil([&] { return review.cards().size() == 2 && review.rows().size() == 2; }, 10000));

    // A field the backend refuses: one error toast, no decision, the row stays.
    {
        InjectedFailure refuse(u"patient"_qs, u"UPDATE"_qs, d.practice.officeId);
        await(review.decide(u"email"_qs, true));
        EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList{u"Änderung konnte nicht gespeichert werden."_qs});
        EXPECT_EQ(review.rows().size(), 2);
        await(review.acceptAll());
        EXPECT_EQ(d.toasts.of(u"error"_qs).size(), 2);
        EXPECT_TRUE(d.toasts.of(u"info"_qs).isEmpty());
        EXPECT_EQ(reviewStatus(mail), u"pending"_qs);
    }

    // Both rows turned down: "rejected" without a patient write.
    await(review.decide(u"email"_qs, false));
    await(review.decide(u"city"_qs, false));
    EXPECT_EQ(reviewStatus(mail), u"rejected"_qs);
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.audit_log WHERE table_name = 'patient' AND record_id = %1 AND operation = 'update'"_qs
                      .arg(patientId)),
              u"0"_qs);

    // A card decided item by item: one complaint from three entries, the proposal accepted once.
    const QString key = u"cp_"_qs + QString::number(card);
    await(review.decideComplaint(key, 1, true));
    await(review.decideComplaint(key, 0, false));
    await(review.decideComplaint(key, 0, true));  // decided already
    EXPECT_EQ(reviewStatus(card), u"pending"_qs);
    await(review.decideComplaint(key, 2, false));
    EXPECT_EQ(reviewStatus(card), u"accepted"_qs);
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.pain_areas WHERE patient_id = %1"_qs.arg(patientId)), u"1"_qs);
    const std::vector<Complaint> created = await(d.complaints->loadForPatient(patientId));
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].description, u"Rücken"_qs);
    EXPECT_EQ(created[0].painLevel.value_or(-1), 5);

    // "Alle ablehnen": the other card is rejected and creates nothing.
    ASSERT_TRUE(spinUntil([&] { return review.cards().size() == 1; }, 10000));
    await(review.rejectAll());
    EXPECT_EQ(reviewStatus(other), u"rejected"_qs);
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.pain_areas WHERE patient_id = %1"_qs.arg(patientId)), u"1"_qs);
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Alle Änderungswünsche abgelehnt."_qs));
    ASSERT_TRUE(spinUntil([&] { return !review.hasContent(); }, 10000));
    Device::settle(*vm);
}

// A proposed value the patient page's own field would refuse is refused on taking it over, with that
// field's message, and nothing is written; a valid value of the same proposal is still taken over.
TEST(PatientDetailViewModelITest, AProposedValueTheFormWouldRefuseIsNotTakenOver) {
    Device d(u"Praxis am Mühlbach"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Jörg", "Müller");
    const qint64 proposal =
        propose(d, patientId, "questionnaire", {{"email", "joerg@mueller"}, {"phone_number", "abc"}, {"city", "Kehl"}}, 30);
    d.load();
    auto vm = d.open(PatientWithDetails{.patient = *d.cached(patientId)});
    ProposalReviewModel review;
    review.setViewModel(vm.get());
    ASSERT_TRUE(spinUntil([&] { return review.rows().size() == 3; }, 10000));

    const std::vector<std::tuple<QString, QString>> refused{{u"email"_qs, u"Bitte eine gültige E-Mail-Adresse eingeben."_qs},
                                                           {u"phone_number"_qs, u"Bitte eine gültige Telefonnummer eingeben."_qs}};
    for (const auto& [key, message] : refused) {
        d.toasts.shown.clear();
        await(review.decide(key, true));
        EXPECT_EQ(d.toasts.of(u"blocked"_qs), QStringList{message}) << key.toStdString();
        EXPECT_TRUE(d.toasts.of(u"error"_qs).isEmpty());
    }
    EXPECT_EQ(review.rows().size(), 3);
    // "Alle übernehmen" takes the city and stops at the refused phone number.
    await(review.acceptAll());
    const Patient back = Patient::fromJson(d.backendRow(u"patient"_qs, patientId));
    EXPECT_EQ(std::tuple(back.city, back.email, back.phoneNumber),
              std::tuple(std::optional<QString>(u"Kehl"_qs), std::optional<QString>(), std::optional<QString>()));
    EXPECT_EQ(reviewStatus(proposal), u"pending"_qs);
    // Turned down, the proposal ends with the city it gave.
    await(review.decide(u"email"_qs, false));
    await(review.decide(u"phone_number"_qs, false));
    EXPECT_EQ(reviewStatus(proposal), u"accepted"_qs);
    Device::settle(*vm);
}

// The master-data page and the anamnesis page of the questionnaire walked through against the stand-in
// (the address lookup scripted), then what they proposed taken over here.
TEST(PatientDetailViewModelITest, AQuestionnaireWalkedThroughIsTakenOverHere) {
    Device d(u"Praxis am Seepark"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
    sql(u"INSERT INTO public.prescription (office_id, patient_id, number_of_appointments) VALUES (%1, %2, 6);"_qs
            .arg(d.practice.officeId)
            .arg(patientId));
    const qint64 prescriptionId = sql(u"SELECT id FROM public.prescription WHERE patient_id = %1"_qs.arg(patientId)).toLongLong();
    d.load();
    const std::optional<Patient> stored = d.cached(patientId);
    ASSERT_TRUE(stored);
    const PatientWithDetails patient{.patient = *stored};
    int locks = 0;

    PatientAnamneseViewModel::Dependencies a;
    a.forms = d.sync.entities.observe<AnamnesisForm>();
    a.getOfficeId = [&d] { return d.sync.office.getOfficeId(); };
    a.addAll = [&d](std::vector<PatientSignature> rows) { return d.sync.entities.addAll(std::move(rows)); };
    a.updatePrescription = [&d](qint64 id, Json fields) { return d.sync.entities.updateFields<Prescription>(id, std::move(fields)); };
    a.setQuestionnaireMode = [](bool) {};
    a.lock = [&locks] { ++locks; };
    a.toast = &d.toasts;
    std::unique_ptr<PatientAnamneseViewModel> anamnese;

    PatientQuestionnaireViewModel::Dependencies m;
    m.address = std::make_shared<AddressServiceImpl>(*d.client);
    m.office = d.sync.office.observeOffice();
    m.therapists = d.sync.entities.observe<Therapist>();
    m.getOfficeId = [&d] { return d.sync.office.getOfficeId(); };
    m.addSignatures = [&d](std::vector<PatientSignature> rows) { return d.sync.entities.addAll(std::move(rows)); };
    m.addReferral = [&d](PatientReferral row) { return d.sync.entities.add(std::move(row)); };
    m.setQuestionnaireMode = [](bool) {};
    m.lock = [&locks] { ++locks; };
    m.toast = &d.toasts;
    // The anamnesis page as the router would push it: filled in, then "Fertig".
    m.push = [&](QObject*, RouteValue route) -> QCoro::Task<QVariant> {
        const auto* args = route.args->as<PatientAnamneseRouteArgs>();
        EXPECT_TRUE(args);
        anamnese = std::make_unique<PatientAnamneseViewModel>(*args, a);
        anamnese->attachContext(&d.screen);
        QVariant result;
        QObject::connect(anamnese.get(), &PatientAnamneseViewModel::closeRequested, [&result](const QVariant& r) { result = r; });
        anamnese->descriptionAt(0)->setText(u"Knie rechts"_qs);
        anamnese->updatePainLevel(0, 7);
        anamnese->togglePainCharacter(0, u"stechend"_qs);
        anamnese->addBodyPoint(0, QVariantMap{{u"x"_qs, 0.42}, {u"y"_qs, 0.71}});
        anamnese->toggleCondition(u"Arthrose"_qs);
        co_await anamnese->mainFlow();
        co_return QVariant(result);
    };
    PatientQuestionnaireRouteArgs args{.patientWithDetails = patient, .pageOffset = 1, .pagesAfter = 1,
                                       .appointmentType = u"physiotherapie"_qs, .prescriptionId = prescriptionId};
    auto page = std::make_unique<PatientQuestionnaireViewModel>(args, m);
    page->attachContext(&d.screen);

    scriptFunction("lookup_address", Json{{"type", "locality"}, {"postal_code", "79098"}}, 200,
                   Json{{"ok", true},
                        {"results", Json::array({{{"postalCode", "79098"}, {"name", "Freiburg im Breisgau"},
                                                  {"municipality", {{"key", "08311000"}}}}})}});
    page->input(u"city"_qs)->setText(u""_qs);
    page->input(u"zip"_qs)->setText(u"79098"_qs);
    ASSERT_TRUE(spinUntil([&] { return page->input(u"city"_qs)->text() == u"Freiburg im Breisgau"; }, 10000));
    scriptFunction("lookup_address", Json{{"type", "streets"}, {"locality", "Freiburg im Breisgau"}}, 200,
                   Json{{"ok", true}, {"results", Json::array({{{"name", "Kaiser-Joseph-Straße"}}, {{"name", "Kaiser-Joseph-Straße"}},
                                                                {{"name", "Kaiserstuhlstraße"}}})}});
    page->input(u"street"_qs)->setText(u"Kaiser"_qs);
    ASSERT_TRUE(spinUntil([&] { return page->state().streetSuggestions().size() == 2; }, 10000));
    page->selectStreet(u"Kaiser-Joseph-Straße"_qs);
    page->input(u"houseNumber"_qs)->setText(u"12"_qs);
    page->referralName()->setText(u"Jonas Weber"_qs);
    QVariant closed;
    QObject::connect(page.get(), &PatientQuestionnaireViewModel::closeRequested, [&closed](const QVariant& r) { closed = r; });
    await(page->mainFlow());
    ASSERT_EQ(closed, QVariant(true)) << d.toasts.of(u"error"_qs).join(u"; "_qs).toStdString();
    EXPECT_EQ(locks, 0);

    // Each row once, with its review status; the prescription's anamnesis is marked.
    EXPECT_EQ(sql(u"SELECT string_agg(document_type || ':' || review_status, ',' ORDER BY id) FROM public.patient_signature "
                  u"WHERE patient_id = %1"_qs.arg(patientId)),
              u"anamnese:new,complaint_proposal:pending,questionnaire:pending"_qs);
    EXPECT_EQ(sql(u"SELECT anamnesis_completed_at IS NOT NULL FROM public.prescription WHERE id = %1"_qs.arg(prescriptionId)), u"t"_qs);
    EXPECT_EQ(sql(u"SELECT count(*) || '/' || bool_or(contacted) FROM public.patient_referral WHERE patient_id = %1"_qs.arg(patientId)),
              u"1/false"_qs);
    EXPECT_EQ(FieldCrypto::instance().decrypt(sql(u"SELECT name FROM public.patient_referral WHERE patient_id = %1"_qs.arg(patientId))),
              u"Jonas Weber"_qs);

    // The patient page lists the changes and takes them over; the complaint becomes a record with its drawing.
    auto vm = d.open(PatientWithDetails{.patient = *d.cached(patientId)});
    ProposalReviewModel review;
    review.setViewModel(vm.get());
    ASSERT_TRUE(spinUntil([&] { return vm->actionableProposalCount() == 2 && review.rows().size() >= 4; }, 10000));
    await(review.acceptAll());
    const Patient back = Patient::fromJson(d.backendRow(u"patient"_qs, patientId));
    EXPECT_EQ(std::tuple(back.zip, back.city, back.street, back.houseNumber),
              std::tuple(std::optional<QString>(u"79098"_qs), std::optional<QString>(u"Freiburg im Breisgau"_qs),
                         std::optional<QString>(u"Kaiser-Joseph-Straße"_qs), std::optional<QString>(u"12"_qs)));
    const qint64 complaintId = sql(u"SELECT id FROM public.pain_areas WHERE patient_id = %1"_qs.arg(patientId)).toLongLong();
    ASSERT_GT(complaintId, 0);
    const Complaint complaint = Complaint::fromJson(d.backendRow(u"pain_areas"_qs, complaintId));
    EXPECT_EQ(std::tuple(complaint.description, complaint.painLevel, complaint.painCharacter),
              std::tuple(u"Knie rechts"_qs, std::optional<qint64>(7), QStringList{u"stechend"_qs}));
    ASSERT_EQ(complaint.toNormalizedPoints().size(), 1u);
    EXPECT_NEAR(complaint.toNormalizedPoints()[0]->x(), 0.42, 1e-9);
    EXPECT_TRUE(d.toasts.of(u"error"_qs).isEmpty()) << d.toasts.of(u"error"_qs).join(u"; "_qs).toStdString();
    anamnese.reset();
    page.reset();
    Device::settle(*vm);
}

// Each write of a proposal's decision (its status, a complaint it creates) passes the held waits, counted.
QCoro::Task<void> passIfDecision(HeldWaits* waits, QStringList* writes, HttpRequest r) {
    const bool decision = (r.method == "PATCH" && r.path == u"/rest/v1/patient_signature"_qs) ||
                          (r.method == "POST" && r.path == u"/rest/v1/pain_areas"_qs) ||
                          (r.method == "POST" && r.path == u"/rest/v1/rpc/take_over_complaint_proposal"_qs);
    if (!decision) co_return;
    co_await waits->pass();
    *writes << QString::fromLatin1(r.method) + u' ' + r.path.section(u'/', -1);
}

// The page goes (view model deleted, memory reused, view gone) at each write of "Alle ablehnen" and of a
// complaint proposal taken over (its complaints and its status in one request): every proposal gets its
// status once, every proposed complaint is created once; the outcome is told once on the page while it is there, and a success of a gone page not at all.
TEST(PatientDetailViewModelITest, DecisionsOnProposalsRunToTheirEndWhenThePageGoesAtEachWrite) {
    Device d(u"Praxis am Kaiserstuhl"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    struct Case {
        const char* name;
        int writes;  // the waits of the decision
    };
    for (const Case c : {Case{"reject all", 3}, Case{"accept complaints", 1}}) {
        const bool rejecting = c.name == std::string_view("reject all");
        int waitCount = 0;
        for (int holdAt = 1;; ++holdAt) {
            SCOPED_TRACE(testing::Message() << c.name << ", held at wait " << holdAt);
            const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Ida", ("Brandt" + std::to_string(holdAt)).c_str());
            std::vector<qint64> proposals;
            if (rejecting) {
                proposals.push_back(propose(d, patientId, "questionnaire", {{"city", "Kehl"}}, 90));
                proposals.push_back(propose(d, patientId, "complaint_proposal", {{"complaints", Json::array({Json{{"description", "Knie"}}})}}, 80));
                proposals.push_back(propose(d, patientId, "complaint_proposal", {{"complaints", Json::array({Json{{"description", "Hüfte"}}})}}, 70));
            } else {
                proposals.push_back(propose(d, patientId, "complaint_proposal",
                                            {{"complaints", Json::array({Json{{"description", "Knie"}}, Json{{"description", "Rücken"}}})}}, 80));
            }
            d.load();
            HeldWaits waits(holdAt);
            QStringList writes;
            d.client->setSendInterceptor([&waits, &writes](const HttpRequest& r) { return passIfDecision(&waits, &writes, r); });
            ToldWhere overlay;
            ToastServiceImpl toasts(&overlay, nullptr);
            PatientDetailViewModel::Dependencies deps = d.deps();
            deps.toast = &toasts;
            auto vm = std::make_unique<PatientDetailViewModel>(PatientWithDetails{.patient = *d.cached(patientId)}, false,
                                                               std::nullopt, std::nullopt, std::move(deps));
            auto view = std::make_unique<QObject>();
            QObject* const page = view.get();
            vm->attachContext(page);
            ASSERT_TRUE(spinUntil([&] {
                return !vm->state().therapists().empty() && int(vm->actionableMasterDataProposals().size() +
                                                                 vm->actionableComplaintProposals().size()) ==
                                                                int(proposals.size());
            }, 10000));

            QCoro::Task<void> running =
                rejecting ? vm->rejectAllProposals() : vm->acceptComplaintProposal(vm->actionableComplaintProposals().front());
            const bool held = waits.closeAtHeldWait(running, vm, view);
            await(std::move(running));
            await(ConfirmedWrites::shared().idle());
            d.client->setSendInterceptor({});

            if (rejecting) {
                EXPECT_EQ(writes, QStringList(3, u"PATCH patient_signature"_qs));
                for (qint64 id : proposals) EXPECT_EQ(reviewStatus(id), u"rejected"_qs) << id;
                EXPECT_EQ(sql(u"SELECT count(*) FROM public.pain_areas WHERE patient_id = %1"_qs.arg(patientId)), u"0"_qs);
                using Told = std::vector<ToldToast>;
                const Told onThePage{{page, ToastRole::Info, u"Alle Änderungswünsche abgelehnt."_qs}};
                EXPECT_EQ(overlay.told, held ? Told{} : onThePage);
            } else {
                // The complaints and the status in one request.
                EXPECT_EQ(writes, (QStringList{u"POST take_over_complaint_proposal"_qs}));
                EXPECT_EQ(reviewStatus(proposals[0]), u"accepted"_qs);
                EXPECT_EQ(sql(u"SELECT count(*) FROM public.pain_areas WHERE patient_id = %1"_qs.arg(patientId)), u"2"_qs);
                EXPECT_TRUE(overlay.told.empty());  // taking over tells nothing unless it fails
            }
            if (!held) {
                waitCount = waits.passed();
                break;
            }
        }
        EXPECT_EQ(waitCount, c.writes);
    }
}

// A trigger at the stand-in that refuses a complaint of a patient who has one already: the second complaint
// written for them fails (also within one statement), while the object lives.
struct SecondComplaintRefused {
    explicit SecondComplaintRefused(qint64 officeId) {
        sql(uR"(CREATE OR REPLACE FUNCTION public.itest_second_complaint() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM public.pain_areas p WHERE p.patient_id = NEW.patient_id) THEN
    RAISE EXCEPTION 'injected failure' USING ERRCODE = 'XX001';
  END IF;
  RETURN NEW;
END $$;)"_qs);
        sql(u"CREATE TRIGGER itest_second_complaint BEFORE INSERT ON public.pain_areas FOR EACH ROW "
            u"WHEN (NEW.office_id = %1) EXECUTE FUNCTION public.itest_second_complaint();"_qs.arg(officeId));
    }
    ~SecondComplaintRefused() { sql(u"DROP TRIGGER IF EXISTS itest_second_complaint ON public.pain_areas;"_qs); }
};

// "Übernehmen" of a complaint proposal whose second complaint the backend refuses: nothing is created and
// the proposal stays open; taken over again, each complaint is created once; a third time (a stale card,
// another desk) creates nothing more.
TEST(PatientDetailViewModelITest, AComplaintProposalTakenOverAgainAfterAFailureCreatesNothingTwice) {
    Device d(u"Praxis am Tuniberg"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
    const qint64 card = propose(d, patientId, "complaint_proposal",
                                {{"complaints", Json::array({Json{{"description", "Knie"}, {"pain_level", 7}},
                                                             Json{{"description", "Rücken"}}})}},
                                80);
    d.load();
    auto vm = d.open(PatientWithDetails{.patient = *d.cached(patientId)});
    ASSERT_TRUE(spinUntil([&] { return vm->actionableComplaintProposals().size() == 1; }, 10000));
    const PatientSignature proposal = vm->actionableComplaintProposals().front();
    const QString complaints = u"SELECT count(*) FROM public.pain_areas WHERE patient_id = %1"_qs.arg(patientId);

    {
        SecondComplaintRefused refused(d.practice.officeId);
        await(vm->acceptComplaintProposal(proposal));
        await(ConfirmedWrites::shared().idle());
    }
    EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList{u"Beschwerden konnten nicht übernommen werden."_qs});
    EXPECT_EQ(sql(complaints), u"0"_qs);
    EXPECT_EQ(reviewStatus(card), u"pending"_qs);

    d.toasts.shown.clear();
    await(vm->acceptComplaintProposal(proposal));
    await(ConfirmedWrites::shared().idle());
    EXPECT_TRUE(d.toasts.shown.empty());
    EXPECT_EQ(sql(complaints), u"2"_qs);
    EXPECT_EQ(reviewStatus(card), u"accepted"_qs);
    const std::vector<Complaint> created = await(d.complaints->loadForPatient(patientId));
    ASSERT_EQ(created.size(), 2u);
    QStringList descriptions;
    for (const Complaint& c : created) descriptions << c.description;
    descriptions.sort();
    EXPECT_EQ(descriptions, (QStringList{u"Knie"_qs, u"Rücken"_qs}));
    // The decided proposal left the page's review.
    EXPECT_TRUE(spinUntil([&] { return vm->actionableComplaintProposals().empty(); }, 10000));

    await(vm->acceptComplaintProposal(proposal));
    await(ConfirmedWrites::shared().idle());
    EXPECT_EQ(sql(complaints), u"2"_qs);
    Device::settle(*vm);
}

// "Alle ablehnen" with one proposal's status refused: the others are rejected, and the message counts them
// instead of saying all were.
TEST(PatientDetailViewModelITest, RejectingAllWithOneRefusedCountsWhatWasRejected) {
    Device d(u"Praxis am Schönberg"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
    const qint64 mail = propose(d, patientId, "questionnaire", {{"city", "Kehl"}}, 90);
    const qint64 knee = propose(d, patientId, "complaint_proposal", {{"complaints", Json::array({Json{{"description", "Knie"}}})}}, 80);
    const qint64 hip = propose(d, patientId, "complaint_proposal", {{"complaints", Json::array({Json{{"description", "Hüfte"}}})}}, 70);
    d.load();
    auto vm = d.open(PatientWithDetails{.patient = *d.cached(patientId)});
    ASSERT_TRUE(spinUntil([&] {
        return vm->actionableMasterDataProposals().size() == 1 && vm->actionableComplaintProposals().size() == 2;
    }, 10000));
    {
        InjectedFailure refused(u"patient_signature"_qs, u"UPDATE"_qs, d.practice.officeId, knee);
        await(vm->rejectAllProposals());
        await(ConfirmedWrites::shared().idle());
    }
    EXPECT_EQ(reviewStatus(mail), u"rejected"_qs);
    EXPECT_EQ(reviewStatus(knee), u"pending"_qs);
    EXPECT_EQ(reviewStatus(hip), u"rejected"_qs);
    EXPECT_TRUE(d.toasts.of(u"info"_qs).isEmpty());
    EXPECT_EQ(d.toasts.of(u"error"_qs),
              QStringList{u"2 von 3 Änderungswünschen abgelehnt; die übrigen konnten nicht gespeichert werden."_qs});
    Device::settle(*vm);
}

}  // namespace
}  // namespace halvex
