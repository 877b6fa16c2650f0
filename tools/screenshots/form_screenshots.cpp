/*
 * Lists the views of form fields, choice controls and dialogs, and prepares each by driving the
 * real interface. Dialog setups open their dialog over a backdrop page, through its show function
 * or by name through DialogHost, and then type, search or toggle by setting QML properties and
 * invoking QML methods. Calls to settle stand between opening, input and the end of such a setup,
 * because each step works on what the previous one put on the screen. No setup waits for a
 * dialog's answer, so the dialog is still open when the setup returns.
 */
#include "form_screenshots.h"

#include "ui/office/screens/patients/detail/addappointment/prescription_treatments_question.h"
#include "screenshot_views.h"

#include "ui/shared/views/appointment_status_dialog.h"
#include "ui/shared/views/dialog_host.h"
#include "ui/shared/views/image/avatar_camera.h"
#include "ui/shared/views/icons.h"
#include "ui/shared/views/pin_dialogs.h"
#include "ui/shared/views/standard_dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>

namespace halvex::screenshots {

namespace {

// The page behind the dialogs. Overlays and controls that belong to a page use that page instead.
const QUrl kBackdrop(u"qrc:/screenshots/pages/DialogBackdropPage.qml"_qs);

// Takes the last of the open views as the topmost one, and gives null when nothing is open.
QQuickItem* topDialog() {
    const auto views = DialogHost::shared().openViews();
    return views.isEmpty() ? nullptr : views.last();
}

// Types into the PIN field of the open PIN dialog, one digit at a time as a user would.
void typePin(const QString& digits) {
    // A caller has usually opened the dialog just before, so it gets time to appear before its
    // field is looked up.
    settle(50);
    QQuickItem* dialog = topDialog();
    auto* field = dialog ? dialog->property("pinField").value<QQuickItem*>() : nullptr;
    if (!field) return;
    for (QChar c : digits) {
        // Each digit is added to what the field holds at that moment, so "31" arrives as "3" and
        // then "31", and the dialog can react to each change. If the dialog clears the field in
        // between, the next digit starts from the empty text.
        field->setProperty("text", field->property("text").toString() + c);
        settle(20);
    }
    settle(50);
}

// The start is counted from the current time, so an appointment meant as past or future stays so
// on whatever day the harness runs. The dates in the picture change with it.
Appointment appointmentAt(qint64 secondsFromNow, QString status, std::optional<QString> reason) {
    Appointment a;
    a.id = 4711;
    a.patientId = 12;
    a.therapistId = 3;
    a.officeId = 1;
    a.start = Timestamp::fromQDateTime(QDateTime::currentDateTime().addSecs(secondsFromNow));
    // Thirty minutes are 1,800,000,000 microseconds. The qint64 keeps the product in 64 bits; as
    // an int it would already overflow at 36 minutes.
    a.end = a.start.addMicros(qint64(30) * 60 * 1000 * 1000);
    a.status = std::move(status);
    a.statusReason = std::move(reason);
    return a;
}

// The result is dropped on purpose: waiting for it would hold up the setup until somebody answers
// the dialog.
void alertSetup(QQuickItem*) {
    (void)showDialogAlert({
        .title = u"Termin absagen?"_qs,
        .message = u"Der Termin von Lena Wagner am Do., 13.03. um 09:30 wird abgesagt. Sie erhält darüber eine E-Mail."_qs,
        .confirmLabel = u"Absagen"_qs,
    });
}

// The machine's own cameras: without one the dialog says so.
void avatarCameraSetup(QQuickItem*) {
    (void)showAvatarCameraDialog([](QByteArray) -> QCoro::Task<void> { co_return; });
}

// The extra action has an empty callback, since only its button matters here; the same goes for
// the callbacks of the other dialogs.
void alertDestructiveSetup(QQuickItem*) {
    (void)showDialogAlert({
        .title = u"Patient löschen?"_qs,
        .message = u"Mehmet Öztürk wird mit allen Terminen, Rezepten und Dokumenten gelöscht. Das lässt sich nicht rückgängig machen."_qs,
        .confirmLabel = u"Endgültig löschen"_qs,
        .destructive = true,
        .extra = DialogExtraAction{u"Archivieren"_qs, icons::Download, [] {}},
    });
}

void alertInputSetup(QQuickItem* root) {
    // Created on the heap because the dialog goes on using it after this function has returned.
    // Its text "10" gives the number field a value from the start.
    auto* controller = new TextController(u"10"_qs, root);
    (void)showDialogAlert({
        .title = u"Anzahl der Termine"_qs,
        .message = u"Wie viele Termine umfasst das Rezept von Jonas Schäfer?"_qs,
        .confirmLabel = u"Speichern"_qs,
        .confirmColor = QColor(0xFF318843u),
        .inputLabel = u"Termine laut Rezept"_qs,
        .inputHint = u"z. B. 6"_qs,
        .inputController = controller,
        .numeric = true,
    });
}

void discardSetup(QQuickItem*) { (void)showDiscardChangesDialog([] {}); }

void textInputSetup(QQuickItem*) {
    (void)showTextInputDialog(u"Vorlage umbenennen"_qs, u"Titel"_qs, u"Terminerinnerung 24 Stunden vorher"_qs,
                              [](const QString&) {}, DialogExtraAction{u"Standard"_qs, 0, [] {}});
}

// Shows the full-size dialog with content written inline, so the view needs no QML file of its own
// for it.
void fullResponsiveSetup(QQuickItem* root) {
    // The component has to be created in the engine that runs the page, so that its imports
    // resolve there and its objects can join the same scene.
    auto* engine = qmlEngine(root);
    // The page's root is the parent, which keeps the component alive after this function and
    // deletes it with the page.
    auto* component = new QQmlComponent(engine, root);
    // The URL given after the source names no file that is loaded. QML uses it as the base for
    // relative references and as the location in error messages.
    component->setData(R"(
        import QtQuick
        import QtQuick.Layouts
        import Halvex
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 32
            spacing: 12
            TextTitleLarge { text: "Rechnung RE-2025-0147 · Vorschau" }
            TextBodyLarge { text: "Lena Wagner · 6 × Krankengymnastik à 25,80 € · Gesamt 154,80 €"; Layout.fillWidth: true }
            Rectangle { Layout.fillWidth: true; Layout.fillHeight: true; radius: 12; color: "white"
                TextBodyMedium { anchors.centerIn: parent; text: "Seite 1 von 2"; color: "#5A6B70" } }
            ButtonPrimary { label: "Schließen"; icon: Icons.Close; alignEnd: true; Layout.fillWidth: true
                pressAction: function() { DialogHost.dismissTop() } }
        })",
                       QUrl(u"qrc:/screenshots/FullResponsiveChild.qml"_qs));
    // What is handed over is the component, not an item made from it.
    DialogHost::shared().open(u"DialogFullResponsive"_qs, {{u"child"_qs, QVariant::fromValue(component)}});
}

