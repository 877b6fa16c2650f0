// The wizard's patient import, calendar import, bank and sender-domain steps against the stand-in, on a
// device with a real encrypted cache: the backend's column mapping, the import with its duplicate check on
// a second run, the appointments the save batch then writes for the chosen therapist, the bank's web form
// and the sender domain's DNS records.
#include "ui/office/screens/onboarding/onboarding_view_model.h"

#include "data/services/calendar_import/calendar_import_service.h"
#include "data/services/office/office_image_uploader.h"
#include "data/services/office/office_settings_writer.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "data/services/holiday/holiday_service.h"
#include "core/confirmed_writes.h"
#include "stand_in.h"
#include "test_support/freed_memory.h"
#include "test_support/held_waits.h"
#include "test_support/recording_toasts.h"
#include "test_support/signed_in_device.h"
#include "utils/bank_callback_address.h"

#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using F = PatientImportField;

// Asks the backend's database itself, not the device's cache, so the assertions see what was
// really stored.
QString sql(const QString& q) { return StandIn::instance().psql(q).trimmed(); }

// A new practice with one therapist ("Jonas Weber"), signed in on a device, and a wizard whose steps
// reach the stand-in through that device.
struct ImportDevice {
    // The order of these members matters: the therapist is added to the practice, the device signs
    // in with its address, and the import service works through the device's client and entities.
    Practice practice = createPractice(u"Praxis Übernahme"_qs);
    qint64 jonas = addTherapist(practice, u"Jonas"_qs, u"Weber"_qs);
    SignedInDevice device{practice.adminEmail, TimerSource::system()};
    PatientImportService patientImport{*device.client, &device.sync.entities};
    RecordingToasts toasts;
    std::vector<QUrl> opened;

    // Brings the practice and its therapist into the device's cache, from which the wizard's steps
    // read the office id and the therapist list.
    ImportDevice() {
        EXPECT_EQ(await(device.sync.office.initialLoadFromRemote()), practice.officeId);
        EXPECT_TRUE(await(device.sync.entities.initialLoadFromRemote<Therapist>()));
    }

    // Each call gives a new wizard on the same device, toasts and list of opened addresses, so a
    // test can run two side by side. The functions capture this, so the ImportDevice must outlive
    // its wizards. importStep.pickFile stays unset, as the tests hand their files straight to
    // loadFile().
    std::unique_ptr<OnboardingViewModel> wizard() {
        OnboardingViewModel::Dependencies d;
        d.toast = &toasts;
        d.importStep.requestMapping = [this](QStringList h) { return patientImport.requestAiMapping(std::move(h)); };
        d.importStep.importPatients = [this](PatientImportBuildResult b) { return patientImport.importPatients(std::move(b)); };
        d.calendarStep.loadPatients = [this] { return device.sync.entities.getAll<Patient>(); };
        d.calendarStep.loadTherapists = [this] { return device.sync.entities.getAll<Therapist>(); };
        d.connectStep.getOfficeId = [this] { return device.sync.office.getOfficeId(); };
        d.connectStep.invokeFunction = functionInvokerFor(*device.client);
        d.connectStep.openUrl = [this](const QUrl& u) {
            // Records the address in place of opening a browser, so a test can check what would
            // have been opened and that nothing was.
            opened.push_back(u);
            return true;
        };
        d.connectStep.bankCallbackUrl = bankCallbackAddress(u"https://app.example.de"_qs);
        auto vm = std::make_unique<OnboardingViewModel>([] {}, OnboardingFlags{false, false, true}, d);
        OnboardingState s = vm->state();
        // runImportTask() returns at once without an office id, so it is put into the state here.
        s.officeId = practice.officeId;
        vm->setState(std::move(s));
        return vm;
    }
    int patientRows() {
        return sql(u"SELECT count(*) FROM public.patient WHERE office_id = %1"_qs.arg(practice.officeId)).toInt();
    }
};

// Letters only: a header with three digits in a row reads like data and would not be sent.
QString uniqueWord() {
    // The id is 32 hex digits without dashes. The digits 0 to 9 become g to p, so 3 becomes j; as
    // hex letters end at f, different ids still give different words.
    QString word = QUuid::createUuid().toString(QUuid::Id128);
    for (QChar& c : word)
        if (c.isDigit()) c = QChar(u'g' + (c.unicode() - u'0'));
    return word;
}

