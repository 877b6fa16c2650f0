/*
 * Builds the list of complaint views, each a name, a QML page and a setup that fills the page once
 * it is loaded. The setups find a screen by its object name, reach the C++ model through its
 * "model" property and hand it sample data, then settle so that bindings and layout can follow. A
 * screen or model that isn't found leaves the page as it was loaded.
 */
#include "complaint_screenshots.h"

#include "complaint_samples.h"
#include "ui/office/screens/patients/detail/complaints/complaints_view_model.h"
#include "ui/office/screens/patients/detail/complaints/create_complaint_view_model.h"
#include "ui/office/screens/patients/detail/shared/complaints_body_map_model.h"
#include "ui/office/screens/patients/detail/shared/body_geometry.h"

#include <QQuickItem>

namespace halvex::screenshots {

namespace {

// Gives null both when no item has that object name and when its "model" holds an object of
// another type, so callers test one pointer.
template <typename Page>
Page* pageOf(QQuickItem* root, const char* screenName) {
    auto* screen = root->findChild<QQuickItem*>(QString::fromLatin1(screenName));
    return screen ? qobject_cast<Page*>(screen->property("model").value<QObject*>()) : nullptr;
}

// The body map of the sample complaints; `pointer` "hover" or "press" points at the crossing of two
// strokes on the back.
std::function<void(QQuickItem*)> mapSetup(QString pointer) {
    // The pointer name is captured by value because the setup runs after mapSetup has returned.
    return [pointer](QQuickItem* root) {
        auto* map = root->findChild<QQuickItem*>(u"complaintsBodyMap"_qs);
        auto* model = map ? qobject_cast<ComplaintsBodyMapModel*>(map->property("model").value<QObject*>()) : nullptr;
        if (!model) return;
        model->setPatientId(12);
        model->setComplaints(samples::sampleComplaints());
        // The drawing's size is read below to place the pointer, so the map settles with its
        // complaints first.
        settle(400);
        if (pointer.isEmpty()) return;
        auto* figure = root->findChild<QQuickItem*>(u"complaintsMapDrawing"_qs);
        if (!figure) return;
        // The point is a share of the drawing, so it holds at any size: a drawing of 400 by 600
        // gives (300, 258), which mapToScene then turns into scene coordinates.
        const QPointF at = figure->mapToScene(QPointF(0.75 * figure->width(), 0.43 * figure->height()));
        // Any pointer text but "press" ends up as a hover. The QML function takes its argument as
        // a QVariant, hence the wrapping.
        QMetaObject::invokeMethod(map, pointer == u"press" ? "longPress" : "hover", Q_ARG(QVariant, QVariant(at)));
        settle(400);
    };
}

}  // namespace

std::vector<ScreenshotView> complaintScreenshotViews() {
    const QUrl list(u"qrc:/screenshots/pages/ComplaintsScreenPage.qml"_qs);
    const QUrl form(u"qrc:/screenshots/pages/CreateComplaintScreenPage.qml"_qs);
    const QUrl patient(u"qrc:/screenshots/pages/ComplaintsBodyMapPage.qml"_qs);
    std::vector<ScreenshotView> out;
    for (const char* kind : {"list", "empty"}) {
        // Capturing the pointer is enough, as it refers to a string literal that outlives the
        // loop.
        out.push_back({u"complaints_"_qs + QString::fromLatin1(kind), list, [kind](QQuickItem* root) {
                           if (auto* page = pageOf<ComplaintsPage>(root, "complaintsScreen"))
                               samples::fillComplaintsPage(*page, QString::fromLatin1(kind));
                           settle(400);
                       }});
    }
    out.push_back({u"complaint_create"_qs, form, [](QQuickItem* root) {
                       if (auto* page = pageOf<CreateComplaintPage>(root, "createComplaintScreen"))
                           samples::fillCreateComplaintPage(*page);
                       settle(400);
                   }});
    out.push_back({u"patient_complaints_map"_qs, patient, mapSetup({})});
    out.push_back({u"patient_complaints_map_hover"_qs, patient, mapSetup(u"hover"_qs)});
    out.push_back({u"patient_complaints_map_press"_qs, patient, mapSetup(u"press"_qs)});
    return out;
}

}  // namespace halvex::screenshots