// The appointment started 7200 seconds ago and, at 30 minutes, is over as well. It carries a
// reason, so the dialog opens with text to show.
void statusPastSetup(QQuickItem*) {
    (void)showAppointmentStatusDialog(appointmentAt(-2 * 3600, u"canceledByPatient"_qs,
                                                    u"Krank, meldet sich für einen neuen Termin."_qs),
                                      [](AppointmentStatus, std::optional<QString>) {});
}

// Three days ahead, 259,200 seconds, still planned and without a reason.
void statusFutureSetup(QQuickItem*) {
    (void)showAppointmentStatusDialog(appointmentAt(3 * 24 * 3600, u"planned"_qs, std::nullopt),
                                      [](AppointmentStatus, std::optional<QString>) {});
}

void pinWeakSetup(QQuickItem*) {
    (void)promptForNewPin(6, u"Lege einen PIN für Lena Wagner fest. Damit entsperrt sie das Gerät."_qs, u"Neuer PIN"_qs);
    // Six digits fill the length of 6 asked for above, so the dialog has a complete PIN to judge,
    // here a plain ascending run.
    typePin(u"123456"_qs);
}

void pinConfirmSetup(QQuickItem*) {
    (void)promptForNewPin(6, u"Lege einen PIN für Lena Wagner fest. Damit entsperrt sie das Gerät."_qs, u"Neuer PIN"_qs);
    // The full PIN completes the first step, which leads on to repeating it.
    typePin(u"482917"_qs);
    // Only four of six digits are repeated, so the view stops before the two entries can be
    // compared. typePin looks the field up again on each call and so finds the one that is current
    // now.
    typePin(u"4829"_qs);
}

