// The questionnaire overview over in-memory feeds: which steps it lists and how it counts the pages,
// the page it pushes with its numbers, the form-of-address question, and how each way out ends (the
// completion page, or the questionnaire lock while the mode is still on), always back on the
// practice's form of address.
#include "ui/office/screens/patients/questionnaire/overview/patient_form_overview_view_model.h"

#include "data/services/documents/practice_documents.h"
#include "data/services/fee_agreement_pdf/fee_agreement.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The day doubles as the row id and the signing day, so a larger number means a newer signature.
// The patient id 3 matches the one set in open().
PatientSignature signed_(const char* type, const QString& version, int day, bool deleted = false) {
    PatientSignature s;
    s.id = day;
    s.patientId = 3;
    s.documentType = QString::fromUtf8(type);
    s.documentVersion = version;
    s.signedAt = Timestamp::localFromParts(QDate(2026, 3, day), QTime(10, 0));
    s.deleted = deleted;
    return s;
}

// Supplies the view model with in-memory feeds and recording callbacks. The callbacks capture this
// fixture, so it must outlive the view model; the tests declare it first, and the view model is
// then destroyed before it. The feeds are created as replaying, so a test can add values without
// caring when the view model subscribes.
struct Overview {
    Stream<std::vector<OfficeDocument>> documents = Stream<std::vector<OfficeDocument>>::replaying();
    Stream<std::vector<PatientSignature>> signatures = Stream<std::vector<PatientSignature>>::replaying();
    Stream<std::vector<Treatment>> treatments = Stream<std::vector<Treatment>>::replaying();
    Stream<std::optional<Office>> office = Stream<std::optional<Office>>::replaying();
    Stream<std::vector<PrescriptionWithDetails>> prescriptions = Stream<std::vector<PrescriptionWithDetails>>::replaying();
    RecordingToasts toasts;
    std::vector<QString> events;  // mode, lock, salutation, push and leave calls in order
    std::optional<QString> policy;
    bool formal = false;
    std::optional<QString> answer;  // the patient's answer to "Anrede"
    bool asked = false;
    std::vector<std::pair<qint64, QString>> written;
    std::vector<RouteValue> pushed;
    // Not created as replaying, unlike the feeds, so a test adds the result only after
    // pressStart() has begun to wait for it.
    Stream<QVariant> chainResult;
    std::optional<bool> cancelAnswer;
    Office practice;

