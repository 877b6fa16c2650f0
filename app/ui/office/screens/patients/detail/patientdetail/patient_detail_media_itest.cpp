// The media tab and the media viewer against the stand-in: photos, videos and documents stored as the
// media services store them, opened by their index in the full list, renamed and deleted.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_itest_device.h"

#include "data/crypto/file_crypto.h"
#include "test_support/png_images.h"
#include "ui/office/screens/patients/detail/patientdetail/images/patient_image_viewer_view_model.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using Device = PatientDetailDevice;

// The size is chosen by the caller so that a test can predict the result of scaling.
QByteArray mediaPng(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(20, 120, 140));
    g.setColorAt(1, QColor(230, 180, 90));
    painter.fillRect(image.rect(), g);
    // Painting has to end before the image is encoded, as the painter still holds it until then.
    painter.end();
    return encodePng(image);
}

QByteArray onePagePdf() {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(200, 200, u"Befund"_qs);
    // Ending the painter completes the PDF in the buffer; bytes taken earlier would be an
    // unfinished document.
    painter.end();
    return out;
}

QString storedContentType(const QString& path) {
    return sql(u"SELECT content_type FROM stand_in.storage_object WHERE bucket = 'images' AND path = '%1'"_qs.arg(path));
}

// A stored patient with an open view model whose three media dialogs are answered from the fields
// below. A test sets a field, calls the operation and checks the outcome, with no window involved.
struct MediaPatient {
    // Declared first and so destroyed last: the view model uses the device's services until its
    // own end.
    Device d;
    qint64 patientId = 0;
    std::unique_ptr<PatientDetailViewModel> vm;
    std::optional<PickedMediaFile> nextFile;
    MediaRenameAnswer renameAnswer;
    std::vector<QString> renameTitles;
    bool confirmDelete = true;

    explicit MediaPatient(const QString& practice) : d(practice) {
        // Therapist and patient are written to the backend before load, which then brings both
        // into the cache that `cached` reads.
        addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
        patientId = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
        d.load();
        auto deps = d.deps();
        deps.pickMediaFile = [this]() -> QCoro::Task<std::optional<PickedMediaFile>> {
            // Reads the field at the moment of the call and leaves it unchanged, so an upload
            // started directly reuses the last file unless the test resets it.
            co_return std::optional<PickedMediaFile>(nextFile);
        };
        deps.mediaRenameDialog = [this](QString title, QString, bool) -> QCoro::Task<MediaRenameAnswer> {
            // Records the heading the page chose, which shows what kind of medium it took the
            // entry for.
            renameTitles.push_back(title);
            co_return MediaRenameAnswer(renameAnswer);
        };
        deps.mediaDeleteConfirm = [this]() -> QCoro::Task<bool> { co_return bool(confirmDelete); };
        const std::optional<Patient> stored = d.cached(patientId);
        EXPECT_TRUE(stored);
        vm = std::make_unique<PatientDetailViewModel>(PatientWithDetails{.patient = *stored}, false, std::nullopt,
                                                      std::nullopt, deps);
        vm->attachContext(&d.screen);
        // The view model starts a media load of its own. Until that has ended, the reload after an
        // upload would return at once, so the tests begin with no load running.
        Device::settle(*vm);
    }
    // Goes the whole way of a gallery upload and returns when it has ended, successful or not; the
    // callers check messages and list themselves.
    void upload(const QString& name, const QByteArray& bytes) {
        nextFile = PickedMediaFile{.fileName = name, .bytes = bytes};
        await(vm->uploadPatientMediaFromGallery());
    }
    // The list follows the cache and may change a little after the awaited call, so this polls for
    // exactly `n` entries for up to 10 seconds and gives false on timeout.
    bool hasMedia(std::size_t n) {
        return spinUntil([&] { return vm->patientImages.size() == n; }, 10000);
    }
    // Returns the first match in list order, or null. The pointer leads into the view model's list
    // and is valid only until that list changes.
    const PatientImage* byKind(const QString& type) const {
        for (const PatientImage& m : vm->patientImages)
            if (m.mediaType == type) return &m;
        return nullptr;
    }
};

