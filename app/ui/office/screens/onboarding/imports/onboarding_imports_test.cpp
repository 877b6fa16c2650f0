// The wizard's patient import (file, mapping, preview, write) and calendar import (matching, therapist
// options, preview) over the wizard's state, with the dialog and the backend replaced.
#include "ui/office/screens/onboarding/imports/onboarding_calendar_model.h"
#include "ui/office/screens/onboarding/imports/onboarding_import_model.h"
#include "ui/office/screens/onboarding/onboarding_view_model.h"

#include "core/clock.h"
#include "test_support/freed_memory.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <QObject>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using F = PatientImportField;
using test::await;

// A wizard over fakes: the picked file, the mapping answers (held until released) and the write.
struct ImportRig {
    test::RecordingToasts toasts;
    // What both file dialogs return. They copy it, so a test can pick another file later by
    // changing it.
    std::optional<OnboardingPickedFile> picked;
    std::vector<QStringList> mappingRequests;
    // Adding a value lets a held mapping request go on.
    Stream<bool> mappingGate;
    // Looked at when a request comes in, so clearing it later does not release a request that
    // already waits on the gate.
    bool holdMapping = false;
    // Empty means the backend offers no mapping; the wizard then maps the columns itself by their
    // names.
    std::optional<PatientImportMapping> mappingAnswer;
    std::vector<PatientImportBuildResult> written;
    // An empty result by default, which counts as a successful write; reset it to make the write
    // throw.
    std::optional<PatientImportResult> writeAnswer = PatientImportResult{};
    std::vector<Patient> patients;
    Stream<bool> patientsGate;
    bool holdPatients = false;
    // Counts how often the existing therapists were asked for.
    int therapistReads = 0;
    // The therapists that already exist in the office. Those entered in the wizard live in its
    // state and are set with setTherapists().
    std::vector<Therapist> therapists;
    QObject context;
    // Declared last so that it is destroyed first: the wizard holds the address of toasts and
    // context, and its fakes use the other members through the captured rig.
    std::unique_ptr<OnboardingViewModel> vm;

    // The fakes capture the rig's address, so the rig has to stay in place for as long as the
    // wizard lives.
    ImportRig() {
        OnboardingViewModel::Dependencies d;
        d.toast = &toasts;
        d.importStep.pickFile = [this]() -> QCoro::Task<std::optional<OnboardingPickedFile>> { co_return std::optional<OnboardingPickedFile>(picked); };
        d.importStep.requestMapping = [this](QStringList h) -> QCoro::Task<std::optional<PatientImportMapping>> {
            // Recorded before the wait, so a test that sees the request here knows the fake has
            // reached the gate if it is held.
            mappingRequests.push_back(h);
            if (holdMapping) co_await mappingGate.first();
            // The answer is read after the gate has opened: a held request returns what
            // mappingAnswer contains at its release, not what it contained when the request was
            // made.
            co_return std::optional<PatientImportMapping>(mappingAnswer);
        };
        d.importStep.importPatients = [this](PatientImportBuildResult b) -> QCoro::Task<PatientImportResult> {
            // Recorded before a possible failure, so written counts attempted writes, the failed
            // ones included.
            written.push_back(b);
            // Thrown inside the coroutine, so it reaches the wizard where it awaits the write, as
            // a network error would.
            if (!writeAnswer) throw std::runtime_error("Netzwerk weg");
            co_return PatientImportResult(*writeAnswer);
        };
        d.calendarStep.pickFile = [this]() -> QCoro::Task<std::optional<OnboardingPickedFile>> { co_return std::optional<OnboardingPickedFile>(picked); };
        d.calendarStep.loadPatients = [this]() -> QCoro::Task<std::vector<Patient>> {
            if (holdPatients) co_await patientsGate.first();
            co_return std::vector<Patient>(patients);
        };
        d.calendarStep.loadTherapists = [this]() -> QCoro::Task<std::vector<Therapist>> {
            ++therapistReads;
            co_return std::vector<Therapist>(therapists);
        };
        vm = std::make_unique<OnboardingViewModel>([] {}, OnboardingFlags{false, false, true}, d);
        vm->attachContext(&context);
        // The state is replaced as a whole: copy it, change the copy, set it back. The office id
        // set here must turn up in the imported patients.
        OnboardingState s = vm->state();
        s.officeId = 42;
        vm->setState(std::move(s));
    }
    OnboardingImportModel& imp() { return *vm->importStep(); }
    OnboardingCalendarModel& cal() { return *vm->calendarStep(); }
    const OnboardingState& state() { return vm->state(); }
    // Sets a file with readable contents. For a file whose contents could not be read, set picked
    // directly with no bytes.
    void pick(QString name, QByteArray bytes) { picked = OnboardingPickedFile{std::move(name), std::move(bytes)}; }
    // Replaces the therapists entered in the wizard. It goes through setState(), which also moves
    // the calendar step's chosen therapist along with the new list.
    void setTherapists(std::vector<OnboardingTherapist> list) {
        OnboardingState s = vm->state();
        s.therapists = std::move(list);
        vm->setState(std::move(s));
    }
};