QByteArray readSource(const char* relative) {
    QFile f(QStringLiteral(HALVEX_SOURCE_DIR) + u'/' + QString::fromUtf8(relative));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relative;
    return f.readAll();
}

// Takes one file through mapping, preview and import with a scripted backend answer, then runs a
// second wizard on overlapping patients to show that the duplicate check works across runs.
TEST(OnboardingImportsItest, ACsvMappedByTheBackendIsImportedAndASecondRunFindsItsPatientsPresent) {
    ImportDevice d;
    // A header of this run only, so that the script matches no other request.
    const QString marker = u"Kennung "_qs + uniqueWord();
    // The answer covers three of the four headers. The marker column is left out, so it must end
    // up as an entry without a field.
    scriptFunction("map_patient_import_columns", Json{{"headers", Json::array({"Rufname", "Familienname", "Geb.", marker.toStdString()})}},
                   200, Json{{"mapping", {{"Rufname", "firstName"}, {"Familienname", "lastName"}, {"Geb.", "birthDate"}}}});
    QByteArray csv = ("Rufname;Familienname;Geb.;" + marker + "\n").toUtf8();
    // The third row has a date but no name and is skipped. The fourth has a name but no date and
    // still counts, so four rows make 3 patients.
    csv += "Greta;Sommer;05.03.1961;a\nPaul;Winter;17.11.1954;b\n;;01.01.1990;c\nIlse;Herbst;;d\n";
    auto vm = d.wizard();
    OnboardingImportModel& step = *vm->importStep();
    await(step.loadFile(OnboardingPickedFile{u"patienten.csv"_qs, csv}));
    EXPECT_TRUE(vm->state().aiMappingUsed);
    EXPECT_EQ(vm->state().importMapping.at(1), F::lastName);
    // at() throws for a missing key, so this also proves that the unmapped column has an entry.
    EXPECT_EQ(vm->state().importMapping.at(3), std::nullopt);
    EXPECT_EQ(step.previewHeading(), u"Vorschau — 3 Patienten werden importiert, 1 Zeile ohne Namen übersprungen"_qs);
    // Only the header row left the device.
    const QString request = sql(u"SELECT request FROM stand_in.function_call_log WHERE name = 'map_patient_import_columns'"
                                u" AND request::text LIKE '%%1%' ORDER BY id DESC LIMIT 1"_qs.arg(marker));
    EXPECT_FALSE(request.contains(u"Sommer"_qs)) << request.toStdString();

    await(step.runImportTask());
    EXPECT_EQ(step.phaseName(), u"finished"_qs);
    EXPECT_EQ(vm->state().importResult, (PatientImportResult{.imported = 3, .skipped = 1, .existing = 0}));
    EXPECT_EQ(step.finishedTitle(), u"3 Patienten importiert"_qs);
    EXPECT_EQ(d.patientRows(), 3);

    // The same file in a new run: nothing is stored twice (the backend's mapping is spent; the heuristic
    // knows none of these headers but the name columns by content do not matter: no name, no patient).
    auto again = d.wizard();
    // Greta and Paul are stored from the first run and Neu Zugang is not, hence 1 imported, 2
    // existing, and 4 rows in the table instead of 3.
    QByteArray plain = "Vorname;Nachname;Geburtsdatum\nGreta;Sommer;05.03.1961\nPaul;Winter;17.11.1954\nNeu;Zugang;\n";
    await(again->importStep()->loadFile(OnboardingPickedFile{u"patienten.csv"_qs, plain}));
    // False shows that the heuristic assigned the columns this time.
    EXPECT_FALSE(again->state().aiMappingUsed);
    await(again->importStep()->runImportTask());
    EXPECT_EQ(again->state().importResult, (PatientImportResult{.imported = 1, .skipped = 0, .existing = 2}));
    EXPECT_EQ(again->importStep()->finishedExistingLine(),
              u"2 Patienten waren schon vorhanden und wurden nicht erneut angelegt."_qs);
    EXPECT_EQ(d.patientRows(), 4);
}

// Suspends only inserts into the patient table and lets other requests through, so the number of
// waits equals the number of batches. The request is taken by value and thus stays valid during
// the wait.
QCoro::Task<void> holdPatientInsert(HeldWaits* waits, HttpRequest r) {
    if (r.method == "POST" && r.path == u"/rest/v1/patient"_qs) co_await waits->pass();
}

