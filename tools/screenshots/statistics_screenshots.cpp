/*
 * Builds the table of statistics and selection e-mail views, filled from sample models instead of
 * real data. setUp does the common work in a fixed order: attach the sample model, run an optional
 * action on it, select a tab, then scroll to a section. ask, mapAt and mailPage build on the same
 * idea of returning a function that runs later on the page's root. Between the steps the event
 * loop runs for a while, because bindings, layouts and answers need it before the next step can
 * read sizes or find items. Waits on a condition have an upper limit, so a view that never
 * finishes loading still gets rendered.
 */
#include "statistics_screenshots.h"

#include "statistics_samples.h"

#include <QQuickItem>

#include <algorithm>

namespace halvex::screenshots {

namespace {

// An item of the visual tree by name (tab pages are items of a view, not its children).
QQuickItem* visualItem(QQuickItem* item, const QString& name) {
    // Depth first, testing the item before its children, so the outermost match on a branch wins.
    // The item must not be null; callers check that before they call.
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = visualItem(child, name)) return found;
    return nullptr;
}

// The sample view model of `kind` on the tab `tabKey`, then `then` on it; `scrollTo` scrolls the first
// tab down to the item of that name.
std::function<void(QQuickItem*)> setUp(QString kind, std::function<void(QObject*)> then = {}, QString tabKey = {},
                                       QString scrollTo = {}) {
    // Everything is captured by value because the function runs long after the arguments of setUp
    // are gone.
    return [kind, then, tabKey, scrollTo](QQuickItem* root) {
        auto* screen = root->findChild<QQuickItem*>(u"statisticsScreen"_qs);
        if (!screen) return;
        QObject* vm = samples::sampleStatisticsViewModel(kind, screen);
        screen->setProperty("viewModel", QVariant::fromValue(vm));
        settle(300);
        // The action runs while the starting tab is still showing and before the tab list is read,
        // so a chart question is asked before its tab is selected.
        if (then) then(vm);
        if (!tabKey.isEmpty()) {
            QVariantList tabs;
            // The view model gives the tabs in order, and the selection wants an index, so the key
            // is looked up here. A key that is not in the list selects nothing and the starting
            // tab stays.
            QMetaObject::invokeMethod(vm, "tabs", Q_RETURN_ARG(QVariantList, tabs));
            for (int i = 0; i < tabs.size(); ++i) {
                if (tabs[i].toMap().value(u"key"_qs).toString() != tabKey) continue;
                if (auto* layout = visualItem(screen, u"statisticsTabs"_qs))
                    if (auto* selection = layout->property("tabSelection").value<QObject*>())
                        QMetaObject::invokeMethod(selection, "select", Q_ARG(QVariant, i));
            }
        }
        // Runs even without a tab change, since the action may have changed the data; the
        // scrolling below needs final heights.
        settle(600);
        if (!scrollTo.isEmpty()) {
            // The page name is built from the key, such as statisticsTab_betrieb. Without a key
            // the first tab is meant, whose key is auslastung.
            QQuickItem* page = visualItem(screen, u"statisticsTab_"_qs + (tabKey.isEmpty() ? u"auslastung"_qs : tabKey));
            QQuickItem* target = page ? visualItem(page, scrollTo) : nullptr;
            if (page && target) {
                // Measured in the content item, so the result does not depend on how far the page
                // is already scrolled.
                const qreal bottom = target->mapToItem(page->property("contentItem").value<QQuickItem*>(), QPointF(0, target->height())).y();
                const qreal contentHeight = page->property("contentHeight").toReal();
                // Puts the target's lower edge 16 above the bottom of the page. With a page height
                // of 800, content of 2000 and bottom at 1500, contentY becomes 716. A bottom at
                // 500 would give -284 and is held at 0; one at 1990 would give 1206 and is held at
                // 1200. The inner max keeps the upper limit from going below 0 when the content is
                // shorter than the page, as std::clamp needs its limits in order.
                page->setProperty("contentY", std::clamp(bottom + 16 - page->height(), 0.0, std::max(0.0, contentHeight - page->height())));
            }
            settle(300);
        }
    };
}

void setPrompt(QObject* vm, const QString& question) {
    if (auto* prompt = vm->property("customChartPrompt").value<QObject*>()) prompt->setProperty("text", question);
}

// Asks the sample chart function and waits for its answer.
std::function<void(QObject*)> ask(QString question) {
    return [question](QObject* vm) {
        setPrompt(vm, question);
        QMetaObject::invokeMethod(vm, "generateCustomChart");
        // Checks every 20 ms and stops as soon as the answer is in, after about one second at the
        // latest.
        for (int i = 0; i < 50 && vm->property("isGeneratingCustomChart").toBool(); ++i) settle(20);
    };
}

// The selection e-mail page with the sample of `kind`.
std::function<void(QQuickItem*)> mailPage(QString kind) {
    return [kind](QQuickItem* root) {
        auto* screen = root->findChild<QQuickItem*>(u"shotScreen"_qs);
        if (!screen) return;
        screen->setProperty("model", QVariant::fromValue(samples::sampleSelectionEmail(kind, screen)));
        // The screen has no loading state that is checked here, so a fixed time is given for the
        // model's content to be shown.
        settle(800);
    };
}

// The first tab scrolled down to the catchment map, then the map zoomed to `zoom` about its middle once its
// offline data is read.
std::function<void(QQuickItem*)> mapAt(double zoom, QString kind = u"demo"_qs) {
    return [zoom, kind](QQuickItem* root) {
        // Runs the complete setup at once, including its waits, so the map is scrolled into view
        // before it is looked up.
        setUp(kind, {}, {}, u"catchmentMapSection"_qs)(root);
        auto* map = root->findChild<QQuickItem*>(u"catchmentMap"_qs);
        if (!map) {
            // The map can sit in a tab page that is not below root in the object tree, so the
            // visual tree is searched as well.
            if (auto* screen = root->findChild<QQuickItem*>(u"statisticsScreen"_qs)) map = visualItem(screen, u"catchmentMap"_qs);
        }
        if (!map) return;
        // Up to about two seconds; the zoom is applied only after this wait, so loading does not
        // run on top of it.
        for (int i = 0; i < 100 && map->property("loading").toBool(); ++i) settle(20);
        // A zoom of 10 makes no call and shows the map as it opens, while 7 is applied about the
        // centre of the item.
        if (zoom != 10)
            QMetaObject::invokeMethod(map, "zoomAbout", Q_ARG(double, map->width() / 2), Q_ARG(double, map->height() / 2),
                                      Q_ARG(double, zoom));
        settle(300);
    };
}

}  // namespace

