#include "patient_detail_screenshots.h"

#include "patient_detail_samples.h"

#include <QQuickItem>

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

}  // namespace

std::vector<ScreenshotView> patientDetailScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/PatientDetailScreenPage.qml"_qs);
    std::vector<ScreenshotView> out;
    for (const char* kind : {"read", "edit", "new", "incomplete", "highlight", "private", "single", "anamnesis", "rezepte", "nachrichten", "proposals"})
        out.push_back({u"patient_detail_"_qs + QString::fromUtf8(kind), page, patientDetailSetup(QString::fromUtf8(kind))});
    return out;
}

}  // namespace halvex::screenshots
