// The documents page's rules over in-memory feeds: which documents need signing (versions, the fee
// agreement only outside statutory insurance and never for an imported or empty prescription), the
// hints and the main button, the signature check where only the newest answer counts, and the
// questionnaire mode held while a page lives.
#include "ui/office/screens/patients/questionnaire/documents/patient_documents_view_model.h"

#include "data/services/documents/practice_documents.h"
#include "data/services/fee_agreement_pdf/fee_agreement.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Prices are in cents, so the 3200 used below is 32.00.
Treatment treatment(qint64 id, const char* name, qint64 price) {
    Treatment t;
    t.id = id, t.name = QString::fromUtf8(name), t.priceCents = price;
    return t;
}

// The dependency lambdas capture this Page by address, so it has to outlive every view model made
// by open(). The tests therefore declare the page before the view model: the view model is
// destroyed first, and its last mode call still finds modeCalls alive.
struct Page {
    Stream<std::vector<OfficeDocument>> documents = Stream<std::vector<OfficeDocument>>::replaying();
    Stream<std::vector<PatientSignature>> signatures = Stream<std::vector<PatientSignature>>::replaying();
    Stream<std::vector<Treatment>> treatments = Stream<std::vector<Treatment>>::replaying();
    Stream<std::vector<PrescriptionWithDetails>> prescriptions = Stream<std::vector<PrescriptionWithDetails>>::replaying();
    Stream<std::optional<Office>> office = Stream<std::optional<Office>>::replaying();
    // One answer stream per check, answered by the test in any order.
    std::vector<Stream<SignatureVerdict>> answers;
    // Raised after the wait ends and just before the verdict is returned. A dropped answer leaves
    // no trace in the view model's state, so this counter is how a test knows that the answer came
    // through at all.
    int answered = 0;  // checks whose answer reached the view model
    std::vector<bool> modeCalls;
    RecordingToasts toasts;
    bool formal = false;
    Office practice;

    Page() {
        practice.id = 5;
        practice.name = u"Physio am Markt"_qs;
    }
    PatientDocumentsViewModel::Dependencies deps() {
        PatientDocumentsViewModel::Dependencies d;
        d.documents = documents;
        d.signatures = [this](qint64) { return signatures; };
        d.treatments = treatments;
        d.prescriptions = prescriptions;
        d.office = office;
        // Each check gets its own stream, so answers[i] belongs to the check with index i, counted
        // from zero. The coroutine keeps its own copy of the stream, because a later check may
        // grow the vector while this one is suspended and a reference into it would then dangle.
        d.verify = [this](QByteArray) -> QCoro::Task<SignatureVerdict> {
            answers.push_back(Stream<SignatureVerdict>());
            const Stream<SignatureVerdict> mine = answers.back();
            const auto v = co_await mine.first();
            ++answered;
            // A wait that ends without a value counts as unknown, the verdict that does not block
            // the main button.
            co_return v.value_or(SignatureVerdict::unknown);
        };
        d.setQuestionnaireMode = [this](bool on) { modeCalls.push_back(on); };
        d.formal = [this] { return formal; };
        d.toast = &toasts;
        return d;
    }
    // Every call builds fresh dependencies over the same streams, so two view models opened from
    // one Page share the feeds and the list of mode calls. The patient id 3 matches the one in
    // signedRow().
    std::unique_ptr<PatientDocumentsViewModel> open(const char* insurance, std::optional<qint64> prescriptionId = std::nullopt,
                                                    int pagesAfter = 0) {
        PatientDocumentsRouteArgs args;
        args.patientId = 3;
        args.patientWithDetails.patient.id = 3;
        args.patientWithDetails.patient.insuranceType = QString::fromUtf8(insurance);
        args.prescriptionId = prescriptionId;
        args.pagesAfter = pagesAfter;
        return std::make_unique<PatientDocumentsViewModel>(args, deps());
    }
    // Feeds with nothing in them still get an empty list, because an empty list has arrived while
    // a silent feed is still awaited. Called after open(), so the values reach a view model that
    // is already running.
    void loadAll(std::vector<Treatment> catalogue = {}, std::vector<PrescriptionWithDetails> rx = {}) {
        documents.add({});
        signatures.add({});
        treatments.add(std::move(catalogue));
        prescriptions.add(std::move(rx));
        office.add(practice);
    }
    PatientSignature signedRow(const QString& type, const QString& version, int day) const {
        PatientSignature s;
        s.patientId = 3, s.documentType = type, s.documentVersion = version;
        s.signedAt = Timestamp::localFromParts(QDate(2026, 3, day), QTime(9, 0));
        return s;
    }
};

// Keeps the page order, so comparing the result also checks the order in which the documents
// appear.
QStringList typesOf(const std::vector<DocumentPage>& pages) {
    QStringList out;
    for (const DocumentPage& p : pages) out << p.type;
    return out;
}

