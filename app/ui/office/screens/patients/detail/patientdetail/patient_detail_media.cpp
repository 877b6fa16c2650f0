// The media operations of the patient page: load, upload (photo, video, document), rename and delete.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_view_model.h"

#include "core/debug_log.h"
#include "core/exception_text.h"
#include "data/services/office/office_image_uploader.h"
#include "data/services/patient_image/patient_image_service.h"
#include "ui/office/screens/patients/detail/patientdetail/images/patient_media.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/views/dialog_host.h"
#include "ui/shared/views/open_file_dialog.h"
#include "ui/shared/views/standard_dialogs.h"

#include <QFileInfo>
#include <QUrl>

#include <exception>

namespace halvex {

namespace {

// The media file dialog over the dialog host: the chosen file's name and content.
QCoro::Task<std::optional<PickedMediaFile>> pickMediaFileFromDialog() {
    const std::optional<QString> path = co_await pickLocalFile(
        u"Datei auswählen"_qs, u"Bilder, Videos und PDF (*.jpg *.jpeg *.png *.gif *.webp *.heic *.heif *.mp4 *.mov *.webm "
                               u"*.avi *.pdf *.JPG *.JPEG *.PNG *.GIF *.WEBP *.HEIC *.HEIF *.MP4 *.MOV *.WEBM *.AVI *.PDF)"_qs);
    // No value means the dialog was cancelled. A file that could not be read still comes back with
    // its name but without bytes, and the upload uses this difference: it ends silently in the
    // first case and shows an error in the second.
    if (!path) co_return std::nullopt;
    PickedMediaFile file{.fileName = QFileInfo(*path).fileName()};
    if (const auto read = OfficeImageUploader::readPickedFile(*path)) file.bytes = read->bytes;
    co_return file;
}

}  // namespace

// Goes through notify so that listeners hear of both the start and the end of an upload.
void PatientDetailViewModel::setUploadingMedia(bool value) {
    isUploadingMedia = value;
    notify();
}

// Asks the service to load the patient's media; the list itself is not assigned here. A call made
// while a load is running returns at once and does not wait for that load, and a patient without
// an id has nothing to load.
QCoro::Task<void> PatientDetailViewModel::loadPatientImages() {
    const auto id = state().patientId();
    if (!id || !m_deps.images || isLoadingImages) co_return;
    // The view model may be destroyed while the coroutine is suspended. What is needed afterwards
    // is therefore copied into locals first, and members are touched again only after `alive` has
    // been checked. The other media operations follow the same pattern.
    const OwnerGuard alive(this, m_alive);
    PatientImageService* images = m_deps.images;
    QPointer<QObject> where = context();
    const ToastRef toasts(toast());
    isLoadingImages = true;
    notify();
    bool failed = false;
    try {
        co_await images->loadImagesForPatient(*id);
    } catch (...) {
        failed = true;
    }
    // Uses locals alone, so the error is reported even when the page has gone; the QPointer then
    // gives null if its object was deleted.
    if (failed) toasts->logError(where.data(), u"Bilder konnten nicht geladen werden."_qs);
    if (!alive) co_return;
    isLoadingImages = false;
    notify();
}

// Returns true once the service has deleted the medium, whatever the reload after it does. The
// image is taken by value because the coroutine still reads it after suspending, when the list it
// came from may have changed.
QCoro::Task<bool> PatientDetailViewModel::deletePatientImage(PatientImage image) {
    if (!m_deps.images) co_return false;
    const OwnerGuard alive(this, m_alive);
    QPointer<QObject> where = context();
    const ToastRef toasts(toast());
    bool ok = false;
    try {
        ok = co_await m_deps.images->deleteImage(image);
    } catch (...) {
        // An exception counts the same as a refusal by the service: both lead to the one error
        // message below.
        ok = false;
    }
    if (!ok) {
        toasts->logError(where.data(), u"Löschen fehlgeschlagen."_qs);
        co_return false;
    }
    // The reload needs the view model, the message does not. loadPatientImages catches its own
    // load errors, so a failed reload cannot turn the finished deletion into a failure.
    if (alive) co_await loadPatientImages();
    toasts->logInfo(where.data(), image.isDocument() ? u"Dokument gelöscht."_qs
                                  : image.isVideo()  ? u"Video gelöscht."_qs
                                                     : u"Bild gelöscht."_qs);
    co_return true;
}

// Success shows no message here; the reloaded list is the sign of it. Failure is reported and
// leaves the list as it was.
QCoro::Task<void> PatientDetailViewModel::updatePatientImageTitle(PatientImage image, QString title) {
    if (!m_deps.images) co_return;
    const OwnerGuard alive(this, m_alive);
    QPointer<QObject> where = context();
    const ToastRef toasts(toast());
    bool ok = false;
    try {
        // The service stores a blank title as none.
        ok = co_await m_deps.images->updateTitle(image, title.trimmed());
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        toasts->logError(where.data(), u"Titel konnte nicht gespeichert werden."_qs);
        co_return;
    }
    if (alive) co_await loadPatientImages();
}

QCoro::Task<void> PatientDetailViewModel::uploadPatientMediaFromGallery() {
    const auto id = state().patientId();
    // Checked before the dialog opens, so an unsaved patient or a running upload does not make the
    // user choose a file for nothing.
    if (!id || isUploadingMedia || !m_deps.images) co_return;
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    // A picker from the dependencies takes precedence over the real file dialog, which lets tests
    // supply a file without a window.
    std::optional<PickedMediaFile> picked =
        m_deps.pickMediaFile ? co_await m_deps.pickMediaFile() : co_await pickMediaFileFromDialog();
    if (!picked || picked->fileName.isEmpty()) co_return;
    // An empty file is treated like an unreadable one, so nothing without content reaches the
    // service.
    if (!picked->bytes || picked->bytes->isEmpty()) {
        toasts->logError(where, u"Datei konnte nicht gelesen werden."_qs);
        co_return;
    }
    if (!alive) co_return;
    // A second upload may have started while the dialog was open.
    if (isUploadingMedia) co_return;
    const QString name = picked->fileName;
    // The text after the last dot decides, in lower case: "Knie.MOV" gives "mov" and "scan.v2.pdf"
    // gives "pdf". A name without a dot gives an empty extension.
    const int dot = name.lastIndexOf(u'.');
    const QString extension = dot >= 0 ? name.mid(dot + 1).toLower() : QString();
    const bool document = extension == u"pdf";
    const bool video = isUploadVideoExtension(extension);
    // Whatever is neither a PDF nor a known video type is handled as a picture, including a name
    // without an extension. The helper sets and clears the upload flag itself, so this branch
    // leaves before the flag is set below.
    if (!document && !video) {
        co_await uploadPatientImageBytes(*picked->bytes);
        co_return;
    }

    PatientImageService* images = m_deps.images;
    const QString failure = document ? u"Dokument konnte nicht hochgeladen werden."_qs
                                     : u"Video konnte nicht hochgeladen werden."_qs;
    setUploadingMedia(true);
    std::optional<PatientImage> created;
    // Keeps the exception beyond the handler so that its text can be logged; an empty result
    // without an exception shows the same message but has nothing to log.
    std::exception_ptr error;
    try {
        if (document)
            created = co_await images->createDocument(*picked->bytes, *id, documentTitleFromFileName(name));
        else
            created = co_await images->createVideo(*picked->bytes, extension, *id);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog((document ? u"❌ uploadPatientMediaFromGallery document error: "_qs
                           : u"❌ uploadPatientMediaFromGallery video error: "_qs) + exceptionText(error, u"unbekannter Fehler"_qs));
        toasts->logError(where.data(), failure);
    } else if (!created) {
        toasts->logError(where.data(), failure);
    } else {
        // The flag is still set during this reload, so a new upload can't start until the list has
        // been asked for again.
        if (alive) co_await loadPatientImages();
        toasts->logInfo(where.data(), document ? u"Dokument hochgeladen."_qs : u"Video hochgeladen."_qs);
    }
    // Reached after success and after both kinds of failure, since exceptions from the service are
    // caught above; a flag left set would block further uploads on this page.
    if (alive) setUploadingMedia(false);
}

// Entry for bytes that are already at hand, such as a camera photo. It holds the check for a
// running upload, which uploadPatientImageBytes leaves to its callers.
QCoro::Task<void> PatientDetailViewModel::uploadPatientImageFromBytes(QByteArray bytes) {
    if (isUploadingMedia) co_return;
    co_await uploadPatientImageBytes(std::move(bytes));
}

// Shared last step for pictures from both entries. It doesn't look at the upload flag, so a new
// caller has to check it directly beforehand, with no suspension in between.
QCoro::Task<void> PatientDetailViewModel::uploadPatientImageBytes(QByteArray bytes) {
    const auto id = state().patientId();
    if (!id || !m_deps.images) co_return;
    const OwnerGuard alive(this, m_alive);
    PatientImageService* images = m_deps.images;
    QPointer<QObject> where = context();
    const ToastRef toasts(toast());
    setUploadingMedia(true);
    std::optional<PatientImage> created;
    try {
        created = co_await images->createImage(std::move(bytes), *id);
    } catch (...) {
        created.reset();
    }
    if (!created) {
        toasts->logError(where.data(), u"Bild konnte nicht hochgeladen werden."_qs);
    } else {
        if (alive) co_await loadPatientImages();
        toasts->logInfo(where.data(), u"Bild hochgeladen."_qs);
    }
    if (alive) setUploadingMedia(false);
}

}  // namespace halvex