void pinLockedSetup(QQuickItem*) {
    // Opened by name with its properties, which puts the error text on the screen without a wrong
    // attempt having to be made first.
    DialogHost::shared().open(u"PinEntryDialog"_qs, {
                                                        {u"title"_qs, u"Entsperren"_qs},
                                                        {u"message"_qs, u"Jonas Schäfer, gib deinen PIN ein."_qs},
                                                        {u"pinLength"_qs, 6},
                                                        {u"showCancel"_qs, true},
                                                        {u"errorText"_qs, u"Falscher PIN. Noch 2 Versuche."_qs},
                                                    });
    // Two of six digits leave the entry unfinished, so the error text and a partly filled field
    // are seen together.
    typePin(u"31"_qs);
}

void pinGeneratedSetup(QQuickItem*) {
    // The PIN is a fixed text and not a generated one, so the picture is the same on each run.
    DialogHost::shared().open(u"GeneratedPinDisplay"_qs,
                              {
                                  {u"title"_qs, u"PIN von Sophie Brandt"_qs},
                                  {u"message"_qs, u"Gib den PIN nur an Sophie Brandt persönlich weiter."_qs},
                                  {u"pin"_qs, u"582039"_qs},
                              });
}

// These overlays belong to the page, so functions on its QML root open them and DialogHost is not
// involved.
void suggestionsSetup(QQuickItem* root) { QMetaObject::invokeMethod(root, "showSuggestions"); }
void contactMenuSetup(QQuickItem* root) { QMetaObject::invokeMethod(root, "showContactMenu"); }

// The date picker in one of its views, started on a patient's birth date.
void datePickerSetup(const QString& mode, const QString& view, const QString& typed) {
    // Days are passed to QML as Julian day numbers, which carry no time zone that could shift the
    // date. This one becomes 2447264.
    const QDate initial(1988, 4, 12);
    auto opened = DialogHost::shared().open(u"ThemedDatePickerDialog"_qs,
                                            {{u"initialDay"_qs, qint64(initial.toJulianDay())},
                                             {u"lastDay"_qs, qint64(QDate::currentDate().toJulianDay())},
                                             {u"startInYearView"_qs, view == u"year"_qs}});
    if (!opened.view) return;
    settle(30);
    // The setup relies on the picker opening in input mode: "input" leaves it alone, and
    // "calendar" needs exactly one toggle.
    if (mode == u"calendar"_qs) QMetaObject::invokeMethod(opened.view, "toggleMode");
    if (!typed.isEmpty()) {
        // Text is typed only when there is some, and confirmed at once, since the error view needs
        // the picker's answer to it. "31.02.1988" has the form of a date but names no existing
        // day.
        if (auto* input = opened.view->property("input").value<QObject*>()) input->setProperty("text", typed);
        QMetaObject::invokeMethod(opened.view, "confirm");
    }
    settle(50);
}

// Opens the list with the second and fifth items already selected. The query is put into the
// search field afterwards, as a user would do it; "Fango" occurs in none of the seven items.
void multiSelectSetup(const QString& query) {
    const QVariantList items{u"Krankengymnastik"_qs, u"Manuelle Therapie"_qs, u"Manuelle Lymphdrainage 45"_qs,
                             u"Klassische Massage"_qs, u"Wärmepackung"_qs, u"Kältetherapie"_qs,
                             u"KG am Gerät"_qs};
    auto opened = DialogHost::shared().open(u"FieldMultiSelectDialog"_qs,
                                            {{u"title"_qs, u"Heilmittel"_qs},
                                             {u"items"_qs, items},
                                             {u"initialSelection"_qs, QVariantList{items[1], items[4]}}});
    if (!opened.view) return;
    settle(30);
    if (auto* search = opened.view->property("searchController").value<QObject*>()) search->setProperty("text", query);
    settle(50);
}