    Overview() {
        practice.id = 5;
        practice.name = u"Physio am Markt"_qs;
    }
    PatientFormOverviewViewModel::Dependencies deps() {
        PatientFormOverviewViewModel::Dependencies d;
        d.documents = documents;
        // Ignores the id and hands out the shared stream, so the rows in it decide what the view
        // model sees.
        d.signatures = [this](qint64) { return signatures; };
        d.treatments = treatments;
        d.office = office;
        d.prescriptions = prescriptions;
        // Answers without suspending, which lets a test check results directly after pressStart().
        d.ensurePin = [](QObject*) -> QCoro::Task<bool> { co_return true; };
        d.setQuestionnaireMode = [this](bool on) { events.push_back(on ? u"mode+"_qs : u"mode-"_qs); };
        d.lock = [this] { events.push_back(u"lock"_qs); };
        d.salutationPolicy = [this] { return policy; };
        d.formal = [this] { return formal; };
        d.applyForPatient = [this](const std::optional<QString>& v) {
            // Comparing an empty optional with the text gives false, so a patient without a stored
            // value ends up informal.
            formal = v == u"formal"_qs;
            // A missing value is recorded as "apply:-", which keeps it apart from a real choice in
            // the event list.
            events.push_back(u"apply:"_qs + v.value_or(u"-"_qs));
        };
        d.resetToOffice = [this] {
            formal = false;
            events.push_back(u"reset"_qs);
        };
        d.askSalutation = [this](QObject*) -> QCoro::Task<std::optional<QString>> {
            asked = true;
            co_return std::optional<QString>(answer);
        };
        d.writeSalutation = [this](qint64 id, QString v) -> QCoro::Task<bool> {
            written.emplace_back(id, v);
            co_return false;  // a failed write does not stop the questionnaire
        };
        d.push = [this](QObject*, RouteValue route) -> QCoro::Task<QVariant> {
            pushed.push_back(route);
            events.push_back(u"push:"_qs + route.name);
            // The local copy lives in the coroutine's frame, so the wait runs on its own handle
            // and not on the fixture's member.
            const Stream<QVariant> mine = chainResult;
            const auto v = co_await mine.first();
            // A stream that yields no value becomes an invalid QVariant, which the view model
            // reads as not completed.
            co_return v.value_or(QVariant());
        };
        d.leave = [this](QObject*, bool completed) { events.push_back(completed ? u"complete"_qs : u"pop"_qs); };
        d.alert = [this](DialogAlertArgs args) -> QCoro::Task<std::optional<bool>> {
            events.push_back(u"ask:"_qs + args.title);
            co_return std::optional<bool>(cancelAnswer);
        };
        d.toast = &toasts;
        return d;
    }
    // The patient id is set, so the constructor starts the page at once and "mode+" is the first
    // recorded event.
    std::unique_ptr<PatientFormOverviewViewModel> open(const char* insurance, bool needsAnamnese = true,
                                                       std::optional<qint64> prescriptionId = std::nullopt,
                                                       std::optional<QString> salutation = std::nullopt) {
        PatientFormOverviewRouteArgs args;
        args.patientWithDetails.patient.id = 3;
        args.patientWithDetails.patient.firstName = u"Ida"_qs;
        args.patientWithDetails.patient.lastName = u"Brandt"_qs;
        args.patientWithDetails.patient.insuranceType = QString::fromUtf8(insurance);
        args.patientWithDetails.patient.salutation = salutation;
        args.needsAnamnese = needsAnamnese;
        args.prescriptionId = prescriptionId;
        args.appointmentType = u"physiotherapie"_qs;
        return std::make_unique<PatientFormOverviewViewModel>(args, deps());
    }
    // Current privacy notice and consent signatures (the built-in texts' versions).
    void consentsCurrent() {
        // The version is computed with the same empty document list and the same office that are
        // fed in below, so the signatures match what the view model calculates for itself.
        const QString privacy = practiceDocumentVersionFor(kPrivacyDocumentKind.toString(), {}, practice);
        const QString consent = practiceDocumentVersionFor(kConsentDocumentKind.toString(), {}, practice);
        documents.add({});
        office.add(practice);
        signatures.add({signed_("datenschutz", privacy, 1), signed_("einwilligung", consent, 2)});
    }
};

// Joins number and title, as in "2 Anamnese", so one comparison checks selection, order and
// numbering together.
QStringList titles(const QVariantList& steps) {
    QStringList out;
    for (const QVariant& v : steps)
        out << QString::number(v.toMap()[u"number"_qs].toInt()) + u' ' + v.toMap()[u"title"_qs].toString();
    return out;
}

// The first block has nothing to sign and no anamnesis, the second has both, which covers the
// shortest and the longest chain of pages.
TEST(PatientFormOverview, CountsItsStepsByTheDocumentsRuleAndPushesTheFirstWithItsNumbers) {
    {
        Overview o;
        auto vm = o.open("law", false);
        // Before the streams deliver the signature list is empty: the documents step shows.
        EXPECT_TRUE(vm->needsDocuments());
        o.consentsCurrent();
        EXPECT_FALSE(vm->needsDocuments());
        // 2 fixed pages with neither optional one give "1/2"; the double space belongs to the
        // title's format.
        EXPECT_EQ(vm->title(), u"1/2  Ida Brandt"_qs);
        EXPECT_EQ(titles(vm->steps()), QStringList{u"1 Persönliche Daten"_qs});
        vm->pressStart();
        ASSERT_EQ(o.pushed.size(), 1u);
        const auto* args = o.pushed[0].args->as<PatientQuestionnaireRouteArgs>();
        ASSERT_TRUE(args);
        // This overview is the one page before, and with no anamnesis 0 pages follow the master
        // data.
        EXPECT_EQ(std::tuple(args->pageOffset, args->pagesAfter, args->appointmentType),
                  std::tuple(1, 0, std::optional<QString>(u"physiotherapie"_qs)));
    }
    {
        // Only the newest signature of a kind counts, a deleted one never: an older current version
        // under a newer outdated one needs signing again.
        Overview o;
        auto vm = o.open("law");
        o.consentsCurrent();
        const QString privacy = practiceDocumentVersionFor(kPrivacyDocumentKind.toString(), {}, o.practice);
        const QString consent = practiceDocumentVersionFor(kConsentDocumentKind.toString(), {}, o.practice);
        // For the privacy notice, the outdated "0.9" of day 4 beats the current version of day 1,
        // so it is open again. For the consent, day 9 is deleted and day 2 counts, so it stays
        // signed. The privacy notice alone brings the documents step back.
        o.signatures.add({signed_("datenschutz", privacy, 1), signed_("datenschutz", u"0.9"_qs, 4),
                          signed_("einwilligung", consent, 2), signed_("einwilligung", u"0.1"_qs, 9, true)});
        EXPECT_TRUE(vm->needsDocuments());
        // 2 fixed pages plus documents plus anamnesis make 4.
        EXPECT_EQ(vm->title(), u"1/4  Ida Brandt"_qs);
        EXPECT_EQ(titles(vm->steps()), (QStringList{u"1 Dokumente unterschreiben"_qs, u"2 Persönliche Daten"_qs, u"3 Anamnese"_qs}));
        vm->pressStart();
        ASSERT_EQ(o.pushed.size(), 1u);
        const auto* args = o.pushed[0].args->as<PatientDocumentsRouteArgs>();
        ASSERT_TRUE(args);
        // Master data and anamnesis follow the documents page, hence 2 pages after it.
        EXPECT_EQ(std::tuple(args->patientId, args->pageOffset, args->pagesAfter), std::tuple(qint64(3), 1, 2));
    }
}