QByteArray csvOf(int patients, int nameless = 0) {
    // The e-mail column is present but stays empty in the rows below, so the preview has to fall
    // back on the phone number as contact.
    QByteArray csv = "Vorname;Nachname;Geburtsdatum;Telefon;E-Mail;Ort\n";
    // One arg() call fills all three places of %1, so row 1 is Anna1 Berg1 with the phone number
    // 0561 123451.
    for (int i = 0; i < patients; ++i)
        csv += QStringLiteral("Anna%1;Berg%1;05.03.1961;0561 12345%1;;Kassel\n").arg(i).toUtf8();
    // These rows carry a birth date, so they are not blank: they count as recognised rows but are
    // skipped for want of a name.
    for (int i = 0; i < nameless; ++i) csv += ";;01.01.1990;;;\n";
    return csv;
}

TEST(OnboardingImportTest, AFileIsReadMappedByTheBackendPreviewedAndWritten) {
    ImportRig r;
    // Set before the file is picked, because the fake looks at it when the request arrives.
    r.holdMapping = true;
    r.mappingAnswer = PatientImportMapping{{u"Vorname"_qs, F::firstName}, {u"Nachname"_qs, F::lastName},
                                           {u"Geburtsdatum"_qs, F::birthDate}, {u"Telefon"_qs, F::phoneNumber},
                                           {u"E-Mail"_qs, F::email}, {u"Ort"_qs, F::city}};
    r.pick(u"patienten.csv"_qs, csvOf(7, 2));
    // Started without awaiting: the mapping is held and the gate is opened further down in this
    // same test, so awaiting the task here would not return.
    r.imp().pickImportFile();
    test::processEventsUntil([&] { return r.mappingRequests.size() == 1; });
    // Only the header row goes out.
    EXPECT_EQ(r.mappingRequests[0],
              (QStringList{u"Vorname"_qs, u"Nachname"_qs, u"Geburtsdatum"_qs, u"Telefon"_qs, u"E-Mail"_qs, u"Ort"_qs}));
    EXPECT_EQ(r.imp().phaseName(), u"mapping"_qs);
    EXPECT_TRUE(r.state().mappingLoading);
    // 7 patients and 2 nameless rows make 9; the header row is not counted.
    EXPECT_EQ(r.imp().description(), u"patienten.csv — 9 Zeilen erkannt."_qs);
    // The rows are already read, but without a mapping no column is known to hold a name, so
    // nothing counts as importable yet.
    EXPECT_EQ(r.imp().importCount(), 0);
    EXPECT_EQ(r.imp().importButtonLabel(), u"0 Patienten importieren"_qs);
    EXPECT_FALSE(r.vm->busy());  // the user may leave while the mapping loads

    r.mappingGate.add(true);
    // The released request continues in the event loop, so the test waits for the flag instead of
    // checking at once.
    test::processEventsUntil([&] { return !r.state().mappingLoading; });
    EXPECT_TRUE(r.state().aiMappingUsed);
    // The answer is keyed by header name, the state by column position: Telefon is the fourth
    // column, so it is found at 3.
    EXPECT_EQ(r.state().importMapping.at(3), F::phoneNumber);
    EXPECT_EQ(r.imp().previewHeading(), u"Vorschau — 7 Patienten werden importiert, 2 Zeilen ohne Namen übersprungen"_qs);
    const QVariantList rows = r.imp().previewRows();
    // The preview shows five patients at most; of the 7 here, the other 2 go into the line below
    // the table.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1].toMap(), (QVariantMap{{u"name"_qs, u"Anna1 Berg1"_qs}, {u"birthDate"_qs, u"05.03.1961"_qs},
                                            {u"contact"_qs, u"0561 123451"_qs}, {u"place"_qs, u"Kassel"_qs}}));
    EXPECT_EQ(r.imp().previewMoreLine(), u"… und 2 weitere"_qs);
    EXPECT_EQ(r.imp().importButtonLabel(), u"7 Patienten importieren"_qs);
    // The preview is built once per mapping.
    EXPECT_EQ(&r.imp().importPreview(), &r.imp().importPreview());

    // The final page takes its numbers from the write's result, not from the preview: 7 patients
    // are sent, of which 5 are new and 2 already existed.
    r.writeAnswer = PatientImportResult{.imported = 5, .skipped = 2, .existing = 2};
    await(r.imp().runImportTask());
    ASSERT_EQ(r.written.size(), 1u);
    EXPECT_EQ(r.written[0].patients.size(), 7u);
    // The office comes from the wizard's state, since the file has no column for it.
    EXPECT_EQ(r.written[0].patients[0].officeId, 42);
    EXPECT_EQ(r.imp().phaseName(), u"finished"_qs);
    EXPECT_EQ(r.imp().finishedTitle(), u"5 Patienten importiert"_qs);
    EXPECT_EQ(r.imp().finishedSkippedLine(), u"2 Zeilen wurden übersprungen (kein Vor- und Nachname)."_qs);
    EXPECT_EQ(r.imp().finishedExistingLine(), u"2 Patienten waren schon vorhanden und wurden nicht erneut angelegt."_qs);
    // With patients imported the calendar step joins the run.
    const auto active = r.vm->activeSteps();
    EXPECT_NE(std::find(active.begin(), active.end(), OnboardingStep::calendarImport), active.end());
}