// The question before planning a prescription without treatments, with the demo catalogue.
void treatmentsQuestionSetup(const QString& query) {
    // The candidates are built here and not loaded, with ids from 1 to 6 in the order of the
    // names.
    std::vector<Treatment> candidates;
    const std::vector<std::pair<const char16_t*, const char16_t*>> names{
        {u"Klassische Massage", u"KMT"}, {u"Krankengymnastik", u"KG"}, {u"KG am Gerät", u"KGG"},
        {u"Manuelle Lymphdrainage 45", u"MLD45"}, {u"Manuelle Therapie", u"MT"}, {u"Wärmepackung", u"WP"}};
    qint64 id = 1;
    for (const auto& [name, shortName] : names) {
        Treatment t;
        t.id = id++, t.name = QString::fromUtf16(name), t.shortName = QString::fromUtf16(shortName);
        candidates.push_back(t);
    }
    Prescription p;
    p.therapyType = u"physiotherapie"_qs;
    // Only the type and the date are set, as the prescription is used for nothing but the title of
    // the question.
    p.date = Timestamp::localMidnight(QDate(2026, 3, 2));
    // Nothing awaits the task, so the choice is never read; the variable merely holds it until the
    // setup ends.
    [[maybe_unused]] auto asking = askPrescriptionTreatments(treatmentQuestionTitle(p), candidates);
    settle(50);
    // The call above returns a task and no view, so the dialog is taken from the end of the list
    // of open views.
    const QList<QQuickItem*> open = DialogHost::shared().openViews();
    if (open.isEmpty()) return;
    // The query "mt" occurs, ignoring case, in the short names KMT and MT but in none of the full
    // names.
    if (auto* search = open.back()->property("searchController").value<QObject*>()) search->setProperty("text", query);
    settle(50);
}

}  // namespace

std::vector<ScreenshotView> formScreenshotViews() {
    const QUrl overlays(u"qrc:/screenshots/pages/FieldOverlaysPage.qml"_qs);
    const QUrl choices(u"qrc:/screenshots/pages/ChoiceControlsPage.qml"_qs);
    // A null setup means the page is shown just as it loads. Several entries share a page or a
    // setup and differ only in the arguments, so a change to one setup can alter more than one
    // picture.
    return {
        {u"form_fields"_qs, QUrl(u"qrc:/screenshots/pages/FormFieldsPage.qml"_qs), nullptr},
        {u"planner_treatments_question"_qs, kBackdrop, [](QQuickItem*) { treatmentsQuestionSetup({}); }},
        {u"planner_treatments_question_search"_qs, kBackdrop, [](QQuickItem*) { treatmentsQuestionSetup(u"mt"_qs); }},
        {u"field_suggestions"_qs, overlays, suggestionsSetup},
        {u"field_contact_menu"_qs, overlays, contactMenuSetup},
        {u"dialog_alert"_qs, kBackdrop, alertSetup},
        {u"avatar_camera"_qs, kBackdrop, avatarCameraSetup},
        {u"dialog_alert_destructive"_qs, kBackdrop, alertDestructiveSetup},
        {u"dialog_alert_input"_qs, kBackdrop, alertInputSetup},
        {u"dialog_discard_changes"_qs, kBackdrop, discardSetup},
        {u"dialog_text_input"_qs, kBackdrop, textInputSetup},
        {u"dialog_full_responsive"_qs, kBackdrop, fullResponsiveSetup},
        {u"appointment_status_past"_qs, kBackdrop, statusPastSetup},
        {u"appointment_status_future"_qs, kBackdrop, statusFutureSetup},
        {u"pin_new_weak"_qs, kBackdrop, pinWeakSetup},
        {u"pin_new_confirm"_qs, kBackdrop, pinConfirmSetup},
        {u"pin_entry_error"_qs, kBackdrop, pinLockedSetup},
        {u"pin_generated"_qs, kBackdrop, pinGeneratedSetup},
        {u"choice_controls"_qs, choices, nullptr},
        {u"choice_controls_menus"_qs, choices, [](QQuickItem* r) { QMetaObject::invokeMethod(r, "openMenus"); }},
        {u"choice_controls_line_list"_qs, choices, [](QQuickItem* r) { QMetaObject::invokeMethod(r, "openLines"); }},
        {u"date_picker_input"_qs, kBackdrop, [](QQuickItem*) { datePickerSetup(u"input"_qs, u"day"_qs, {}); }},
        {u"date_picker_input_error"_qs, kBackdrop,
         [](QQuickItem*) { datePickerSetup(u"input"_qs, u"day"_qs, u"31.02.1988"_qs); }},
        {u"date_picker_month"_qs, kBackdrop, [](QQuickItem*) { datePickerSetup(u"calendar"_qs, u"day"_qs, {}); }},
        {u"date_picker_year"_qs, kBackdrop, [](QQuickItem*) { datePickerSetup(u"calendar"_qs, u"year"_qs, {}); }},
        {u"multi_select_dialog"_qs, kBackdrop, [](QQuickItem*) { multiSelectSetup({}); }},
        {u"multi_select_no_matches"_qs, kBackdrop, [](QQuickItem*) { multiSelectSetup(u"Fango"_qs); }},
    };
}

}  // namespace halvex::screenshots
