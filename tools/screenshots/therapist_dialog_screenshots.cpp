/*
 * Describes four dialog views that share one backdrop page. Each set-up function ignores the root
 * it receives and opens a QML file through the shared dialog host with a map of fixed properties,
 * so the dialogs appear without a running flow behind them.
 */
#include "therapist_dialog_screenshots.h"

#include "data/entities/db/therapist.h"
#include "ui/office/screens/therapists/views/appointment_conflicts_flow_impl.h"
#include "ui/shared/views/dialog_host.h"

namespace halvex::screenshots {

namespace {

const QUrl kBackdrop(u"qrc:/screenshots/pages/DialogBackdropPage.qml"_qs);
// The trailing slash is needed because open() appends the bare file name.
const QString kDialogs = u"qrc:/qt/qml/Halvex/ui/office/screens/therapists/views/"_qs;

// Sets just four fields and leaves the others at their defaults, which is enough for the rows of
// the transfer dialog.
Therapist person(qint64 id, const QString& first, const QString& last, qint64 color) {
    Therapist t;
    t.id = id, t.firstName = first, t.lastName = last, t.color = color;
    return t;
}

void open(const QString& file, const QVariantMap& properties) { DialogHost::shared().open(kDialogs + file, properties); }

}  // namespace

// The list reads kBackdrop and its functions read kDialogs, both built at program start. Calling
// this from a static initialiser in another source file could therefore meet them before they
// exist.
std::vector<ScreenshotView> therapistDialogScreenshotViews() {
    return {
        {u"therapist_conflicts"_qs, kBackdrop,
         [](QQuickItem*) {
             // Both counts are above zero here, while the next view sets autoCount to 0 to show
             // the dialog with unassigned appointments alone.
             open(u"AppointmentConflictDialog.qml"_qs,
                  {{u"therapistName"_qs, u"Katrin Engel"_qs}, {u"autoCount"_qs, 2}, {u"unassignedCount"_qs, 1}});
         }},
        {u"therapist_conflicts_unassigned"_qs, kBackdrop,
         [](QQuickItem*) {
             // A change of the weekly hours that leaves one appointment outside them.
             open(u"AppointmentConflictDialog.qml"_qs, {{u"therapistName"_qs, u"Katrin Engel"_qs},
                                                         {u"change"_qs, u"weeklyPlan"_qs},
                                                         {u"autoCount"_qs, 0},
                                                         {u"unassignedCount"_qs, 1}});
         }},
        {u"therapist_transfer_target"_qs, kBackdrop,
         [](QQuickItem*) {
             // Lea's stored colour 13 shows as palette entry 3.
             open(u"TransferTargetDialog.qml"_qs,
                  {{u"therapistName"_qs, u"Katrin Engel"_qs},
                   {u"count"_qs, 3},
                   {u"therapists"_qs, transferTargetRows({person(2, u"Daniel"_qs, u"Brückner"_qs, 6),
                                                         person(5, u"Lea"_qs, u"Sommer"_qs, 13),
                                                         person(7, u"Jonas"_qs, u"Albrecht"_qs, 9)})}});
         }},
        {u"therapist_transfer_unfit"_qs, kBackdrop,
         [](QQuickItem*) {
             // The target is the first therapist offered in the view above, so the two pictures
             // fit together.
             open(u"TransferUnfitDialog.qml"_qs,
                  {{u"unfitCount"_qs, 2}, {u"unassignedCount"_qs, 3}, {u"targetName"_qs, u"Daniel Brückner"_qs}});
         }},
    };
}

}  // namespace halvex::screenshots
