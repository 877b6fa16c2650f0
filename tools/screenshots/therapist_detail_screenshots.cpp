/*
 * Builds the named views of the therapist detail page, each pairing one shared QML page with a
 * function that brings it into a certain state. That function fixes the clock, finds the page
 * object behind the screen, opens sample data chosen by a kind string and waits. An optional step
 * then opens a dialog, edits the form or presses cancel, followed by a second wait. The order
 * matters: the clock has to stand before the sample opens, and the steps look up items that must
 * exist by then.
 */
#include "therapist_detail_screenshots.h"

#include "core/clock.h"
#include "therapist_detail_samples.h"

#include <QQuickItem>

namespace halvex::screenshots {

namespace {

// The sample page of the kind; then `step` calls a function of the screen (a dialog) when given.
std::function<void(QQuickItem*)> setUpPage(QString kind, QString step = {}) {
    // Both strings are captured by value because the function runs later, long after the list that
    // built it has returned.
    return [kind, step](QQuickItem* root) {
        // Whatever asks Clock for the time gets 9:20 on 11 March 2026, so content that depends on
        // today looks the same on each run.
        Clock::setSource([] { return Timestamp::localFromParts(QDate(2026, 3, 11), QTime(9, 20)); });
        // The source is set through a static function and would outlast this page, so destroying
        // the root clears it again.
        QObject::connect(root, &QObject::destroyed, [] { Clock::setSource({}); });
        samples::scriptSampleAvatarGenerator(false);
        auto* screen = root->findChild<QQuickItem*>(u"therapistDetailScreen"_qs);
        auto* page = screen ? qobject_cast<TherapistDetailPage*>(screen->property("model").value<QObject*>()) : nullptr;
        // A missing screen, or a model of another type, ends the set-up here without an error.
        if (!page) return;
        samples::openTherapistDetailSample(*page, kind);
        page->firstFrameDrawn();
        settle(900);
        // Views without a step are finished here and skip the second wait.
        if (step.isEmpty()) return;
        if (step == u"imageDialog"_qs) {
            if (QQuickItem* header = findItem(root, u"therapistHeader"_qs))
                QMetaObject::invokeMethod(header, "openImageDialog");
        } else if (step == u"deleteAbsence"_qs || step == u"editAbsence"_qs || step == u"editRequest"_qs) {
            QQuickItem* section = findItem(root, u"absenceSection"_qs);
            // Without the section the list stays empty, so the loop below never calls a method on
            // a null item.
            const QVariantList rows = section ? section->property("rows").toList() : QVariantList{};
            // The ids have to match rows of the opened sample: "editRequest" looks for 206, the
            // other two steps for 205. If no row has the id, no dialog opens and nothing reports
            // it.
            const qint64 id = step == u"editRequest"_qs ? 206 : 205;
            // The whole row is handed to the section's function, not just its id, so it is fetched
            // from the section's own list.
            for (const QVariant& r : rows)
                if (r.toMap()[u"id"_qs].toLongLong() == id)
                    QMetaObject::invokeMethod(section, step == u"deleteAbsence"_qs ? "deleteRow" : "editRow",
                                              Q_ARG(QVariant, r));
        } else if (step == u"deleteTherapist"_qs) {
            if (QQuickItem* admin = findItem(root, u"therapistAdminSection"_qs))
                QMetaObject::invokeMethod(admin, "confirmDelete");
        } else if (step == u"openAssignments"_qs) {
            page->trigger(u"assignments"_qs);
        } else if (step == u"discard"_qs) {
            // The phone number is changed before cancelling, so that cancel meets an unsaved edit.
            if (auto* vm = page->viewModel()) vm->phoneController.setText(u"089 7654321"_qs);
            page->cancelPressed();
        } else if (step == u"typed"_qs) {
            if (auto* vm = page->viewModel()) {
                vm->firstNameController.setText(u"Lena"_qs);
                vm->lastNameController.setText(u"Sommer"_qs);
                vm->emailController.setText(u"lena.sommer@praxis-am-markt.de"_qs);
                vm->updateGender(GenderType::female);
                for (const TherapistRole role : {TherapistRole::physiotherapist, TherapistRole::sportTherapist})
                    vm->toggleRole(role, true);
            }
        } else if (step == u"invalid"_qs) {
            // An emptied first name and an address that stops after the @ give the form two bad
            // entries at once. Both must be in place before validate is called.
            if (auto* vm = page->viewModel()) {
                vm->firstNameController.setText(QString());
                vm->emailController.setText(u"katrin.engel@"_qs);
            }
            if (QQuickItem* main = findItem(root, u"therapistMainData"_qs)) QMetaObject::invokeMethod(main, "validate");
        } else {
            // Any step not named above is taken as a function of the screen itself:
            // "openColorPicker" calls the screen's openColorPicker. A misspelt step ends up here
            // too, where invokeMethod merely fails. The temporary byte array lives until the call
            // returns, so its pointer stays valid.
            QMetaObject::invokeMethod(screen, step.toUtf8().constData());
        }
        // Gives the dialog or the changed form time to finish before the picture.
        settle(700);
    };
}

}  // namespace

std::vector<ScreenshotView> therapistDetailScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/TherapistDetailScreenPage.qml"_qs);
    // The step defaults to an empty string, which setUpPage treats as none. For example,
    // therapist_detail_edit_invalid opens the sample "admin-edit" and then runs "invalid" on it.
    // The lambda refers to locals, which is fine as it is called within this function, and the
    // views it returns hold their own copies.
    const auto view = [&](const char16_t* name, const char16_t* kind, const char16_t* step = u"") {
        return ScreenshotView{QString::fromUtf16(name), page, setUpPage(QString::fromUtf16(kind), QString::fromUtf16(step))};
    };
    return {
        view(u"therapist_detail", u"admin"),
        view(u"therapist_detail_no_picture", u"nopicture-nopin-petrol"),
        view(u"therapist_detail_edit", u"admin-edit"),
        view(u"therapist_detail_edit_invalid", u"admin-edit", u"invalid"),
        view(u"therapist_detail_colleague", u"colleague-male-sport"),
        view(u"therapist_detail_working_time", u"admin-tab1"),
        view(u"therapist_detail_working_time_no_feed", u"nofeed-nohours-tab1"),
        view(u"therapist_detail_absences", u"tworequests-tab2"),
        view(u"therapist_detail_absences_own", u"own-tab2"),
        view(u"therapist_detail_absences_empty", u"noabsences-tab2"),
        view(u"therapist_detail_treatments", u"sport-tab3"),
        view(u"therapist_detail_treatments_editing", u"admin-tab3", u"openAssignments"),
        view(u"therapist_detail_treatments_empty", u"notreatments-tab3"),
        view(u"therapist_detail_heilpraktiker", u"hponly-tab3"),
        view(u"therapist_detail_heilpraktiker_empty", u"noblocks-tab4"),
        view(u"therapist_detail_create", u"create"),
        view(u"therapist_detail_create_typed", u"create", u"typed"),
        view(u"therapist_detail_image_dialog", u"admin", u"imageDialog"),
        view(u"therapist_detail_camera", u"admin", u"openAvatarCamera"),
        view(u"therapist_detail_avatar_generator", u"admin", u"openAvatarGenerator"),
        view(u"therapist_detail_color_picker", u"admin", u"openColorPicker"),
        view(u"therapist_detail_color_picker_petrol", u"petrol", u"openColorPicker"),
        view(u"therapist_detail_delete_question", u"admin", u"deleteTherapist"),
        view(u"therapist_detail_discard_question", u"admin-edit", u"discard"),
        view(u"therapist_detail_absence_new", u"admin-tab2", u"openAbsenceDialog"),
        view(u"therapist_detail_absence_request", u"own-tab2", u"openAbsenceDialog"),
        view(u"therapist_detail_absence_edit", u"admin-tab2", u"editAbsence"),
        view(u"therapist_detail_request_edit", u"own-tab2", u"editRequest"),
        view(u"therapist_detail_absence_delete", u"admin-tab2", u"deleteAbsence"),
    };
}

}  // namespace halvex::screenshots
