// The patient form filled from an identity-document scan and from the health card, the duplicate
// search by name keys and the merge call, over a real encrypted cache with the AI scan, the card reader
// and the patient list faked.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_view_model.h"

#include "core/clock.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/card_reader/card_reader_service.h"
#include "data/services/office/office_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/tracking/tracking_service.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/local_sync_services.h"
#include "test_support/recording_toasts.h"
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_page.h"
#include "ui/office/screens/patients/detail/patientdetail/scanner/patient_scanner_controller.h"
#include "ui/office/screens/patients/detail/patientdetail/views/merge_patient_dialog.h"

#include <QJSValue>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The office id 1 agrees with the id that the patients and the therapist built below carry.
struct ObservedOffice : OfficeService {
    Stream<std::optional<Office>> office = Stream<std::optional<Office>>::replaying();
    QCoro::Task<qint64> getOfficeId() override { co_return 1; }
    Stream<std::optional<Office>> observeOffice() override { return office; }
};

// The outcome is chosen by fields: a general failure comes first, then a reader error, then the
// card. A test that sets neither failure must set the card, because it is dereferenced unchecked.
struct FakeCardReader : CardReaderService {
    std::optional<InsuredPersonData> card;
    std::optional<CardReaderError> error;
    bool otherFailure = false;
    std::function<void()> during;
    QCoro::Task<InsuredPersonData> readInsuranceCard() override {
        // Runs inside the read, the one moment when a test can see the busy state.
        if (during) during();
        if (otherFailure) throw std::runtime_error("reader vanished");
        if (error) throw CardReaderException(*error);
        // A copy is returned, so the same card can be read again.
        co_return InsuredPersonData(*card);
    }
};

// The list is a stream that tests fill by hand, and merges are recorded rather than carried out,
// so the patients in the list do not change after one.
struct ListedPatients : PatientService {
    Stream<List> list = Stream<List>::replaying();
    std::vector<std::pair<qint64, qint64>> merges;
    bool mergeAnswer = true;
    Stream<List> observePatientsWithDetails() override { return list; }
    // Nothing is ever added to this stream, so the details of an open patient do not change during
    // a test.
    Stream<std::optional<PatientWithDetails>> observePatientWithDetailsById(qint64) override {
        return Stream<std::optional<PatientWithDetails>>::replaying();
    }
    QCoro::Task<std::optional<QString>> geocodeZip(QString) override { co_return std::nullopt; }
    QCoro::Task<bool> mergePatient(qint64 source, qint64 target) override {
        // Recorded before the answer, so a refused merge shows up as well. Each pair is source,
        // then target.
        merges.emplace_back(source, target);
        co_return bool(mergeAnswer);
    }
};

struct RecordingTracking : TrackingService {
    std::vector<std::pair<QString, Json>> events;
    QCoro::Task<void> init() override { co_return; }
    // An event without properties is stored as JSON null.
    void track(QString event, std::optional<Json> properties) override { events.emplace_back(event, properties.value_or(Json())); }
    void trackAppointmentCreated(int) override {}
    void setPendingAppointmentSource(std::optional<QString>) override {}
    std::optional<QString> pendingAppointmentSource() const override { return std::nullopt; }
};

Patient patient(qint64 id, const QString& first, const QString& last) {
    Patient p;
    p.id = id, p.officeId = 1, p.firstName = first, p.lastName = last;
    p.deleted = false;
    return p;
}

// One therapist has to exist, because opening a view model in the harness waits until the
// therapists have arrived.
Therapist therapist() {
    Therapist t;
    t.id = 1, t.officeId = 1, t.firstName = u"Katrin"_qs, t.lastName = u"Engel"_qs;
    t.roles = encodeTherapistRoleList({TherapistRole::physiotherapist});
    return t;
}

// The dependencies point into this object, so it must outlive the view models built from it. The
// tests declare it first, and locals are destroyed in reverse order.
struct Harness : LocalSyncServices {
    ObservedOffice office;
    QStringList lookups;
    // The type of each lookup is noted, so tests can tell which searches ran and whether any did.
    AddressServiceImpl address{[this](QString, Json body) -> QCoro::Task<Json> {
        lookups << QString::fromStdString(body["type"].get<std::string>());
        // Only this postal code is known. Any other request gets a successful answer with no
        // results, which is not a failure.
        if (body["type"] == "locality" && body["postal_code"] == "79098")
            co_return Json{{"ok", true},
                           {"results", Json::array({{{"postalCode", "79098"}, {"name", "Freiburg im Breisgau"}, {"municipality", {{"key", "08"}}}}})}};
        co_return Json{{"ok", true}, {"results", Json::array()}};
    }};
    Stream<OfficePermissions> permissions = Stream<OfficePermissions>::replaying();
    Stream<AppLockState> lockStates = Stream<AppLockState>::replaying();
    RecordingToasts toasts;
    RecordingTracking tracking;
    FakeCardReader reader;
    ListedPatients patients;
    std::optional<Json> scanAnswer;
    std::vector<QByteArray> scanned;
    QObject screen;

