/*
 * Keeps the media of one patient together with the index of the one shown, and turns them into
 * page values for QML. The media stream replaces the list, and the index is pulled back when the
 * list gets shorter. While a page view is attached, moves are sent to it as signals and the index
 * follows when it is reported back; without one the index is set directly. Deleting and renaming
 * first ask in a dialog, then await the service. Since the view model may vanish at each
 * suspension, they check a guard before touching it again.
 */
#include "ui/office/screens/patients/detail/patientdetail/images/patient_image_viewer_view_model.h"

#include "data/di/service_registry.h"
#include "data/services/patient_image/patient_image_service.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/theme/material_theme.h"
#include "ui/shared/views/standard_dialogs.h"
#include "utils/date_time_formatting.h"

#include <algorithm>

namespace halvex {

namespace {

// Compares field by field, so a change of title or URL alone makes two entries differ. State
// equality builds on this, as does the search for the renamed medium.
bool sameMedium(const PatientImage& a, const PatientImage& b) {
    return a.id == b.id && a.officeId == b.officeId && a.patientId == b.patientId && a.createdAt == b.createdAt &&
           a.title == b.title && a.note == b.note && a.imagePath == b.imagePath && a.imageUrl == b.imageUrl &&
           a.mediaType == b.mediaType && a.deleted == b.deleted;
}

QCoro::Task<bool> standardConfirmDelete(QString title, QString message) {
    const std::optional<bool> ok = co_await showDialogAlert({.title = title,
                                                             .message = message,
                                                             .maximumWidth = 380,
                                                             .confirmLabel = u"Löschen"_qs,
                                                             .cancelLabel = u"Abbrechen"_qs,
                                                             .destructive = true,
                                                             .confirmColor = appTheme().colors.primary});
    // A dialog closed without an answer counts as a refusal.
    co_return ok.value_or(false);
}

QCoro::Task<std::optional<QString>> standardRenameDialog(QString title, QString text) {
    // The result is shared with the callback, which holds its own reference and so never writes
    // into a finished coroutine. It stays empty when the callback does not run, which keeps
    // cancelling distinct from entering an empty text.
    auto saved = std::make_shared<std::optional<QString>>();
    co_await showTextInputDialog(title, u"Titel"_qs, text, [saved](QString entered) { *saved = entered; });
    co_return std::optional<QString>(*saved);
}

}  // namespace

// A field left unset in the changes keeps its value, whereas a set but empty image list clears the
// images. The changes arrive by value, so the list can be moved out of them.
PatientImageViewerState PatientImageViewerState::copyWith(Changes c) const {
    PatientImageViewerState out = *this;
    if (c.images) out.images = std::move(*c.images);
    if (c.currentIndex) out.currentIndex = *c.currentIndex;
    if (c.isLoading) out.isLoading = *c.isLoading;
    return out;
}

bool operator==(const PatientImageViewerState& a, const PatientImageViewerState& b) {
    // The form of std::equal with four iterators yields false for lists of different length,
    // instead of reading past the shorter one.
    return a.patientId == b.patientId && a.currentIndex == b.currentIndex && a.isLoading == b.isLoading &&
           std::equal(a.images.begin(), a.images.end(), b.images.begin(), b.images.end(), sameMedium);
}

// The stored index counts from 0 and the title from 1: index 1 of 3 images gives "Bild 2 / 3 — "
// and the local date. An index of 5 would be clamped to 2 and shown as "3 / 3". The empty list is
// handled first, because clamping needs an upper bound of at least 0.
QString patientImageViewerTitle(const PatientImageViewerState& state) {
    if (state.images.empty()) return u"Bilder / Videos"_qs;
    const int index = std::clamp(state.currentIndex, 0, int(state.images.size()) - 1);
    const PatientImage& m = state.images[std::size_t(index)];
    return (m.isVideo() ? u"Video "_qs : u"Bild "_qs) + QString::number(index + 1) + u" / "_qs +
           QString::number(state.images.size()) + u" — "_qs +
           DateTimeFormatting::formattedDate(m.createdAt.toQDateTime().toLocalTime());
}

PatientImageViewerViewModel::Dependencies PatientImageViewerViewModel::registryDependencies() {
    auto& registry = ServiceRegistry::instance();
    Dependencies deps;
    if (registry.isReady<PatientImageService>()) deps.images = &registry.get<PatientImageService>();
    return deps;
}

// The start index is limited to the list, so 9 with 4 images becomes 3. With an empty list it is
// kept as given, and the first list from the stream then limits it.
PatientImageViewerViewModel::PatientImageViewerViewModel(std::vector<PatientImage> initialImages, int initialIndex,
                                                         qint64 patientId, Dependencies deps, QObject* parent)
    : StateViewModel<PatientImageViewerState>(
          PatientImageViewerState{
              .patientId = patientId,
              .currentIndex = initialImages.empty() ? initialIndex
                                                    : std::clamp(initialIndex, 0, int(initialImages.size()) - 1),
              .isLoading = false},
          deps.toast, parent),
      m_deps(std::move(deps)) {
    // The images are moved only here, because the base initialiser above still reads the list's
    // size.
    setState(state().copyWith({.images = std::move(initialImages)}));
    if (m_deps.images) {
        listenTo(m_deps.images->observeImagesForPatient(patientId),
                 [this](const std::vector<PatientImage>& list) { onImagesUpdated(list); });
        (void)loadImages();
    }
}

void PatientImageViewerViewModel::dispose() {
    *m_alive = false;
    StateViewModel<PatientImageViewerState>::dispose();
}

// One load runs at a time; a further call returns at once. The await gives no list to use: loaded
// media arrive through the stream subscribed to in the constructor.
QCoro::Task<void> PatientImageViewerViewModel::loadImages() {
    if (m_inFlight || !m_deps.images) co_return;
    const OwnerGuard alive(this, m_alive);
    m_inFlight = true;
    setState(state().copyWith({.isLoading = true}));
    try {
        co_await m_deps.images->loadImagesForPatient(state().patientId);
    } catch (...) {
        // A failed refresh shows no message; the list stays as the stream has it.
    }
    // Must come before m_inFlight is reset, since that member may no longer exist after the await.
    if (!alive) co_return;
    m_inFlight = false;
    setState(state().copyWith({.isLoading = false}));
}

// Keeps the position, not the medium: if an earlier or the current one disappears, the same index
// shows its successor. With index 3 and a new list of 3, min(3, 2) gives 2. The state is set
// before the jump, so the page view already has the shorter list when it moves.
void PatientImageViewerViewModel::onImagesUpdated(const std::vector<PatientImage>& list) {
    const int old = state().currentIndex;
    const int next = list.empty() ? 0 : std::min(old, int(list.size()) - 1);
    setState(state().copyWith({.images = list, .currentIndex = next}));
    if (m_pageViewAttached && next != old) Q_EMIT jumpToPage(next);
}

void PatientImageViewerViewModel::setCurrentIndex(int index) {
    // Dropping an equal index means that a page view reporting the place it is already at causes
    // no state change.
    if (index == state().currentIndex) return;
    setState(state().copyWith({.currentIndex = index}));
}

// With a page view attached the index is not changed here; it stays old until setCurrentIndex() is
// called.
void PatientImageViewerViewModel::animateTo(int target) {
    if (target == state().currentIndex) return;
    if (m_pageViewAttached)
        Q_EMIT animateToPage(target);
    else
        setCurrentIndex(target);
}

void PatientImageViewerViewModel::goNext() {
    const int n = int(state().images.size());
    if (n == 0) return;
    // At the end nothing happens: index 4 of 5 gives 5, is clamped back to 4, and animateTo()
    // ignores a target equal to the current index. goPrevious() does the same at 0.
    animateTo(std::clamp(state().currentIndex + 1, 0, n - 1));
}

void PatientImageViewerViewModel::goPrevious() {
    const int n = int(state().images.size());
    if (n == 0) return;
    animateTo(std::clamp(state().currentIndex - 1, 0, n - 1));
}

// Works on a copy of the medium, because the stream can replace the list during the await. The
// state is not edited afterwards; the shorter list comes from the stream. An exception and a false
// result are reported alike, and after the await only locals are used.
QCoro::Task<bool> PatientImageViewerViewModel::deleteCurrentImage() {
    const auto& s = state();
    if (s.images.empty() || !m_deps.images) co_return false;
    const PatientImage image = s.images[std::size_t(std::clamp(s.currentIndex, 0, int(s.images.size()) - 1))];
    const ToastRef toasts(toast());
    QPointer<QObject> where = context();
    bool ok = false;
    try {
        ok = co_await m_deps.images->deleteImage(image);
    } catch (...) {
        ok = false;
    }
    if (ok)
        toasts->logInfo(where.data(), image.isVideo() ? u"Video gelöscht."_qs : u"Bild gelöscht."_qs);
    else
        toasts->logError(where.data(), u"Löschen fehlgeschlagen."_qs);
    co_return ok;
}

// Unlike deletion, this writes the new title into the state itself, so it shows without waiting
// for the stream. The toasts appear even if the view model is gone by then.
QCoro::Task<bool> PatientImageViewerViewModel::renameCurrentImage(QString text) {
    const auto& s = state();
    if (s.images.empty() || !m_deps.images) co_return false;
    const OwnerGuard alive(this, m_alive);
    const int index = std::clamp(s.currentIndex, 0, int(s.images.size()) - 1);
    const PatientImage image = s.images[std::size_t(index)];
    const QString title = text.trimmed();
    const ToastRef toasts(toast());
    QPointer<QObject> where = context();
    bool ok = false;
    try {
        ok = co_await m_deps.images->updateTitle(image, title);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        toasts->logError(where.data(), u"Titel konnte nicht gespeichert werden."_qs);
        co_return false;
    }
    if (alive) {
        // The list may have changed meanwhile: the medium is found again by its id.
        std::vector<PatientImage> list = state().images;
        // The entry must still equal the copy taken before the await. One that the stream has
        // meanwhile replaced, for instance with the new title already in it, is left as delivered.
        for (PatientImage& m : list)
            if (m.id == image.id && sameMedium(m, image)) m = m.copyWith({.title = title});
        setState(state().copyWith({.images = std::move(list)}));
    }
    toasts->logInfo(where.data(), u"Titel gespeichert."_qs);
    co_return true;
}

QCoro::Task<void> PatientImageViewerViewModel::deleteWithConfirmation() {
    if (state().images.empty()) co_return;
    const OwnerGuard alive(this, m_alive);
    // This reference points into the state and may dangle once the coroutine suspends, so the
    // texts derived from it are built before the dialog opens.
    const PatientImage& shown = state().images[std::size_t(std::clamp(state().currentIndex, 0, int(state().images.size()) - 1))];
    const bool video = shown.isVideo();
    const QString title = video ? u"Video löschen?"_qs : u"Bild löschen?"_qs;
    const QString message =
        video ? u"Soll dieses Video wirklich gelöscht werden?"_qs : u"Soll dieses Bild wirklich gelöscht werden?"_qs;
    const bool confirmed =
        m_deps.confirmDelete ? co_await m_deps.confirmDelete(title, message) : co_await standardConfirmDelete(title, message);
    if (!confirmed || !alive || isDisposed()) co_return;
    // Counted before the deletion: the media stream may already deliver the shorter list while the
    // deletion is still being confirmed by the service.
    const bool last = state().images.size() <= 1;
    const bool ok = co_await deleteCurrentImage();
    if (!ok || !alive || isDisposed()) co_return;
    // After the last medium the viewer closes. With more left it stays open, and onImagesUpdated()
    // corrects the index.
    if (last) {
        if (m_deps.popPage)
            m_deps.popPage(context());
        else
            popOnce(context());
    }
}

QCoro::Task<void> PatientImageViewerViewModel::renameWithDialog() {
    if (state().images.empty()) co_return;
    const OwnerGuard alive(this, m_alive);
    const PatientImage& shown = state().images[std::size_t(std::clamp(state().currentIndex, 0, int(state().images.size()) - 1))];
    const QString title = shown.isVideo() ? u"Video umbenennen"_qs : u"Bild umbenennen"_qs;
    const QString text = shown.title.value_or(QString());
    const std::optional<QString> entered =
        m_deps.renameDialog ? co_await m_deps.renameDialog(title, text) : co_await standardRenameDialog(title, text);
    // No value means the dialog was cancelled. An empty text is a valid answer and is passed on as
    // the new title.
    if (!entered || !alive || isDisposed()) co_return;
    co_await renameCurrentImage(*entered);
}

// ---- Page

PatientImageViewerPage::PatientImageViewerPage(QObject* parent) : QObject(parent) {}
PatientImageViewerPage::~PatientImageViewerPage() { dispose(); }

void PatientImageViewerPage::openRoute(QObject* router, int entryId) {
    const auto a = routeArgsOf<PatientImageViewerRouteArgs>(router, entryId);
    if (!a) return;
    open(std::make_unique<PatientImageViewerViewModel>(a->initialImages, a->initialIndex, a->patientId,
                                                       PatientImageViewerViewModel::registryDependencies()));
}

// The order matters: the attached flag and context reach the new view model first, then refresh()
// fills the pages, and the jump comes last, when the page to jump to exists.
void PatientImageViewerPage::open(std::unique_ptr<PatientImageViewerViewModel> vm) {
    if (m_vm) m_vm->dispose();
    m_vm = std::move(vm);
    connect(m_vm.get(), &StateViewModelBase::stateChanged, this, &PatientImageViewerPage::refresh);
    connect(m_vm.get(), &PatientImageViewerViewModel::animateToPage, this, &PatientImageViewerPage::animateToPage);
    connect(m_vm.get(), &PatientImageViewerViewModel::jumpToPage, this, &PatientImageViewerPage::jumpToPage);
    m_vm->setPageViewAttached(m_pageViewAttached);
    if (m_context) m_vm->attachContext(m_context);
    refresh();
    Q_EMIT openedChanged();
    if (m_pageViewAttached) Q_EMIT jumpToPage(m_vm->state().currentIndex);
}

QString PatientImageViewerPage::title() const {
    // Without a view model a default state with no images is used, which gives the neutral title
    // "Bilder / Videos".
    return m_vm ? patientImageViewerTitle(m_vm->state()) : patientImageViewerTitle({});
}

QString PatientImageViewerPage::heroTag() const {
    return u"patient_images_"_qs + QString::number(m_vm ? m_vm->state().patientId : 0);
}

// Rebuilds the page values in list order, so a page's position equals the index in the state. A
// missing URL or title becomes an empty string.
void PatientImageViewerPage::refresh() {
    if (!m_vm) return;
    QVariantList pages;
    for (const PatientImage& m : m_vm->state().images)
        pages << QVariantMap{{u"url"_qs, m.imageUrl.value_or(QString())},
                             {u"isVideo"_qs, m.isVideo()},
                             {u"title"_qs, m.title.value_or(QString())}};
    m_pages = pages;
    Q_EMIT changed();
}

void PatientImageViewerPage::attach(QObject* context) {
    m_context = context;
    if (m_vm) m_vm->attachContext(context);
}

void PatientImageViewerPage::dispose() {
    // QML may dispose the page before the destructor does so again; the check keeps the second
    // call from reaching the view model.
    if (m_vm && !m_vm->isDisposed()) m_vm->dispose();
}

// The flag is also remembered here because the page view can attach before a view model is opened;
// open() then hands it on.
void PatientImageViewerPage::setPageViewAttached(bool attached) {
    m_pageViewAttached = attached;
    if (m_vm) m_vm->setPageViewAttached(attached);
}
void PatientImageViewerPage::setCurrentIndex(int index) {
    if (m_vm) m_vm->setCurrentIndex(index);
}
void PatientImageViewerPage::goNext() {
    if (m_vm) m_vm->goNext();
}
void PatientImageViewerPage::goPrevious() {
    if (m_vm) m_vm->goPrevious();
}
void PatientImageViewerPage::deleteCurrent() {
    if (m_vm) (void)m_vm->deleteWithConfirmation();
}
void PatientImageViewerPage::renameCurrent() {
    if (m_vm) (void)m_vm->renameWithDialog();
}

}  // namespace halvex
