// The patient picture and the merge of two patients against the backend stand-in: the enciphered
// picture object and its linked address in a real encrypted cache, and the merge procedure followed by
// the reload that shows the moved rows on the device.
#include "core/clock.h"
#include "core/debug_log.h"
#include "core/timer_source.h"
#include "data/crypto/file_crypto.h"
#include "data/database/daos/complaint_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/services/backend/storage_client.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/crash_report/crash_reporter.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/patient/patient_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/fixed_office_service.h"
#include "test_support/sync_stack.h"
#include "test_support/png_images.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using ::testing::HasSubstr;

// The picture is one flat colour without transparency, so in these tests only its pixel size
// matters.
QByteArray png(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(30, 140, 160));
    return encodePng(image);
}

// Holds one practice with a signed-in device, its own local database and the service under test.
// Members are built in the order they are declared, and each needs earlier ones: the sign-in takes
// its address from `practice`, `sync` takes `device`, `local` and `timers`, and `service` takes
// `sync` and `details`. Reordering them would hand out objects that are not built yet.
struct PatientHarness {
    Practice practice;
    TestClient device;
    DatabaseFixture local;
    ManualTimerSource timers;
    SyncStack sync{*device, *local.db, timers};
    DisabledCrashReporter crash;
    UniversalDetailsService details{crash};
    FixedOffice office;
    // The lambda fetches `office` only when it is called, so it sees the id that the constructor
    // body sets afterwards.
    PatientServiceImpl service{sync.entities, details, *device, [this]() -> OfficeService& { return office; }};
    // Filled before `intercept` runs, so an upload that the hook refuses is recorded too.
    std::vector<QByteArray> uploadTypes;
    // A test's own hook, empty by default. An exception thrown here leaves the send interceptor
    // and makes that request fail.
    std::function<void(const HttpRequest&)> intercept;

    explicit PatientHarness(const QString& name) : practice(createPractice(name)), device(signedIn(practice.adminEmail)) {
        office.id = practice.officeId;
        // The interceptor holds `this`, so the harness has to stay at its address for as long as
        // the interceptor is set.
        device->setSendInterceptor([this](const HttpRequest& r) -> QCoro::Task<void> {
            if (r.method == "POST" && r.path.startsWith(u"/storage/v1/object/images/"_qs))
                for (const auto& [key, value] : r.headers)
                    if (key == "Content-Type") uploadTypes.push_back(value);
            if (intercept) intercept(r);
            co_return;
        });
    }
    // `intercept` and `uploadTypes` are declared after `device` and destroyed before it; taking
    // the interceptor off first keeps a late request from reaching them.
    ~PatientHarness() { device->setSendInterceptor({}); }

    qint64 addPatient(const char* first, const char* last) {
        return addPatientRow(*device, practice.officeId, first, last);
    }
    // Reads the row with the service client instead of the device, so the result shows what the
    // backend holds and not what the local cache believes.
    Json backendPatient(qint64 id) {
        return await(serviceClient()->from(u"patient"_qs).select().eq(u"id"_qs, id).single().rows());
    }
    // Has to match the path built in `uploadAvatar`: office 3, patient 7 and millisecond 5 give
    // "patients/3/7/avatar_5.jpg".
    QString avatarPath(qint64 patientId, qint64 ms) const {
        return u"patients/%1/%2/avatar_%3.jpg"_qs.arg(practice.officeId).arg(patientId).arg(ms);
    }
};

