#pragma once

#include "data/entities/db/patient_image.h"
#include "ui/shared/view_model/state_view_model.h"

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace halvex {

class PatientImageService;

// The media one viewer pages through and the one on display.
struct PatientImageViewerState {
    Q_GADGET
public:
    qint64 patientId = 0;
    std::vector<PatientImage> images;
    int currentIndex = 0;
    bool isLoading = false;

    struct Changes {
        std::optional<std::vector<PatientImage>> images;
        std::optional<int> currentIndex;
        std::optional<bool> isLoading;
    };
    PatientImageViewerState copyWith(Changes c) const;
    friend bool operator==(const PatientImageViewerState& a, const PatientImageViewerState& b);
};

// "Bild 2 / 5 — 03.02.2025" ("Video …" for a video); "Bilder / Videos" for an empty list.
QString patientImageViewerTitle(const PatientImageViewerState& state);

// The full-screen media viewer: starts with the caller's list at the clamped index, then follows the
// patient's local media stream (the index clamped to the new list) and refreshes from the backend once.
// Paging goes through the page view while one is attached (it animates, and its page change sets the
// index), else straight to the state.
class PatientImageViewerViewModel : public StateViewModel<PatientImageViewerState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created with its media by the viewer page.")
public:
    struct Dependencies {
        PatientImageService* images = nullptr;
        ToastService* toast = nullptr;
        // Closes the viewer (one step back); the router's pop when unset.
        std::function<void(QObject*)> popPage;
        // The delete confirmation (title, message): true to delete; the standard alert when unset.
        std::function<QCoro::Task<bool>(QString title, QString message)> confirmDelete;
        // The rename dialog (title, text): the text to save or none; the standard dialog when unset.
        std::function<QCoro::Task<std::optional<QString>>(QString title, QString text)> renameDialog;
    };
    static Dependencies registryDependencies();

    PatientImageViewerViewModel(std::vector<PatientImage> initialImages, int initialIndex, qint64 patientId,
                                Dependencies deps, QObject* parent = nullptr);

    QCoro::Task<void> loadImages();
    bool canGoNext() const { return state().currentIndex < int(state().images.size()) - 1; }
    bool canGoPrevious() const { return state().currentIndex > 0; }
    void setCurrentIndex(int index);
    void goNext();
    void goPrevious();
    // The page view reports whether it is there to animate and jump.
    void setPageViewAttached(bool attached) { m_pageViewAttached = attached; }
    bool pageViewAttached() const { return m_pageViewAttached; }

    QCoro::Task<bool> deleteCurrentImage();
    QCoro::Task<bool> renameCurrentImage(QString text);
    // The toolbar actions: confirmation or dialog first; a deletion of the last medium closes the viewer.
    QCoro::Task<void> deleteWithConfirmation();
    QCoro::Task<void> renameWithDialog();

    // The listener of the media stream: the new list, the index lowered to its end (0 when empty), and
    // a jump of the attached page view when the index changed.
    void onImagesUpdated(const std::vector<PatientImage>& list);

    void dispose() override;

Q_SIGNALS:
    // To the page view: animate to the page (250 ms, ease-out), or show it at once.
    void animateToPage(int index);
    void jumpToPage(int index);

private:
    void animateTo(int target);

    Dependencies m_deps;
    bool m_inFlight = false;
    bool m_pageViewAttached = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The QML side of the viewer: the view model from the route's arguments and the plain values the
// screen draws.
class PatientImageViewerPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* viewModel READ viewModelObject NOTIFY openedChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString heroTag READ heroTag NOTIFY changed)
    // One per medium: {url, isVideo, title}.
    Q_PROPERTY(QVariantList pages READ pages NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY changed)
    Q_PROPERTY(bool canGoPrevious READ canGoPrevious NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
public:
    explicit PatientImageViewerPage(QObject* parent = nullptr);
    ~PatientImageViewerPage() override;

    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    void open(std::unique_ptr<PatientImageViewerViewModel> vm);
    PatientImageViewerViewModel* viewModel() const { return m_vm.get(); }
    QObject* viewModelObject() const { return m_vm.get(); }

    QString title() const;
    QString heroTag() const;
    QVariantList pages() const { return m_pages; }
    int currentIndex() const { return m_vm ? m_vm->state().currentIndex : 0; }
    bool canGoNext() const { return m_vm && m_vm->canGoNext(); }
    bool canGoPrevious() const { return m_vm && m_vm->canGoPrevious(); }
    bool loading() const { return m_vm && m_vm->state().isLoading; }

    Q_INVOKABLE void attach(QObject* context);
    Q_INVOKABLE void dispose();
    Q_INVOKABLE void setPageViewAttached(bool attached);
    Q_INVOKABLE void setCurrentIndex(int index);
    Q_INVOKABLE void goNext();
    Q_INVOKABLE void goPrevious();
    Q_INVOKABLE void deleteCurrent();
    Q_INVOKABLE void renameCurrent();

Q_SIGNALS:
    void changed();
    void openedChanged();
    void animateToPage(int index);
    void jumpToPage(int index);

private:
    void refresh();

    std::unique_ptr<PatientImageViewerViewModel> m_vm;
    QPointer<QObject> m_context;
    QVariantList m_pages;
    bool m_pageViewAttached = false;
};

}  // namespace halvex