    Harness() {
        // The therapist is stored and the office emitted before a view model opens, so both are
        // there when it starts to load.
        await(db->therapistDao().insertOrUpdate(therapist()));
        office.office.add(Office{});
    }
    // No backend is passed here: document scans go to the function below, which replaces the
    // helper.
    PatientDetailViewModel::Dependencies deps() {
        return {.entities = &entities,
                .office = &office,
                .signatures = &db->patientSignatureDao(),
                .patients = &patients,
                .address = &address,
                .permissions = permissions,
                .lockStates = lockStates,
                .toast = &toasts,
                .cardReader = &reader,
                .tracking = &tracking,
                .scanPatientId = [this](QByteArray image) -> QCoro::Task<std::optional<Json>> {
                    // The image is noted before the answer, so a scan that fails is recorded too.
                    // An empty scanAnswer stands for a failed scan.
                    scanned.push_back(image);
                    co_return std::optional<Json>(scanAnswer);
                }};
    }
    // The scan given here goes to the constructor, unlike one passed to prefillFromIdScanData
    // afterwards. The result of the wait is not checked: after three seconds without therapists
    // the test simply goes on.
    std::unique_ptr<PatientDetailViewModel> open(std::optional<PatientWithDetails> p, std::optional<Json> scan = std::nullopt) {
        auto vm = std::make_unique<PatientDetailViewModel>(std::move(p), false, std::nullopt, std::move(scan), deps());
        vm->attachContext(&screen);
        spinUntil([&] { return !vm->state().therapists().empty(); }, 3000);
        return vm;
    }
    // The patient is written to the database before the view model opens on it, and editing is
    // switched on, which open alone does not do.
    std::unique_ptr<PatientDetailViewModel> openSaved(Patient p) {
        await(db->patientsDao().insertOrUpdate(p));
        auto vm = open(PatientWithDetails{.patient = p});
        vm->editPatient();
        return vm;
    }
};

// A missing date becomes "none", so a table can expect a date or its absence with one string
// comparison.
QString dateText(const std::optional<Timestamp>& t) { return t ? t->toLocal().date().toString(Qt::ISODate) : u"none"_qs; }