TEST(PatientMediaTabITest, PhotosVideosAndDocumentsAreStoredAsTheMediaServicesStoreThem) {
    MediaPatient p(u"Praxis Medien Hochladen"_qs);
    PatientDetailViewModel& vm = *p.vm;

    // A camera photo: scaled to 1600 px on the longer side, JPEG, enciphered in the bucket.
    await(vm.uploadPatientImageFromBytes(mediaPng(3200, 1200)));
    // Compares the whole list of info messages, so a second message would fail the test as well.
    EXPECT_EQ(p.d.toasts.of(u"info"_qs), QStringList{u"Bild hochgeladen."_qs});
    ASSERT_TRUE(p.hasMedia(1));
    // Copied, since the uploads further down replace the list this entry comes from.
    const PatientImage photo = vm.patientImages[0];
    const auto stored = storedImageObject(photo.imagePath);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(FileCrypto::isEncrypted(*stored));
    QBuffer plain;
    plain.setData(FileCrypto::instance().decrypt(*stored));
    plain.open(QIODevice::ReadOnly);
    QImageReader reader(&plain);
    // The reader gets bytes without a file name, so the format comes from the content. The width
    // of 3200 is halved to 1600, and the height of 1200 therefore becomes 600.
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(1600, 600));
    EXPECT_TRUE(photo.imagePath.endsWith(u".jpg"_qs));

    // A video by its file name: stored as it came, a mov as video/quicktime.
    const QByteArray clip = QByteArrayLiteral("\x00\x00\x00\x14" "ftypqt   Kniebeuge");
    p.upload(u"Knie.MOV"_qs, clip);
    EXPECT_TRUE(p.d.toasts.has(u"info"_qs, u"Video hochgeladen."_qs));
    ASSERT_TRUE(p.hasMedia(2));
    const PatientImage* video = p.byKind(u"video"_qs);
    ASSERT_TRUE(video);
    // The upper-case extension of the file name has become lower case on its way to the path.
    EXPECT_TRUE(video->imagePath.endsWith(u".mov"_qs));
    EXPECT_EQ(storedContentType(video->imagePath), u"video/quicktime"_qs);
    // Equal to the input byte for byte: unlike the photo above, the video is stored without
    // encryption.
    EXPECT_EQ(storedImageObject(video->imagePath), clip);

    // A PDF: titled after the file, enciphered, media type "document".
    p.upload(u"Befund.PDF"_qs, onePagePdf());
    EXPECT_TRUE(p.d.toasts.has(u"info"_qs, u"Dokument hochgeladen."_qs));
    ASSERT_TRUE(p.hasMedia(3));
    const PatientImage* document = p.byKind(u"document"_qs);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->title, u"Befund"_qs);
    EXPECT_TRUE(document->imagePath.endsWith(u".pdf"_qs));
    // Asks the database too, as the view model's list alone would not show what was written there.
    EXPECT_EQ(sql(u"SELECT media_type FROM public.patient_images WHERE id = %1"_qs.arg(*document->id)), u"document"_qs);

    // A photo that does not decode (HEIC) goes up unchanged; an unreadable file goes nowhere.
    const QByteArray heic = QByteArrayLiteral("\x00\x00\x00\x18" "ftypheic kein Bild");
    // This extension is neither PDF nor video, so the file takes the picture route, where the
    // upload has to cope with bytes it cannot decode.
    p.upload(u"Foto.heic"_qs, heic);
    ASSERT_TRUE(p.hasMedia(4));
    // The list is sorted newest first, so the upload just made stands at index 0.
    const PatientImage newest = vm.patientImages[0];
    EXPECT_EQ(FileCrypto::instance().decrypt(storedImageObject(newest.imagePath).value_or(QByteArray())), heic);
    // The file has a name, so it isn't taken for a cancelled dialog; the check for empty bytes
    // stops it with a message.
    p.upload(u"Leer.jpg"_qs, QByteArray());
    EXPECT_TRUE(p.d.toasts.has(u"error"_qs, u"Datei konnte nicht gelesen werden."_qs));
    p.nextFile.reset();  // cancelled
    await(vm.uploadPatientMediaFromGallery());
    EXPECT_TRUE(p.hasMedia(4));

    // One upload at a time: a camera photo while a gallery upload runs does nothing.
    p.nextFile = PickedMediaFile{.fileName = u"Zweites.png"_qs, .bytes = mediaPng(40, 30)};
    // Started but not awaited, so that the second call can be made while this one is under way.
    auto running = vm.uploadPatientMediaFromGallery();
    EXPECT_TRUE(spinUntil([&] { return vm.isUploadingMedia; }, 5000));
    // Returns at the flag check without a message or an upload. The flag has to be seen set first,
    // or this call could win the race and be the one that uploads.
    await(vm.uploadPatientImageFromBytes(mediaPng(40, 30)));
    await(std::move(running));
    EXPECT_FALSE(vm.isUploadingMedia);
    EXPECT_TRUE(p.hasMedia(5));
    EXPECT_TRUE(spinUntil([&] { return vm.patientImages.size() == 5u; }, 20000)) << vm.patientImages.size();
    // Four media from before plus the gallery upload make five. Counting rows in the database
    // would reveal a sixth that the list had not yet received.
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.patient_images WHERE patient_id = %1"_qs.arg(p.patientId)), u"5"_qs);
}