// The wizard goes (view model deleted, memory reused) at each batch of a patient import: the import runs to its
// end as a job the quit waits for by its name, another wizard's import meanwhile is refused by that name, and
// every patient is stored once.
TEST(OnboardingImportsItest, AnImportWhoseWizardGoesAtEachBatchStoresEveryPatientOnceAndRunsAlone) {
    ImportDevice d;
    // One full batch and 20 rows more make two inserts, the number the last assertion expects.
    const int rows = PatientImportService::kImportBatchSize + 20;
    int waitCount = 0;
    // Round 1 holds the first insert and round 2 the second. Round 3 waits for a third that never
    // comes, so its import ends unheld, delivers the count of waits and leaves the loop.
    for (int holdAt = 1;; ++holdAt) {
        SCOPED_TRACE(holdAt);
        // A new family name for each round. With the same one, the duplicate check would find the
        // patients of the round before and nothing would be added.
        const QString family = uniqueWord();
        QByteArray csv = "Vorname;Nachname\n";
        // The two letters come from the remainder and the quotient by 26: row 0 is Paa, row 26 is
        // Pab, row 27 is Pbb. No name repeats within the file, so no row is dropped as a
        // duplicate.
        for (int i = 0; i < rows; ++i) csv += (u"P"_qs + QString(QChar(u'a' + i % 26)) + QString(QChar(u'a' + i / 26)) + u';' + family + u'\n').toUtf8();
        const int before = d.patientRows();
        auto vm = d.wizard();
        await(vm->importStep()->loadFile(OnboardingPickedFile{u"patienten.csv"_qs, csv}));
        ASSERT_EQ(vm->importStep()->importPreview().patients.size(), std::size_t(rows));

        HeldWaits waits(holdAt);
        d.device.client->setSendInterceptor([&waits](const HttpRequest& r) { return holdPatientInsert(&waits, r); });
        QCoro::Task<void> running = vm->importStep()->runImportTask();
        // False means that the import ended without reaching the wait numbered holdAt.
        const bool held = waits.reached(running);
        if (held) {
            EXPECT_EQ(ConfirmedWrites::shared().runningNames(), QStringList{u"Patienten-Import"_qs});
            auto other = d.wizard();
            await(other->importStep()->loadFile(OnboardingPickedFile{u"patienten.csv"_qs, csv}));
            // Cleared so that the toast checked below can only come from the second wizard.
            d.toasts.shown.clear();
            // Returns although the first import is still held, because a refused start does not
            // wait for the running job.
            await(other->importStep()->runImportTask());
            EXPECT_EQ(d.toasts.of(u"blocked"_qs), QStringList{u"Ein Patienten-Import läuft bereits."_qs});
            FreedMemory freed;
            // The wizard must go while the insert is suspended. Released first, the import could
            // end with the wizard still alive and the case would not be tested.
            freed.destroy(vm);
            waits.release();
        }
        await(std::move(running));
        // In the held rounds the model is gone, so the job itself is awaited here before the rows
        // are counted.
        await(ConfirmedWrites::shared().idle());
        // The interceptor refers to waits, which ends with this round, so it is removed before
        // that.
        d.device.client->setSendInterceptor({});
        EXPECT_EQ(d.patientRows(), before + rows);
        if (!held) {
            waitCount = waits.passed();
            break;
        }
    }
    EXPECT_EQ(waitCount, 2);
}