// Each row gives a scan, the form's state before it and the state wanted afterwards.
TEST(PatientScanPrefillTest, TitleAndGenderFollowTheTitleTextOrAKnownFirstName) {
    struct Case {
        const char* name;
        Json scan;
        std::optional<GenderType> gender;  // set before the scan
        std::optional<TitleType> title;
        std::optional<TitleType> wantTitle;
        std::optional<GenderType> wantGender;
    };
    // The rows fix the order of precedence. "Dr." with Thomas leaves both fields empty, because a
    // title that says nothing still blocks the guess by name. A title already in the form blocks
    // the guess as well, so Anna sets no gender there.
    const Case cases[] = {
        {"Frau Dr.", {{"title", "Frau Dr."}}, {}, {}, TitleType::frau, GenderType::female},
        {"Herr keeps a gender", {{"title", "HERR"}}, GenderType::diverse, {}, TitleType::herr, GenderType::diverse},
        {"Dr. alone", {{"title", "Dr."}, {"first_name", "Thomas"}}, {}, {}, std::nullopt, std::nullopt},
        {"male first name", {{"first_name", "Thomas"}}, {}, {}, TitleType::herr, GenderType::male},
        {"male name, gender kept", {{"title", ""}, {"first_name", "Thomas"}}, GenderType::female, {}, TitleType::herr, GenderType::female},
        {"female first name", {{"first_name", "Anna"}}, {}, {}, TitleType::frau, GenderType::female},
        {"title already there", {{"first_name", "Anna"}}, {}, TitleType::herr, TitleType::herr, std::nullopt},
        {"unknown name", {{"first_name", "Xyzzy"}}, {}, {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh form for each row; a title or gender left by the row before would change what
        // the scan may set.
        Harness h;
        auto vm = h.open(std::nullopt);
        if (c.gender) vm->updateGender(c.gender);
        if (c.title) vm->updateTitle(c.title);
        vm->prefillFromIdScanData(c.scan);
        EXPECT_EQ(vm->state().title(), c.wantTitle) << c.name;
        EXPECT_EQ(vm->state().gender(), c.wantGender) << c.name;
    }
}

// The table checks the form of the date, the block after it the age limit, and the rest the
// editors and the insurance type.
TEST(PatientScanPrefillTest, TheMappingTableFillsEditorsAndState) {
    const QDate today = Clock::now().toLocal().date();
    struct Case {
        const char* birth;
        QString want;
    };
    // A date with a time keeps its written day, the year 0085 gets its century, and the day-first
    // form is not ISO, so the field stays empty. An empty text is not parsed at all.
    const Case births[] = {
        {"1985-02-10", u"1985-02-10"_qs},
        {"0085-02-10", u"1985-02-10"_qs},
        {"1985-02-10T00:00:00Z", u"1985-02-10"_qs},
        {"10.02.1985", u"none"_qs},
        {"", u"none"_qs},
    };
    for (const Case& c : births) {
        Harness h;
        auto vm = h.open(std::nullopt);
        vm->prefillFromIdScanData({{"birth_date", c.birth}});
        EXPECT_EQ(dateText(vm->state().birthDate()), c.want) << c.birth;
    }
    {
        // Thirteen years old: left out; fourteen today: taken.
        Harness h;
        auto vm = h.open(std::nullopt);
        // One day apart on either side of the limit. If today were 2024-06-15, thirteen would be
        // 2010-06-16, a birthday still to come, and fourteen 2010-06-15, a birthday today.
        const QDate thirteen = today.addYears(-14).addDays(1), fourteen = today.addYears(-14);
        vm->prefillFromIdScanData({{"birth_date", thirteen.toString(Qt::ISODate).toStdString()}});
        EXPECT_FALSE(vm->state().birthDate());
        // The same form takes the second date, so the refusal before it left nothing behind that
        // blocks a later scan.
        vm->prefillFromIdScanData({{"birth_date", fourteen.toString(Qt::ISODate).toStdString()}});
        EXPECT_EQ(dateText(vm->state().birthDate()), fourteen.toString(Qt::ISODate));
    }

    Harness h;
    auto vm = h.open(std::nullopt);
    // Two typed values that must survive: one meets an empty scan value, the other a key the form
    // does not read.
    vm->firstNameController.setText(u"Getippt"_qs);
    vm->emailController.setText(u"bleibt@example.org"_qs);
    vm->prefillFromIdScanData({{"first_name", ""},
                               {"last_name", "Sommer "},
                               {"street", "Lindenweg"},
                               {"house_number", 12},
                               {"zip_code", "79098"},
                               {"city", "Freiburg"},
                               {"phone_number", "+49 (30) 123-45"},
                               {"insurance_type", "Gesetzlich versichert"},
                               {"insurance_company", "AOK"},
                               {"insurance_number", "A123456780"},
                               {"email", "scan@example.org"}});
    EXPECT_EQ(vm->firstNameController.text(), u"Getippt"_qs) << "an empty value keeps the typed text";
    EXPECT_EQ(vm->lastNameController.text(), u"Sommer "_qs) << "values are taken as they come";
    // The scan sent a JSON number, which must reach the editor as plain text.
    EXPECT_EQ(vm->houseNumberController.text(), u"12"_qs);
    // "+49 (30) 123-45" without its blanks, brackets and hyphen.
    EXPECT_EQ(vm->phoneController.text(), u"+493012345"_qs);
    EXPECT_EQ(vm->zipController.text(), u"79098"_qs);
    EXPECT_EQ(vm->insuranceNumberController.text(), u"A123456780"_qs);
    EXPECT_EQ(vm->emailController.text(), u"bleibt@example.org"_qs) << "other keys are ignored";
    EXPECT_EQ(vm->state().insuranceType(), InsuranceType::law);
    // The insurer suggestions follow the new type and the filled company.
    for (const QString& s : vm->state().insuranceSuggestions()) EXPECT_TRUE(s.toLower().contains(u"aok"_qs)) << s.toStdString();

    vm->prefillFromIdScanData({{"insurance_type", "PKV"}});
    // The abbreviation contains neither word that is looked for, so the statutory type of the scan
    // before stays.
    EXPECT_EQ(vm->state().insuranceType(), InsuranceType::law);
    vm->prefillFromIdScanData({{"insurance_type", "Privat versichert"}});
    // A recognised word does replace an earlier type.
    EXPECT_EQ(vm->state().insuranceType(), InsuranceType::private_);
    // Filling by scan counts as an edit, so the user is still the one who saves.
    EXPECT_TRUE(vm->hasUnsavedChanges());
}

// The same three values are given twice, once through the constructor and once to a finished view
// model. Only the second may start lookups and suggestions.
TEST(PatientScanPrefillTest, AFilledEditorLooksUpLikeTypingExceptDuringConstruction) {
    {
        Harness h;
        auto vm = h.open(std::nullopt, Json{{"zip_code", "79098"}, {"street", "Lindenweg"}, {"first_name", "Tho"}});
        // The absence of a lookup can only be shown by waiting, so that a delayed one would have
        // had time to start.
        spinFor(600);
        EXPECT_EQ(vm->zipController.text(), u"79098"_qs);
        EXPECT_TRUE(h.lookups.isEmpty()) << h.lookups.join(u',').toStdString();
        EXPECT_FALSE(vm->state().firstNameSuggestion());
    }
    Harness h;
    auto vm = h.open(std::nullopt);
    // The scan holds no city, so the name found below can only come from the locality lookup.
    vm->prefillFromIdScanData({{"zip_code", "79098"}, {"street", "Lindenweg"}, {"first_name", "Tho"}});
    // The locality answer replaces the city and enables the street search.
    ASSERT_TRUE(spinUntil([&] { return h.lookups.contains(u"locality"_qs) && h.lookups.contains(u"streets"_qs); }, 20000))
        << h.lookups.join(u',').toStdString();
    EXPECT_EQ(vm->cityController.text(), u"Freiburg im Breisgau"_qs);
    // The suggestion completes the scanned "Tho" just as it would for typed letters.
    EXPECT_EQ(vm->state().firstNameSuggestion(), u"Thomas"_qs);
}

// Three scans share one form and one scanner: a success, a failure and one whose scanner is closed
// before the result is used.
TEST(PatientScanPrefillTest, ADocumentScanFillsTheFormTellsAndClosesItsOwnScanner) {
    Harness h;
    auto vm = h.open(std::nullopt);
    int closed = 0;
    bool open = true;
    // Both functions work on local variables, so the test can close the scanner between two calls
    // and count how often it was told to close.
    const PatientDetailViewModel::ScannerDialog scanner{.isOpen = [&] { return open; }, .close = [&] { ++closed; }};

    h.scanAnswer = Json{{"first_name", "Lea"}, {"last_name", "Brandt"}};
    await(vm->processPatientIdImage(QByteArray("jpeg"), scanner));
    // The bytes must reach the scan function unchanged.
    EXPECT_EQ(h.scanned, std::vector<QByteArray>{"jpeg"});
    EXPECT_EQ(vm->lastNameController.text(), u"Brandt"_qs);
    EXPECT_TRUE(h.toasts.has(u"info"_qs, u"Patientendaten wurden gescannt."_qs));
    EXPECT_EQ(closed, 1);
    ASSERT_EQ(h.tracking.events.size(), 1u);
    // The event carries only the kind of scan and nothing that was read.
    EXPECT_EQ(h.tracking.events[0], (std::pair<QString, Json>{u"scanner_used"_qs, Json{{"type", "patient"}}}));
    EXPECT_TRUE(vm->hasUnsavedChanges()) << "filled, not saved";

    // No data: the error, the form unchanged, the scanner closed all the same.
    h.scanAnswer.reset();
    await(vm->processPatientIdImage(QByteArray("jpeg"), scanner));
    EXPECT_TRUE(h.toasts.has(u"error"_qs, u"Fehler beim Scannen des Bildes."_qs));
    EXPECT_EQ(vm->lastNameController.text(), u"Brandt"_qs);
    // The second close belongs to the failed scan.
    EXPECT_EQ(closed, 2);

    // The user closed the scanner meanwhile: the result is dropped.
    h.scanAnswer = Json{{"last_name", "Später"}};
    // Cleared, so that the empty list below speaks for the third scan alone.
    h.toasts.shown.clear();
    open = false;
    await(vm->processPatientIdImage(QByteArray("jpeg"), scanner));
    // The name from the third answer must not appear, although the scan itself succeeded.
    EXPECT_EQ(vm->lastNameController.text(), u"Brandt"_qs);
    EXPECT_TRUE(h.toasts.shown.empty());
    // Still two, because a scanner the user has closed is not closed again.
    EXPECT_EQ(closed, 2);
}

// The first half reads a good card into a form with typed values; the second walks through the
// reader's errors, each with a new form.
TEST(PatientScanPrefillTest, AHealthCardFillsTheFormAndEachReaderErrorHasItsToast) {
    // The values carry the small flaws a card may bring: blanks around the first name, a street of
    // blanks only, and the sex as a lower-case letter.
    InsuredPersonData card{.firstName = u" Jörg "_qs, .lastName = u"Müller"_qs, .namePrefix = u"von"_qs,
                           .birthDate = QDate(1985, 2, 10), .sex = u"w"_qs, .street = u"  "_qs, .houseNumber = u"3a"_qs,
                           .zipCode = u"79098"_qs, .city = u"Freiburg"_qs, .insuranceNumber = u"A123456780"_qs,
                           .insurerName = u"AOK"_qs};
    {
        Harness h;
        auto vm = h.open(std::nullopt);
        // A typed street and a title that does not fit the card's sex, to show what the card
        // leaves alone.
        vm->streetController.setText(u"Getippt"_qs);
        vm->updateTitle(TitleType::herr);
        h.reader.card = card;
        bool busyDuring = false;
        // The flag is sampled from within the read, since it is false again once the call returns.
        h.reader.during = [&] { busyDuring = vm->isReadingCard; };
        EXPECT_TRUE(await(vm->readInsuranceCard()));
        EXPECT_TRUE(busyDuring);
        EXPECT_FALSE(vm->isReadingCard);
        // The blanks around the name are cut off, unlike in a document scan.
        EXPECT_EQ(vm->firstNameController.text(), u"Jörg"_qs);
        EXPECT_EQ(vm->streetController.text(), u"Getippt"_qs) << "a blank card street keeps the typed one";
        EXPECT_EQ(vm->insuranceCompanyController.text(), u"AOK"_qs);
        EXPECT_EQ(vm->state().gender(), GenderType::female);
        EXPECT_EQ(vm->state().title(), TitleType::herr) << "the title stays";
        EXPECT_EQ(vm->state().insuranceType(), InsuranceType::law);
        EXPECT_EQ(dateText(vm->state().birthDate()), u"1985-02-10"_qs);
        // The prefix "von" appears in the toast although no editor is filled with it.
        EXPECT_TRUE(h.toasts.has(u"info"_qs, u"Karte gelesen: von Jörg Müller"_qs));

        // A sex the table does not know keeps the gender; the type is statutory whatever it was.
        vm->updateInsuranceType(InsuranceType::private_);
        // The reader holds its own copy, so changing this one and handing it straight to the
        // prefill needs no second read.
        card.sex = u"X"_qs;
        vm->prefillFromInsuranceCard(card);
        EXPECT_EQ(vm->state().gender(), GenderType::female);
        EXPECT_EQ(vm->state().insuranceType(), InsuranceType::law);
    }
    struct Case {
        std::optional<CardReaderError> error;
        QString toast;
        bool reported;  // a fault for crash reporting; a missing reader or card is none
    };
    // The first four rows lie with the user or the platform, and their toast is not reported. The
    // last row stands for an exception that is not the reader's own and gets the general text.
    const Case cases[] = {
        {CardReaderError::unsupportedPlatform, u"Das Kartenlesen gibt es nur in der Windows- und der Mac-App."_qs, false},
        {CardReaderError::noReader, u"Es ist kein Kartenlesegerät angeschlossen. Bitte Gerät einstecken und erneut versuchen."_qs, false},
        {CardReaderError::noCard, u"Es steckt keine Karte im Lesegerät."_qs, false},
        {CardReaderError::notAHealthCard,
         u"Diese Karte ist keine Gesundheitskarte. Für Berufsgenossenschaften gibt es keine Karte — dort die Daten bitte von Hand erfassen."_qs,
         false},
        {CardReaderError::unreadableData, u"Die Karte konnte gelesen werden, enthielt aber keine verwertbaren Versichertendaten."_qs, true},
        {CardReaderError::communicationFailed,
         u"Die Verbindung zum Lesegerät ist abgebrochen. Bitte Karte neu einstecken und erneut versuchen."_qs, true},
        {std::nullopt, u"Die Karte konnte nicht gelesen werden."_qs, true},
    };
    for (const Case& c : cases) {
        Harness h;
        auto vm = h.open(std::nullopt);
        vm->firstNameController.setText(u"Getippt"_qs);
        h.reader.error = c.error;
        // A row without an error code makes the fake throw a plain runtime error instead.
        h.reader.otherFailure = !c.error;
        // A readable card is set as well, so a failure that was ignored would show up in the name
        // or the insurance type.
        h.reader.card = card;
        EXPECT_FALSE(await(vm->readInsuranceCard()));
        // The whole list is compared, so a second toast for the same failure would fail the test.
        EXPECT_EQ(h.toasts.of(u"error"_qs), QStringList{c.toast});
        EXPECT_EQ(h.toasts.reported, c.reported ? QStringList{c.toast} : QStringList{}) << c.toast.toStdString();
        // The flag must fall after a failure too, or no further read could start.
        EXPECT_FALSE(vm->isReadingCard);
        EXPECT_EQ(vm->firstNameController.text(), u"Getippt"_qs);
        // Even the statutory type, which does not depend on the card's content, is set only after
        // a successful read.
        EXPECT_FALSE(vm->state().insuranceType());
    }
}

// One list is searched from two sides, first from patient 1 and then from patient 7, to show that
// a former name counts in both directions.
TEST(PatientDuplicatesTest, CandidatesShareANameKeyNowOrFormerly) {
    Harness h;
    // Former names are kept as a JSON text of first and last names, and each pair yields keys as
    // the current name does.
    Patient shown = patient(1, u"Jörg"_qs, u"Müller"_qs);
    shown.previousNames = uR"([{"first_name": "Jörg", "last_name": "Schmidt"}])"_qs;
    Patient deleted = patient(6, u"Jörg"_qs, u"Mueller"_qs);
    // The name would match, so only the deleted flag keeps this patient out.
    deleted.deleted = true;
    Patient formerlyMueller = patient(7, u"Jörg"_qs, u"Weber"_qs);
    formerlyMueller.previousNames = uR"([{"first_name": "Jörg", "last_name": "Müller"}])"_qs;
    const std::vector<Patient> all{
        patient(2, u"Jörg"_qs, u"Mueller"_qs),          // umlaut written out: a candidate
        patient(3, u"Jörg"_qs, u"Muller"_qs),           // umlaut dropped: none
        patient(4, u"  JÖRG "_qs, u" schmidt"_qs),      // the shown patient's former name, other case and blanks
        patient(5, u"Jürgen"_qs, u"Müller"_qs),         // another first name
        deleted, formerlyMueller, shown,
        patient(8, u"Joerg"_qs, u"Muller"_qs)};
    PatientService::List list;
    for (const Patient& p : all) list.push_back(PatientWithDetails{.patient = p});
    // Emitted before any search, because a search takes the first list the stream gives.
    h.patients.list.add(list);

    auto vm = h.openSaved(shown);
    std::vector<qint64> ids;
    for (const Patient& p : await(vm->findDuplicateCandidates())) ids.push_back(*p.id);
    // Patient 2 matches by the current name, 4 by the former name of the shown patient, and 7 by
    // its own former name. Patient 8 is left out: "Joerg" fits, but "Muller" has lost its umlaut.
    // The ids follow the order of the list.
    EXPECT_EQ(ids, (std::vector<qint64>{2, 4, 7}));

    // The candidate whose former name matches finds the shown patient too.
    auto other = h.openSaved(formerlyMueller);
    ids.clear();
    for (const Patient& p : await(other->findDuplicateCandidates())) ids.push_back(*p.id);
    // Patient 4 is missing here: it shares a key with patient 1 but none with patient 7, so
    // candidates are not passed on from one match to the next. Patient 1 stands near the end of
    // the list and therefore comes second.
    EXPECT_EQ(ids, (std::vector<qint64>{2, 1}));

    // A new patient has none.
    EXPECT_TRUE(await(h.open(std::nullopt)->findDuplicateCandidates()).empty());
}

// The fake patient service decides the outcome, so this covers the toast, the returned value and
// the order of the two ids.
TEST(PatientDuplicatesTest, MergingTellsTheOutcomeOfTheBackend) {
    Harness h;
    auto vm = h.openSaved(patient(1, u"Jörg"_qs, u"Müller"_qs));
    EXPECT_TRUE(await(vm->mergeDuplicateInto(2)));
    EXPECT_TRUE(h.toasts.has(u"info"_qs, u"Patienten zusammengeführt."_qs));
    h.patients.mergeAnswer = false;
    EXPECT_FALSE(await(vm->mergeDuplicateInto(3)));
    EXPECT_TRUE(h.toasts.has(u"error"_qs, u"Zusammenführen fehlgeschlagen."_qs));
    // The shown patient is the second of each pair, and the refused merge was passed on as well.
    EXPECT_EQ(h.patients.merges, (std::vector<std::pair<qint64, qint64>>{{2, 1}, {3, 1}}));
    // A new patient has no id to merge into, so the call ends before it reaches the service, and
    // the count stays at two.
    EXPECT_FALSE(await(h.open(std::nullopt)->mergeDuplicateInto(2)));
    EXPECT_EQ(h.patients.merges.size(), 2u);
}

// Covers the helpers that prepare the merge dialog's text and rows, without opening the dialog.
TEST(MergePatientDialogTest, DetailsLineAndBirthDateWarning) {
    Patient bare = patient(2, u"Jörg"_qs, u"Müller"_qs);
    // With nothing to show, the line says so and does not stay empty.
    EXPECT_EQ(mergeCandidateDetails(bare), u"keine weiteren Angaben"_qs);
    Patient contact = bare;
    contact.phoneNumber = u" 0761 123 "_qs, contact.email = u"j@example.org"_qs, contact.city = u"  "_qs;
    // Values are trimmed, and the blank city is left out together with its separator.
    EXPECT_EQ(mergeCandidateDetails(contact), u"0761 123 · j@example.org"_qs);
    Patient full = contact;
    full.birthDate = Timestamp::localMidnight(QDate(1985, 2, 10)), full.city = u"Freiburg"_qs;
    // The order is fixed: birth date, phone, city, e-mail.
    EXPECT_EQ(mergeCandidateDetails(full), u"10.02.1985 · 0761 123 · Freiburg · j@example.org"_qs);

    Patient shown = bare;
    // A time of day is added on purpose: half past nine and midnight of the same day must not
    // count as different birth dates.
    shown.birthDate = Timestamp::localFromParts(QDate(1985, 2, 10), QTime(9, 30));
    Patient sameDay = bare, nextDay = bare;
    sameDay.birthDate = Timestamp::localMidnight(QDate(1985, 2, 10));
    nextDay.birthDate = Timestamp::localMidnight(QDate(1985, 2, 11));
    EXPECT_FALSE(birthDatesDiffer(shown, sameDay));
    EXPECT_TRUE(birthDatesDiffer(shown, nextDay));
    // A date missing on either side is no contradiction, so the warning needs two dates.
    EXPECT_FALSE(birthDatesDiffer(shown, bare));
    EXPECT_FALSE(birthDatesDiffer(bare, nextDay));

    // The rows keep the order of the candidates. The first is born a day later than the shown
    // patient and is flagged; the second has no birth date and is not.
    const QVariantMap props = mergeDialogProperties({nextDay, contact}, shown);
    EXPECT_EQ(props[u"shownName"_qs].toString(), u"Jörg Müller"_qs);
    const QVariantList rows = props[u"candidates"_qs].toList();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].toMap()[u"otherBirthDate"_qs].toBool());
    EXPECT_FALSE(rows[1].toMap()[u"otherBirthDate"_qs].toBool());
    EXPECT_EQ(rows[1].toMap()[u"name"_qs].toString(), u"Jörg Müller"_qs);
}

