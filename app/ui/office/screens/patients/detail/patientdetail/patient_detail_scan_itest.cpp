// The patient form filled from a scanned identity document through the backend's AI scan (nothing saved),
// and duplicates merged at the backend, against the stand-in.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_itest_device.h"

#include "data/services/tracking/tracking_service.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using Device = PatientDetailDevice;

// Five scans run through one view model, one that succeeds and four that fail. The toasts, the
// close counter and the log add up over the whole test, which explains the totals at the end.
TEST(PatientDetailViewModelITest, AScannedDocumentFillsTheFormThroughTheAiScanAndNothingIsSaved) {
    Device d(u"Praxis Ausweis"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    d.load();
    // The real tracking service is used because the test later looks for the events in the
    // backend's table.
    TrackingServiceImpl tracking(*d.client);
    auto deps = d.deps();
    deps.tracking = &tracking;
    auto vm = std::make_unique<PatientDetailViewModel>(std::nullopt, false, std::nullopt, std::nullopt, std::move(deps));
    vm->attachContext(&d.screen);
    // The form's own loading comes first, so the scan meets a form that is ready.
    ASSERT_TRUE(spinUntil([&] { return !vm->state().therapists().empty(); }, 5000));
    // The sides are in the ratio two to one and larger than the limit. Scaling 2400 down to 1600
    // takes 1200 to 800, the size expected of the uploaded picture.
    QImage photo(2400, 1200, QImage::Format_RGB32);
    photo.fill(QColor(200, 180, 120));
    QByteArray png;
    {
        // The inner scope closes the buffer before the bytes are used.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
    }
    int closed = 0;
    const PatientDetailViewModel::ScannerDialog scanner{.isOpen = [] { return true; }, .close = [&] { ++closed; }};
    // Counts the scan calls the backend has logged, which shows whether an image was sent at all.
    const auto calls = [] { return sql(u"SELECT count(*) FROM stand_in.function_call_log WHERE name = 'gemini_scan'"_qs).toInt(); };

    // The answer holds the cases that need work: a year without its century, a phone number with
    // brackets and blanks, an insurance type in words, and an e-mail address the form must ignore.
    scriptFunction("gemini_scan", Json{{"type", "patient_id"}}, 200,
                   Json{{"data", {{"title", "Frau"}, {"first_name", "Lea"}, {"last_name", "Brandt"}, {"birth_date", "0085-02-10"},
                                  {"phone_number", "+49 (761) 12-34"}, {"insurance_type", "Gesetzlich versichert"},
                                  {"insurance_company", "AOK Baden-Württemberg"}, {"email", "lea@example.org"}}}});
    DebugLogCapture log;
    await(vm->processPatientIdImage(png, scanner));
    EXPECT_EQ(vm->state().title(), TitleType::frau);
    // The gender was unset, so it follows from the title "Frau".
    EXPECT_EQ(vm->state().gender(), GenderType::female);
    EXPECT_EQ(vm->firstNameController.text(), u"Lea"_qs);
    // Blanks, brackets and the hyphen are dropped from "+49 (761) 12-34"; the leading plus stays.
    EXPECT_EQ(vm->phoneController.text(), u"+497611234"_qs);
    // The scanned year 0085 has become 1985. The local date is compared because the form stores
    // local midnight.
    EXPECT_EQ(vm->state().birthDate()->toLocal().date(), QDate(1985, 2, 10));
    EXPECT_EQ(vm->state().insuranceType(), InsuranceType::law);
    EXPECT_EQ(vm->insuranceCompanyController.text(), u"AOK Baden-Württemberg"_qs);
    EXPECT_EQ(vm->emailController.text(), QString());
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Patientendaten wurden gescannt."_qs));
    EXPECT_EQ(closed, 1);
    // The debug lines name keys and counts, never what was read.
    const QString logged = log.lines().join(u'\n');
    // One key must be found first; with an empty capture the checks for absent values would pass
    // without proving anything.
    EXPECT_TRUE(logged.contains(u"first_name"_qs)) << logged.toStdString();
    for (const QString& value : {u"Lea"_qs, u"Brandt"_qs, u"0085"_qs, u"AOK"_qs}) EXPECT_FALSE(logged.contains(value)) << value.toStdString();

    // The request: the type and the photo as JPEG, its longer edge 1600 pixels.
    const Json request = Json::parse(
        sql(u"SELECT request FROM stand_in.function_call_log WHERE name = 'gemini_scan' ORDER BY id DESC LIMIT 1"_qs).toStdString());
    // Exactly two fields are expected, so any further data added to the request fails here.
    ASSERT_EQ(request.size(), 2u) << request.dump();
    EXPECT_EQ(request["type"], "patient_id");
    const QByteArray jpeg = QByteArray::fromBase64(QByteArray::fromStdString(request["image_base64"].get<std::string>()));
    // A JPEG stream begins with these two bytes, so the PNG handed in has been converted.
    EXPECT_TRUE(jpeg.startsWith("\xff\xd8"));
    EXPECT_EQ(QImage::fromData(jpeg).size(), QSize(1600, 800));

    // No data, a refusal, the function not configured and an image that does not decode: the error,
    // the form unchanged, the scanner closed each time; an undecodable image never reaches the backend.
    scriptFunction("gemini_scan", Json{{"type", "patient_id"}}, 200, Json{{"ok", true}});
    // A successful status does not suffice: without "data" in the answer the scan counts as
    // failed.
    await(vm->processPatientIdImage(png, scanner));
    // The error body carries a full name on purpose, so that the log can be searched for it below.
    scriptFunction("gemini_scan", Json{{"type", "patient_id"}}, 500, Json{{"error", "provider_failed"}, {"detail", "Lea Brandt"}});
    await(vm->processPatientIdImage(png, scanner));
    // Nothing is scripted for this call, which gives the case of a function that is not
    // configured.
    await(vm->processPatientIdImage(png, scanner));
    const int before = calls();
    // These bytes are plain text and no picture. The unchanged call count shows that the scan gave
    // up before sending a request.
    await(vm->processPatientIdImage(QByteArray("kein Bild"), scanner));
    EXPECT_EQ(calls(), before);
    // One error for each of the four failed scans, all with the same text.
    EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList(4, u"Fehler beim Scannen des Bildes."_qs));
    // The name still comes from the first scan.
    EXPECT_EQ(vm->lastNameController.text(), u"Brandt"_qs);
    // One close for the success and four for the failures.
    EXPECT_EQ(closed, 5);
    EXPECT_FALSE(log.lines().join(u'\n').contains(u"Lea Brandt"_qs)) << "the failure body is not logged";

    // Usage recorded per scan; the patient is not saved.
    EXPECT_TRUE(spinUntil([&] {
        // All five scans are counted, since the event is recorded before the outcome is known. The
        // rows may arrive late, hence the wait.
        return sql(u"SELECT count(*) FROM public.tracking_event WHERE event = 'scanner_used' AND properties->>'type' = 'patient'"_qs) == u"5"_qs;
    }, 5000));
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.patient WHERE office_id = %1"_qs.arg(d.practice.officeId)), u"0"_qs);
}