// The preview names a postcode and a phone number the patient page would refuse, and the patient is
// imported without them.
TEST(OnboardingImportTest, ARefusedPostcodeAndPhoneAreNamedInThePreview) {
    ImportRig r;
    r.mappingAnswer = PatientImportMapping{{u"Vorname"_qs, F::firstName}, {u"Nachname"_qs, F::lastName},
                                           {u"PLZ"_qs, F::zip}, {u"Telefon"_qs, F::phoneNumber}};
    r.pick(u"patienten.csv"_qs, QByteArray("Vorname;Nachname;PLZ;Telefon\n"
                                           "Lena;Brandt;7909A;abc\n"
                                           "Jonas;Keller;79098;0761 2345670\n"));
    r.imp().pickImportFile();
    // The phase alone is not enough: it is already mapping while the answer is outstanding, and
    // the preview would still be empty then.
    test::processEventsUntil([&] { return r.imp().phaseName() == u"mapping"_qs && !r.state().mappingLoading; });
    // A refused value costs the patient that value, not the import, so both rows count.
    EXPECT_EQ(r.imp().importCount(), 2);
    // Both notes belong to the first row, postcode before phone number; the second row has valid
    // values and gets none.
    EXPECT_EQ(r.imp().previewNotes(),
              (QStringList{u"Lena Brandt: Postleitzahl „7909A“ ist ungültig — wird ohne Postleitzahl angelegt."_qs,
                           u"Lena Brandt: Telefonnummer „abc“ ist ungültig — wird ohne Telefonnummer angelegt."_qs}));
    await(r.imp().runImportTask());
    ASSERT_EQ(r.written.size(), 1u);
    // The refused values are left out altogether instead of being written as empty or invalid
    // text.
    EXPECT_EQ(r.written[0].patients[0].zip, std::nullopt);
    EXPECT_EQ(r.written[0].patients[0].phoneNumber, std::nullopt);
    EXPECT_EQ(r.written[0].patients[1].zip, u"79098"_qs);
    EXPECT_EQ(r.written[0].patients[1].phoneNumber, u"0761 2345670"_qs);
}

TEST(OnboardingImportTest, OnePatientWithoutContactAndTheHeuristicWhenTheBackendGivesNone) {
    ImportRig r;
    // Separated by commas, unlike the other files here, so the separator has to be recognised from
    // the contents. The mapping answer stays empty, which leaves the mapping to the column names.
    r.pick(u"liste.csv"_qs, "Vorname,Nachname,Notiz\nErika,Mustermann,\n");
    await(r.imp().pickImportFileTask());
    EXPECT_FALSE(r.state().aiMappingUsed);
    EXPECT_EQ(r.state().importMapping.at(0), F::firstName);
    // The texts have their own singular form, checked here and in the lines below for one row and
    // one patient.
    EXPECT_EQ(r.imp().description(), u"liste.csv — 1 Zeile erkannt."_qs);
    EXPECT_EQ(r.imp().previewHeading(), u"Vorschau — 1 Patient wird importiert"_qs);
    // Missing values are shown as a dash, so the row keeps all four entries.
    EXPECT_EQ(r.imp().previewRows()[0].toMap(),
              (QVariantMap{{u"name"_qs, u"Erika Mustermann"_qs}, {u"birthDate"_qs, u"–"_qs}, {u"contact"_qs, u"–"_qs},
                           {u"place"_qs, u"–"_qs}}));
    EXPECT_EQ(r.imp().importButtonLabel(), u"1 Patient importieren"_qs);
    r.writeAnswer = PatientImportResult{.imported = 1};
    await(r.imp().runImportTask());
    EXPECT_EQ(r.imp().finishedTitle(), u"1 Patient importiert"_qs);
    // With nothing skipped and nobody already present the lines are empty strings, not sentences
    // with a zero.
    EXPECT_EQ(r.imp().finishedSkippedLine(), QString());
    EXPECT_EQ(r.imp().finishedExistingLine(), QString());
}

