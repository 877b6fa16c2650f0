// The questionnaire's master-data page over in-memory feeds: the prefill (unmatched stored values stay
// empty), the eighteen proposal keys in order and a row only when something changed, the suggestions
// (first name, insurer by containment, a lone locality, streets once per name), title and gender from
// the first name, the insurance choices by the practice's scope, the chain to the anamnesis with the
// results travelling back, and the recommendation row.
#include "ui/office/screens/patients/questionnaire/masterdata/patient_questionnaire_view_model.h"

#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

#include <functional>

namespace halvex {
namespace {

using namespace halvex::test;

// Records what the page sends to the address lookup and lets a test play the answers. The result
// getters return copies of the public streams, so adding to localities or streetList reaches the
// page only because copies of a Stream share one feed.
struct Lookup : AddressService {
    QStringList postcodes, streets;
    std::vector<LocalityRef> selected;
    Stream<QList<Locality>> localities;
    Stream<QList<Street>> streetList;
    void setPostalCodeInput(const QString& t) override { postcodes << t; }
    void setStreetQueryInput(const QString& t) override { streets << t; }
    void setSelectedLocalityObject(LocalityRef l) override { selected.push_back(std::move(l)); }
    Stream<QList<Locality>> localityResults() const override { return localities; }
    Stream<QList<Street>> streetResults() const override { return streetList; }
};

// One test's surroundings: the feeds, the records of what was stored and the switches that make
// storing fail. The lambdas from deps() capture this Page, and the view model still calls
// setQuestionnaireMode when it is destroyed, so a Page has to be declared before its view model
// and outlive it.
struct Page {
    std::shared_ptr<Lookup> lookup = std::make_shared<Lookup>();
    Stream<std::optional<Office>> office = Stream<std::optional<Office>>::replaying();
    RecordingToasts toasts;
    std::vector<PatientSignature> signatures;
    std::vector<PatientReferral> referrals;
    // Both counters hold how many of the next calls fail and count down by one each time; 1 means
    // one failure followed by success. They cover two different ways to fail: storing a signature
    // throws, storing a referral returns no value.
    int failSignatures = 0;
    int failReferrals = 0;
    std::vector<RouteValue> pushed;
    // Replaying, so a result may be added before the page opens the anamnesis as well as while the
    // page is already waiting for it. The tests below do both.
    Stream<QVariant> anamneseResult = Stream<QVariant>::replaying();
    std::vector<bool> modeCalls;
    int locks = 0;

