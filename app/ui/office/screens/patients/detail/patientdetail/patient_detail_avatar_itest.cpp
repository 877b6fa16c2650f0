// The patient's profile picture against the stand-in: uploaded, shown at once, replaced and removed, and a
// failed upload or removal that changes nothing.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_itest_device.h"

#include "data/services/backend/backend_exception.h"
#include "test_support/png_images.h"

#include <QImage>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using Device = PatientDetailDevice;

// One plain colour is enough here, since the tests compare bytes and addresses and never look at
// the picture.
QByteArray pngBytes() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(qRgb(200, 80, 60));
    return encodePng(image);
}

// Cuts a public address down to the object's path in the images bucket and undoes the percent
// encoding: ".../storage/v1/object/public/images/7/a%20b.png" gives "7/a b.png". The address has
// to contain the marker.
QString storagePathOf(const QString& address) {
    const QString marker = u"/storage/v1/object/public/images/"_qs;
    return QUrl::fromPercentEncoding(address.mid(address.indexOf(marker) + marker.size()).toUtf8());
}

TEST(PatientDetailViewModelITest, TheProfilePictureIsUploadedShownAtOnceReplacedAndRemoved) {
    Device d(u"Praxis Profilbild Seite"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
    d.load();
    // The page is opened with the record from the cache, as it was loaded, so the state starts
    // from what the backend holds.
    const std::optional<Patient> stored = d.cached(patientId);
    ASSERT_TRUE(stored);
    auto vm = d.open(PatientWithDetails{.patient = *stored});
    Device::settle(*vm);

    const QByteArray first = pngBytes();
    await(vm->uploadAvatarFromBytes(first));
    EXPECT_EQ(d.toasts.of(u"info"_qs), QStringList{u"Profilbild aktualisiert."_qs});
    ASSERT_TRUE(vm->avatarBytes);
    EXPECT_EQ(*vm->avatarBytes, first);  // the bytes as given, not the compressed ones
    const QString firstAddress = vm->state().patient()->patient.imageUrl.value_or(QString());
    ASSERT_FALSE(firstAddress.isEmpty());
    // The address shown on the page and the one in the backend's row have to be the same, and the
    // file has to exist under it.
    EXPECT_EQ(d.backendRow(u"patient"_qs, patientId)["image_url"], firstAddress.toStdString());
    EXPECT_TRUE(storedImageObject(storagePathOf(firstAddress)));

    // A second picture replaces the first one's file.
    QThread::msleep(5);
    await(vm->uploadAvatarFromBytes(pngBytes()));
    const QString secondAddress = vm->state().patient()->patient.imageUrl.value_or(QString());
    ASSERT_NE(secondAddress, firstAddress);
    EXPECT_FALSE(storedImageObject(storagePathOf(firstAddress)));
    EXPECT_TRUE(storedImageObject(storagePathOf(secondAddress)));

    await(vm->removeAvatar());
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Profilbild gelöscht."_qs));
    EXPECT_FALSE(vm->avatarBytes);
    // The two sides hold "no picture" differently: applyAvatarUrlLocally leaves an empty text in
    // the state, while the backend's row holds null.
    EXPECT_EQ(vm->state().patient()->patient.imageUrl, QString());
    EXPECT_TRUE(d.backendRow(u"patient"_qs, patientId)["image_url"].is_null());
    EXPECT_FALSE(storedImageObject(storagePathOf(secondAddress)));
}

TEST(PatientDetailViewModelITest, AFailedPictureUploadOrRemovalChangesNothing) {
    Device d(u"Praxis Profilbild Fehler Seite"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Max", "Roth");
    d.load();
    const std::optional<Patient> stored = d.cached(patientId);
    ASSERT_TRUE(stored);
    auto vm = d.open(PatientWithDetails{.patient = *stored});
    Device::settle(*vm);
    // A copy, so that the comparison at the end is made against the state before both failures.
    const PatientDetailState before = vm->state();
    // Set only after the page has settled, so that loading still succeeds. The second prefix also
    // covers tables whose names merely begin with "patient"; other requests go through.
    d.client->setSendInterceptor([](const HttpRequest& r) -> QCoro::Task<void> {
        if (r.path.startsWith(u"/storage/v1/"_qs) || r.path.startsWith(u"/rest/v1/patient"_qs))
            throw BackendException::network(u"offline"_qs);
        co_return;
    });
    await(vm->uploadAvatarFromBytes(pngBytes()));
    await(vm->removeAvatar());
    // Taken out before the new page is opened, so that the missing errors further down cannot be
    // confused with the effect of the interceptor.
    d.client->setSendInterceptor({});
    EXPECT_EQ(d.toasts.of(u"error"_qs), (QStringList{u"Profilbild konnte nicht hochgeladen werden."_qs,
                                                     u"Profilbild konnte nicht gelöscht werden."_qs}));
    EXPECT_FALSE(vm->avatarBytes);
    EXPECT_EQ(vm->state().patient(), before.patient());

    // A new patient has no picture to change.
    auto fresh = d.open(std::nullopt);
    // Without a patient id both calls return before any request or toast, which is why the error
    // count stays at the two from above.
    await(fresh->uploadAvatarFromBytes(pngBytes()));
    await(fresh->removeAvatar());
    EXPECT_EQ(d.toasts.of(u"error"_qs).size(), 2);
}

}  // namespace
}  // namespace halvex