TEST(OnboardingImportTest, FilesWithoutATableStayIdleWithTheirReason) {
    const QString noTable =
        u"Die Datei enthält keine lesbare Tabelle. Erwartet wird eine Kopfzeile mit Spaltennamen und mindestens eine "
        u"Datenzeile (CSV oder Excel .xlsx)."_qs;
    struct Case {
        const char* what;
        QString name;
        QByteArray bytes;
        QString error;
    };
    // The header alone is no table because a data row is required. The workbook has the ending and
    // the first bytes of an .xlsx file but no readable contents. The last file is one byte over
    // the limit, so it also checks the boundary, and it gets its own message.
    const std::vector<Case> cases = {
        {"header only", u"kopf.csv"_qs, "Vorname;Nachname\n", noTable},
        {"empty", u"leer.csv"_qs, "", noTable},
        {"broken workbook", u"kaputt.xlsx"_qs, "PK\x03\x04 nicht wirklich", noTable},
        {"over the limit", u"gross.csv"_qs, QByteArray(PatientImportService::kMaxFileBytes + 1, 'a'),
         u"Die Datei ist zu groß für den Import."_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new wizard for each case, so that no error or file name is left over from the one
        // before.
        ImportRig r;
        r.pick(c.name, c.bytes);
        await(r.imp().pickImportFileTask());
        EXPECT_EQ(r.imp().phaseName(), u"idle"_qs);
        EXPECT_EQ(r.imp().error(), c.error);
        EXPECT_TRUE(r.state().importHeaders.isEmpty());
        // A file that yields no table must not cause a request to the backend.
        EXPECT_TRUE(r.mappingRequests.empty());
    }
    // Contents that could not be read: a toast, nothing else.
    ImportRig r;
    // Missing bytes mean a failed read and are not the same as empty bytes: the empty file above
    // gets the error text in the step, this one a toast and no error in the step.
    r.picked = OnboardingPickedFile{u"weg.csv"_qs, std::nullopt};
    await(r.imp().pickImportFileTask());
    EXPECT_EQ(r.toasts.of(u"error"_qs), QStringList{u"Datei konnte nicht gelesen werden."_qs});
    EXPECT_EQ(r.imp().error(), QString());
}

TEST(OnboardingImportTest, ALateMappingAnswerForAnEarlierFileIsDropped) {
    ImportRig r;
    r.holdMapping = true;
    r.mappingAnswer = PatientImportMapping{{u"Vorname"_qs, F::notes}, {u"Nachname"_qs, F::notes}};
    r.pick(u"alt.csv"_qs, "Vorname;Nachname\nA;B\n");
    r.imp().pickImportFile();
    test::processEventsUntil([&] { return r.mappingRequests.size() == 1; });
    // Resetting does not wait for the request under way: the step is idle at once while the first
    // file's request still hangs on the gate.
    r.imp().resetImportFile();
    EXPECT_EQ(r.imp().phaseName(), u"idle"_qs);
    // Lets the second file's request pass; the first one is already waiting and stays held.
    r.holdMapping = false;
    r.mappingAnswer.reset();
    r.pick(u"neu.csv"_qs, "Vorname;Nachname\nC;D\nE;F\n");
    // With no answer from the backend the columns are mapped by their names, so Vorname becomes
    // the first name.
    await(r.imp().pickImportFileTask());
    EXPECT_EQ(r.state().importMapping.at(0), F::firstName);
    r.mappingGate.add(true);  // the first file's answer arrives now
    // The expected outcome is that nothing changes, so there is no condition to wait for; the
    // event loop is run twice to give the old request the chance to finish.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(r.state().importFileName, u"neu.csv"_qs);
    EXPECT_EQ(r.state().importMapping.at(0), F::firstName);
    EXPECT_FALSE(r.state().aiMappingUsed);
    // The two rows of the second file; the first file had one.
    EXPECT_EQ(r.imp().previewCount(), 2);
}

TEST(OnboardingImportTest, AFailedWriteReturnsToThePreviewAndNoNameColumnMeansNoImport) {
    ImportRig r;
    r.pick(u"p.csv"_qs, csvOf(3));
    await(r.imp().pickImportFileTask());
    // Without an answer the fake throws. The task catches this itself, so awaiting it does not
    // throw into the test.
    r.writeAnswer.reset();
    await(r.imp().runImportTask());
    EXPECT_EQ(r.imp().phaseName(), u"mapping"_qs);
    EXPECT_EQ(r.imp().error(), u"Der Import ist fehlgeschlagen. Bitte Zuordnung prüfen und erneut versuchen."_qs);
    EXPECT_EQ(r.toasts.of(u"error"_qs), QStringList{u"Patienten konnten nicht importiert werden."_qs});
    // The rows survive the failure, so the user can correct the mapping and try again without
    // picking the file anew.
    EXPECT_EQ(r.state().importRows.size(), 3u);

    ImportRig unnamed;
    // Neither heading is recognised as a name, so the only row has no name and nothing can be
    // imported.
    unnamed.pick(u"x.csv"_qs, "Farbe;Zahl\nrot;eins\n");
    await(unnamed.imp().pickImportFileTask());
    EXPECT_EQ(unnamed.imp().previewHeading(), u"Keine importierbaren Patienten gefunden"_qs);
    EXPECT_EQ(unnamed.imp().importCount(), 0);
    // With nothing to import the task ends before the write, and the step stays on the preview
    // instead of going to the final page.
    await(unnamed.imp().runImportTask());
    EXPECT_TRUE(unnamed.written.empty());
    EXPECT_EQ(unnamed.imp().phaseName(), u"mapping"_qs);
}

// ---- Calendar

QByteArray icsOf(const std::vector<std::pair<QString, QDateTime>>& events) {
    // Builds a calendar with the events in the given order. Titles are written unescaped, so keep
    // commas, semicolons, backslashes and line breaks out of them.
    QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (const auto& [title, start] : events) {
        // The start has neither a zone nor a Z, which makes it local time in iCalendar: 7 April
        // 2026, 09:30 becomes 20260407T093000.
        ics += "BEGIN:VEVENT\r\nSUMMARY:" + title.toUtf8() + "\r\nDTSTART:" + start.toString(u"yyyyMMdd'T'HHmmss"_qs).toUtf8() +
               "\r\nEND:VEVENT\r\n";
    }
    return ics + "END:VCALENDAR\r\n";
}

Patient patient(qint64 id, QString first, QString last) {
    return Patient{.id = id, .firstName = std::move(first), .lastName = std::move(last)};
}

// A deleted therapist is still returned by the loader; the calendar step has to leave them out
// itself.
Therapist existingTherapist(qint64 id, QString first, QString last, bool deleted = false) {
    Therapist t;
    t.id = id;
    t.firstName = std::move(first);
    t.lastName = std::move(last);
    t.deleted = deleted;
    return t;
}

// The local id identifies a therapist within the wizard; the choice in the calendar step follows
// it when positions shift.
OnboardingTherapist wizardTherapist(int localId, QString first, QString last) {
    return OnboardingTherapist{.localId = localId, .firstName = std::move(first), .lastName = std::move(last)};
}

TEST(OnboardingCalendarTest, FutureEventsAreMatchedAndPreviewedWithTheTherapistOptions) {
    // Fixes "now" at noon on 1 April 2026, since the step sorts out past events by the clock. It
    // must be set before the file is read and lasts until the end of the test.
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 4, 1), QTime(12, 0)));
    ImportRig r;
    r.patients = {patient(1, u"Anna"_qs, u"Berg"_qs), patient(2, u"Jo"_qs, u"Bergmann"_qs)};
    r.therapists = {existingTherapist(11, u"Lena"_qs, u"Wolf"_qs), existingTherapist(12, u"Max"_qs, u"Alt"_qs, true),
                    existingTherapist(13, u"Ida"_qs, u"Kern"_qs)};
    r.setTherapists({wizardTherapist(5, u"Tom"_qs, u"Neu"_qs)});
    std::vector<std::pair<QString, QDateTime>> events = {
        {u"Vorher Berg"_qs, QDateTime(QDate(2026, 3, 31), QTime(9, 0))},       // past
        {u"Heute früh Berg"_qs, QDateTime(QDate(2026, 4, 1), QTime(7, 30))},   // earlier today: future
        {u"Zahnarzt"_qs, QDateTime(QDate(2026, 4, 2), QTime(8, 0))},           // nobody
    };
    // Seven events from 7 to 13 April. With the one of this morning that makes 8 matched; the
    // dentist is the one without a patient, and the event of 31 March appears in neither count.
    for (int i = 0; i < 7; ++i) events.push_back({u"KG Bergmann"_qs, QDateTime(QDate(2026, 4, 7 + i), QTime(9, 30))});
    r.pick(u"kalender.ics"_qs, icsOf(events));
    await(r.cal().pickCalendarFileTask());
    ASSERT_TRUE(r.cal().loaded());
    EXPECT_EQ(r.cal().description(), u"kalender.ics — 8 Termine zugeordnet, 1 ohne passenden Patienten übersprungen."_qs);
    const QVariantList rows = r.cal().previewRows();
    // This preview holds six rows, one more than the patient preview, which leaves 2 of the 8.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].toMap(), (QVariantMap{{u"name"_qs, u"Anna Berg"_qs}, {u"start"_qs, u"01.04.2026 07:30"_qs}}));
    // The longer matching last name wins.
    EXPECT_EQ(rows[1].toMap(), (QVariantMap{{u"name"_qs, u"Jo Bergmann"_qs}, {u"start"_qs, u"07.04.2026 09:30"_qs}}));
    EXPECT_EQ(r.cal().previewMoreLine(), u"… und 2 weitere"_qs);
    // Existing therapists come first in the order they were loaded, without the deleted Max Alt,
    // followed by those of the wizard.
    EXPECT_EQ(r.cal().therapistLabels(), (QStringList{u"Lena Wolf"_qs, u"Ida Kern"_qs, u"Tom Neu"_qs}));
    EXPECT_EQ(r.cal().therapistIndex(), 0);
    EXPECT_EQ(r.vm->existingTherapistIds(), (std::vector<qint64>{11, 13}));
    const auto options = r.cal().calendarTherapistOptions();
    // Tom is third in the options but first in the wizard's list, hence index 0; the local id 5 is
    // what he is recognised by.
    EXPECT_EQ(options[2], (OnboardingCalendarTherapistOption{.label = u"Tom Neu"_qs, .onboardingIndex = 0, .localId = 5}));

    r.cal().resetCalendarFile();
    EXPECT_FALSE(r.cal().loaded());
    EXPECT_TRUE(r.state().calendarMatched.empty());
}