// The page's scanner and merge flows with their real dialogs.
class PatientScanPageTest : public DialogWindowTest {
protected:
    void SetUp() override {
        DialogWindowTest::SetUp();
        // The bytes pass through unchanged, so the word "jpeg" can serve as an image here. The
        // base class is set up first.
        PatientScannerController::setMirrorCheck([](QByteArray bytes) -> QCoro::Task<QByteArray> { co_return bytes; });
    }
    void TearDown() override {
        // The check is set through a static function and would otherwise stay in place for tests
        // that run later.
        PatientScannerController::setMirrorCheck({});
        DialogWindowTest::TearDown();
    }
    // Dialogs open asynchronously, so this waits up to 20 seconds for the name. It then returns
    // null if the view has not come, which callers have to check before they use it.
    static QQuickItem* viewNamed(const QString& name) {
        spinUntil([&] {
            const auto views = DialogHost::shared().openViews();
            return std::any_of(views.begin(), views.end(), [&](QQuickItem* v) { return v && v->objectName() == name; });
        }, 20000);
        for (QQuickItem* v : DialogHost::shared().openViews())
            if (v && v->objectName() == name) return v;
        return nullptr;
    }
    // The names come in the host's order, so comparing the list also shows that no other dialog is
    // open.
    static QStringList openNames() {
        QStringList out;
        for (QQuickItem* v : DialogHost::shared().openViews())
            if (v) out << v->objectName();
        return out;
    }
};