// The fee agreement depends on three things arriving: the prescription with the requested id, its
// treatments, and a signature for the resulting version. The test adds them one after the other
// and checks needsDocuments() in between.
TEST(PatientFormOverview, AsksAPrivatePatientForTheFeeAgreementOfAPrescriptionWithTreatments) {
    Overview o;
    auto vm = o.open("private", true, 41);
    o.consentsCurrent();
    EXPECT_FALSE(vm->needsDocuments());  // the prescription is not there yet
    Treatment kg;
    kg.id = 7, kg.name = u"Krankengymnastik"_qs, kg.priceCents = 3200;
    // The same treatment goes into the feed and into the prescription, because the rows are built
    // from both.
    o.treatments.add({kg});
    PrescriptionWithDetails rx;
    rx.prescription.id = 41;
    rx.prescription.imported = true;  // imported prescriptions count here too
    rx.treatments = {kg};
    rx.treatmentCounts = {{7, 6}};
    o.prescriptions.add({rx});
    // Has to be an ASSERT: the version is dereferenced further down.
    ASSERT_TRUE(vm->feeAgreementVersion());
    EXPECT_TRUE(vm->needsDocuments());
    EXPECT_EQ(vm->totalPages(), 4);
    // Takes the version from the view model itself, so the signature fits whatever the rows
    // produce.
    PatientSignature fee = signed_("honorarvereinbarung", *vm->feeAgreementVersion(), 5);
    const QString privacy = practiceDocumentVersionFor(kPrivacyDocumentKind.toString(), {}, o.practice);
    const QString consent = practiceDocumentVersionFor(kConsentDocumentKind.toString(), {}, o.practice);
    // An emission replaces the whole list, so the two consent signatures have to be repeated next
    // to the new one.
    o.signatures.add({signed_("datenschutz", privacy, 1), signed_("einwilligung", consent, 2), fee});
    EXPECT_FALSE(vm->needsDocuments());
    // A statutory patient never signs the fee agreement.
    Overview l;
    // Same prescription and treatments as before; only the insurance type differs, so it alone
    // explains the different answer.
    auto statutory = l.open("law", true, 41);
    l.consentsCurrent();
    l.treatments.add({kg});
    l.prescriptions.add({rx});
    EXPECT_FALSE(statutory->needsDocuments());
}

