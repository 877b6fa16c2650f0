// The practice's two pictures against the stand-in: stored as they are under the practice's "office"
// folder with a week's cache and their type, linked in the backend row only (the cache follows the
// practice's channel); refused files store nothing; the tiles toast their outcome, only for whoever holds
// the practice-settings right, and the edit screen keeps its typed texts.
#include "ui/office/screens/office/office_view_model.h"

#include "data/database/daos/office_dao.h"
#include "data/services/office/office_image_uploader.h"
#include "data/services/office/office_pictures.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/png_images.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"
#include "ui/office/screens/office/detail/office_detail_view_model.h"

#include <QBuffer>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// One signed-in person's device: backend client, local database, sync and the picture services,
// with a scripted file picker. The order of the fields matters, as sync is built on the client and
// the database, and pictures on the client and images.
struct PictureDevice {
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    RecordingToasts toasts;
    // What the picker returns next; empty stands for a cancelled pick. It is copied out, not
    // consumed, so it stays in place until a test changes it.
    std::optional<PickedImage> nextPick;
    // Counts how often a file was asked for, cancelled picks included, so a test can show that no
    // picker opened.
    int picks = 0;
    OfficeImageUploader images;
    std::shared_ptr<OfficePictures> pictures;
    QObject screen;

    explicit PictureDevice(const QString& email)
        : client(signedIn(email)),
          sync(*client, *local.db, TimerSource::system()),
          images(*client, localOfficeId(*local.db, *client),
                 [this]() -> QCoro::Task<std::optional<PickedImage>> {
                     ++picks;
                     co_return std::optional<PickedImage>(nextPick);
                 }),
          pictures(std::make_shared<OfficePictures>(*client, images)) {
        // Fills the local database, so the tests can read the practice's record from it and the
        // screens have an office to show.
        await(sync.office.initialLoadFromRemote());
    }
    // Runs the event loop for another 200 ms while the members still exist, since work left over
    // from a test may refer to them.
    ~PictureDevice() { spinFor(200); }

    std::unique_ptr<OfficeViewModel> practiceScreen(OfficePermissions rights) {
        // The rights are added before the view model listens, which works because the stream
        // replays them.
        auto permissions = Stream<OfficePermissions>::replaying();
        permissions.add(rights);
        auto vm = std::make_unique<OfficeViewModel>(OfficeViewModel::Dependencies{
            .office = sync.office.observeOffice(), .permissions = permissions, .pictures = pictures, .toast = &toasts});
        vm->attachContext(&screen);
        EXPECT_TRUE(spinUntil([&] { return vm->state().hasOffice(); }));
        // Waits for the rights to arrive as well as the office. The comparison is with the
        // expected answer, since for a person without the right the settled value is false.
        spinUntil([&] { return vm->canEditDetails() == rights.can(OfficePermission::officeSettings); });
        return vm;
    }
};

// Reads straight from the backend row, not from the local cache. A null or non-text column comes
// back as an empty string.
QString column(qint64 officeId, const char* name) {
    const Json row = readRow("office", officeId);
    return row[name].is_string() ? QString::fromStdString(row[name].get<std::string>()) : QString();
}

// Cuts everything up to and including the marker, so a URL ending in branding/7/office/a.png gives
// 7/office/a.png. A URL without the marker gives an empty string, which then fails the path
// patterns in the tests.
QString objectPath(const QString& url) {
    const QString marker = u"/storage/v1/object/public/branding/"_qs;
    return url.contains(marker) ? url.mid(url.indexOf(marker) + marker.size()) : QString();
}

// Content type and cache directive of a stored object.
QString stored(const QString& path) {
    return StandIn::instance()
        .psql(u"SELECT content_type || ' ' || cache_control FROM stand_in.storage_object WHERE bucket = 'branding' AND path = '%1'"_qs
                  .arg(path))
        .trimmed();
}

// Counts both pictures' objects of one practice. Only %1 is replaced by arg; the closing % remains
// as the SQL wildcard, so practice 7 searches for 7/office/%.
int officeFolderObjects(qint64 officeId) {
    return StandIn::instance()
        .psql(u"SELECT count(*) FROM stand_in.storage_object WHERE bucket = 'branding' AND path LIKE '%1/office/%'"_qs.arg(officeId))
        .trimmed()
        .toInt();
}