TEST(PatientAvatarITest, APictureIsScaledEncipheredStoredAndLinked) {
    PatientHarness h(u"Praxis Profilbild"_qs);
    const qint64 patient = h.addPatient("Mara", "Engel");
    ASSERT_TRUE(await(h.sync.entities.initialLoadFromRemote<Patient>()));
    // The file name carries the current millisecond, so the clock is fixed to make the path
    // predictable.
    ScopedFixedClock clock(Timestamp::fromMillis(1'781'000'000'123, true));

    // The longer side is 2000 and the limit 800, so both sides shrink by 0.4 and 2000 x 1000 ends
    // as the 800 x 400 checked below.
    const auto first = await(h.service.uploadAvatar(png(2000, 1000), patient));
    const QString firstPath = h.avatarPath(patient, 1'781'000'000'123);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, StorageClient(*h.device).publicUrl(u"images"_qs, firstPath));
    EXPECT_EQ(h.uploadTypes, (std::vector<QByteArray>{"image/jpeg"}));
    const auto object = storedImageObject(firstPath);
    ASSERT_TRUE(object);
    // The object as stored is enciphered, while the download just below returns readable JPEG
    // bytes, so the storage client deciphers on the way back.
    EXPECT_TRUE(FileCrypto::isEncrypted(*object));
    QByteArray plain = await(StorageClient(*h.device).download(u"images"_qs, firstPath));
    QBuffer buffer(&plain);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(800, 400));

    // A second picture a millisecond later is a second object; the row links the last one and the
    // earlier file is gone.
    clock.advanceMicros(1000);
    const auto second = await(h.service.uploadAvatar("kein Bild", patient));
    const QString secondPath = h.avatarPath(patient, 1'781'000'000'124);
    ASSERT_TRUE(second);
    EXPECT_FALSE(storedImageObject(firstPath));
    EXPECT_EQ(await(StorageClient(*h.device).download(u"images"_qs, secondPath)), "kein Bild");  // undecodable: as it came
    // The link is checked in both places it lives: the backend row here and the cached row on the
    // next line.
    EXPECT_EQ(h.backendPatient(patient)["image_url"], second->toStdString());
    EXPECT_EQ(await(h.local.db->patientsDao().getById(patient))->imageUrl, *second);

    // Removing clears the link and deletes the file; a patient without a picture is written all the same.
    EXPECT_TRUE(await(h.service.removeAvatar(patient)));
    EXPECT_TRUE(h.backendPatient(patient)["image_url"].is_null());
    EXPECT_EQ(await(h.local.db->patientsDao().getById(patient))->imageUrl, std::nullopt);
    EXPECT_FALSE(storedImageObject(secondPath));
    // The link is already null, so there is no file to delete, yet the row update still succeeds
    // and counts as a change.
    EXPECT_TRUE(await(h.service.removeAvatar(patient)));
    // No patient has this id, so the update changes no row and the answer is false.
    EXPECT_FALSE(await(h.service.removeAvatar(987654321)));
}

TEST(PatientAvatarITest, OnlyFilesOfThePatientsOwnAvatarFolderAreDeleted) {
    PatientHarness h(u"Praxis Profilbild fremd"_qs);
    const qint64 patient = h.addPatient("Ida", "Lorenz");
    const qint64 other = h.addPatient("Ben", "Lorenz");
    ASSERT_TRUE(await(h.sync.entities.initialLoadFromRemote<Patient>()));
    ScopedFixedClock clock(Timestamp::fromMillis(1'781'000'200'000, true));
    ASSERT_TRUE(await(h.service.uploadAvatar(png(20, 20), other)));
    const QString otherPath = h.avatarPath(other, 1'781'000'200'000);
    // The patient's row points at the other patient's file (and then at a path leaving the folder).
    for (const QString& foreign : {StorageClient(*h.device).publicUrl(u"images"_qs, otherPath),
                                   StorageClient(*h.device).publicUrl(
                                       u"images"_qs, h.avatarPath(patient, 1).replace(u"avatar_1.jpg"_qs, u"../%1/avatar_1781000200000.jpg"_qs.arg(other)))}) {
        // The row is changed behind the device's back. `removeAvatar` still meets the foreign
        // address, because it asks the backend for the stored one before clearing it. Neither
        // address starts with this patient's "patients/<office>/<patient>/avatar_", so
        // `ownAvatarPath` yields nothing to delete.
        await(serviceClient()->from(u"patient"_qs).update(Json{{"image_url", foreign.toStdString()}}).eq(u"id"_qs, patient).execute());
        // Clearing the link succeeds even though the file is left alone; the result speaks for the
        // row only.
        EXPECT_TRUE(await(h.service.removeAvatar(patient)));
        EXPECT_TRUE(storedImageObject(otherPath));
    }
}

