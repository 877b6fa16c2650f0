/*
 * Builds the table of shell and information screen views, each pairing a name and a page with a
 * setup that acts on the page's root item. The shell setups go through showShell, which installs
 * the fixture before it sets "ready" and then lets the event loop run, so later steps find a page
 * that has had time to build. Items are reached by object name and property name, and the setups
 * that look them up return early when the shell, rail, listener or model is missing. The
 * information views share one page and pick their screen through "screenName".
 */
#include "shell_screenshots.h"
#include "screenshot_views.h"

#include "shell_fixture.h"
#include "ui/shared/views/dialog_host.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QVariantList>

#include <algorithm>

namespace halvex::screenshots {

namespace {

const QUrl kShellPage(u"qrc:/screenshots/pages/ShellPage.qml"_qs);
const QUrl kInfoPage(u"qrc:/screenshots/pages/InfoScreensPage.qml"_qs);

void showShell(QQuickItem* root, const tools::ShellFixture& f) {
    tools::installShellFixture(f);
    root->setProperty("ready", true);
    settle(100);
}

void openMoreSheet(QQuickItem* root) {
    // A short window: the rail folds the last items into "Mehr"; the sheet shows them.
    showShell(root, {});
    auto* shell = root->property("shell").value<QQuickItem*>();
    if (!shell) return;
    auto* rail = shell->findChild<QQuickItem*>(u"navigationRail"_qs);
    if (!rail) return;
    // The sheet needs both the entries and the index at which they begin in the full item list, so
    // start and entries must change together.
    int start = rail->property("split").toMap().value(u"own"_qs).toInt();
    QVariant entries = rail->property("overflowItems");
    // A tall window has room for every item: the sheet shows the last three, as a shorter one would.
    if (entries.toList().isEmpty()) {
        const QVariantList items = rail->property("items").toList();
        // With 8 items start becomes 5 and the sheet gets items 5, 6 and 7. With 2 items the lower
        // bound keeps start at 0 and both are passed.
        start = std::max(0, int(items.size()) - 3);
        entries = QVariant(items.mid(start));
    }
    auto* sheet = shell->property("moreSheet").value<QQuickItem*>();
    // Untyped parameters of a QML function are QVariant to the meta-object system, so even the int
    // is passed as one; a call with other argument types would not match.
    if (sheet) QMetaObject::invokeMethod(sheet, "open", Q_ARG(QVariant, start), Q_ARG(QVariant, entries));
}

void showWhatsNew(QQuickItem* root) {
    showShell(root, {.openWork = false});
    QObject* model = nullptr;
    if (auto* shell = root->property("shell").value<QQuickItem*>())
        if (auto* listener = shell->findChild<QQuickItem*>(u"whatsNewListener"_qs))
            model = listener->property("model").value<QObject*>();
    if (!model) return;
    QVariantList sections;
    // The sections come from the listener's own model, so the picture shows the entries the model
    // returns for these two versions.
    QMetaObject::invokeMethod(model, "sectionsBetween", Q_RETURN_ARG(QVariantList, sections),
                              Q_ARG(QString, u"1.0.49"_qs), Q_ARG(QString, u"1.0.52"_qs));
    auto* shell = root->property("shell").value<QQuickItem*>();
    auto* listener = shell ? shell->findChild<QQuickItem*>(u"whatsNewListener"_qs) : nullptr;
    if (!listener) return;
    const QVariant update = QVariantMap{{u"version"_qs, u"1.0.52"_qs}, {u"sections"_qs, sections}};
    QMetaObject::invokeMethod(listener, "present", Q_ARG(QVariant, update));
}

// The style guide scrolled to its end, where the layout kit's samples are.
void showStyleGuideEnd(QQuickItem* root) {
    root->setProperty("screenName", u"StyleGuideScreen"_qs);
    // The screen is created after the name changes, so it gets time to load and lay out; maxScroll
    // is read just once below and must already reflect the full content.
    settle(300);
    auto* page = root->findChild<QQuickItem*>(u"styleGuideScreen"_qs);
    auto* scroll = page ? page->property("scrollView").value<QQuickItem*>() : nullptr;
    if (scroll) scroll->setProperty("contentY", scroll->property("maxScroll"));
}

}  // namespace

std::vector<ScreenshotView> shellScreenshotViews() {
    return {
        {u"shell_admin"_qs, kShellPage, [](QQuickItem* r) { showShell(r, {}); }},
        {u"shell_therapist"_qs, kShellPage,
         [](QQuickItem* r) { showShell(r, {.role = UserRole::therapist, .pinSetup = true}); }},
        {u"shell_offline"_qs, kShellPage, [](QQuickItem* r) { showShell(r, {.offline = true}); }},
        {u"shell_more_sheet"_qs, kShellPage, openMoreSheet},
        {u"whats_new"_qs, kShellPage, showWhatsNew},
        {u"privacy"_qs, kInfoPage, [](QQuickItem* r) { r->setProperty("screenName", u"PrivacyScreen"_qs); }},
        {u"licenses"_qs, kInfoPage, [](QQuickItem* r) { r->setProperty("screenName", u"LicensesScreen"_qs); }},
        {u"style_guide"_qs, kInfoPage, [](QQuickItem* r) { r->setProperty("screenName", u"StyleGuideScreen"_qs); }},
        {u"style_guide_end"_qs, kInfoPage, showStyleGuideEnd},
    };
}

}  // namespace halvex::screenshots