// The insured type here is private in all cases, so the table's statutory case shows that the
// patient's insurance decides and not the prescription's.
PrescriptionWithDetails prescription(qint64 id, std::vector<Treatment> treatments, bool imported = false) {
    PrescriptionWithDetails p;
    p.prescription.id = id;
    p.prescription.insuredType = u"private"_qs;
    p.prescription.imported = imported;
    // The counts are filled before the list is moved into the result; after the move there would
    // be nothing left to loop over. Every treatment needs an id.
    for (const Treatment& t : treatments) p.treatmentCounts[*t.id] = 6;
    p.treatments = std::move(treatments);
    return p;
}

TEST(PatientDocumentsRules, WhichDocumentsNeedTheSignature) {
    const Treatment kg = treatment(1, "Krankengymnastik", 3200);
    struct Case {
        const char* name;
        const char* insurance;
        std::optional<qint64> prescriptionId;
        std::vector<PrescriptionWithDetails> prescriptions;
        QStringList expected;
    };
    // The two practice documents are expected in every case, and the fee agreement joins them in
    // just one. In the last case the page is opened for prescription 43 while the feed holds only
    // 42, so no prescription is found to build an agreement from.
    const std::vector<Case> cases = {
        {"statutory, even with a prescription", "law", 42, {prescription(42, {kg})}, {u"datenschutz"_qs, u"einwilligung"_qs}},
        {"private with treatments", "private", 42, {prescription(42, {kg})},
         {u"datenschutz"_qs, u"einwilligung"_qs, u"honorarvereinbarung"_qs}},
        {"imported prescription", "private", 42, {prescription(42, {kg}, true)}, {u"datenschutz"_qs, u"einwilligung"_qs}},
        {"prescription without treatments", "private", 42, {prescription(42, {})}, {u"datenschutz"_qs, u"einwilligung"_qs}},
        {"no prescription", "private", std::nullopt, {prescription(42, {kg})}, {u"datenschutz"_qs, u"einwilligung"_qs}},
        {"another prescription", "selfPayer", 43, {prescription(42, {kg})}, {u"datenschutz"_qs, u"einwilligung"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page;
        auto vm = page.open(c.insurance, c.prescriptionId);
        page.loadAll({kg}, c.prescriptions);
        EXPECT_EQ(typesOf(vm->pagesToSign()), c.expected);
    }

    // Signed in the current versions: only what changed comes back.
    Page page;
    auto vm = page.open("private", 42);
    page.loadAll({kg}, {prescription(42, {kg})});
    const std::vector<DocumentPage> all = vm->pages();
    ASSERT_EQ(all.size(), 3u);
    // The page must carry the version computed here from prescription 42 and its rows, since a
    // stored signature is matched by version. The signed rows below reuse the pages' own versions
    // for that reason.
    EXPECT_EQ(all[2].version, feeAgreementVersion(42, buildFeeAgreementRows(prescription(42, {kg}), {kg})));
    page.signatures.add({page.signedRow(u"datenschutz"_qs, all[0].version, 2), page.signedRow(u"einwilligung"_qs, all[1].version, 2),
                         page.signedRow(u"honorarvereinbarung"_qs, all[2].version, 2)});
    EXPECT_TRUE(vm->pagesToSign().empty());
    EXPECT_TRUE(vm->allDocsAlreadySigned());
    // With no document left to sign, saving succeeds although nothing was drawn. The last test
    // shows the opposite: open documents and no signature give false.
    EXPECT_TRUE(await(vm->saveAll())) << "nothing to write";

    OfficeDocument edited;
    // New wording gives the consent a new version, so the row signed before no longer covers it.
    // The other two documents keep their versions and stay signed, which leaves the one counted in
    // the title's brackets.
    edited.id = 9, edited.officeId = 5, edited.type = u"einwilligung"_qs, edited.content = u"# Einwilligung\nNeu gefasst."_qs;
    page.documents.add({edited});
    EXPECT_EQ(typesOf(vm->pagesToSign()), QStringList{u"einwilligung"_qs});
    EXPECT_EQ(vm->title(), u"2/2  Dokumente (1)"_qs);
    EXPECT_FALSE(vm->allDocsAlreadySigned());
}

TEST(PatientDocumentsRules, NothingCountsAsSignedUntilEveryFeedHasArrived) {
    Page page;
    auto vm = page.open("law");
    // Computed for a practice without documents of its own, as the empty feed below reports it, so
    // the signed rows match once everything has loaded.
    const QString privacy = practiceDocumentVersionFor(u"datenschutz"_qs, {}, page.practice);
    const QString consent = practiceDocumentVersionFor(u"einwilligung"_qs, {}, page.practice);
    page.signatures.add({page.signedRow(u"datenschutz"_qs, privacy, 1), page.signedRow(u"einwilligung"_qs, consent, 1)});
    page.documents.add({});
    EXPECT_FALSE(vm->allDocsAlreadySigned());
    page.office.add(page.practice);
    EXPECT_FALSE(vm->allDocsAlreadySigned()) << "the treatments are still missing";
    page.treatments.add({});
    // The prescriptions feed stays silent in this test. A statutory patient opened without a
    // prescription id does not have to wait for it.
    EXPECT_TRUE(vm->allDocsAlreadySigned());
    // Taking the flag uses it up, so the page moves on by itself once and not again on the next
    // change.
    EXPECT_TRUE(vm->takeAutoContinue());
    EXPECT_FALSE(vm->takeAutoContinue()) << "scheduled once";
}

// Hints appear in a fixed order: read the documents, enter the place, sign, wait for the check.
// Each step below removes one obstacle and expects the next hint.
TEST(PatientDocumentsRules, HintsAndTheCheckWhereOnlyTheNewestAnswerCounts) {
    Page page;
    auto vm = page.open("law");
    page.loadAll();
    EXPECT_EQ(vm->hint(), u"Bitte lies erst alle Dokumente bis zum Ende durch."_qs);
    vm->setDocumentsRead(true);
    vm->setPlace(u"   "_qs);
    EXPECT_EQ(vm->hint(), u"Bitte trage zuerst deinen Ort ein."_qs) << "blanks are no place";
    vm->setPlace(u"Freiburg"_qs);
    EXPECT_EQ(vm->hint(), u"Bitte unterschreibe zuerst."_qs);
    EXPECT_EQ(vm->fieldStatus(), u"idle"_qs);

    // The drawing counts as signed at once, while the main button waits for the verdict.
    vm->sign("erste");
    EXPECT_TRUE(vm->isSigned());
    EXPECT_EQ(vm->fieldStatus(), u"checking"_qs);
    EXPECT_EQ(vm->hint(), u"Die Unterschrift wird gerade geprüft."_qs);
    EXPECT_FALSE(vm->mainEnabled());
    vm->clearSignature();
    // This answer belongs to a drawing that has been cleared. If it were accepted, the empty field
    // would carry a verdict.
    page.answers[0].add(SignatureVerdict::signature);
    ASSERT_TRUE(spinUntil([&] { return page.answered == 1; }));
    EXPECT_FALSE(vm->isSigned());
    EXPECT_FALSE(vm->state().signatureVerdict.has_value()) << "the late answer is dropped";
    EXPECT_EQ(vm->hint(), u"Bitte unterschreibe zuerst."_qs);

    // Two signings: the answer of the first arrives last and is ignored.
    vm->sign("zweite");
    vm->sign("dritte");
    // Index 2 is the check of the newest drawing and answers first with scribble. The older check
    // then answers signature; taking it would turn the rejected drawing into an accepted one.
    page.answers[2].add(SignatureVerdict::scribble);
    page.answers[1].add(SignatureVerdict::signature);
    // One answer from the cleared drawing plus these two make three.
    ASSERT_TRUE(spinUntil([&] { return page.answered == 3; }));
    EXPECT_EQ(vm->state().signatureVerdict, SignatureVerdict::scribble);
    EXPECT_EQ(vm->fieldStatus(), u"rejected"_qs);
    EXPECT_FALSE(vm->canContinue());
    EXPECT_EQ(vm->hint(), u"Bitte unterschreibe zuerst."_qs);

    // A check that could not be made does not block.
    vm->sign("vierte");
    page.answers[3].add(SignatureVerdict::unknown);
    ASSERT_TRUE(spinUntil([&] { return page.answered == 4; }));
    EXPECT_EQ(vm->fieldStatus(), u"idle"_qs);
    EXPECT_TRUE(vm->canContinue());
    EXPECT_TRUE(vm->mainEnabled());
    EXPECT_EQ(vm->hint(), QString());
    EXPECT_EQ(vm->signatureBytes(), QByteArray("vierte"));

    // Read to the end, then the documents grew: locked again.
    vm->setDocumentsRead(false);
    EXPECT_FALSE(vm->canContinue());
    // The form of address is asked for when the hint is read, so the wording changes without any
    // feed or call to the view model.
    page.formal = true;
    EXPECT_EQ(vm->hint(), u"Bitte lesen Sie erst alle Dokumente bis zum Ende durch."_qs);
}

TEST(PatientDocumentsRules, EachOpenPageHoldsQuestionnaireModeUntilItGoes) {
    Page page;
    auto first = page.open("law");
    auto second = page.open("law");
    EXPECT_EQ(page.modeCalls, (std::vector<bool>{true, true}));
    // Disposing and then destroying gives a single false, so the mode is not released twice. The
    // second page is destroyed without dispose() and must still release its own hold.
    first->dispose();
    first.reset();
    EXPECT_EQ(page.modeCalls, (std::vector<bool>{true, true, false}));
    second.reset();
    EXPECT_EQ(page.modeCalls, (std::vector<bool>{true, true, false, false}));
}

TEST(PatientDocumentsRules, WithoutASignatureNothingIsSaved) {
    Page page;
    auto vm = page.open("law");
    page.loadAll();
    EXPECT_FALSE(await(vm->saveAll()));
}

}  // namespace
}  // namespace halvex