    // updateSignature and alert stay empty here, and calling an empty std::function throws. A test
    // that reaches either one has to set it on the returned struct first, as the cancel test does
    // with alert.
    PatientQuestionnaireViewModel::Dependencies deps() {
        PatientQuestionnaireViewModel::Dependencies d;
        d.address = lookup;
        d.office = office;
        d.getOfficeId = []() -> QCoro::Task<qint64> { co_return 5; };
        d.addSignatures = [this](std::vector<PatientSignature> rows) -> QCoro::Task<std::vector<PatientSignature>> {
            // Checked before anything is recorded, so a failed call leaves signatures untouched.
            // As this is a coroutine, the exception reaches the caller at its co_await.
            if (failSignatures > 0) {
                --failSignatures;
                throw std::runtime_error("keine Verbindung");
            }
            // The id is taken from the size before the push: the first row gets 100, the next 101.
            // Because it is set through the reference first, the recorded copy and the returned
            // row carry the same id.
            for (PatientSignature& r : rows) r.id = 100 + qint64(signatures.size()), signatures.push_back(r);
            co_return rows;
        };
        d.addReferral = [this](PatientReferral row) -> QCoro::Task<std::optional<PatientReferral>> {
            if (failReferrals > 0) {
                --failReferrals;
                co_return std::nullopt;
            }
            row.id = 7;
            referrals.push_back(row);
            co_return row;
        };
        d.setQuestionnaireMode = [this](bool on) { modeCalls.push_back(on); };
        d.lock = [this] { ++locks; };
        d.formal = [] { return false; };
        // The route is recorded before the wait, so a test can look at pushed while the anamnesis
        // still counts as open.
        d.push = [this](QObject*, RouteValue route) -> QCoro::Task<QVariant> {
            pushed.push_back(route);
            // A copy in the coroutine's own frame: nothing after the wait touches the Page, which
            // may be gone when a test ends with the anamnesis still open. A missing value becomes
            // an invalid QVariant, the same as a cancelled anamnesis.
            const Stream<QVariant> mine = anamneseResult;
            const auto v = co_await mine.first();
            co_return v.value_or(QVariant());
        };
        d.toast = &toasts;
        return d;
    }
    // A patient whose title, gender and insurance type each match a choice of the form. E-mail,
    // doctor, availability and insurance number are left out on purpose: they show how an unset
    // text enters the proposal.
    static Patient patient() {
        Patient p;
        p.id = 3;
        p.firstName = u"Ida"_qs;
        p.lastName = u"Brandt"_qs;
        p.title = u"frau"_qs;
        p.gender = u"female"_qs;
        p.zip = u"79098"_qs;
        p.city = u"Freiburg"_qs;
        p.street = u"Kaiser-Joseph-Straße"_qs;
        p.houseNumber = u"12"_qs;
        p.phoneNumber = u"0761 1234"_qs;
        p.insuranceType = u"law"_qs;
        p.insuranceCompany = u"AOK Baden-Württemberg"_qs;
        p.birthDate = Timestamp::localMidnight(QDate(1984, 5, 17));
        return p;
    }
    // With pageOffset 2 and pagesAfter 0 the page shows itself as 3/3 and is the last one. Passing
    // pagesAfter 1 makes the main button open the anamnesis before anything is stored.
    std::unique_ptr<PatientQuestionnaireViewModel> open(Patient p = patient(), int pagesAfter = 0) {
        PatientQuestionnaireRouteArgs args;
        args.patientWithDetails.patient = std::move(p);
        args.pageOffset = 2;
        args.pagesAfter = pagesAfter;
        args.appointmentType = u"physiotherapie"_qs;
        args.prescriptionId = 41;
        return std::make_unique<PatientQuestionnaireViewModel>(args, deps());
    }
};

TEST(PatientQuestionnaire, StoresTheEighteenKeysOnlyWhenSomethingChanged) {
    Page p;
    auto vm = p.open();
    EXPECT_EQ(vm->title(), u"3/3  Ida Brandt"_qs);
    EXPECT_EQ(vm->mainLabel(), u"Fertig"_qs);
    // The prefill made no lookup.
    EXPECT_TRUE(p.lookup->postcodes.isEmpty());
    EXPECT_TRUE(p.lookup->streets.isEmpty());
    // Compared as text, so the order of the keys counts along with the values. Unset texts appear
    // as empty strings, not as null; null is left for a date or choice without a value.
    EXPECT_EQ(vm->collectProposedData().dump(),
              (Json{{"title", "frau"}, {"gender", "female"}, {"first_name", "Ida"}, {"last_name", "Brandt"},
                    {"birth_date", "1984-05-17"}, {"street", "Kaiser-Joseph-Straße"}, {"house_number", "12"},
                    {"zip", "79098"}, {"city", "Freiburg"}, {"phone_number", "0761 1234"}, {"email", ""}, {"doctor", ""},
                    {"availability", ""}, {"insurance_type", "law"}, {"insurance_company", "AOK Baden-Württemberg"},
                    {"insurance_number", ""}, {"beihilfe", false}, {"insured_person", ""}})
                  .dump());

    // Typed and deleted again: equal by value, no row.
    qobject_cast<TextController*>(vm->text(u"email"_qs))->setText(u"x"_qs);
    qobject_cast<TextController*>(vm->text(u"email"_qs))->setText(u""_qs);
    // True means nothing is left to store, not that a row was written; the empty signatures list
    // tells the two apart.
    EXPECT_EQ(await(vm->saveProposal(3)), std::optional<bool>(true));
    EXPECT_TRUE(p.signatures.empty());

    // The surrounding spaces test the trimming: the row below holds "abends". The invalid QVariant
    // in the next step clears the birth date, which is then proposed as null.
    vm->input(u"availability"_qs)->setText(u" abends "_qs);
    vm->setBirthDate(QVariant());
    EXPECT_EQ(await(vm->saveProposal(3)), std::optional<bool>(true));
    ASSERT_EQ(p.signatures.size(), 1u);
    const PatientSignature& row = p.signatures[0];
    // The office id 5 comes from getOfficeId, since the office stream has delivered nothing here,
    // and the patient id 3 is the argument of saveProposal.
    EXPECT_EQ(std::tuple(row.documentType, row.documentVersion, row.storagePath, row.reviewStatus, row.officeId, row.patientId),
              std::tuple(u"questionnaire"_qs, u"1.0"_qs, QString(), std::optional<QString>(u"pending"_qs), qint64(5), qint64(3)));
    EXPECT_EQ((*row.proposedData)["availability"], "abends");
    EXPECT_TRUE((*row.proposedData)["birth_date"].is_null());
    // Two fields were changed, yet the row carries the complete set of keys, unchanged values
    // included.
    EXPECT_EQ(row.proposedData->size(), 18u);
    // Two separate clock readings could differ, so this holds reliably only while both fields are
    // filled from a single one.
    EXPECT_EQ(row.signedAt, row.createdAt);
}

TEST(PatientQuestionnaire, AStoredValueThatNamesNoChoiceStaysEmptyAndIsNotProposed) {
    Page p;
    Patient odd = Page::patient();
    odd.title = u"Herr Dr."_qs;
    odd.gender = u"unbekannt"_qs;
    odd.insuranceType = u"privat"_qs;
    auto vm = p.open(odd);
    // The unmatched values are already null in the prefill that later entries are compared with.
    // Null against null is no difference, so an untouched page does not propose to erase what is
    // stored.
    const Json data = vm->collectProposedData();
    EXPECT_TRUE(data["title"].is_null());
    EXPECT_TRUE(data["gender"].is_null());
    EXPECT_TRUE(data["insurance_type"].is_null());
    EXPECT_EQ(vm->form()[u"title"_qs].toString(), QString());
    EXPECT_EQ(await(vm->saveProposal(3)), std::optional<bool>(true));
    EXPECT_TRUE(p.signatures.empty());
}

TEST(PatientQuestionnaire, OffersSuggestionsAndFillsTitleAndGenderFromTheFirstName) {
    Page p;
    // Title, gender, city and street are left unset because the automatic filling tested here
    // gives way to values that are already there.
    Patient bare;
    bare.id = 3;
    bare.lastName = u"Brandt"_qs;
    auto vm = p.open(bare);
    TextController* first = vm->input(u"firstName"_qs);
    first->setText(u"J"_qs);
    EXPECT_FALSE(vm->state().firstNameSuggestion());
    first->setText(u"Mari"_qs);
    ASSERT_TRUE(vm->state().firstNameSuggestion());
    EXPECT_TRUE(vm->state().firstNameSuggestion()->toLower().startsWith(u"mari"_qs));
    vm->selectName(*vm->state().firstNameSuggestion());
    EXPECT_FALSE(vm->state().firstNameSuggestion());
    first->setText(u"Maria"_qs);
    vm->firstNameFocusLost();
    EXPECT_EQ(vm->state().title(), TitleType::frau);
    EXPECT_EQ(vm->state().gender(), GenderType::female);
    first->setText(u"Thomas"_qs);
    vm->firstNameFocusLost();  // a title is chosen: nothing changes
    EXPECT_EQ(vm->state().title(), TitleType::frau);

    // Insurers by containment, both lists without a type.
    vm->input(u"insuranceCompany"_qs)->setText(u"techniker"_qs);
    std::vector<QString> shown(vm->state().insuranceSuggestions().begin(), vm->state().insuranceSuggestions().end());
    EXPECT_EQ(shown, (std::vector<QString>{u"Techniker"_qs, u"Die Techniker"_qs}));
    // Changing the type also renews the suggestions for the text already typed: "techniker"
    // matched two insurers while no type was set and matches none of the private ones.
    vm->setInsuranceType(u"private"_qs);
    EXPECT_TRUE(vm->state().insuranceSuggestions().empty());
    EXPECT_TRUE(vm->form()[u"isPrivate"_qs].toBool());

    // A lone locality fills an empty city and moves on; with a city the list is only kept.
    vm->input(u"zip"_qs)->setText(u"79098"_qs);
    EXPECT_EQ(p.lookup->postcodes, QStringList{u"79098"_qs});
    p.lookup->localities.add({Locality{u"79098"_qs, u"Freiburg im Breisgau"_qs}});
    EXPECT_EQ(vm->input(u"city"_qs)->text(), u"Freiburg im Breisgau"_qs);
    ASSERT_EQ(p.lookup->selected.size(), 1u);
    EXPECT_EQ(p.lookup->postcodes.size(), 1);  // setting the postcode from the locality asks nothing
    // Again a single locality, but the city is filled by now, so it is offered as a suggestion and
    // does not overwrite the entry.
    p.lookup->localities.add({Locality{u"79100"_qs, u"Ebringen"_qs}});
    EXPECT_EQ(vm->input(u"city"_qs)->text(), u"Freiburg im Breisgau"_qs);
    EXPECT_EQ(vm->state().localitySuggestions().size(), 1u);

    // Streets once per name; picking one fills the field without a new query.
    vm->input(u"street"_qs)->setText(u"Kai"_qs);
    // Three results with one name repeated give two suggestions, in the order in which the names
    // first appear.
    p.lookup->streetList.add({Street{u"Kaiser-Joseph-Straße"_qs}, Street{u"Kaiser-Joseph-Straße"_qs}, Street{u"Kaiserstuhlstraße"_qs}});
    EXPECT_EQ(vm->form()[u"streetSuggestions"_qs].toStringList(),
              (QStringList{u"Kaiser-Joseph-Straße"_qs, u"Kaiserstuhlstraße"_qs}));
    vm->selectStreet(u"Kaiserstuhlstraße"_qs);
    EXPECT_EQ(vm->input(u"street"_qs)->text(), u"Kaiserstuhlstraße"_qs);
    EXPECT_EQ(p.lookup->streets, QStringList{u"Kai"_qs});
    EXPECT_TRUE(vm->state().streetSuggestions().empty());
}

TEST(PatientQuestionnaire, OffersPrivateInsuranceOnlyByThePracticesScope) {
    Page p;
    auto vm = p.open();
    // Reads the form afresh on each call, so the same lambda shows the choices before and after
    // the office arrives.
    auto types = [&] {
        QStringList out;
        for (const QVariant& v : vm->form()[u"insuranceTypes"_qs].toList()) out << v.toMap()[u"value"_qs].toString();
        return out;
    };
    // No office has been delivered yet; until one is, private insurance is offered.
    EXPECT_TRUE(types().contains(u"private"_qs));
    Office statutory;
    statutory.id = 5;
    statutory.insuranceScope = u"statutory_only"_qs;
    p.office.add(statutory);
    EXPECT_FALSE(types().contains(u"private"_qs));
    EXPECT_TRUE(types().contains(u"law"_qs));
    // The same restricted office, but a patient who is already privately insured. That choice has
    // to stay in the list, or the current value would have no entry to be shown by.
    Page q;
    Patient priv = Page::patient();
    priv.insuranceType = u"private"_qs;
    auto privateVm = q.open(priv);
    q.office.add(statutory);
    QStringList kept;
    for (const QVariant& v : privateVm->form()[u"insuranceTypes"_qs].toList()) kept << v.toMap()[u"value"_qs].toString();
    EXPECT_TRUE(kept.contains(u"private"_qs));
}

// An entry the card's field refuses keeps the page: nothing opens or is stored, and its fault is named.
TEST(PatientQuestionnaire, AnEntryItsFieldRefusesKeepsThePage) {
    const QString badMail = u"Bitte eine gültige E-Mail-Adresse eingeben."_qs;
    const QString badPhone = u"Bitte eine gültige Telefonnummer eingeben."_qs;
    struct Case {
        const char* what;
        std::function<void(PatientQuestionnaireViewModel&)> enter;
        QString message;
    };
    // One fault per case: a domain without a dot, a phone number made of letters, and two at
    // signs. The last one sits in the recommendation's input, which shows that the check covers
    // more than the patient's own fields.
    const std::vector<Case> cases = {
        {"e-mail", [](PatientQuestionnaireViewModel& vm) { vm.input(u"email"_qs)->setText(u"joerg@mueller"_qs); }, badMail},
        {"phone", [](PatientQuestionnaireViewModel& vm) { vm.input(u"phone"_qs)->setText(u"abc"_qs); }, badPhone},
        {"recommendation's e-mail", [](PatientQuestionnaireViewModel& vm) { vm.referralEmail()->setText(u"a@b@praxis.de"_qs); }, badMail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page p;
        // An anamnesis is set to follow, so the empty pushed list proves that the entries are
        // checked before it is opened.
        auto vm = p.open(Page::patient(), 1);
        c.enter(*vm);
        p.anamneseResult.add(QVariant());  // an anamnesis opened by mistake ends at once
        await(vm->mainFlow());
        EXPECT_TRUE(p.pushed.empty());
        EXPECT_TRUE(p.signatures.empty());
        EXPECT_EQ(p.toasts.of(u"error"_qs), QStringList{c.message});
    }
    // Corrected, the page goes on to the anamnesis.
    Page p;
    auto vm = p.open(Page::patient(), 1);
    vm->input(u"email"_qs)->setText(u"joerg@mueller"_qs);
    await(vm->mainFlow());
    vm->input(u"email"_qs)->setText(u"joerg@mueller.de"_qs);
    // Started without waiting, because the anamnesis never delivers a result here and awaiting
    // mainFlow would not return. The flow runs as far as the push within this call, so the route
    // is already recorded on the next line.
    vm->pressMain();
    EXPECT_EQ(p.pushed.size(), 1u);
}

TEST(PatientQuestionnaire, CompletesTheAnamnesisFirstAndARetryStoresOnlyWhatIsMissing) {
    {
        // The anamnesis cancelled: this page closes with the same (no) value and stores nothing.
        Page p;
        auto vm = p.open(Page::patient(), 1);
        // A changed field, so that a proposal would be due; without it the empty signatures list
        // at the end would prove nothing.
        vm->input(u"doctor"_qs)->setText(u"Dr. Hahn"_qs);
        QVariantList closed;
        QObject::connect(vm.get(), &PatientQuestionnaireViewModel::closeRequested, [&](const QVariant& r) { closed << r; });
        vm->pressMain();
        ASSERT_EQ(p.pushed.size(), 1u);
        const auto* next = p.pushed[0].args->as<PatientAnamneseRouteArgs>();
        ASSERT_TRUE(next);
        // The next page moves one on: offset 2 becomes 3, the one page after becomes 0, and the
        // prescription id is handed through.
        EXPECT_EQ(std::tuple(next->pageOffset, next->pagesAfter, next->prescriptionId),
                  std::tuple(3, 0, std::optional<qint64>(41)));
        p.anamneseResult.add(QVariant());
        processEventsUntil([&] { return !closed.isEmpty(); });
        EXPECT_EQ(closed, QVariantList{QVariant()});
        EXPECT_TRUE(p.signatures.empty());
    }
    {
        Page p;
        auto vm = p.open(Page::patient(), 1);
        vm->input(u"doctor"_qs)->setText(u"Dr. Hahn"_qs);
        vm->referralName()->setText(u" Jonas Weber "_qs);
        vm->referralEmail()->setText(u"jonas@weber.example"_qs);
        QVariantList closed;
        QObject::connect(vm.get(), &PatientQuestionnaireViewModel::closeRequested, [&](const QVariant& r) { closed << r; });
        p.failSignatures = 1;
        // Added ahead of the first press, so each mainFlow below can be awaited to its end.
        p.anamneseResult.add(QVariant(true));
        // First press: the anamnesis completes, then storing the proposal throws. The page reports
        // the failure and stays open.
        await(vm->mainFlow());
        EXPECT_EQ(p.toasts.of(u"error"_qs), QStringList{u"Speichern fehlgeschlagen. Bitte erneut versuchen."_qs});
        // The retry stores the proposal; the referral fails and keeps its entries, the page stays open.
        p.failReferrals = 1;
        await(vm->mainFlow());
        EXPECT_EQ(p.signatures.size(), 1u);
        // The input keeps its text as typed, spaces included; trimming happens on the stored row,
        // and the inputs are emptied only once the referral is stored.
        EXPECT_EQ(vm->referralName()->text(), u" Jonas Weber "_qs);
        EXPECT_TRUE(closed.isEmpty());
        // The next press neither opens the anamnesis again nor stores the proposal twice.
        await(vm->mainFlow());
        EXPECT_EQ(p.pushed.size(), 1u);
        EXPECT_EQ(p.signatures.size(), 1u);
        ASSERT_EQ(p.referrals.size(), 1u);
        // The phone input was left empty and is stored as no value, not as an empty string.
        EXPECT_EQ(std::tuple(p.referrals[0].name, p.referrals[0].phone, p.referrals[0].email, p.referrals[0].officeId),
                  std::tuple(u"Jonas Weber"_qs, std::optional<QString>(), std::optional<QString>(u"jonas@weber.example"_qs), qint64(5)));
        EXPECT_TRUE(vm->referralName()->text().isEmpty());
        // The page closes with the anamnesis' result, remembered from the first press although two
        // failed presses lay between.
        EXPECT_EQ(closed, QVariantList{QVariant(true)});
        // One message from each of the two failed presses; the successful third adds none.
        EXPECT_EQ(p.toasts.of(u"error"_qs).size(), 2);
    }
    {
        // "Abbrechen" confirmed: locked, closed without a value, nothing stored; the mode ends with the page.
        Page p;
        // Built by hand instead of through open(), which takes deps() as it is and so has no alert
        // to answer the question.
        PatientQuestionnaireViewModel::Dependencies d = p.deps();
        d.alert = [](DialogAlertArgs) -> QCoro::Task<std::optional<bool>> { co_return std::optional<bool>(true); };
        PatientQuestionnaireRouteArgs args;
        args.patientWithDetails.patient = Page::patient();
        auto vm = std::make_unique<PatientQuestionnaireViewModel>(args, d);
        vm->input(u"doctor"_qs)->setText(u"Dr. Hahn"_qs);
        QVariantList closed;
        QObject::connect(vm.get(), &PatientQuestionnaireViewModel::closeRequested, [&](const QVariant& r) { closed << r; });
        await(vm->cancelFlow());
        EXPECT_EQ(closed, QVariantList{QVariant()});
        EXPECT_EQ(p.locks, 1);
        EXPECT_TRUE(p.signatures.empty());
        // The mode is switched off by the destruction, so the view model has to go before
        // modeCalls is compared, while the Page is still alive to record the call.
        vm.reset();
        EXPECT_EQ(p.modeCalls, (std::vector<bool>{true, false}));
    }
}

}  // namespace
}  // namespace halvex
