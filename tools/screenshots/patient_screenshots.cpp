/*
 * Provides four screenshots of the message page for one patient, which differ in the Fixture given
 * to sendMessageSetup. The setup feeds a real SendMessageViewModel from streams and a fake server
 * call, assigns it to the screen and then triggers the action that leads to the wanted state.
 */
#include "patient_screenshots.h"

#include "ui/office/screens/patients/detail/sendmessage/send_message_view_model.h"

#include <QQuickItem>

namespace halvex::screenshots {

namespace {

PatientWithDetails samplePatient() {
    Patient p;
    p.id = 318;
    p.firstName = u"Johanna"_qs;
    p.lastName = u"Lindqvist"_qs;
    p.gender = u"female"_qs;
    return {.patient = p};
}

// The first entry is the one the setup applies, by index 0, so its long text with placeholders and
// line breaks is what the page shows.
std::vector<EmailTemplate> sampleTemplates() {
    return {
        {.id = 1, .officeId = 1, .identifier = u"eigene_1"_qs, .title = u"Ihr nächster Termin"_qs,
         .body = u"{{anrede_lieb}} {{patient_vorname}},\n\nbitte denk daran, zu deinem nächsten Termin ein großes Handtuch "
                 "und bequeme Kleidung mitzubringen. Falls du den Termin nicht wahrnehmen kannst, sag bitte spätestens "
                 "24 Stunden vorher ab.\n\nViele Grüße\nDein Team der {{praxis_name}}"_qs},
        {.id = 2, .officeId = 1, .identifier = u"eigene_2"_qs, .title = u"Neues Rezept benötigt"_qs,
         .body = u"{{anrede_lieb}} {{patient_vorname}},\n\ndeine Verordnung ist bald aufgebraucht."_qs},
        {.id = 3, .officeId = 1, .identifier = u"eigene_3"_qs, .title = u"Urlaub der Praxis"_qs,
         .body = u"Die Praxis ist vom 22.12. bis 02.01. geschlossen."_qs},
    };
}

enum class Fixture { Empty, TemplateApplied, Sending, TemplateDialog };

std::function<void(QQuickItem*)> sendMessageSetup(Fixture fixture) {
    return [fixture](QQuickItem* root) {
        auto* screen = root->findChild<QQuickItem*>(u"sendMessageScreen"_qs);
        if (!screen) return;
        // The values are added before the view model exists, so these streams have to replay them
        // to a later listener.
        auto templates = Stream<std::vector<EmailTemplate>>::replaying();
        auto office = Stream<std::optional<Office>>::replaying();
        Office o;
        o.id = 1;
        o.name = u"Physiotherapie am Stadtgarten"_qs;
        office.add(o);
        // Empty still delivers a list, one without entries, which differs from a stream that has
        // not answered yet.
        templates.add(fixture == Fixture::Empty ? std::vector<EmailTemplate>{} : sampleTemplates());
        // The send never answers: the page stays in its sending state.
        auto never = Stream<int>();
        auto* vm = new SendMessageViewModel(samplePatient(),
                                            {.templates = templates,
                                             .office = office,
                                             .call = [never](QString, Json) -> QCoro::Task<Json> {
                                                 // Nothing is added to this stream, so the wait does
                                                 // not end. The answer after it gives the coroutine
                                                 // its result.
                                                 co_await never.first();
                                                 co_return Json{{"ok", true}};
                                             }},
                                            screen);
        screen->setProperty("viewModel", QVariant::fromValue(vm));
        // Lets the templates reach the view model before one is applied by index.
        settle(50);
        // Sending applies the template first too, so the message is filled when send() runs.
        if (fixture == Fixture::TemplateApplied || fixture == Fixture::Sending) vm->applyTemplate(0);
        if (fixture == Fixture::Sending) vm->send();
        // The dialog is opened through the screen's own QML function, called by name.
        if (fixture == Fixture::TemplateDialog) QMetaObject::invokeMethod(screen, "pickTemplate");
        settle(300);
    };
}

}  // namespace

std::vector<ScreenshotView> patientScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/SendMessagePage.qml"_qs);
    return {
        {u"send_message_empty"_qs, page, sendMessageSetup(Fixture::Empty)},
        {u"send_message_template"_qs, page, sendMessageSetup(Fixture::TemplateApplied)},
        {u"send_message_sending"_qs, page, sendMessageSetup(Fixture::Sending)},
        {u"send_message_template_dialog"_qs, page, sendMessageSetup(Fixture::TemplateDialog)},
    };
}

}  // namespace halvex::screenshots
