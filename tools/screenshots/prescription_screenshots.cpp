/*
 * Views of the prescription page, most of them made by prescriptionSetup, which fills the page's
 * model with a sample of one kind and can switch to another tab. Views that need more run that
 * setup first, in full, and then scroll or edit the settled page. Each lookup that fails ends the
 * setup quietly, so the picture is still taken, showing the page as far as it got.
 */
#include "prescription_screenshots.h"

#include "prescription_samples.h"

#include <QQuickItem>

#include <algorithm>

namespace halvex::screenshots {

namespace {

std::function<void(QQuickItem*)> prescriptionSetup(QString kind, int tab = 0) {
    return [kind, tab](QQuickItem* root) {
        auto* screen = root->findChild<QQuickItem*>(u"prescriptionDetailScreen"_qs);
        auto* page = screen ? qobject_cast<PrescriptionDetailPage*>(screen->property("model").value<QObject*>()) : nullptr;
        if (!page) return;
        samples::fillPrescriptionPage(*page, kind);
        settle(150);
        // Tab 0 needs no switch. For the others both the tab selection of the detail screen and
        // the page model are told, so that the two agree.
        if (tab > 0) {
            if (auto* detail = root->findChild<QQuickItem*>(u"detailScreen"_qs)) {
                auto* selection = detail->property("selection").value<QObject*>();
                if (selection) QMetaObject::invokeMethod(selection, "select", Q_ARG(QVariant, tab));
            }
            page->setActiveTab(tab);
        }
        settle(400);
    };
}

}  // namespace

std::vector<ScreenshotView> prescriptionScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/PrescriptionScreenPage.qml"_qs);
    std::vector<ScreenshotView> out;
    for (const char* kind : {"new", "newBooking", "read", "edit", "orphan", "billable", "deadlines", "history",
                             "mixedHistory", "emptyFields", "patientDiffs", "invoiced"})
        out.push_back({u"prescription_"_qs + QString::fromUtf8(kind), page, prescriptionSetup(QString::fromUtf8(kind))});
    // The statutory sections: the overview scrolled to the co-payment section.
    for (const char* kind : {"coPayment", "coPaymentCollected"})
        out.push_back({u"prescription_"_qs + QString::fromUtf8(kind), page, [kind](QQuickItem* root) {
                           // The captured kind points to a string literal, so it stays valid after
                           // the loop has ended.
                           prescriptionSetup(QString::fromUtf8(kind))(root);
                           auto* scroll = findItem(root, u"overviewScroll"_qs);
                           auto* section = findItem(root, u"gridGkvCoPayment"_qs);
                           // findItem returns visible items only, so a hidden section leaves the
                           // page unscrolled.
                           if (!scroll || !section) return;
                           // Measured against the content item, not the window, so the result
                           // doesn't depend on how far the page is scrolled already.
                           const qreal top = section->mapToItem(scroll->property("contentItem").value<QQuickItem*>(), QPointF()).y();
                           const qreal max = std::max<qreal>(0, scroll->property("contentHeight").toReal() - scroll->height());
                           // Leaves 24 pixels above the section. With top 900, content 1500 and
                           // height 600 the limit is 900 and the position 876; a top of 10 would
                           // give -14 and is raised to 0.
                           scroll->setProperty("contentY", std::clamp<qreal>(top - 24, 0, max));
                           settle(300);
                       }});
    out.push_back({u"prescription_reports"_qs, page, prescriptionSetup(u"read"_qs, 1)});
    out.push_back({u"prescription_reports_empty"_qs, page, prescriptionSetup(u"upcoming"_qs, 1)});
    out.push_back({u"prescription_notes"_qs, page, prescriptionSetup(u"read"_qs, 2)});
    out.push_back({u"prescription_notes_empty"_qs, page, prescriptionSetup(u"upcoming"_qs, 2)});
    out.push_back({u"prescription_banner_incomplete"_qs, page, prescriptionSetup(u"emptyFields"_qs)});
    // The last missing field filled in while editing: the green card stays until edit mode ends.
    out.push_back({u"prescription_banner_complete"_qs, page, [](QQuickItem* root) {
                       prescriptionSetup(u"completeBanner"_qs)(root);
                       auto* screen = root->findChild<QQuickItem*>(u"prescriptionDetailScreen"_qs);
                       auto* page = screen ? qobject_cast<PrescriptionDetailPage*>(screen->property("model").value<QObject*>()) : nullptr;
                       if (!page || !page->viewModel()) return;
                       // Typed in only after the setup has settled, so the page sees the field
                       // change from missing to filled.
                       page->viewModel()->diagnosisController.setText(u"Lumbalgie, Bewegungseinschränkung LWS"_qs);
                       settle(600);
                   }});
    return out;
}

}  // namespace halvex::screenshots