TEST(PatientMediaTabITest, MediaOpenByTheirFullListIndexAndAreRenamedAndDeleted) {
    MediaPatient p(u"Praxis Medien Verwalten"_qs);
    PatientDetailViewModel& vm = *p.vm;
    // Uploaded first, so the document ends up behind the two later pictures, at index 2.
    p.upload(u"Arztbrief.pdf"_qs, onePagePdf());
    await(vm.uploadPatientImageFromBytes(mediaPng(60, 40)));
    await(vm.uploadPatientImageFromBytes(mediaPng(60, 40)));
    ASSERT_TRUE(p.hasMedia(3));
    ASSERT_TRUE(vm.patientImages[2].isDocument());  // newest first

    // A picture opens the viewer at its index in the full list, with the whole list.
    vm.openPatientImage(1);
    ASSERT_EQ(p.d.routes.size(), 1u);
    EXPECT_EQ(p.d.routes[0].name, u"PatientImageViewerRoute"_qs);
    const auto* viewer = p.d.routes[0].args->as<PatientImageViewerRouteArgs>();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->initialIndex, 1);
    EXPECT_EQ(viewer->patientId, p.patientId);
    // The full list travels with the index; with the pictures alone there would be two entries and
    // the index could point to another medium.
    EXPECT_EQ(viewer->initialImages.size(), 3u);

    // A document opens in the PDF viewer, whose delete asks first and reports the outcome.
    vm.openPatientImage(2);
    ASSERT_EQ(p.d.routes.size(), 2u);
    const auto* pdf = p.d.routes[1].args->as<PdfViewerRouteArgs>();
    ASSERT_TRUE(pdf);
    // The title was taken from the file name at upload and is passed on to the viewer, so its
    // fallback is not used.
    EXPECT_EQ(pdf->title, u"Arztbrief"_qs);
    EXPECT_EQ(pdf->imageUrl, vm.patientImages[2].imageUrl.value_or(QString()));
    ASSERT_TRUE(pdf->onRename && pdf->onDelete);
    p.confirmDelete = false;
    // Runs the action as the viewer would: a refused confirmation gives false and leaves the
    // document, and the same action can be run again afterwards.
    EXPECT_FALSE(await(pdf->onDelete.run()));
    p.confirmDelete = true;
    EXPECT_TRUE(await(pdf->onDelete.run()));
    EXPECT_TRUE(p.d.toasts.has(u"info"_qs, u"Dokument gelöscht."_qs));
    ASSERT_TRUE(p.hasMedia(2));

    // Renaming: the entered text trimmed; blanks only clear the title.
    p.renameAnswer = {.save = u"  Knie links "_qs};
    await(vm.managePatientImage(0));
    // One dialog so far, headed by the kind of the medium at index 0, a picture.
    EXPECT_EQ(p.renameTitles, std::vector<QString>{u"Bild"_qs});
    ASSERT_TRUE(spinUntil([&] { return vm.patientImages[0].title == u"Knie links"_qs; }, 10000));
    // Blanks are an entered title, unlike an answer without `save`: they are trimmed to an empty
    // text and written, which removes "Knie links".
    p.renameAnswer = {.save = u"   "_qs};
    await(vm.renamePatientImage(vm.patientImages[0], false));
    EXPECT_TRUE(spinUntil([&] { return vm.patientImages[0].title.value_or(QString()).isEmpty(); }, 10000));

    // A long press's "Löschen" asks, then deletes.
    p.renameAnswer = {.remove = true};
    p.confirmDelete = false;
    await(vm.managePatientImage(1));
    // The refused confirmation leaves both pictures, although the first dialog had already asked
    // for deletion.
    EXPECT_EQ(vm.patientImages.size(), 2u);
    p.confirmDelete = true;
    await(vm.managePatientImage(1));
    EXPECT_TRUE(p.d.toasts.has(u"info"_qs, u"Bild gelöscht."_qs));
    EXPECT_TRUE(p.hasMedia(1));
    // Checked once for the whole test, so a failed step that merely showed a message is noticed
    // too; the joined messages appear in the output.
    EXPECT_TRUE(p.d.toasts.of(u"error"_qs).isEmpty()) << p.d.toasts.of(u"error"_qs).join(u", "_qs).toStdString();
}

