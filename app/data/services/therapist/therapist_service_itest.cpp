// A therapist's colour and picture written at the stand-in and read back through the device's cache;
// a replaced or removed picture leaves no file in the public bucket.
#include "data/services/therapist/therapist_service_impl.h"

#include "data/database/daos/therapist_dao.h"
#include "data/services/office/office_image_uploader.h"
#include "test_support/png_images.h"
#include "test_support/signed_in_device.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

struct PictureDevice : SignedInDevice {
    std::optional<PickedImage> nextPick;
    OfficeImageUploader images{
        *client, localOfficeId(*local.db, *client),
        [this]() -> QCoro::Task<std::optional<PickedImage>> { co_return std::optional<PickedImage>(nextPick); }};
    TherapistServiceImpl service{sync.entities, sync.children, sync.links, details, &images};

    using SignedInDevice::SignedInDevice;

    // The practice and its therapists in the device's cache.
    void loadTherapists() {
        await(sync.office.initialLoadFromRemote());
        await(sync.entities.loadTable(u"therapist"_qs));
    }
    Json remote(qint64 id) { return readRow("therapist", id); }
    std::optional<Therapist> cached(qint64 id) { return await(local.db->therapistDao().getById(id)); }
    // The object of a public address of the bucket, as the backend holds it.
    static std::optional<QByteArray> object(const QString& address) {
        const QString marker = u"/object/public/branding/"_qs;
        return storedObject(u"branding"_qs, address.mid(address.indexOf(marker) + marker.size()));
    }
};

QString imageUrl(const Json& row) { return row["image_url"].is_string() ? QString::fromStdString(row["image_url"]) : QString(); }

TEST(TherapistServiceITest, ColourAndPictureWritesReachTheBackendAndTheCache) {
    Practice practice = createPractice(u"Praxis Farbe"_qs);
    const qint64 anna = addTherapist(practice, u"Anna"_qs, u"Berg"_qs);
    PictureDevice d(practice.adminEmail, TimerSource::system());
    d.loadTherapists();

    EXPECT_TRUE(await(d.service.updateTherapistColor(anna, 7)));
    EXPECT_EQ(d.remote(anna)["color"], 7);
    EXPECT_EQ(d.cached(anna)->color, 7);
    EXPECT_FALSE(await(d.service.updateTherapistColor(anna + 1000, 3))) << "no such row";

    // A picture with a white frame: stored trimmed under the practice's folder, linked, cached.
    QImage framed(QSize(200, 200), QImage::Format_RGB32);
    framed.fill(Qt::white);
    for (int y = 40; y < 160; ++y)
        for (int x = 40; x < 160; ++x) framed.setPixelColor(x, y, QColor(0x57, 0x7D, 0xBA));
    ASSERT_TRUE(await(d.service.uploadImageFromBytes(anna, encodePng(framed), u"PNG"_qs)));
    const QString first = imageUrl(d.remote(anna));
    ASSERT_TRUE(OfficeImageUploader::ownPath(first, practice.officeId)) << first.toStdString();
    EXPECT_TRUE(first.endsWith(u".jpg"_qs)) << "trimmed without alpha: a JPEG";
    EXPECT_EQ(d.cached(anna)->imageUrl, first);
    const std::optional<QByteArray> stored = PictureDevice::object(first);
    ASSERT_TRUE(stored);
    EXPECT_EQ(QImage::fromData(*stored).size(), QSize(120, 120));

    // Picked and uploaded: the new one is linked, the replaced file is gone.
    d.nextPick = PickedImage{solidPng(QSize(64, 48), QColor(0xE0, 0xA2, 0x3C)), u"png"_qs};
    ASSERT_TRUE(await(d.service.pickAndUploadImage(anna)));
    const QString second = imageUrl(d.remote(anna));
    EXPECT_NE(second, first);
    EXPECT_TRUE(PictureDevice::object(second));
    EXPECT_FALSE(PictureDevice::object(first));
    d.nextPick.reset();
    EXPECT_FALSE(await(d.service.pickAndUploadImage(anna))) << "nothing picked";

    // Refused pictures write nothing: bytes that do not decode, an extension outside the list.
    EXPECT_FALSE(await(d.service.uploadImageFromBytes(anna, QByteArray("<svg xmlns='http://www.w3.org/2000/svg'/>"), u"png"_qs)));
    EXPECT_FALSE(await(d.service.uploadImageFromBytes(anna, solidPng(QSize(10, 10), Qt::red), u"svg"_qs)));
    EXPECT_EQ(imageUrl(d.remote(anna)), second);

    // Removed: the column emptied at the backend and in the cache, the file deleted.
    ASSERT_TRUE(await(d.service.removeImage(anna)));
    EXPECT_TRUE(d.remote(anna)["image_url"].is_null());
    EXPECT_FALSE(d.cached(anna)->imageUrl.has_value());
    EXPECT_FALSE(PictureDevice::object(second));
    EXPECT_FALSE(await(d.service.removeImage(anna + 1000)));
}

TEST(TherapistServiceITest, AFailedLinkKeepsTheOldPicture) {
    Practice practice = createPractice(u"Praxis Bild"_qs);
    const qint64 ben = addTherapist(practice, u"Ben"_qs, u"Kurz"_qs);
    PictureDevice d(practice.adminEmail, TimerSource::system());
    d.loadTherapists();
    ASSERT_TRUE(await(d.service.uploadImageFromBytes(ben, solidPng(QSize(40, 40), Qt::darkGreen))));
    const QString kept = imageUrl(d.remote(ben));
    {
        InjectedFailure refuse(u"therapist"_qs, u"UPDATE"_qs, practice.officeId);
        EXPECT_FALSE(await(d.service.uploadImageFromBytes(ben, solidPng(QSize(40, 40), Qt::darkBlue))));
        EXPECT_FALSE(await(d.service.removeImage(ben)));
        EXPECT_FALSE(await(d.service.updateTherapistColor(ben, 4)));
    }
    EXPECT_EQ(imageUrl(d.remote(ben)), kept);
    EXPECT_EQ(d.cached(ben)->imageUrl, kept);
    EXPECT_TRUE(PictureDevice::object(kept)) << "still linked, so still stored";
}

}  // namespace
}  // namespace halvex