// Searches depth first through the visual children and returns the first match, or null.
QQuickItem* findItemNamed(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItemNamed(child, name)) return found;
    return nullptr;
}

// Gives the answer after a delay. The timer and the answer live in the coroutine's frame, as the
// answer is passed by value, and so outlast the suspension.
QCoro::Task<std::optional<Json>> answerLater(int ms, std::optional<Json> answer) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
    co_return answer;
}

// A close aimed at the top dialog would hit the alert here, so the test tells the two ways of
// closing apart.
TEST_F(PatientScanPageTest, TheScanClosesItsOwnScannerNotTheDialogOnTop) {
    Harness h;
    auto d = h.deps();
    // The delay of 300 milliseconds keeps the scan running long enough for the second dialog to
    // open above the scanner.
    d.scanPatientId = [](QByteArray) { return answerLater(300, Json{{"last_name", "Brandt"}}); };
    PatientDetailPage page;
    page.attach(&h.screen);
    page.open(std::make_unique<PatientDetailViewModel>(std::nullopt, false, std::nullopt, std::nullopt, std::move(d)));
    page.trigger(u"scan"_qs);
    QQuickItem* scanner = viewNamed(u"patientScannerScanner"_qs);
    ASSERT_TRUE(scanner);
    // The controller behind the dialog is fetched because capture is called on it directly, in
    // place of a camera.
    auto* controller = qobject_cast<PatientScannerController*>(scanner->property("controller").value<QObject*>());
    ASSERT_TRUE(controller);
    controller->capture("jpeg");
    // Another dialog opens above the scanner while the scan runs.
    DialogHost::shared().open(u"DialogAlert"_qs, {{u"title"_qs, u"Darüber"_qs}, {u"confirmLabel"_qs, u"OK"_qs}});
    ASSERT_TRUE(spinUntil([&] { return h.toasts.has(u"info"_qs, u"Patientendaten wurden gescannt."_qs); }, 20000));
    EXPECT_TRUE(spinUntil([&] { return openNames() == QStringList{u"dialogAlert"_qs}; }, 20000)) << openNames().join(u',').toStdString();
    // The form was filled too, so the scanner closed after a result that was used and not one that
    // was dropped.
    EXPECT_EQ(page.viewModel()->lastNameController.text(), u"Brandt"_qs);
}