namespace halvex {

namespace {

// Stands in when the dependencies bring no rename dialog. The delete button is added only on
// request, and an answer that neither callback touched means the dialog was closed without a
// choice.
QCoro::Task<MediaRenameAnswer> standardRenameDialog(QString title, QString text, bool withDelete) {
    // Shared with the dialog's callbacks, so they write to valid memory however long the dialog
    // keeps them.
    auto answer = std::make_shared<MediaRenameAnswer>();
    std::optional<DialogExtraAction> extra;
    if (withDelete) extra = DialogExtraAction{.label = u"Löschen"_qs, .icon = 0xE872, .action = [answer] { answer->remove = true; }};
    co_await showTextInputDialog(title, u"Titel"_qs, text, [answer](QString entered) { answer->save = entered; },
                                 std::move(extra));
    co_return MediaRenameAnswer(*answer);
}

// A free coroutine that takes the guard and the image as parameters, which are copied into its own
// frame. It can therefore go on after the lambda that started it has been destroyed; a coroutine
// lambda would lose its captures with the closure.
QCoro::Task<bool> confirmAndDeleteFor(OwnerGuard<PatientDetailViewModel> self, PatientImage image) {
    if (!self) co_return false;
    co_return co_await self->confirmAndDeletePatientImage(std::move(image));
}

QCoro::Task<bool> standardDeleteConfirm() {
    const std::optional<bool> ok = co_await showDialogAlert({.title = u"Wirklich löschen?"_qs,
                                                             .message = u"Die Datei wird endgültig aus der Akte entfernt."_qs,
                                                             .maximumWidth = 380,
                                                             .confirmLabel = u"Löschen"_qs,
                                                             .cancelLabel = u"Abbrechen"_qs,
                                                             .destructive = true});
    // Closing the dialog without choosing gives no value and counts as a refusal, so deletion
    // needs an explicit yes.
    co_return ok.value_or(false);
}

}  // namespace

// Takes the index in the full, unfiltered list. An index outside it does nothing, so a tap that
// arrives after the list has shrunk is harmless.
void PatientDetailViewModel::openPatientImage(int fullIndex) {
    if (fullIndex < 0 || fullIndex >= int(patientImages.size())) return;
    // A copy, because the callbacks below keep it while the viewer is open and the list may be
    // reloaded meanwhile.
    const PatientImage image = patientImages[std::size_t(fullIndex)];
    if (image.isDocument()) {
        const QString url = image.imageUrl.value_or(QString());
        if (url.isEmpty()) return;
        const QString title = image.title.value_or(QString()).trimmed();
        PdfViewerRouteArgs args{.imageUrl = url, .title = title.isEmpty() ? u"Dokument"_qs : title};
        // Rename and delete are offered for a stored patient only. The viewer may outlive this
        // view model, so both actions hold a guard instead of a plain `this`.
        if (state().stored()) {
            OwnerGuard<PatientDetailViewModel> self(this);
            args.onRename = Action{[self, image] {
                // The task is started and not awaited, as the action has no result to return.
                // `false` leaves the delete button out of the dialog, since the viewer gets its
                // own delete action.
                if (self) (void)self->renamePatientImage(image, false);
            }};
            args.onDelete = AsyncAnswer{[self, image]() { return confirmAndDeleteFor(self, image); }};
        }
        navigateTo(routeTo(std::move(args)));
        return;
    }
    const auto id = state().patientId();
    if (!id) return;
    navigateTo(routeTo(PatientImageViewerRouteArgs{.patientId = *id, .initialIndex = fullIndex, .initialImages = patientImages}));
}

// One dialog for renaming and deleting. It merely reports the wish to delete; the confirmation
// follows once it has closed, so deleting takes two deliberate steps.
QCoro::Task<void> PatientDetailViewModel::managePatientImage(int fullIndex) {
    if (!state().stored() || fullIndex < 0 || fullIndex >= int(patientImages.size())) co_return;
    const PatientImage image = patientImages[std::size_t(fullIndex)];
    OwnerGuard<PatientDetailViewModel> self(this);
    const bool remove = co_await renamePatientImage(image, true);
    // While the dialog was open the view model may have been destroyed, or disposed but still in
    // memory; either ends the operation before the second dialog.
    if (remove && self && !self->isDisposed()) co_await self->confirmAndDeletePatientImage(image);
}

QCoro::Task<bool> PatientDetailViewModel::renamePatientImage(PatientImage image, bool withDelete) {
    OwnerGuard<PatientDetailViewModel> self(this);
    const QString title = mediaKindLabel(image), text = image.title.value_or(QString());
    const MediaRenameAnswer answer = m_deps.mediaRenameDialog ? co_await m_deps.mediaRenameDialog(title, text, withDelete)
                                                              : co_await standardRenameDialog(title, text, withDelete);
    if (!self) co_return false;
    // An entered title is saved before the wish to delete is returned. An answer without one
    // leaves the stored title alone, whereas an entered blank is passed on to clear it.
    if (answer.save) co_await updatePatientImageTitle(image, *answer.save);
    // Masked with `withDelete`, so a caller that offered no delete button can't be told to delete.
    co_return withDelete && answer.remove;
}

QCoro::Task<bool> PatientDetailViewModel::confirmAndDeletePatientImage(PatientImage image) {
    OwnerGuard<PatientDetailViewModel> self(this);
    const bool confirmed = m_deps.mediaDeleteConfirm ? co_await m_deps.mediaDeleteConfirm() : co_await standardDeleteConfirm();
    // False covers a refusal, a page that has gone and a failed deletion alike; a caller learns
    // only whether the medium was deleted.
    if (!confirmed || !self) co_return false;
    co_return co_await deletePatientImage(image);
}

}  // namespace halvex
