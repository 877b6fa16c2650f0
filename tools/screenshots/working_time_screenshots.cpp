/*
 * Builds the views of a therapist's working time: the section and editor on the detail page, and
 * the dated shifts on the roster page. onPage opens a sample by its kind and drives the editor
 * through its QML functions, while onRoster builds its own therapist and hands the page a view
 * model. Both fix the clock first, because the roster's dates are counted from today, and both
 * wait between steps so that the next lookup finds its item.
 */
#include "working_time_screenshots.h"

#include "core/clock.h"
#include "therapist_detail_samples.h"
#include "ui/office/screens/therapists/detail/shifts/shift_schedule_view_model.h"

#include <QQuickItem>

namespace halvex::screenshots {

namespace {

// Wednesday 11 March 2026, as the therapist page's pictures.
void fixClock(QQuickItem* root) {
    Clock::setSource([] { return Timestamp::localFromParts(QDate(2026, 3, 11), QTime(9, 20)); });
    // Destroying the root removes the fixed time again, so each picture has to set it anew.
    QObject::connect(root, &QObject::destroyed, [] { Clock::setSource({}); });
}

// The therapist page of the sample kind on its working-time tab; then `step` on the editor opened
// from its section ("" leaves the page as it is).
std::function<void(QQuickItem*)> onPage(QString kind, QString step = {}) {
    return [kind, step](QQuickItem* root) {
        fixClock(root);
        auto* screen = root->findChild<QQuickItem*>(u"therapistDetailScreen"_qs);
        auto* page = screen ? qobject_cast<TherapistDetailPage*>(screen->property("model").value<QObject*>()) : nullptr;
        if (!page) return;
        samples::openTherapistDetailSample(*page, kind);
        page->firstFrameDrawn();
        settle(900);
        // The section views pass no step and end here with the editor closed.
        if (step.isEmpty()) return;
        QQuickItem* section = findItem(root, u"workingHoursSection"_qs);
        if (!section) return;
        // The editor is opened through its section and needs the wait below before it can be
        // found.
        QMetaObject::invokeMethod(section, "openEditor");
        settle(600);
        QQuickItem* editor = findItem(root, u"workingHoursEditor"_qs);
        if (!editor) return;
        QObject* model = editor->property("plan").value<QObject*>();
        // The step "open" matches none of these branches. It just has to be non-empty to get past
        // the check above, and the editor then stays as it opened.
        if (step == u"rhythm3"_qs) {
            model->setProperty("rotationWeeks", 3);
        } else if (step == u"replace"_qs) {
            // The text asks for Monday and Wednesday from 9 to 12, on a sample that already has a
            // plan to replace. It travels as a QVariant because QML functions with untyped
            // parameters are exposed with that type, and a QString argument would not match.
            QMetaObject::invokeMethod(editor, "applyFreeText", Q_ARG(QVariant, u"Mo 9-12, Mi 9-12"_qs));
        } else if (step == u"shorten"_qs) {
            // The shorter rhythm is set before saving, so that save meets a plan with fewer weeks
            // than the sample had.
            model->setProperty("rotationWeeks", 1);
            QMetaObject::invokeMethod(editor, "save");
        } else if (step == u"overlap"_qs) {
            // Typed and sent as the field sends it: the overlap is named, nothing replaced.
            const QString typed = u"Di-Fr 8-12 und 11-19 Uhr"_qs;
            // Calling applyFreeText alone would leave the field empty in the picture, so the text
            // is also put into the field's controller. Its two ranges, 8 to 12 and 11 to 19,
            // collide between 11 and 12.
            if (QQuickItem* field = findItem(editor, u"freeTextSubmitField"_qs))
                if (auto* controller = field->property("controller").value<QObject*>()) controller->setProperty("text", typed);
            QMetaObject::invokeMethod(editor, "applyFreeText", Q_ARG(QVariant, typed));
        } else if (step == u"addTime"_qs) {
            // The day index 2 and the name Mittwoch belong together, with Monday counted as 0, and
            // must be changed together.
            QMetaObject::invokeMethod(editor, "addTime", Q_ARG(QVariant, 0), Q_ARG(QVariant, 2), Q_ARG(QVariant, u"Mittwoch"_qs));
        }
        settle(700);
    };
}

// A therapist with shifts placed relative to the given day, so the roster keeps its shape if the
// fixed date moves.
TherapistWithDetails rosterTherapist(const QDate& today) {
    TherapistWithDetails t;
    t.therapist.id = 7, t.therapist.officeId = 1, t.therapist.color = 2;
    t.therapist.firstName = u"Katrin"_qs, t.therapist.lastName = u"Engel"_qs;
    // Takes an offset in days and two full hours. The therapist and office ids repeat those set
    // above.
    const auto shift = [&](int offset, int h1, int h2) {
        return TherapistShift{.therapistId = 7, .date = Timestamp::localMidnight(today.addDays(offset)),
                              .startTime = {h1, 0}, .endTime = {h2, 0}, .officeId = 1};
    };
    // With today on 11 March the dates run from 8 March to 20 March. 12 March has two shifts,
    // given with the afternoon first, so the list is not in time order. 13 March has one, from 10
    // to 18, which the day dialog shows.
    t.shifts = {shift(-3, 8, 14), shift(1, 13, 17), shift(1, 8, 12), shift(2, 10, 18), shift(6, 7, 13), shift(9, 8, 16)};
    return t;
}

// The roster page; "day" opens the day dialog of the day after tomorrow, "notice" adds an overlapping
// shift there, "new" opens the dialog of a new day.
std::function<void(QQuickItem*)> onRoster(QString step = {}, bool empty = false) {
    return [step, empty](QQuickItem* root) {
        fixClock(root);
        auto* screen = root->findChild<QQuickItem*>(u"shiftScheduleScreen"_qs);
        auto* page = screen ? qobject_cast<ShiftSchedulePage*>(screen->property("model").value<QObject*>()) : nullptr;
        if (!page) return;
        // Read from Clock and not from the system, so fixClock must have run before.
        const QDate today = Clock::now().toLocal().date();
        TherapistWithDetails t = rosterTherapist(today);
        if (empty) t.shifts.clear();
        // The therapist is moved into the view model and must not be used afterwards, which is why
        // the shifts are cleared first. The page takes over the model through the unique_ptr.
        page->open(std::make_unique<ShiftScheduleViewModel>(std::move(t), ShiftScheduleViewModel::Dependencies{}));
        settle(900);
        if (step.isEmpty()) return;
        // Days are passed as Julian day numbers, and 0 asks for a new day. Two days after 11 March
        // 2026 is 13 March, number 2461113.
        const int day = step == u"new"_qs ? 0 : int(today.addDays(2).toJulianDay());
        QMetaObject::invokeMethod(screen, "openDay", Q_ARG(QVariant, day));
        settle(600);
        // The added range lands on a day that already has a shift. The dialog was given time to
        // open above, as it has to be found first.
        if (step == u"notice"_qs)
            if (QQuickItem* dialog = findItem(root, u"shiftDayDialog"_qs)) QMetaObject::invokeMethod(dialog, "addRange");
        settle(500);
    };
}

}  // namespace

std::vector<ScreenshotView> workingTimeScreenshotViews() {
    const QUrl detail(u"qrc:/screenshots/pages/TherapistDetailScreenPage.qml"_qs);
    const QUrl roster(u"qrc:/screenshots/pages/ShiftScheduleScreenPage.qml"_qs);
    // Used for the overlap view alone; the other views of the section and its editor share the
    // plain detail page.
    const QUrl withToasts(u"qrc:/screenshots/pages/TherapistDetailToastsPage.qml"_qs);
    return {
        {u"working_hours_section_one_week"_qs, detail, onPage(u"admin-tab1"_qs)},
        {u"working_hours_section_two_weeks"_qs, detail, onPage(u"rotation2-tab1"_qs)},
        {u"working_hours_section_two_weeks_weekends"_qs, detail, onPage(u"rotation2-nofeed-tab1"_qs)},
        {u"working_hours_editor_one_week"_qs, detail, onPage(u"admin-tab1"_qs, u"open"_qs)},
        {u"working_hours_editor_two_weeks"_qs, detail, onPage(u"rotation2-tab1"_qs, u"open"_qs)},
        {u"working_hours_editor_three_weeks"_qs, detail, onPage(u"rotation2-tab1"_qs, u"rhythm3"_qs)},
        {u"working_hours_editor_replace_question"_qs, detail, onPage(u"rotation2-tab1"_qs, u"replace"_qs)},
        {u"working_hours_editor_shorten_question"_qs, detail, onPage(u"rotation2-tab1"_qs, u"shorten"_qs)},
        {u"working_hours_time_range_dialog"_qs, detail, onPage(u"admin-tab1"_qs, u"addTime"_qs)},
        {u"working_hours_editor_overlap"_qs, withToasts, onPage(u"admin-tab1"_qs, u"overlap"_qs)},
        {u"shift_schedule_section"_qs, detail, onPage(u"roster-shifts-tab1"_qs)},
        {u"shift_schedule_section_empty"_qs, detail, onPage(u"roster-nohours-tab1"_qs)},
        {u"shift_schedule_page"_qs, roster, onRoster()},
        {u"shift_schedule_page_empty"_qs, roster, onRoster({}, true)},
        {u"shift_day_dialog"_qs, roster, onRoster(u"day"_qs)},
        {u"shift_day_dialog_new"_qs, roster, onRoster(u"new"_qs)},
        {u"shift_day_dialog_notice"_qs, roster, onRoster(u"notice"_qs)},
    };
}

}  // namespace halvex::screenshots