// Checks that a bad cell costs the patient that cell alone, and that preview and finished import
// name the same losses.
TEST(OnboardingImportsItest, ARepeatedRowBecomesOnePatientAndWhatWasLeftOutIsNamed) {
    ImportDevice d;
    // Rows 1 and 4 are equal, row 2 has no text, and Anna's date is 31 February. That leaves two
    // patients, one repeated row, one empty row and four bad cells.
    QByteArray csv = "Vorname;Nachname;Geburtsdatum;E-Mail;PLZ;Telefon\n"
                     "Jörg;Müller;03.05.1961;joerg@mueller;7909A;abc\n"
                     ";;;;;\n"
                     "Anna;Berg;31.02.1980;anna@berg.de;79098;0761 2345670\n"
                     "Jörg;Müller;03.05.1961;joerg@mueller;7909A;abc\n";
    auto vm = d.wizard();
    OnboardingImportModel& step = *vm->importStep();
    await(step.loadFile(OnboardingPickedFile{u"patienten.csv"_qs, csv}));
    EXPECT_EQ(step.importCount(), 2);
    // Four notices stay below kListedNotices, so no line counts further ones. Jörg's cells come as
    // postcode, phone, email, which is not their column order in the file.
    EXPECT_EQ(step.previewNotes(),
              (QStringList{u"1 Zeile steht doppelt in der Datei und wird nur einmal übernommen."_qs,
                           u"1 leere Zeile wird übersprungen."_qs,
                           u"Jörg Müller: Postleitzahl „7909A“ ist ungültig — wird ohne Postleitzahl angelegt."_qs,
                           u"Jörg Müller: Telefonnummer „abc“ ist ungültig — wird ohne Telefonnummer angelegt."_qs,
                           u"Jörg Müller: E-Mail-Adresse „joerg@mueller“ ist ungültig — wird ohne E-Mail-Adresse angelegt."_qs,
                           u"Anna Berg: Geburtsdatum „31.02.1980“ ist kein gültiges Datum — wird ohne Geburtsdatum angelegt."_qs}));
    await(step.runImportTask());
    ASSERT_EQ(step.phaseName(), u"finished"_qs);
    EXPECT_EQ(vm->state().importResult->imported, 2);
    EXPECT_EQ(d.patientRows(), 2);
    // The same six lines in the same order, now in the past tense and taken from the import's
    // result.
    EXPECT_EQ(step.finishedNotes(),
              (QStringList{u"1 Zeile stand doppelt in der Datei und wurde nur einmal übernommen."_qs,
                           u"1 leere Zeile wurde übersprungen."_qs,
                           u"Jörg Müller: Postleitzahl „7909A“ ist ungültig — ohne Postleitzahl angelegt."_qs,
                           u"Jörg Müller: Telefonnummer „abc“ ist ungültig — ohne Telefonnummer angelegt."_qs,
                           u"Jörg Müller: E-Mail-Adresse „joerg@mueller“ ist ungültig — ohne E-Mail-Adresse angelegt."_qs,
                           u"Anna Berg: Geburtsdatum „31.02.1980“ ist kein gültiges Datum — ohne Geburtsdatum angelegt."_qs}));
}

// Covers a real .xlsx file, and a list without a header row, whose first patient would otherwise
// be sent as column names.
TEST(OnboardingImportsItest, AWorkbookWithTheHeuristicAndAFirstRowOfDataNeverSent) {
    ImportDevice d;
    auto vm = d.wizard();
    await(vm->importStep()->loadFile(OnboardingPickedFile{
        u"patienten_openpyxl.xlsx"_qs, readSource("app/data/services/patient_import/testdata/patienten_openpyxl.xlsx")}));
    ASSERT_EQ(vm->importStep()->phaseName(), u"mapping"_qs);
    EXPECT_EQ(vm->state().importMapping.at(1), F::firstName);
    EXPECT_GE(vm->importStep()->previewCount(), 2);

    // A list without a header row: its first patient would be the "headers"; nothing goes out.
    const QString name = u"Nachname"_qs + QUuid::createUuid().toString(QUuid::Id128).left(8);
    auto headless = d.wizard();
    await(headless->importStep()->loadFile(
        OnboardingPickedFile{u"ohne-kopf.csv"_qs, ("Greta;" + name + ";05.03.1961\nPaul;Winter;17.11.1954\n").toUtf8()}));
    EXPECT_FALSE(headless->state().aiMappingUsed);
    // No logged call of any function contains the name, so the first row was not sent.
    EXPECT_EQ(sql(u"SELECT count(*) FROM stand_in.function_call_log WHERE request::text LIKE '%%1%'"_qs.arg(name)), u"0"_qs);
}

