#include "patient_detail_screenshots.h"

#include "patient_detail_samples.h"

#include "test_support/sample_video.h"
#include "ui/office/screens/patients/detail/patientdetail/images/video_source.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QStandardPaths>

namespace halvex::screenshots {

namespace {

std::function<void(QQuickItem*)> patientDetailSetup(QString kind) {
    return [kind](QQuickItem* root) {
        auto* screen = root->findChild<QQuickItem*>(u"patientDetailScreen"_qs);
        auto* page = screen ? qobject_cast<PatientDetailPage*>(screen->property("model").value<QObject*>()) : nullptr;
        if (!page) return;
        samples::fillPatientDetailPage(*page, kind);
        page->firstFrameDrawn();
        settle(400);
    };
}

// The sample video's address plays a generated clip from a file.
void playSampleVideoFromFile() {
    const QString path = QDir::temp().filePath(u"halvex-sample-video.avi"_qs);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(test::sampleMjpegAvi(320, 240, 20, 10, QColor(60, 120, 160)));
    file.close();
    const QString local = QUrl::fromLocalFile(path).toString();
    VideoSource::setForTests(
        [local](QString url, bool) -> QCoro::Task<QString> { co_return url == samples::sampleVideoAddress() ? local : url; },
        [local](const QString& address) { return address == samples::sampleVideoAddress() || address == local; });
}

// The first visible item of that name below the root, through the item tree.
QQuickItem* itemNamed(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name && root->isVisible()) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = itemNamed(child, name)) return found;
    return nullptr;
}

std::function<void(QQuickItem*)> mediaSetup(bool list) {
    return [list](QQuickItem* root) {
        playSampleVideoFromFile();
        patientDetailSetup(u"media"_qs)(root);
        if (list) {
            if (auto* tab = itemNamed(root, u"patientImagesTab"_qs)) {
                tab->setProperty("showFilters", true);
                tab->setProperty("listView", true);
            }
        }
        settle(1500);
    };
}

std::function<void(QQuickItem*)> viewerSetup(QString kind) {
    return [kind](QQuickItem* root) {
        playSampleVideoFromFile();
        auto* screen = root->findChild<QQuickItem*>(u"patientImageViewerScreen"_qs);
        auto* page = screen ? qobject_cast<PatientImageViewerPage*>(screen->property("model").value<QObject*>()) : nullptr;
        if (!page) return;
        samples::fillPatientImageViewerPage(*page, kind);
        settle(1500);
    };
}

}  // namespace

std::vector<ScreenshotView> patientDetailScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/PatientDetailScreenPage.qml"_qs);
    std::vector<ScreenshotView> out;
    for (const char* kind : {"read", "edit", "new", "incomplete", "highlight", "private", "single", "anamnesis", "rezepte", "berichte", "nachrichten", "proposals"})
        out.push_back({u"patient_detail_"_qs + QString::fromUtf8(kind), page, patientDetailSetup(QString::fromUtf8(kind))});
    out.push_back({u"patient_media_tiles"_qs, page, mediaSetup(false)});
    out.push_back({u"patient_media_list"_qs, page, mediaSetup(true)});
    const QUrl viewer(u"qrc:/screenshots/pages/PatientImageViewerScreenPage.qml"_qs);
    out.push_back({u"patient_media_viewer_picture"_qs, viewer, viewerSetup(u"picture"_qs)});
    out.push_back({u"patient_media_viewer_video"_qs, viewer, viewerSetup(u"video"_qs)});
    return out;
}

}  // namespace halvex::screenshots