std::vector<ScreenshotView> statisticsScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/StatisticsScreenPage.qml"_qs);
    const QUrl email(u"qrc:/screenshots/pages/SelectionEmailScreenPage.qml"_qs);
    return {
        {u"statistics_demo"_qs, page, setUp(u"demo"_qs)},
        {u"statistics_loading"_qs, page, setUp(u"loading"_qs)},
        {u"statistics_empty"_qs, page, setUp(u"empty"_qs)},
        {u"statistics_narrowed"_qs, page, setUp(u"noMessaging"_qs, [](QObject* vm) {
             // These selections go through the view model by index, so they depend on the order of
             // its options.
             QMetaObject::invokeMethod(vm, "selectGenderIndex", Q_ARG(int, 2));
             QMetaObject::invokeMethod(vm, "selectAgeGroupIndex", Q_ARG(int, 4));
         })},
        {u"statistics_weekly"_qs, page, setUp(u"demo"_qs, {}, {}, u"weeklyUtilizationSection"_qs)},
        {u"statistics_bottom_row"_qs, page, setUp(u"demo"_qs, {}, {}, u"statisticsBottomRow"_qs)},
        {u"statistics_map"_qs, page, mapAt(10)},
        {u"statistics_map_zoom7"_qs, page, mapAt(7)},
        {u"statistics_map_empty"_qs, page, setUp(u"empty"_qs, {}, {}, u"catchmentMapSection"_qs)},
        {u"statistics_weekly_30days"_qs, page, setUp(u"demo"_qs, [](QObject* vm) {
             QMetaObject::invokeMethod(vm, "selectTimeRangeIndex", Q_ARG(int, 1));
         }, {}, u"weeklyUtilizationSection"_qs)},
        {u"statistics_weekly_empty"_qs, page, setUp(u"empty"_qs, {}, {}, u"weeklyUtilizationSection"_qs)},
        {u"statistics_therapists"_qs, page, setUp(u"demo"_qs, {}, u"betrieb"_qs)},
        {u"statistics_therapists_empty"_qs, page, setUp(u"empty"_qs, {}, u"betrieb"_qs)},
        {u"statistics_operations"_qs, page, setUp(u"demo"_qs, {}, u"betrieb"_qs)},
        {u"statistics_operations_lower"_qs, page, setUp(u"demo"_qs, {}, u"betrieb"_qs, u"peakHoursSection"_qs)},
        {u"statistics_operations_empty"_qs, page, setUp(u"empty"_qs, {}, u"betrieb"_qs)},
        {u"statistics_chart_bars"_qs, page, setUp(u"demo"_qs, ask(u"Wie viele Termine je Wochentag?"_qs), u"betrieb"_qs)},
        {u"statistics_chart_pie"_qs, page, setUp(u"demo"_qs, ask(u"Patienten nach Alter"_qs), u"betrieb"_qs)},
        {u"statistics_chart_euro"_qs, page, setUp(u"demo"_qs, ask(u"Umsatz je Monat"_qs), u"betrieb"_qs)},
        {u"statistics_chart_busy"_qs, page, setUp(u"demo"_qs, [](QObject* vm) {
             // The first question is waited for, so its chart is there. The second is started
             // without the waiting loop of ask; only the settling in setUp follows, which is meant
             // to catch the model while it is still working.
             ask(u"Patienten nach Alter"_qs)(vm);
             setPrompt(vm, u"Wie lange warten Neupatienten?"_qs);
             QMetaObject::invokeMethod(vm, "generateCustomChart");
         }, u"betrieb"_qs)},
        {u"statistics_chart_unusable"_qs, page, setUp(u"demo"_qs, [](QObject* vm) {
             // The questions run one after the other on the same model, so the second answer
             // arrives when a chart from the first is already present.
             ask(u"Patienten nach Alter"_qs)(vm);
             ask(u"Welcher Therapeut hat die meisten Patienten?"_qs)(vm);
         }, u"betrieb"_qs)},
        {u"statistics_chart_unsupported"_qs, page, setUp(u"demo"_qs, ask(u"Wie wird das Wetter?"_qs), u"betrieb"_qs)},
        {u"selection_email_plain"_qs, email, mailPage(u"plain"_qs)},
        {u"selection_email_html"_qs, email, mailPage(u"html"_qs)},
        {u"selection_email_empty"_qs, email, mailPage(u"empty"_qs)},
        {u"statistics_finance"_qs, page, setUp(u"demo"_qs, {}, u"finanzen"_qs)},
        {u"statistics_finance_lower"_qs, page, setUp(u"demo"_qs, {}, u"finanzen"_qs, u"paymentDurationSection"_qs)},
        {u"statistics_finance_warning"_qs, page, setUp(u"financeWarning"_qs, {}, u"finanzen"_qs)},
        {u"statistics_finance_3months"_qs, page, setUp(u"demo"_qs, [](QObject* vm) {
             QMetaObject::invokeMethod(vm, "selectFinanceTimeRangeIndex", Q_ARG(int, 0));
         }, u"finanzen"_qs, u"paymentDurationSection"_qs)},
        {u"statistics_finance_empty"_qs, page, setUp(u"empty"_qs, {}, u"finanzen"_qs, u"paymentDurationSection"_qs)},
    };
}

}  // namespace halvex::screenshots