TEST(OnboardingCalendarTest, TheChosenTherapistIsKeptByIdentityWhenTheWizardTherapistsChange) {
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 4, 1), QTime(12, 0)));
    ImportRig r;
    r.patients = {patient(1, u"Anna"_qs, u"Berg"_qs)};
    r.therapists = {existingTherapist(11, u"Lena"_qs, u"Wolf"_qs)};
    // With Lena Wolf in front the options are 0 Lena, 1 Uwe, 2 Zoe, 3 Dana.
    r.setTherapists({wizardTherapist(1, u"Uwe"_qs, u"Eins"_qs), wizardTherapist(2, u"Zoe"_qs, u"Zwei"_qs),
                     wizardTherapist(3, u"Dana"_qs, u"Drei"_qs)});
    r.pick(u"k.ics"_qs, icsOf({{u"Berg"_qs, QDateTime(QDate(2026, 4, 3), QTime(10, 0))}}));
    await(r.cal().pickCalendarFileTask());
    EXPECT_EQ(r.cal().description(), u"k.ics — 1 Termin zugeordnet."_qs);
    r.cal().setCalendarTherapistOption(2);  // Zoe Zwei
    EXPECT_EQ(r.state().calendarTherapistOptionIndex, 2);

    // A therapist before her is removed: she keeps being the chosen one, now at position 1.
    r.setTherapists({wizardTherapist(2, u"Zoe"_qs, u"Zwei"_qs), wizardTherapist(3, u"Dana"_qs, u"Drei"_qs)});
    // Already correct right after the state was set, without running the event loop: the position
    // is adjusted as part of the change. The options are now 0 Lena, 1 Zoe, 2 Dana.
    EXPECT_EQ(r.state().calendarTherapistOptionIndex, 1);
    EXPECT_EQ(r.cal().therapistIndex(), 1);
    EXPECT_EQ(r.vm->snapshot().calendarTherapistOptionIndex, 1);

    // She is removed herself: the option shown at the stored position is the one used.
    r.cal().setCalendarTherapistOption(2);  // Dana Drei
    // Leaves 0 Lena and 1 Zoe. Dana's position 2 no longer exists, so the stored position becomes
    // 1 and must not point past the end.
    r.setTherapists({wizardTherapist(2, u"Zoe"_qs, u"Zwei"_qs)});
    EXPECT_EQ(r.state().calendarTherapistOptionIndex, 1);
    EXPECT_EQ(r.cal().therapistLabels()[r.cal().therapistIndex()], u"Zoe Zwei"_qs);
}