TEST(PatientAvatarITest, AFailedLinkOrUploadGivesNoneAndKeepsAnUploadedObject) {
    PatientHarness h(u"Praxis Profilbild Fehler"_qs);
    ScopedFixedClock clock(Timestamp::fromMillis(1'781'000'100'000, true));
    // No row with this id: the object stays, nothing is linked.
    DebugLogCapture log;
    // The update reports false instead of throwing, so `uploadAvatar` leaves through its `linked`
    // check and writes no error line, as the log check below confirms.
    EXPECT_EQ(await(h.service.uploadAvatar(png(20, 20), 987654321)), std::nullopt);
    EXPECT_TRUE(storedImageObject(h.avatarPath(987654321, 1'781'000'100'000)));
    EXPECT_FALSE(log.lines().join(u'\n').contains(u"❌ uploadAvatar error"_qs));

    // A refused upload is logged.
    const qint64 patient = h.addPatient("Timo", "Roth");
    h.intercept = [](const HttpRequest& r) {
        if (r.path.startsWith(u"/storage/v1/object/images/"_qs)) throw BackendException::network(u"offline"_qs);
    };
    EXPECT_EQ(await(h.service.uploadAvatar(png(20, 20), patient)), std::nullopt);
    EXPECT_THAT(log.lines().join(u'\n').toStdString(), HasSubstr("❌ uploadAvatar error: "));
    // The upload comes before the row update, so a refused upload never gets as far as writing a
    // link.
    EXPECT_TRUE(h.backendPatient(patient)["image_url"].is_null());
}

TEST(PatientMergeITest, TheReloadShowsTheMovedRowsAndAnotherPracticesPatientIsRefused) {
    PatientHarness h(u"Praxis Zusammenführen"_qs);
    const qint64 source = h.addPatient("Lena", "Wagner");
    const qint64 target = h.addPatient("Lena", "Wagner-Berg");
    ComplaintServiceImpl complaints(h.sync.entities, *h.device, h.local.db->complaintDao());
    // This complaint belongs to the source patient and is the row whose move to the target is
    // followed through the rest of the test.
    const auto complaint = await(complaints.create(u"seit Mai"_qs, u"Knie rechts"_qs, h.practice.officeId, {}, 4, source, Json::object()));
    ASSERT_TRUE(complaint && complaint->id);
    ASSERT_TRUE(await(h.sync.entities.initialLoadFromRemote<Patient>()));
    ASSERT_EQ(await(h.sync.entities.getAll<Patient>()).size(), 2u);

    // Another practice's patient: refused, nothing changes here.
    PatientHarness other(u"Praxis Nebenan"_qs);
    const qint64 foreign = other.addPatient("Lena", "Wagner");
    DebugLogCapture log;
    // The foreign patient is tried once as source and once as target. A refusal returns before any
    // reload starts, so the cached patients and the complaint have to look as they did before.
    EXPECT_FALSE(await(h.service.mergePatient(foreign, target)));
    EXPECT_FALSE(await(h.service.mergePatient(source, foreign)));
    EXPECT_THAT(log.lines().join(u'\n').toStdString(), HasSubstr("❌ merge_patients RPC error: "));
    EXPECT_EQ(other.backendPatient(foreign)["deleted"], false);
    EXPECT_EQ(await(h.sync.entities.getAll<Patient>()).size(), 2u);
    EXPECT_EQ(await(h.local.db->complaintDao().getById(*complaint->id))->patientId, source);

    // One kind's reload fails: the merge still counts.
    h.intercept = [](const HttpRequest& r) {
        // Only the invoice reload is hit. The other loads are awaited separately, so patients and
        // complaints still arrive and the checks below can see the merge.
        if (r.method == "GET" && r.path == u"/rest/v1/invoice"_qs) throw BackendException::network(u"offline"_qs);
    };
    EXPECT_TRUE(await(h.service.mergePatient(source, target)));
    const auto patients = await(h.sync.entities.getAll<Patient>());
    ASSERT_EQ(patients.size(), 1u);
    EXPECT_EQ(patients[0].id, target);
    EXPECT_EQ(await(h.local.db->complaintDao().getById(*complaint->id))->patientId, target);
    // The source row still exists at the backend, marked as deleted; on the device it no longer
    // appears among the patients.
    EXPECT_EQ(h.backendPatient(source)["deleted"], true);
}

}  // namespace
}  // namespace halvex