// Compares the complete event lists, so order matters as much as presence: a lock after "mode-" or
// a missing reset would fail.
TEST(PatientFormOverview, EveryWayOutEndsOnTheLockOrTheCompletionPageWithThePracticesFormOfAddress) {
    struct Case {
        const char* name;
        QVariant result;
        QStringList events;
    };
    // Only the true result skips the lock. An invalid QVariant and an explicit false must give the
    // same list. "apply:-" appears because no policy is set and the patient has no stored form of
    // address.
    const std::vector<Case> cases{
        {"finished", QVariant(true), {u"mode+"_qs, u"apply:-"_qs, u"push:PatientQuestionnaireRoute"_qs, u"reset"_qs, u"complete"_qs}},
        {"cancelled", QVariant(), {u"mode+"_qs, u"apply:-"_qs, u"push:PatientQuestionnaireRoute"_qs, u"lock"_qs, u"reset"_qs, u"pop"_qs}},
        {"false", QVariant(false), {u"mode+"_qs, u"apply:-"_qs, u"push:PatientQuestionnaireRoute"_qs, u"lock"_qs, u"reset"_qs, u"pop"_qs}},
    };
    for (const Case& c : cases) {
        Overview o;
        auto vm = o.open("law", false);
        o.consentsCurrent();
        vm->pressStart();
        o.chainResult.add(c.result);
        // The waiting coroutine may resume only through the event loop, so events are processed
        // until the expected number is there.
        processEventsUntil([&] { return o.events.size() >= size_t(c.events.size()); });
        // Disposing after a finished run may add "mode-" and nothing else; a second lock or reset
        // would show up in the list.
        vm->dispose();
        QStringList expected = c.events;
        expected << u"mode-"_qs;  // the lock came while the mode was still on
        EXPECT_EQ(QStringList(o.events.begin(), o.events.end()), expected) << c.name;
    }
    {
        // "Abbrechen": "Weitermachen" stays, "Ja, abbrechen" locks and leaves.
        Overview o;
        auto vm = o.open("law", false);
        // The first cancel is declined and leaves only its question in the list; the second goes
        // through, so there are two questions but one lock. "mode-" is absent because the view
        // model is still alive at the comparison.
        o.cancelAnswer = false;
        await(vm->cancelFlow());
        o.cancelAnswer = true;
        await(vm->cancelFlow());
        EXPECT_EQ(QStringList(o.events.begin(), o.events.end()),
                  (QStringList{u"mode+"_qs, u"ask:Fragebogen abbrechen"_qs, u"ask:Fragebogen abbrechen"_qs, u"lock"_qs,
                               u"reset"_qs, u"pop"_qs}));
    }
    {
        // Closed from outside: the lock all the same, before the mode ends.
        Overview o;
        auto vm = o.open("law", false);
        // Runs the destructor, which disposes the page. No "pop" is expected: the page is already
        // going, so the leave callback is not called.
        vm.reset();
        EXPECT_EQ(QStringList(o.events.begin(), o.events.end()),
                  (QStringList{u"mode+"_qs, u"lock"_qs, u"reset"_qs, u"mode-"_qs}));
    }
}

TEST(PatientFormOverview, AsksTheFormOfAddressOnlyWhenThePracticeLeavesItToThePatient) {
    {
        // Asked and cancelled: the patient stays on the overview and nothing is written.
        Overview o;
        o.policy = u"ask"_qs;
        // A stored "ask" is not a choice, so with the practice's policy also "ask" the question is
        // still pending. The answer stays empty, which stands for cancelling.
        auto vm = o.open("law", false, std::nullopt, u"ask"_qs);
        o.consentsCurrent();
        await(vm->startFlow());
        EXPECT_TRUE(o.asked);
        EXPECT_TRUE(o.pushed.empty());
        EXPECT_TRUE(o.written.empty());
        // The flag must be back to false, otherwise the patient could not press start again.
        EXPECT_FALSE(vm->state().starting);
    }
    {
        // "Sie": current at once (the texts follow) and written, even though the write fails.
        Overview o;
        o.policy = u"ask"_qs;
        o.answer = u"formal"_qs;
        auto vm = o.open("law", false);
        o.consentsCurrent();
        // Before the question the informal text shows; this is the baseline for the switch checked
        // below.
        EXPECT_TRUE(vm->intro().startsWith(u"Bitte fülle"_qs));
        vm->pressStart();
        // The fakes before the push answer without suspending, so the choice, the write and the
        // push are already done when pressStart() returns. Only the wait for the chain's result is
        // still open.
        EXPECT_TRUE(vm->formal());
        EXPECT_EQ(vm->encryptedNote(), u"Ihre Daten sind verschlüsselt"_qs);
        EXPECT_EQ(o.written, (std::vector<std::pair<qint64, QString>>{{3, u"formal"_qs}}));
        // The fake write reports failure, yet the next page has been pushed.
        EXPECT_EQ(o.pushed.size(), 1u);
    }
    {
        // A patient with a stored choice is not asked; the choice applies.
        Overview o;
        o.policy = u"ask"_qs;
        // The stored "formal" reaches the current form through applyForPatient, without a question
        // and without a new write.
        auto vm = o.open("law", false, std::nullopt, u"formal"_qs);
        o.consentsCurrent();
        vm->pressStart();
        EXPECT_FALSE(o.asked);
        EXPECT_TRUE(o.written.empty());
        EXPECT_TRUE(vm->formal());
    }
}

}  // namespace
}  // namespace halvex