TEST(OnboardingCalendarTest, FilesWithoutFutureEventsOrUnreadableStayIdle) {
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 4, 1), QTime(12, 0)));
    struct Case {
        const char* what;
        QByteArray bytes;
        // Empty means that some error is expected but its wording is not checked.
        QString error;
    };
    const std::vector<Case> cases = {
        {"only past events", icsOf({{u"Berg"_qs, QDateTime(QDate(2026, 3, 1), QTime(9, 0))}}),
         u"In der Datei wurden keine zukünftigen Termine gefunden. Erwartet wird eine .ics-Datei (Export aus Google, Apple "
         u"oder Microsoft Kalender)."_qs},
        {"no calendar", "Hallo Welt", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImportRig r;
        // A matching patient is present, so the files are turned down for their events and not for
        // want of a patient.
        r.patients = {patient(1, u"Anna"_qs, u"Berg"_qs)};
        r.pick(u"k.ics"_qs, c.bytes);
        await(r.cal().pickCalendarFileTask());
        EXPECT_FALSE(r.cal().loaded());
        // The loading flag has to be cleared on the failing path too, or the step would appear
        // busy for good.
        EXPECT_FALSE(r.cal().loading());
        if (!c.error.isEmpty()) EXPECT_EQ(r.cal().error(), c.error);
        else EXPECT_FALSE(r.cal().error().isEmpty());
    }
    // Future events without any patient: loaded, nothing to import.
    ImportRig r;
    // The rig's patient list is empty here. A future event is enough for the file to count as
    // loaded; a match is not needed.
    r.pick(u"k.ics"_qs, icsOf({{u"Zahnarzt"_qs, QDateTime(QDate(2026, 4, 2), QTime(9, 0))}}));
    await(r.cal().pickCalendarFileTask());
    EXPECT_TRUE(r.cal().loaded());
    EXPECT_EQ(r.cal().matchedCount(), 0);
    EXPECT_EQ(r.cal().description(), u"k.ics — 0 Termine zugeordnet, 1 ohne passenden Patienten übersprungen."_qs);
}