// A failed read must leave the user a way to try again, so the same open scanner is used for both
// reads.
TEST_F(PatientScanPageTest, AFailedCardReadKeepsTheScannerOpenAndAReadCardClosesIt) {
    Harness h;
    PatientDetailPage page;
    page.open(h.open(std::nullopt));
    page.attach(&h.screen);
    h.reader.error = CardReaderError::noReader;
    page.openScanner();
    QQuickItem* scanner = viewNamed(u"patientScannerScanner"_qs);
    ASSERT_TRUE(scanner);
    // The action reaches the dialog as a JavaScript function and is called here as the dialog
    // itself would call it.
    QJSValue read = scanner->property("cardReadAction").value<QJSValue>();
    ASSERT_TRUE(read.isCallable());
    read.call();
    ASSERT_TRUE(spinUntil([&] { return !h.toasts.of(u"error"_qs).isEmpty(); }, 20000));
    // The toast comes first and a wrong close might follow, so some time has to pass before the
    // open dialogs are compared.
    spinFor(100);
    EXPECT_EQ(openNames(), QStringList{u"patientScannerScanner"_qs});
    // The fake looks at the error before the card, so without the reset the second read would fail
    // again.
    h.reader.error.reset();
    h.reader.card = InsuredPersonData{.firstName = u"Lea"_qs, .lastName = u"Brandt"_qs};
    read.call();
    EXPECT_TRUE(spinUntil([&] { return openNames().isEmpty(); }, 20000)) << openNames().join(u',').toStdString();
    EXPECT_EQ(page.viewModel()->firstNameController.text(), u"Lea"_qs);
}