// The pixel values vary from point to point because a flat picture would compress to very little,
// and the caller needs a large file.
QByteArray jpegOf(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb((x * 5) % 256, (y * 3) % 256, (x ^ y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

TEST(OfficePicturesItest, BothPicturesAreStoredUnchangedAndLinkedInTheBackendRowOnly) {
    const Practice practice = createPractice(u"Praxis Bilder"_qs);
    PictureDevice d(practice.adminEmail);

    // A large picture with an upper-case extension: the bytes as they are, the type of the extension.
    const QByteArray photo = jpegOf(QSize(1800, 1200));
    // Checks the premise first: a smaller photo would pass the rest without having tested a large
    // upload.
    ASSERT_GT(photo.size(), 524288);
    d.nextPick = PickedImage{photo, u"JPG"_qs};
    ASSERT_TRUE(await(d.pictures->pickAndUploadImage(practice.officeId)));
    const QString image = objectPath(column(practice.officeId, "image_url"));
    // The path must carry the practice's id, a generated 36-character name and the extension in
    // lower case, although the pick said JPG.
    EXPECT_TRUE(QRegularExpression(u"^%1/office/[0-9a-f-]{36}\\.jpg$"_qs.arg(practice.officeId)).match(image).hasMatch())
        << image.toStdString();
    // Comparing the bytes themselves would reveal scaling or re-encoding on the way.
    EXPECT_EQ(storedObject(u"branding"_qs, image), photo);
    EXPECT_EQ(stored(image), u"image/jpeg max-age=604800"_qs);

    d.nextPick = PickedImage{solidPng(QSize(120, 60), QColor(0x08, 0x81, 0x77)), u"png"_qs};
    ASSERT_TRUE(await(d.pictures->pickAndUploadInvoiceLogo(practice.officeId)));
    const QString logo = objectPath(column(practice.officeId, "invoice_logo_url"));
    // The logo shares the folder with the picture and is told apart by its name prefix.
    EXPECT_TRUE(QRegularExpression(u"^%1/office/invoice_logo_[0-9a-f-]{36}\\.png$"_qs.arg(practice.officeId)).match(logo).hasMatch())
        << logo.toStdString();
    EXPECT_EQ(stored(logo), u"image/png max-age=604800"_qs);
    EXPECT_EQ(objectPath(column(practice.officeId, "image_url")), image) << "the other column stays";

    // Nothing was written into the cache: the record follows once the row comes back.
    EXPECT_FALSE(await(d.local.db->officeDao().getOfficeById(practice.officeId))->imageUrl);
    await(d.sync.office.initialLoadFromRemote());
    EXPECT_EQ(objectPath(await(d.local.db->officeDao().getOfficeById(practice.officeId))->invoiceLogoUrl.value_or(QString())), logo);
}

TEST(OfficePicturesItest, RefusedOrMissingFilesStoreAndLinkNothing) {
    const Practice practice = createPractice(u"Praxis Bildprüfung"_qs);
    PictureDevice d(practice.adminEmail);
    const QByteArray png = solidPng(QSize(40, 40), Qt::darkCyan);
    // The cases separate the reasons for refusal. The heic and dotless ones carry valid PNG bytes,
    // so only the extension can turn them down; the html and bmp ones claim to be png, so only the
    // content can.
    const struct {
        const char* what;
        std::optional<PickedImage> pick;
    } cases[] = {
        {"cancelled", std::nullopt},
        {"no bytes", PickedImage{QByteArray(), u"png"_qs}},
        {"svg", PickedImage{QByteArray("<svg xmlns='http://www.w3.org/2000/svg'/>"), u"svg"_qs}},
        {"heic extension", PickedImage{png, u"heic"_qs}},
        {"name without a dot", PickedImage{png, u"logo"_qs}},
        {"html named png", PickedImage{QByteArray("<html><script>alert(1)</script></html>"), u"png"_qs}},
        {"bmp bytes", PickedImage{[] {
                                      // Encodes a real BMP, so the bytes are a readable image,
                                      // just not of the type the extension names.
                                      QByteArray b;
                                      QBuffer buf(&b);
                                      buf.open(QIODevice::WriteOnly);
                                      QImage(16, 16, QImage::Format_RGB32).save(&buf, "BMP");
                                      return b;
                                  }(),
                                  u"png"_qs}},
    };
    for (const auto& c : cases) {
        d.nextPick = c.pick;
        EXPECT_FALSE(await(d.pictures->pickAndUploadInvoiceLogo(practice.officeId))) << c.what;
    }
    // Checked once after the loop: a single object stored by any of the cases would show up in the
    // count.
    EXPECT_EQ(officeFolderObjects(practice.officeId), 0);
    EXPECT_TRUE(column(practice.officeId, "invoice_logo_url").isEmpty());

    // The stand-in refuses a person without the practice-settings right: neither stored nor linked.
    PictureDevice desk(addPracticeUser(practice.officeId, u"receptionist"_qs));
    // The file is a valid PNG with a matching extension, so the refusal below comes from the
    // missing right and not from the file.
    desk.nextPick = PickedImage{png, u"png"_qs};
    EXPECT_FALSE(await(desk.pictures->pickAndUploadImage(practice.officeId)));
    EXPECT_TRUE(column(practice.officeId, "image_url").isEmpty());
    EXPECT_EQ(officeFolderObjects(practice.officeId), 0);
}

TEST(OfficePicturesItest, TheTilesToastTheirOutcomeOnlyForThePracticeSettingsRight) {
    const Practice practice = createPractice(u"Praxis Kacheln"_qs);
    PictureDevice d(practice.adminEmail);
    auto vm = d.practiceScreen(OfficePermissions::admin());

    d.nextPick = PickedImage{solidPng(QSize(30, 30), Qt::darkRed), u"png"_qs};
    await(vm->pickAndUpload(OfficePicture::image));
    // With no pick set, the next upload is a cancelled one.
    d.nextPick.reset();
    await(vm->pickAndUpload(OfficePicture::invoiceLogo));
    // The complete lists are compared, so an additional toast from either upload would fail the
    // test as well.
    EXPECT_EQ(d.toasts.of(u"info"_qs), QStringList{u"Bild hochgeladen."_qs});
    EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList{u"Logo konnte nicht hochgeladen werden."_qs}) << "a cancelled pick";
    // The new picture shows once the changed row comes back.
    await(d.sync.office.initialLoadFromRemote());
    EXPECT_TRUE(spinUntil([&] { return !vm->state().picture().value(u"imageUrl"_qs).toString().isEmpty(); }));

    // Without the right the tiles ask for no file.
    const int picks = d.picks;
    // This second screen shares the device's pictures and therefore its pick counter. Only the
    // rights passed in differ, so an unchanged count shows that the view model itself stopped the
    // upload.
    auto reception = d.practiceScreen(OfficePermissions::resolve(UserRole::receptionist, std::nullopt));
    await(reception->pickAndUpload(OfficePicture::image));
    EXPECT_EQ(d.picks, picks);

    // The edit screen: the typed texts stay, the record is read again from the cache.
    auto permissions = Stream<OfficePermissions>::replaying();
    permissions.add(OfficePermissions::admin());
    OfficeDetailViewModel::Dependencies deps;
    deps.permissions = permissions;
    deps.pictures = d.pictures;
    deps.office = d.sync.office.observeOffice();
    deps.toast = &d.toasts;
    OfficeDetailViewModel edit(*await(d.local.db->officeDao().getOfficeById(practice.officeId)), std::nullopt, std::move(deps));
    edit.attachContext(&d.screen);
    // Typed before the upload, so that there is an unsaved text for the re-read record to
    // overwrite if the form did not protect it.
    edit.form()->field(OfficeDetailField::city).setText(u"Neustadt"_qs);
    d.nextPick = PickedImage{solidPng(QSize(30, 30), Qt::darkBlue), u"png"_qs};
    await(edit.pickAndUpload(OfficePicture::invoiceLogo));
    // The earlier upload's toast is still in the list, hence the last one.
    EXPECT_EQ(d.toasts.of(u"info"_qs).last(), u"Logo hochgeladen."_qs);
    EXPECT_EQ(edit.form()->field(OfficeDetailField::city).text(), u"Neustadt"_qs);
    EXPECT_TRUE(edit.hasUnsavedChanges());
}

}  // namespace
}  // namespace halvex