// What the step says for files of matched, unmatched, cancelled and unreadable events: each unreadable one
// by its title and day (the first three), cancelled ones counted.
TEST(OnboardingCalendarTest, TheResultCountsMatchedUnmatchedCancelledAndUnreadableEvents) {
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 4, 1), QTime(12, 0)));
    // Start and end go in as given, so that malformed values can be tested. Without an end there
    // is no DTEND line. The extra text must consist of whole lines with their line ending, because
    // END:VEVENT follows directly.
    const auto ev = [](const char* title, const char* start, const char* end = nullptr, const char* more = "") {
        QByteArray e = QByteArray("BEGIN:VEVENT\r\nSUMMARY:") + title + "\r\nDTSTART:" + start + "\r\n";
        if (end) e += QByteArray("DTEND:") + end + "\r\n";
        return e + more + "END:VEVENT\r\n";
    };
    const QByteArray head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    const QByteArray tail = "END:VCALENDAR\r\n";
    const QByteArray matched = ev("KG Berg", "20260407T093000", "20260407T100000");
    const QByteArray unknown = ev("Zahnarzt", "20260408T090000");
    const QByteArray past = ev("KG Berg", "20260301T090000");
    // The time is unusable but the day is not, so the message can still name 09.04.2026.
    const QByteArray hour25 = ev("KG Berg", "20260409T253000", "20260409T2");  // hour 25, a cut DTEND
    // Ends in the middle of a value, without END:VEVENT, so it has to come last and without the
    // tail. Its start is complete, yet the event counts as unreadable; the start still supplies
    // the day for the message.
    const QByteArray cutOff = "BEGIN:VEVENT\r\nSUMMARY:KG Berg\r\nDTSTART:20260410T090000\r\nDTEND:2026041";
    const QByteArray cancelled = ev("KG Berg", "20260411T090000", nullptr, "STATUS:CANCELLED\r\n");
    // Cancelled but past, so it must not appear in the count of cancelled events.
    const QByteArray cancelledPast = ev("KG Berg", "20260311T090000", nullptr, "STATUS:CANCELLED\r\n");
    // Five ways to name an unreadable event: no title but a known day, a long title that gets
    // shortened, a title with an escaped line break that becomes a space, and two that fall under
    // "2 weitere" because three are named. The month 13 and the bare year give no day, so no date
    // is shown.
    const QByteArray unreadableMany = ev("", "20260412T2", nullptr) + ev("Sehr langer Titel eines Termins mit Anmerkungen zur Behandlung", "x") +
                                      ev("Dritter\\nTermin", "20261301T090000") + ev("Vierter", "2026") + ev("Fünfter", "2026");
    struct Case {
        const char* what;
        QByteArray ics;
        QString description;  // loaded: the step's description; else empty
        QString error;
    };
    // Used when at least one event that may lie in the future could not be read; the advice to
    // check the export then closes the message.
    const QString noReadable = u"In der Datei wurden keine lesbaren zukünftigen Termine gefunden. "_qs;
    const QString checkExport = u" Prüfe, ob der Kalender vollständig exportiert wurde."_qs;
    // Used when no event was unreadable. What follows it depends on whether cancelled events were
    // found: their count, or else the hint about the expected kind of file.
    const QString noFuture = u"In der Datei wurden keine zukünftigen Termine gefunden."_qs;
    const QString berg9 = u"„KG Berg“ (09.04.2026)"_qs;
    // A file is loaded as soon as one readable future event that is not cancelled remains, even if
    // it matches nobody. The order of the parts is fixed: matched and unmatched, cancelled,
    // unreadable. In the last case the event of 2 March has a broken time, but its day is known to
    // be past, so it is not reported as unreadable.
    const std::vector<Case> cases = {
        {"one matched", head + matched + tail, u"k.ics — 1 Termin zugeordnet."_qs, {}},
        {"matched and unmatched", head + matched + unknown + matched + tail,
         u"k.ics — 2 Termine zugeordnet, 1 ohne passenden Patienten übersprungen."_qs, {}},
        {"unreadable and unmatched", head + hour25 + unknown + tail,
         u"k.ics — 0 Termine zugeordnet, 1 ohne passenden Patienten übersprungen. 1 Termin konnte nicht gelesen werden: "_qs +
             berg9 + u"."_qs, {}},
        {"matched and unreadable", head + matched + hour25 + tail,
         u"k.ics — 1 Termin zugeordnet. 1 Termin konnte nicht gelesen werden: "_qs + berg9 + u"."_qs, {}},
        {"all three, the file cut off", head + matched + hour25 + unknown + cutOff,
         u"k.ics — 1 Termin zugeordnet, 1 ohne passenden Patienten übersprungen. 2 Termine konnten nicht gelesen werden: "_qs +
             berg9 + u" und „KG Berg“ (10.04.2026)."_qs, {}},
        {"matched and cancelled", head + matched + cancelled + cancelledPast + tail,
         u"k.ics — 1 Termin zugeordnet. 1 abgesagter Termin übersprungen."_qs, {}},
        {"cancelled, unmatched and unreadable", head + cancelled + unknown + cancelled + hour25 + tail,
         u"k.ics — 0 Termine zugeordnet, 1 ohne passenden Patienten übersprungen. 2 abgesagte Termine übersprungen. 1 Termin "
         u"konnte nicht gelesen werden: "_qs + berg9 + u"."_qs, {}},
        {"five unreadable", head + matched + unreadableMany + tail,
         u"k.ics — 1 Termin zugeordnet. 5 Termine konnten nicht gelesen werden: ohne Titel (12.04.2026), „Sehr langer Titel "
         u"eines Termins mit…“, „Dritter Termin“ und 2 weitere."_qs, {}},
        {"only unreadable", head + past + hour25 + tail, {},
         noReadable + u"1 Termin konnte nicht gelesen werden: "_qs + berg9 + u"."_qs + checkExport},
        {"two unreadable", head + hour25 + cutOff, {},
         noReadable + u"2 Termine konnten nicht gelesen werden: "_qs + berg9 + u" und „KG Berg“ (10.04.2026)."_qs + checkExport},
        {"cancelled and unreadable", head + cancelled + hour25 + tail, {},
         noReadable + u"1 abgesagter Termin übersprungen. 1 Termin konnte nicht gelesen werden: "_qs + berg9 + u"."_qs + checkExport},
        {"only cancelled", head + cancelled + cancelled + cancelledPast + tail, {},
         noFuture + u" 2 abgesagte Termine übersprungen."_qs},
        {"only past", head + past + cancelledPast + ev("KG Berg", "20260302T2") + tail, {},
         noFuture + u" Erwartet wird eine .ics-Datei (Export aus Google, Apple oder Microsoft Kalender)."_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImportRig r;
        r.patients = {patient(1, u"Anna"_qs, u"Berg"_qs)};
        r.pick(u"k.ics"_qs, c.ics);
        await(r.cal().pickCalendarFileTask());
        // Description and error exclude each other: a loaded file has no error, and a file that
        // was turned down has no description to check.
        EXPECT_EQ(r.cal().loaded(), !c.description.isEmpty());
        if (!c.description.isEmpty()) EXPECT_EQ(r.cal().description(), c.description);
        EXPECT_EQ(r.cal().error(), c.error);
    }
    // Another file: the counts go with the unloaded one.
    ImportRig r;
    r.patients = {patient(1, u"Anna"_qs, u"Berg"_qs)};
    r.pick(u"k.ics"_qs, head + matched + hour25 + cancelled + tail);
    await(r.cal().pickCalendarFileTask());
    // The counts are kept in the wizard's state beside the matched events, so resetting the file
    // has to clear them as well.
    EXPECT_EQ(r.state().calendarUnreadable.size(), 1u);
    EXPECT_EQ(r.state().calendarCancelled, 1);
    r.cal().resetCalendarFile();
    EXPECT_TRUE(r.state().calendarUnreadable.empty());
    EXPECT_EQ(r.state().calendarCancelled, 0);
}