// Goes from imported patients to calendar events to stored appointments, and changes the therapist
// list after the choice to see that the choice follows the person, not the position.
TEST(OnboardingImportsItest, TheCalendarMatchesTheImportedPatientsAndTheBatchWritesThemForTheChosenTherapist) {
    ImportDevice d;
    auto vm = d.wizard();
    await(vm->importStep()->loadFile(
        OnboardingPickedFile{u"p.csv"_qs, "Vorname;Nachname\nGreta;Sommer\nPaul;Sommerfeld\n"}));
    await(vm->importStep()->runImportTask());
    ASSERT_EQ(vm->state().importResult->imported, 2);
    OnboardingState s = vm->state();
    // These two exist in the wizard only, with local ids, while Jonas is already stored. The
    // drop-down lists the stored one first.
    s.therapists = {OnboardingTherapist{.localId = 1, .firstName = u"Anna"_qs, .lastName = u"Berg"_qs},
                    OnboardingTherapist{.localId = 2, .firstName = u"Mia"_qs, .lastName = u"Roth"_qs}};
    vm->setState(std::move(s));

    // Built from today's date, so the events lie in the future on each run.
    const QDate day = QDate::currentDate().addDays(2);
    // Gives a full hour as iCalendar text without a zone: at(0, 9) is 9:00 on day, at(1, 8) is
    // 8:00 on the day after.
    auto at = [&](int addDays, int hour) {
        return QDateTime(day.addDays(addDays), QTime(hour, 0)).toString(u"yyyyMMdd'T'HHmmss"_qs).toUtf8();
    };
    // Sommerfeld begins with Sommer, so the first summary contains both patients' names. The
    // second event has no end, and the third names no patient and must be counted as skipped.
    const QByteArray ics = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:KG Sommerfeld\r\nDTSTART:" + at(0, 9) +
                           "\r\nDTEND:" + at(0, 10) + "\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:Sommer MT\r\nDTSTART:" + at(1, 8) +
                           "\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:Steuerberater\r\nDTSTART:" + at(1, 12) +
                           "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    OnboardingCalendarModel& cal = *vm->calendarStep();
    await(cal.loadFile(OnboardingPickedFile{u"kalender.ics"_qs, ics}));
    ASSERT_TRUE(cal.loaded()) << cal.error().toStdString();
    EXPECT_EQ(cal.description(), u"kalender.ics — 2 Termine zugeordnet, 1 ohne passenden Patienten übersprungen."_qs);
    EXPECT_EQ(cal.therapistLabels(), (QStringList{u"Jonas Weber"_qs, u"Anna Berg"_qs, u"Mia Roth"_qs}));
    cal.setCalendarTherapistOption(2);  // Mia Roth
    // Anna is removed on the therapists step: Mia stays the one the drop-down shows and the batch uses.
    s = vm->state();
    // The labels shrink from Jonas, Anna, Mia to Jonas, Mia. Mia moves from index 2 to 1, so a
    // choice kept as a bare index would no longer point at her.
    s.therapists.erase(s.therapists.begin());
    vm->setState(std::move(s));
    EXPECT_EQ(cal.therapistLabels()[cal.therapistIndex()], u"Mia Roth"_qs);

    // The picker gives no image, as this test stores none.
    OfficeImageUploader images{*d.device.client, localOfficeId(*d.device.local.db, *d.device.client),
                               []() -> QCoro::Task<std::optional<PickedImage>> { co_return std::nullopt; }};
    TherapistServiceImpl therapists{d.device.sync.entities, d.device.sync.children, d.device.sync.links, d.device.details,
                                    &images};
    CalendarImportService calendar{d.device.sync.entities};
    auto writer = std::make_shared<OfficeSettingsWriter>(d.device.sync.entities, d.device.local.db->officeDao(),
                                                         d.device.sync.office, &federalStateCodeForPostalCode);
    // Holds plain pointers to the objects above, which must live until persistSnapshot has ended;
    // awaiting it here ensures that.
    OnboardingPersistenceServices services{.officeWriter = writer,
                                           .office = &d.device.sync.office,
                                           .entities = &d.device.sync.entities,
                                           .children = &d.device.sync.children,
                                           .therapists = &therapists,
                                           .calendar = &calendar,
                                           .reportUnsaved = [](const QStringList&, bool) {}};
    await(onboarding::persistSnapshot(vm->snapshot(), services));
    // The join goes through the stored therapist, so both appointments must carry the id Mia got
    // in the database, not her local id 2.
    EXPECT_EQ(sql(u"SELECT string_agg(t.first_name, ',' ORDER BY a.start) FROM public.appointment a JOIN "
                  u"public.therapist t ON t.id = a.therapist_id WHERE a.office_id = %1"_qs.arg(d.practice.officeId)),
              u"Mia,Mia"_qs);
    // The first event runs from 9:00 to 10:00, which is 3600 seconds. The one without an end is
    // stored with 1800 seconds, half an hour.
    EXPECT_EQ(sql(u"SELECT string_agg(extract(epoch FROM \"end\" - start)::int::text, ',' ORDER BY start) FROM "
                  u"public.appointment WHERE office_id = %1"_qs.arg(d.practice.officeId)),
              u"3600,1800"_qs);
}