// The merge runs against the real service and backend, so the test can follow a moved row from the
// table through the cache to the open view model.
TEST(PatientDetailViewModelITest, ADuplicateIsMergedAtTheBackendAndTheCacheReloaded) {
    Device d(u"Praxis Doppelt"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    // Three spellings of one name: " joerg" "MUELLER " matches "Jörg Müller" once case, blanks and
    // written-out umlauts are evened out, while "Muller" without its umlaut is a different name.
    const qint64 target = addPatientRow(*d.client, d.practice.officeId, "Jörg", "Müller");
    const qint64 source = addPatientRow(*d.client, d.practice.officeId, " joerg", "MUELLER ");
    addPatientRow(*d.client, d.practice.officeId, "Jörg", "Muller");
    const QString office = QString::number(d.practice.officeId);
    // The city and the prescription are given to the duplicate only, so finding them on the target
    // later proves that the merge carried them over.
    sql(u"UPDATE public.patient SET city = 'Ulm' WHERE id = %1;"_qs.arg(source));
    sql(u"INSERT INTO public.prescription (office_id, patient_id, number_of_appointments) VALUES (%1, %2, 6);"_qs.arg(office).arg(source));
    // Loaded after the rows are written, so the cache starts with both patients and the
    // prescription.
    d.load();
    const std::optional<Patient> stored = d.cached(target);
    ASSERT_TRUE(stored);
    auto vm = d.open(PatientWithDetails{.patient = *stored});

    const std::vector<Patient> candidates = await(vm->findDuplicateCandidates());
    // The shown patient and the "Muller" spelling are both left out.
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].id, source);

    // Another practice's patient is refused, and nothing is reloaded.
    Device other(u"Praxis Fremd"_qs);
    // The name is identical, so the refusal comes from the other practice and not from a mismatch
    // of names.
    const qint64 foreign = addPatientRow(*other.client, other.practice.officeId, "Jörg", "Müller");
    EXPECT_FALSE(await(vm->mergeDuplicateInto(foreign)));
    EXPECT_TRUE(d.toasts.has(u"error"_qs, u"Zusammenführen fehlgeschlagen."_qs));

    EXPECT_TRUE(await(vm->mergeDuplicateInto(source)));
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Patienten zusammengeführt."_qs));
    // The merged patient stays in the table and is only marked as deleted.
    EXPECT_EQ(d.backendRow(u"patient"_qs, source)["deleted"], true);
    // The moved prescription and the filled city reach the cache and the open page through its streams.
    EXPECT_TRUE(spinUntil([&] { return vm->state().prescriptions().size() == 1; }, 10000));
    EXPECT_TRUE(spinUntil([&] { return vm->state().patient()->patient.city == u"Ulm"; }, 10000));
    const std::optional<Patient> duplicate = d.cached(source);
    // The cache may have dropped the row or may hold it marked as deleted; both count as reloaded.
    EXPECT_TRUE(!duplicate || duplicate->deleted);
    // The patient list follows the cache on its next emission; from then on the duplicate is no candidate.
    EXPECT_TRUE(spinUntil([&] { return await(vm->findDuplicateCandidates()).empty(); }, 10000));
    Device::settle(*vm);
}