// The merge command is triggered three times: dismissed at the choice, cancelled at the
// confirmation, then carried through. Only the last may reach the service.
TEST_F(PatientScanPageTest, MergeAsksForTheCandidateThenOnceMoreAndMerges) {
    Harness h;
    const Patient shown = patient(1, u"Jörg"_qs, u"Müller"_qs);
    PatientService::List list;
    // The shown patient is in the list but not offered, so the dialog has two rows: row 0 is
    // patient 2 and row 1 is patient 3.
    for (const Patient& p : {shown, patient(2, u"Jörg"_qs, u"Mueller"_qs), patient(3, u"jörg "_qs, u"MÜLLER"_qs)})
        list.push_back(PatientWithDetails{.patient = p});
    h.patients.list.add(list);
    await(h.db->patientsDao().insertOrUpdate(shown));
    PatientDetailPage page;
    page.open(h.open(PatientWithDetails{.patient = shown}));
    page.attach(&h.screen);

    // Cancelling the choice merges nothing.
    page.trigger(u"merge"_qs);
    QQuickItem* dialog = viewNamed(u"mergePatientDialog"_qs);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->property("hasCandidates").toBool());
    // Rows are counted from zero, so finding number 1 and missing number 2 proves exactly two.
    EXPECT_TRUE(findItemNamed(dialog, u"mergeCandidate1"_qs));
    EXPECT_FALSE(findItemNamed(dialog, u"mergeCandidate2"_qs));
    DialogHost::shared().dismissTop();
    // Leaves time for a confirmation that should not appear after the choice was dismissed.
    spinFor(100);
    EXPECT_TRUE(openNames().isEmpty());

    // The second row, then "Abbrechen" in the confirmation: nothing.
    page.trigger(u"merge"_qs);
    // Index 1 is the second row, patient 3.
    QMetaObject::invokeMethod(viewNamed(u"mergePatientDialog"_qs), "choose", Q_ARG(QVariant, 1));
    QQuickItem* confirm = viewNamed(u"dialogAlert"_qs);
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->property("title").toString(), u"Zusammenführen?"_qs);
    // The text names the patient who remains, not the duplicate that is deleted.
    EXPECT_EQ(confirm->property("message").toString(),
              u"Das gewählte Duplikat wird in „Jörg Müller“ zusammengeführt und gelöscht. Das kann nicht rückgängig gemacht werden."_qs);
    EXPECT_EQ(confirm->property("confirmLabel").toString(), u"Zusammenführen"_qs);
    QMetaObject::invokeMethod(confirm, "cancel");
    // A merge started in spite of the cancel would need a moment to arrive.
    spinFor(200);
    EXPECT_TRUE(h.patients.merges.empty());

    // Confirmed: the third patient goes into the shown one.
    page.trigger(u"merge"_qs);
    // The choice is made again, because the cancelled run leaves no selection to build on.
    QMetaObject::invokeMethod(viewNamed(u"mergePatientDialog"_qs), "choose", Q_ARG(QVariant, 1));
    confirm = viewNamed(u"dialogAlert"_qs);
    ASSERT_TRUE(confirm);
    QMetaObject::invokeMethod(confirm, "confirm");
    ASSERT_TRUE(spinUntil([&] { return !h.patients.merges.empty(); }, 20000));
    // Exactly one merge, with the chosen patient 3 as source and the shown patient 1 as target;
    // the two cancelled runs added none.
    EXPECT_EQ(h.patients.merges, (std::vector<std::pair<qint64, qint64>>{{3, 1}}));
    EXPECT_TRUE(spinUntil([&] { return h.toasts.has(u"info"_qs, u"Patienten zusammengeführt."_qs); }, 20000));
}

}  // namespace
}  // namespace halvex