// Tries three answers in turn: none, a form address without TLS, and one with it. Only the last
// may set bankStarted() and open something.
TEST(OnboardingImportsItest, TheBankFormOpensOnlyFromAScriptedHttpsAnswer) {
    ImportDevice d;
    auto vm = d.wizard();
    OnboardingConnectModel& step = *vm->connectStep();
    // Without a script the bank interface is not configured.
    await(step.startBankConnectTask());
    EXPECT_FALSE(step.bankStarted());
    EXPECT_FALSE(step.bankError().isEmpty());

    // Matching on this practice's id keeps the scripts from answering requests of other tests.
    const Json match{{"office_id", d.practice.officeId}};
    scriptFunction("connect_bank_account", match, 200, Json{{"webform_url", "http://bank.example/form"}});
    await(step.startBankConnectTask());
    EXPECT_FALSE(step.bankStarted());
    // A successful answer is not enough: the plain http address must not reach openUrl.
    EXPECT_TRUE(d.opened.empty());

    scriptFunction("connect_bank_account", match, 200, Json{{"webform_url", "https://bank.example/form?s=1"}});
    await(step.startBankConnectTask());
    EXPECT_TRUE(step.bankStarted());
    EXPECT_EQ(step.bankError(), QString());
    // Exactly one entry, so the two attempts before opened nothing, and the query part of the
    // address is kept.
    EXPECT_EQ(d.opened, (std::vector<QUrl>{QUrl(u"https://bank.example/form?s=1"_qs)}));
    // Reads this practice's newest request to check that the callback address was sent along.
    const QString request = sql(u"SELECT request FROM stand_in.function_call_log WHERE name = 'connect_bank_account' AND "
                                u"request::text LIKE '%\"office_id\": %1%' ORDER BY id DESC LIMIT 1"_qs.arg(d.practice.officeId));
    EXPECT_TRUE(request.contains(u"https://app.example.de/"_qs)) << request.toStdString();
}

// Follows the sender address from the practice's email to the connected domain, and checks the
// stored domain as well as what the step shows.
TEST(OnboardingImportsItest, TheSenderDomainIsConnectedWithTheRecordsTheBackendGives) {
    ImportDevice d;
    auto vm = d.wizard();
    // A random part gives a new domain for each run, so earlier runs cannot have connected it.
    const QString domain = u"praxis-"_qs + QUuid::createUuid().toString(QUuid::Id128).left(10) + u".de"_qs;
    // Typed in mixed case, while the prefilled address below is expected in lower case.
    vm->emailInput()->setText(u"Info@"_qs + domain.toUpper());
    // Another domain than the email's, to show that the prefill follows the email and not the
    // website.
    vm->websiteInput()->setText(u"https://www.anders.de/team"_qs);
    OnboardingConnectModel& step = *vm->connectStep();
    step.prefillSenderEmail();
    EXPECT_EQ(vm->senderEmailInput()->text(), u"info@"_qs + domain);
    // Changes only the part before the @. After connecting, the practice's own email is expected
    // to have become that address.
    step.setSenderLocalPart(u"mail"_qs);
    await(step.startDomainConnectTask());
    ASSERT_TRUE(step.domainConnected()) << step.domainError().toStdString();
    EXPECT_EQ(vm->emailInput()->text(), u"mail@"_qs + domain);
    const QVariantList records = step.dnsRecords();
    EXPECT_EQ(records.size(), 3);
    // The contents are up to the backend, so only a type and a value are required of each record.
    for (const QVariant& r : records) {
        EXPECT_FALSE(r.toMap().value(u"type"_qs).toString().isEmpty());
        EXPECT_FALSE(r.toMap().value(u"value"_qs).toString().isEmpty());
    }
    EXPECT_EQ(sql(u"SELECT email_domain FROM public.office WHERE id = %1"_qs.arg(d.practice.officeId)), domain);
}

}  // namespace
}  // namespace halvex