// The same merge is tried with a therapist's account, and neither the answer nor the backend row
// may show a merge.
TEST(PatientDetailViewModelITest, ATherapistCannotMerge) {
    Device d(u"Praxis Rollen"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    // Both patients belong to the practice and bear the same name, so only the role is left as a
    // reason to refuse.
    const qint64 target = addPatientRow(*d.client, d.practice.officeId, "Anna", "Berg");
    const qint64 source = addPatientRow(*d.client, d.practice.officeId, "Anna", "Berg");
    d.load();
    TestClient therapistAccount = signedIn(addPracticeUser(d.practice.officeId, u"therapist"_qs));
    // Shares the cache and the details with the device but signs its requests in as the therapist,
    // so the account is all that differs.
    PatientServiceImpl asTherapist(d.sync.entities, d.details, *therapistAccount, [&]() -> OfficeService& { return d.sync.office; });
    auto deps = d.deps();
    // The other dependencies stay those of the device; only the patient service is swapped.
    deps.patients = &asTherapist;
    const std::optional<Patient> stored = d.cached(target);
    ASSERT_TRUE(stored);
    auto vm = std::make_unique<PatientDetailViewModel>(PatientWithDetails{.patient = *stored}, false, std::nullopt, std::nullopt,
                                                       std::move(deps));
    vm->attachContext(&d.screen);
    EXPECT_FALSE(await(vm->mergeDuplicateInto(source)));
    EXPECT_TRUE(d.toasts.has(u"error"_qs, u"Zusammenführen fehlgeschlagen."_qs));
    // The false result alone could also come from a merge that was done and then misreported, so
    // the row itself is read again.
    EXPECT_EQ(d.backendRow(u"patient"_qs, source)["deleted"], false);
    Device::settle(*vm);
}

}  // namespace
}  // namespace halvex
