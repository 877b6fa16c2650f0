/*
 * Builds the views of the appointment page and the report page. An appointment setup fixes the
 * clock, hands the page a filler for the chosen sample kind, starts the switcher with the sample
 * appointment and, if asked, selects a tab by its kind. The order matters: clock and filler are in
 * place before the switcher starts, and the tabs are read only after the page has settled. A
 * report setup finds the page's model and opens a sample in it.
 */
#include "appointment_detail_screenshots.h"

#include "appointment_detail_samples.h"
#include "report_samples.h"

#include "core/clock.h"

#include <QQuickItem>

namespace halvex::screenshots {

// Callable from QML, hence the plain QObject and QVariant parameters. An object that is not an
// AppointmentDetailPage is ignored; otherwise the kind given at construction selects the sample,
// and the appointment passes on its id.
void AppointmentDetailFiller::fill(QObject* page, const QVariant& appointment) {
    auto* p = qobject_cast<AppointmentDetailPage*>(page);
    if (!p) return;
    const auto a = appointment.value<AppointmentWithDetails>();
    samples::fillAppointmentDetailPage(*p, m_kind, a.appointment.id);
}

namespace {

// An empty `tab` leaves the page on the tab it opens with.
std::function<void(QQuickItem*)> appointmentSetup(QString kind, QString tab = {}) {
    return [kind, tab](QQuickItem* root) {
        // A Wednesday morning, so that the day and the prescription lie around the shown appointment.
        Clock::setSource([] { return Timestamp::localFromParts(QDate(2026, 3, 11), QTime(9, 20)); });
        // The clock source is shared by the whole program and outlives this setup, so it is
        // cleared when the page goes, or later views would run on the fixed time.
        QObject::connect(root, &QObject::destroyed, [] { Clock::setSource({}); });
        // Parented to root, so the filler lives exactly as long as the page that holds it in its
        // property.
        root->setProperty("filler", QVariant::fromValue<QObject*>(new AppointmentDetailFiller(kind, root)));
        auto* switcher = root->findChild<QQuickItem*>(u"appointmentDetailSwitcher"_qs);
        if (!switcher) return;
        const auto a = samples::sampleDetailAppointment(kind);
        // A sample without an id is started with id 0.
        const QVariantMap target{{u"id"_qs, QVariant(a.appointment.id.value_or(0))}, {u"appointment"_qs, QVariant::fromValue(a)}};
        QMetaObject::invokeMethod(switcher, "start", Q_ARG(QVariant, QVariant(target)));
        settle(200);
        if (!tab.isEmpty()) {
            auto* content = switcher->findChild<QQuickItem*>(u"appointmentDetailContent"_qs);
            auto* detail = content ? content->findChild<QQuickItem*>(u"detailScreen"_qs) : nullptr;
            auto* page = content ? qobject_cast<AppointmentDetailPage*>(content->property("model").value<QObject*>()) : nullptr;
            if (detail && page) {
                const QVariantList tabs = page->page().value(u"tabs"_qs).toList();
                // The position of a tab depends on which tabs the page lists for this appointment,
                // so it is searched by kind. If "reports" is the third entry, i is 2, and that
                // index goes both to the view's selection and to the page model. A kind that is
                // not listed changes nothing.
                for (int i = 0; i < tabs.size(); ++i)
                    if (tabs[i].toMap().value(u"kind"_qs).toString() == tab) {
                        if (auto* selection = detail->property("selection").value<QObject*>())
                            QMetaObject::invokeMethod(selection, "select", Q_ARG(QVariant, i));
                        page->setActiveTab(i);
                    }
            }
        }
        settle(500);
    };
}

}  // namespace

std::vector<ScreenshotView> appointmentDetailScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/AppointmentDetailScreenPage.qml"_qs);
    std::vector<ScreenshotView> out;
    // The kind serves as sample name and as suffix: "planned" gives the view
    // "appointment_detail_planned".
    for (const char* kind : {"planned", "pastPlanned", "requested", "canceled", "invoiced", "heilpraktiker", "deleted"})
        out.push_back({u"appointment_detail_"_qs + QString::fromUtf8(kind), page, appointmentSetup(QString::fromUtf8(kind))});
    out.push_back({u"appointment_detail_prescription"_qs, page, appointmentSetup(u"planned"_qs, u"prescription"_qs)});
    out.push_back({u"appointment_detail_orphan"_qs, page, appointmentSetup(u"orphan"_qs, u"prescription"_qs)});
    out.push_back({u"appointment_detail_reports"_qs, page, appointmentSetup(u"firstVisit"_qs, u"reports"_qs)});
    out.push_back({u"appointment_detail_images"_qs, page, appointmentSetup(u"images"_qs, u"media"_qs)});
    out.push_back({u"appointment_detail_images_empty"_qs, page, appointmentSetup(u"none"_qs, u"media"_qs)});
    out.push_back({u"appointment_detail_heilpraktiker_items"_qs, page, appointmentSetup(u"heilpraktiker"_qs, u"heilpraktiker"_qs)});
    const QUrl report(u"qrc:/screenshots/pages/ReportScreenPage.qml"_qs);
    // Capturing the bare pointer is sound because string literals live as long as the program,
    // while the setup runs after this loop has ended.
    for (const char* kind : {"empty", "draft", "ai"})
        out.push_back({u"report_"_qs + QString::fromLatin1(kind), report, [kind](QQuickItem* root) {
                           auto* screen = root->findChild<QQuickItem*>(u"reportScreen"_qs);
                           if (auto* p = screen ? qobject_cast<ReportPage*>(screen->property("model").value<QObject*>()) : nullptr)
                               samples::openSampleReport(*p, QString::fromLatin1(kind));
                           settle(500);
                       }});
    return out;
}

}  // namespace halvex::screenshots