TEST(PatientMediaTabITest, ADocumentWithoutAddressDoesNothingAndAnUnsavedPatientCannotUpload) {
    Device d(u"Praxis Medien Ohne"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    d.load();
    // A new patient has no id, and both upload entries stop at that before they set the flag or
    // show a message.
    auto vm = d.open(std::nullopt);
    await(vm->uploadPatientMediaFromGallery());  // no file dialog: it would wait here for a choice
    await(vm->uploadPatientImageFromBytes(mediaPng(20, 20)));
    EXPECT_FALSE(vm->isUploadingMedia);
    EXPECT_TRUE(d.toasts.shown.empty());
    // Counted over the whole office, since there is no patient id to ask for.
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.patient_images WHERE office_id = %1"_qs.arg(d.practice.officeId)), u"0"_qs);

    // Puts a document without an `imageUrl` straight into the list. Index 0 stops at the empty
    // address, and index 5 lies outside the list of one, so no route is recorded.
    vm->patientImages = {PatientImage{.id = 1, .imagePath = u"x.pdf"_qs, .mediaType = u"document"_qs}};
    vm->openPatientImage(0);
    vm->openPatientImage(5);
    EXPECT_TRUE(d.routes.empty());
}

TEST(PatientImageViewerITest, TheViewerFollowsDeletionsClampsItsIndexAndClosesAfterTheLast) {
    MediaPatient p(u"Praxis Medien Betrachter"_qs);
    // Awaited one after the other, because an upload begun during another would be dropped. The
    // widths from 30 to 34 make five different pictures.
    for (int i = 0; i < 5; ++i) await(p.vm->uploadPatientImageFromBytes(mediaPng(30 + i, 20)));
    ASSERT_TRUE(p.hasMedia(5));
    // The order before any deletion, used below to tell by id which picture moved up.
    const std::vector<PatientImage> start = p.vm->patientImages;

    int pops = 0;
    QString renameTitle;
    RecordingToasts& toasts = p.d.toasts;
    // Begins at index 1, the second of five. It gets its own dialogs and its own counter for
    // closing, apart from the page's.
    PatientImageViewerViewModel viewer(start, 1, p.patientId,
                                       {.images = p.d.images.get(),
                                        .toast = &toasts,
                                        .popPage = [&](QObject*) { ++pops; },
                                        .confirmDelete = [](QString, QString) -> QCoro::Task<bool> { co_return true; },
                                        .renameDialog = [&](QString title, QString) -> QCoro::Task<std::optional<QString>> {
                                            renameTitle = title;
                                            // Answers with blanks, so the rename further down
                                            // clears the title instead of cancelling.
                                            co_return u"   "_qs;
                                        }});
    viewer.attachContext(&p.d.screen);
    ASSERT_TRUE(spinUntil([&] { return !viewer.state().isLoading; }, 10000));

    // Deleting the second of five keeps position 2, which now shows the former third.
    await(viewer.deleteWithConfirmation());
    EXPECT_TRUE(toasts.has(u"info"_qs, u"Bild gelöscht."_qs));
    ASSERT_TRUE(spinUntil([&] { return viewer.state().images.size() == 4; }, 10000));
    EXPECT_EQ(viewer.state().currentIndex, 1);
    // With the entry at index 1 gone, the former index 2 has moved up into its place while the
    // index stayed the same.
    EXPECT_EQ(viewer.state().images[1].id, start[2].id);

    // With the page view attached, a list that shrinks under the index jumps to the new last page.
    QSignalSpy jumps(&viewer, &PatientImageViewerViewModel::jumpToPage);
    viewer.setPageViewAttached(true);
    // The last of the four remaining pictures. Deleting it leaves three, so index 3 lies past the
    // end and is pulled back to 2.
    viewer.setCurrentIndex(3);
    await(viewer.deleteWithConfirmation());
    ASSERT_TRUE(spinUntil([&] { return viewer.state().images.size() == 3; }, 10000));
    EXPECT_EQ(viewer.state().currentIndex, 2);
    // An assertion that ends the test, because `last()` below needs at least one recorded jump.
    ASSERT_GE(jumps.count(), 1);
    EXPECT_EQ(jumps.last().at(0).toInt(), 2);
    // The title counts from one, so index 2 reads as "Bild 3 / ". These nine characters are
    // compared, and the total after them is left out.
    EXPECT_EQ(patientImageViewerTitle(viewer.state()).left(9), u"Bild 3 / "_qs);

    // Renaming with blanks only clears the title and still confirms.
    await(viewer.renameWithDialog());
    EXPECT_EQ(renameTitle, u"Bild umbenennen"_qs);
    EXPECT_TRUE(toasts.has(u"info"_qs, u"Titel gespeichert."_qs));
    EXPECT_TRUE(viewer.state().images[2].title.value_or(QString()).isEmpty());

    // The viewer closes once its last medium is gone, not before.
    await(viewer.deleteWithConfirmation());
    ASSERT_TRUE(spinUntil([&] { return viewer.state().images.size() == 2; }, 10000));
    await(viewer.deleteWithConfirmation());
    ASSERT_TRUE(spinUntil([&] { return viewer.state().images.size() == 1; }, 10000));
    // Two deletions have brought the list from three to one, and the viewer is still open; the
    // next one empties it and closes it exactly once.
    EXPECT_EQ(pops, 0);
    await(viewer.deleteWithConfirmation());
    EXPECT_EQ(pops, 1);
    ASSERT_TRUE(spinUntil([&] { return viewer.state().images.empty(); }, 10000));
    // An empty list has no valid position, and the index rests at 0 instead of going below it.
    EXPECT_EQ(viewer.state().currentIndex, 0);
    // The viewer is shut down first; then the page's own media load is given time to end before
    // the device and its services are destroyed.
    viewer.dispose();
    Device::settle(*p.vm);
}

}  // namespace
}  // namespace halvex