// The preview lists the appointments by their start, whatever the file's order; a moved first instance of
// a series is shown where it was moved to, once.
TEST(OnboardingCalendarTest, ThePreviewFollowsTheStartsAndAMovedInstanceOnce) {
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 4, 1), QTime(12, 0)));
    ImportRig r;
    r.patients = {patient(1, u"Anna"_qs, u"Berg"_qs), patient(2, u"Jo"_qs, u"Kern"_qs)};
    // The weekly series s1 starts on 9 April at 09:00, and the second event with the same UID
    // moves exactly that instance to 11:00. The two single events follow with the later one first,
    // so file order and date order differ.
    const QByteArray ics =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
        "BEGIN:VEVENT\r\nUID:s1\r\nSUMMARY:KG Kern\r\nDTSTART:20260409T090000\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:s1\r\nSUMMARY:KG Kern\r\nRECURRENCE-ID:20260409T090000\r\nDTSTART:20260409T110000\r\n"
        "END:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:e2\r\nSUMMARY:KG Berg\r\nDTSTART:20260403T080000\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:e3\r\nSUMMARY:KG Berg\r\nDTSTART:20260402T160000\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n";
    r.pick(u"k.ics"_qs, ics);
    await(r.cal().pickCalendarFileTask());
    ASSERT_TRUE(r.cal().loaded());
    // The series counts once, together with its moved instance and however often it repeats; with
    // e2 and e3 that makes 3.
    EXPECT_EQ(r.cal().description(), u"k.ics — 3 Termine zugeordnet."_qs);
    QStringList starts;
    for (const QVariant& row : r.cal().previewRows()) starts << row.toMap()[u"name"_qs].toString() + u' ' + row.toMap()[u"start"_qs].toString();
    // The 09:00 start of the series must not appear beside the 11:00 one.
    EXPECT_EQ(starts, (QStringList{u"Anna Berg 02.04.2026 16:00"_qs, u"Anna Berg 03.04.2026 08:00"_qs, u"Jo Kern 09.04.2026 11:00"_qs}));
}

// The wizard closes (it is deleted and its memory reused) while the patients are read for a calendar file:
// the reading ends without touching the closed wizard.
TEST(OnboardingCalendarTest, AFileReadWhileTheWizardClosesEndsWithoutIt) {
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 4, 1), QTime(12, 0)));
    ImportRig r;
    r.patients = {patient(1, u"Anna"_qs, u"Berg"_qs)};
    // Holds the reading at the patients, the point at which the wizard is to disappear.
    r.holdPatients = true;
    // Calls the loading directly, without the dialog, and keeps the task so that its end can be
    // awaited after the wizard is gone.
    QCoro::Task<void> running = r.cal().loadFile(
        OnboardingPickedFile{u"k.ics"_qs, icsOf({{u"KG Berg"_qs, QDateTime(QDate(2026, 4, 7), QTime(9, 30))}})});
    // Destroying the wizard makes sense only once the reading really waits at the gate; before
    // that the test would not cover a closing in the middle of it.
    ASSERT_TRUE(test::spinUntil([&] { return r.patientsGate.hasListeners(); }));
    test::FreedMemory freed;
    // From here on imp(), cal() and state() must not be called, as they go through the destroyed
    // wizard.
    freed.destroy(r.vm);
    freed.reuse<OnboardingCalendarModel>();
    // The gate belongs to the rig and not to the wizard, so the waiting read can still be
    // released.
    r.patientsGate.add(true);
    // Returns only if the reading comes to an end by itself, and would pass on an exception thrown
    // in it.
    await(std::move(running));
    EXPECT_EQ(r.therapistReads, 1);
    // A closed wizard has no one to inform, so the abandoned reading must not show a message.
    EXPECT_TRUE(r.toasts.shown.empty());
}

}  // namespace
}  // namespace halvex
