/*
 * Builds two groups of views: the therapist list over a sample view model, and the meetings
 * section inside the office screen. List views put a new model into the screen and may run a step
 * on it. Meetings views start from the shared office set-up, scroll the section into sight and may
 * open its editor. Waits lie between the steps because items must exist and have their size before
 * they are looked up or measured.
 */
#include "therapists_screenshots.h"

#include "office_screenshots.h"
#include "therapists_samples.h"
#include "ui/office/screens/therapists/therapists_view_model.h"

#include <QQuickItem>

#include <algorithm>

namespace halvex::screenshots {

namespace {

using Step = std::function<void(TherapistsViewModel&)>;

// The optional step works on the C++ model and not on QML items. It runs after the model is
// assigned, so the screen follows the change through its bindings.
std::function<void(QQuickItem*)> setUpList(QString kind, bool portrait, Step step = {}) {
    return [kind, portrait, step](QQuickItem* root) {
        root->setProperty("portraitFrame", portrait);
        auto* screen = root->findChild<QQuickItem*>(u"therapistsScreen"_qs);
        if (!screen) return;
        auto* vm = qobject_cast<TherapistsViewModel*>(samples::sampleTherapistsViewModel(kind, screen));
        // The cast makes the variant hold a plain QObject pointer instead of one of the derived
        // type.
        screen->setProperty("viewModel", QVariant::fromValue(static_cast<QObject*>(vm)));
        if (step && vm) step(*vm);
        settle(900);
    };
}

// The practice's master data scrolled to its meetings, with the editor open when `editor` names one.
std::function<void(QQuickItem*)> setUpMeetings(QString kind, QString editor) {
    return [kind, editor](QQuickItem* root) {
        setUpOfficeScreen(root, kind, u"stammdaten"_qs);
        // The section lies in the tab's visual tree, below the fold: the tab scrolls it to the top.
        QQuickItem* section = findItem(root, u"meetingsSection"_qs);
        // Climbs from the section to the nearest enclosing Flickable. Without a section the loop
        // does not run.
        for (QQuickItem* up = section ? section->parentItem() : nullptr; up; up = up->parentItem()) {
            // The check goes by class name, so it needs no private Qt header and also accepts
            // derived types such as ListView.
            if (!up->inherits("QQuickFlickable")) continue;
            auto* content = up->property("contentItem").value<QQuickItem*>();
            // Mapping to the content item gives a position that does not depend on how far the tab
            // is already scrolled. The 16 leaves a small gap above the section.
            const qreal y = content ? section->mapToItem(content, QPointF(0, 0)).y() - 16 : 0;
            const qreal most = up->property("contentHeight").toReal() - up->height();
            // Flickable does not limit a contentY set from code, so it is clamped here. With
            // content 2000 high in a view of 800, most is 1200, and a section at 1500 gives y 1484
            // and a scroll to 1200. Content shorter than the view makes most negative, and the
            // outer max turns that into 0.
            up->setProperty("contentY", std::max<qreal>(0, std::min(y, most)));
            break;
        }
        settle(300);
        if (!editor.isEmpty()) {
            const QVariantList meetings = section ? section->property("sortedMeetings").toList() : QVariantList{};
            // An invalid QVariant asks for an editor without a meeting. "edit" and "inverted" take
            // the first meeting, but fall back to the empty editor when there is none.
            const QVariant meeting = editor == u"new"_qs || meetings.isEmpty() ? QVariant() : meetings[0];
            if (section) QMetaObject::invokeMethod(section, "openEditor", Q_ARG(QVariant, meeting));
            settle(500);
            // Puts the end half an hour before the start: a start of 480 minutes gives an end of
            // 450. The dialog has to be open already, hence the wait above.
            if (editor == u"inverted"_qs)
                if (QQuickItem* dialog = findItem(root, u"meetingEditorDialog"_qs))
                    dialog->setProperty("endMinutes", dialog->property("startMinutes").toInt() - 30);
        }
        settle(500);
    };
}

}  // namespace

std::vector<ScreenshotView> therapistsScreenshotViews() {
    const QUrl list(u"qrc:/screenshots/pages/TherapistsScreenPage.qml"_qs);
    const QUrl office(u"qrc:/screenshots/pages/OfficeScreenPage.qml"_qs);
    return {
        {u"therapists"_qs, list, setUpList(u"team"_qs, false)},
        {u"therapists_portrait"_qs, list, setUpList(u"team"_qs, true)},
        {u"therapists_empty"_qs, list, setUpList(u"empty"_qs, false)},
        {u"therapists_no_match"_qs, list,
         setUpList(u"team"_qs, false, [](TherapistsViewModel& vm) { vm.search()->setText(u"Ergotherapie"_qs); })},
        {u"therapists_chips_open"_qs, list, setUpList(u"team"_qs, false, [](TherapistsViewModel& vm) {
             // This is a toggle and not a set, so the result depends on the row's state in the
             // model made for this view.
             vm.toggleFilterRow();
             vm.setShowInactive(true);
         })},
        {u"therapists_roster_no_rights"_qs, list, setUpList(u"roster-norights"_qs, false)},
        {u"meetings_section"_qs, office, setUpMeetings(u"admin"_qs, {})},
        {u"meetings_section_empty"_qs, office, setUpMeetings(u"empty"_qs, {})},
        {u"meetings_editor_new"_qs, office, setUpMeetings(u"admin"_qs, u"new"_qs)},
        {u"meetings_editor_edit"_qs, office, setUpMeetings(u"admin"_qs, u"edit"_qs)},
        {u"meetings_editor_inverted"_qs, office, setUpMeetings(u"admin"_qs, u"inverted"_qs)},
    };
}

}  // namespace halvex::screenshots
