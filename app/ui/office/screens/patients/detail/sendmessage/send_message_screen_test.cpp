// The send-message page under the offscreen platform: pushed with a patient on a stack, templates and
// the practice name from their streams, the template dialog, and the send with its request body,
// "Sendet..." while it runs and the page closing after the backend's {"ok": true}.
#include "ui/office/screens/patients/detail/sendmessage/send_message_view_model.h"

#include "test_support/dialog_window_fixture.h"
#include "test_support/item_clicks.h"
#include "test_support/recording_toasts.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace halvex {
namespace {

using namespace halvex::test;

// The id returns in the expected request body, and the gender decides the salutation "Liebe" in
// the rendered template.
PatientWithDetails greta() {
    Patient p;
    p.id = 4711;
    p.firstName = u"Greta"_qs;
    p.lastName = u"Sommer"_qs;
    p.gender = u"female"_qs;
    return {.patient = p};
}

// The identifier is derived from the id, so templates with different ids do not collide.
EmailTemplate tpl(qint64 id, QString title, QString body, bool deleted = false) {
    return {.id = id, .officeId = 1, .identifier = u"eigene_"_qs + QString::number(id), .title = std::move(title),
            .body = std::move(body), .deleted = deleted};
}

// Takes an optional name so that tests can feed blank and real names through the same stream.
Office practice(std::optional<QString> name) {
    Office o;
    o.id = 1;
    o.name = std::move(name);
    return o;
}

// Puts the real page on a stack inside a test window, while templates, practice, backend call and
// toasts are replaced by members a test controls. A test sets these members, calls push, acts
// through clicks or the view model and then spins the event loop until the effect shows. The
// streams replay their last value, so a value may be added before or after push.
class SendMessageScreenTest : public DialogWindowTest {
protected:
    void SetUp() override {
        // The base comes first because the QML engine used in the next lines belongs to it.
        DialogWindowTest::SetUp();
        QQmlComponent component(engine.get());
        // The stack starts with a plain item, so its depth is 1 before the page is pushed and
        // again after it has closed. pushPage hands over the view model as an initial property, so
        // it is set when the page is created.
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls.Basic
            import Halvex
            Window {
                width: 1200; height: 900; visible: true
                property alias stack: stack
                function pushPage(url, vm) { return stack.push(url, { viewModel: vm }) }
                function popPage() { stack.pop() }
                StackView {
                    id: stack
                    anchors.fill: parent
                    initialItem: Item { objectName: "below" }
                }
                DialogLayer {}
            })",
                          QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        // Faulty QML makes create return null; the error text then says why.
        ASSERT_TRUE(window) << component.errorString().toStdString();
        // Dialogs open through the shared host, so no test may start before it is registered.
        ASSERT_TRUE(spinUntil([] { return DialogHost::shared().host() != nullptr; }));
        stack = window->property("stack").value<QQuickItem*>();
    }
    void TearDown() override {
        // The pointer refers to an item inside the window and is dropped before the base takes its
        // own things down.
        screen = nullptr;
        DialogWindowTest::TearDown();
    }

    // Pushes the page with a view model over the test's streams and call.
    void push(PatientWithDetails patient = greta()) {
        // Created without an owner; the page becomes its parent further down, once it exists.
        vm = new SendMessageViewModel(std::move(patient),
                                      {.templates = templates,
                                       .office = office,
                                       .call = [this](QString name, Json body) -> QCoro::Task<Json> {
                                           // The fixture in the frame: the closure may be gone on resumption.
                                           auto* fixture = this;
                                           // Recorded before the gate, so a test can see that a
                                           // call has started while its answer is still held back.
                                           fixture->calls.push_back({name, body});
                                           // With gated set, the call waits here until the test
                                           // adds a value to the gate.
                                           if (fixture->gated) co_await fixture->gate.first();
                                           // Read after the gate, like the answer, so what is set
                                           // at release time counts.
                                           if (fixture->failure) throw std::runtime_error("keine Verbindung");
                                           co_return Json(fixture->answer);
                                       },
                                       .toast = &toasts});
        // The stack creates the page, so a pop destroys it and, as its child, the view model.
        QVariant created;
        // Functions declared in QML take and return QVariant, so the address, the view model and
        // the result are wrapped.
        QMetaObject::invokeMethod(window.get(), "pushPage", Q_RETURN_ARG(QVariant, created),
                                  Q_ARG(QVariant, QUrl(u"qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/sendmessage/SendMessageScreen.qml"_qs)),
                                  Q_ARG(QVariant, QVariant::fromValue<QObject*>(vm.data())));
        screen = created.value<QQuickItem*>();
        ASSERT_TRUE(screen);
        vm->setParent(screen);
        // Waits for the push transition too, as clicks on a page that is still moving may miss
        // their target.
        ASSERT_TRUE(spinUntil([&] { return stack->property("depth").toInt() == 2 && !stack->property("busy").toBool(); }));
    }
    // Follows QObject children, starting at the page when no other root is given, and gives null
    // when nothing has that name.
    QQuickItem* find(const QString& name, QObject* in = nullptr) const {
        return (in ? in : screen)->findChild<QQuickItem*>(name);
    }
    QString subject() const { return vm->subject()->text(); }
    QString body() const { return vm->body()->text(); }
    // A failed ASSERT leaves just this helper, not the calling test, which goes on with its next
    // line.
    void click(QQuickItem* item) {
        ASSERT_TRUE(item);
        clickWhenShown(window.get(), item);
    }
    // The first item below `root` in the visual tree for which `match` holds: a repeater's items are
    // not the object children of the item they stand in.
    static QQuickItem* visualItem(QQuickItem* root, const std::function<bool(QQuickItem*)>& match) {
        // An explicit stack replaces recursion. The child added last is visited first, so with
        // several matches the one in the later sibling is returned.
        std::vector<QQuickItem*> open{root};
        while (!open.empty()) {
            QQuickItem* item = open.back();
            open.pop_back();
            if (match(item)) return item;
            for (QQuickItem* child : item->childItems()) open.push_back(child);
        }
        return nullptr;
    }
    static QQuickItem* visualChild(QQuickItem* root, const QString& name) {
        // Passes a null root through as "not found", so the check can be left to the caller.
        return root ? visualItem(root, [&](QQuickItem* i) { return i->objectName() == name; }) : nullptr;
    }
    // The bottom bar's button labelled `label`, or null.
    QQuickItem* barButton(const QString& label) const {
        QQuickItem* bar = find(u"detailBottomBar"_qs);
        if (!bar) return nullptr;
        // Visibility and width are part of the match because a hidden button may still exist in
        // the tree. A null result therefore means that no such button is shown.
        return visualItem(bar, [&](QQuickItem* i) {
            return i->isVisible() && i->property("label").toString() == label && i->width() > 0;
        });
    }

    Stream<std::vector<EmailTemplate>> templates = Stream<std::vector<EmailTemplate>>::replaying();
    Stream<std::optional<Office>> office = Stream<std::optional<Office>>::replaying();
    // Adding a value lets waiting calls go on; it has an effect just while gated is set.
    Stream<int> gate = Stream<int>::replaying();
    bool gated = false;
    bool failure = false;
    // The accepting answer is the default, so a test has to set something just for refusals.
    Json answer = Json{{"ok", true}};
    std::vector<std::pair<QString, Json>> calls;
    RecordingToasts toasts;
    // Turns null by itself when the page takes the view model down with it, which one test uses to
    // detect the end of the page.
    QPointer<SendMessageViewModel> vm;
    QQuickItem* stack = nullptr;
    QQuickItem* screen = nullptr;
};

TEST_F(SendMessageScreenTest, TitleAndTheTemplateActionOnlyWhileTemplatesExist) {
    PatientWithDetails spaced = greta();
    // The blanks show that the title uses the trimmed first name.
    spaced.patient.firstName = u"  Greta "_qs;
    push(spaced);
    EXPECT_EQ(screen->property("title").toString(), u"Nachricht an Greta"_qs);
    EXPECT_TRUE(find(u"subjectField"_qs) && find(u"messageField"_qs));
    EXPECT_EQ(find(u"messageField"_qs)->property("hint").toString(), u"Nachricht eingeben..."_qs);
    EXPECT_EQ(screen->property("action1Label").toString(), QString());
    EXPECT_FALSE(barButton(u"Vorlage"_qs));
    EXPECT_TRUE(barButton(u"Nachricht senden"_qs));

    templates.add({tpl(1, u"Weg"_qs, u"gelöscht"_qs, true)});  // deleted ones do not count
    // An unchanged page offers no condition to wait for, so the test gives the event loop a fixed
    // time before it checks.
    spinFor(50);
    EXPECT_FALSE(barButton(u"Vorlage"_qs));
    templates.add({tpl(2, u"Terminhinweis"_qs, u"Hallo"_qs)});
    EXPECT_TRUE(spinUntil([&] { return barButton(u"Vorlage"_qs) != nullptr; }));
    // An empty list has to take the button away again, not just keep it from appearing.
    templates.add({});
    EXPECT_TRUE(spinUntil([&] { return barButton(u"Vorlage"_qs) == nullptr; }));

    // Without a first name the page says what it does.
    PatientWithDetails nameless = greta();
    nameless.patient.firstName = u"  "_qs;
    EXPECT_EQ(sendMessageTitle(nameless.patient), u"Nachricht senden"_qs);
}

TEST_F(SendMessageScreenTest, ATemplateReplacesBothFieldsRenderedWithThePracticeNameKnownThen) {
    // Added before the page exists: the replaying stream delivers them on subscription.
    templates.add({tpl(2, u"Grüße von {{praxis_name}}"_qs, u"{{anrede_lieb}} {{patient_vorname}}, bis bald. {{praxis_name}}"_qs),
                   tpl(3, u"Kurz"_qs, u"Nur kurz."_qs)});
    push();
    vm->applyTemplate(0);
    // At this point no practice name has arrived. The placeholder must still vanish from the text
    // instead of being sent as it stands.
    const QString withoutName = subject();
    EXPECT_FALSE(withoutName.contains(u"{{"_qs));
    EXPECT_FALSE(withoutName.contains(u"Physio"_qs));

    // Two values in a row: the blank one must neither be used nor block the real one that follows.
    office.add(practice(u"   "_qs));  // blank names change nothing
    office.add(practice(u"  Physio am Hafen "_qs));
    spinFor(20);
    // Text typed by hand is overwritten when a template is applied again.
    vm->subject()->setText(u"selbst geschrieben"_qs);
    vm->applyTemplate(0);
    EXPECT_EQ(subject(), u"Grüße von Physio am Hafen"_qs);
    EXPECT_TRUE(body().startsWith(u"Liebe Greta, bis bald. Physio am Hafen"_qs)) << body().toStdString();
    vm->applyTemplate(1);
    EXPECT_EQ(subject(), u"Kurz"_qs);
    EXPECT_EQ(body(), u"Nur kurz."_qs);
    office.add(std::nullopt);  // a missing record keeps the name
    spinFor(20);
    // Applied once more because the name goes in while rendering; the fields filled earlier would
    // prove nothing about the current name.
    vm->applyTemplate(0);
    EXPECT_EQ(subject(), u"Grüße von Physio am Hafen"_qs);
}

TEST_F(SendMessageScreenTest, TheTemplateDialogAppliesATappedRowAndClosesWithoutChangeOtherwise) {
    templates.add({tpl(2, u"Terminhinweis"_qs, u"Bitte denken Sie an Ihren Termin."_qs), tpl(3, u"Rezept"_qs, u"Ihr Rezept liegt bereit."_qs)});
    push();
    vm->subject()->setText(u"Entwurf"_qs);
    // Both buttons are tried without choosing a row first, so confirming must leave the draft as
    // untouched as cancelling does.
    for (const char* button : {"confirmButton", "cancelButton"}) {
        SCOPED_TRACE(button);
        click(barButton(u"Vorlage"_qs));
        QQuickItem* dialog = topView();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->property("title").toString(), u"Vorlage wählen"_qs);
        click(dialog->property(button).value<QQuickItem*>());
        // The dialog must be gone before the next round, otherwise topView could return the old
        // one.
        ASSERT_TRUE(spinUntil([] { return DialogHost::shared().openViews().isEmpty(); }));
        spinFor(20);
        EXPECT_EQ(subject(), u"Entwurf"_qs);
    }
    click(barButton(u"Vorlage"_qs));
    QQuickItem* dialog = topView();
    ASSERT_TRUE(dialog);
    // The row number counts from zero, so this is the second template. The search follows the
    // visual tree because rows made by a repeater are not found as object children.
    click(visualChild(dialog, u"templateRow_1"_qs));
    ASSERT_TRUE(spinUntil([] { return DialogHost::shared().openViews().isEmpty(); }));
    EXPECT_TRUE(spinUntil([&] { return subject() == u"Rezept"_qs; }));
    EXPECT_EQ(body(), u"Ihr Rezept liegt bereit."_qs);
}

TEST_F(SendMessageScreenTest, BlankFieldsAreNotSent) {
    push();
    // The cases are an empty subject, a body of blanks and line breaks, and a subject of blanks:
    // whitespace counts as empty.
    for (const auto& [s, b] : std::vector<std::pair<QString, QString>>{{u""_qs, u"Text"_qs}, {u"Betreff"_qs, u" \n\t "_qs}, {u"   "_qs, u"Text"_qs}}) {
        vm->subject()->setText(s);
        vm->body()->setText(b);
        click(barButton(u"Nachricht senden"_qs));
        spinFor(20);
    }
    EXPECT_TRUE(calls.empty());
    // Three messages for three clicks also prove that the clicks reached the page, which the empty
    // call list alone would not show.
    EXPECT_EQ(toasts.of(u"error"_qs), QStringList(3, u"Bitte Betreff und Nachricht ausfüllen."_qs));
}

TEST_F(SendMessageScreenTest, SendingShowsSendetOnceSendsOnceAndClosesAfterOk) {
    push();
    vm->subject()->setText(u"  Ihr Termin  "_qs);
    vm->body()->setText(u"\nBitte bringen Sie das Rezept mit.\n"_qs);
    // Set before the click so that the send stays open long enough to look at the busy state.
    gated = true;
    click(barButton(u"Nachricht senden"_qs));
    ASSERT_TRUE(spinUntil([&] { return barButton(u"Sendet..."_qs) != nullptr; }));
    // While sending, the page offers no function as its main action, so a click on the bar has
    // nothing to run.
    EXPECT_FALSE(screen->property("primaryAction").value<QJSValue>().isCallable());
    click(barButton(u"Sendet..."_qs));
    vm->send();  // also a direct second send does nothing
    spinFor(20);
    // Three attempts, two clicks and one direct call, led to one request.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, u"send_selection_email"_qs);
    // Compared as text, which also pins the JSON types: the id is a number inside a list, and the
    // two flags are booleans. Subject and body are expected without their outer blanks and line
    // breaks.
    EXPECT_EQ(calls[0].second.dump(), Json({{"patient_ids", {4711}},
                                            {"subject", "Ihr Termin"},
                                            {"body", "Bitte bringen Sie das Rezept mit."},
                                            {"is_html", false},
                                            {"ignore_unsubscribe", true}})
                                          .dump());
    gate.add(1);
    EXPECT_TRUE(spinUntil([&] { return toasts.has(u"info"_qs, u"Nachricht wurde gesendet."_qs); }));
    // Depth 1 means the page has been popped and the item below it is showing again.
    EXPECT_TRUE(spinUntil([&] { return stack->property("depth").toInt() == 1; }));
}

TEST_F(SendMessageScreenTest, ARefusedOrFailedSendKeepsThePageAndTheTexts) {
    push();
    vm->subject()->setText(u"Betreff"_qs);
    vm->body()->setText(u"Text"_qs);
    struct Case {
        const char* name;
        Json answer;
        bool failure;
    };
    // Success needs a map whose "ok" is the boolean true. The number 1, a list containing true and
    // a call that throws must all end in the same error message.
    for (const auto& c : {Case{"ok false", Json{{"ok", false}}, false}, Case{"ok as number", Json{{"ok", 1}}, false},
                          Case{"no map", Json::array({true}), false}, Case{"failed call", Json(), true}}) {
        SCOPED_TRACE(c.name);
        // Without clearing, the message of the previous round would satisfy the wait at once.
        toasts.shown.clear();
        answer = c.answer;
        failure = c.failure;
        click(barButton(u"Nachricht senden"_qs));
        EXPECT_TRUE(spinUntil([&] { return toasts.has(u"error"_qs, u"Nachricht konnte nicht gesendet werden."_qs); }));
        // The label returns when sending has ended; a click before that would be ignored and spoil
        // the next round.
        EXPECT_TRUE(spinUntil([&] { return barButton(u"Nachricht senden"_qs) != nullptr; }));
        EXPECT_EQ(stack->property("depth").toInt(), 2);
        EXPECT_EQ(subject(), u"Betreff"_qs);
    }
    // One request per case: a failure neither repeats the send by itself nor blocks a later one.
    EXPECT_EQ(calls.size(), 4u);
}

// The page's own state is not touched; the outcome still goes to the toast service, with the page as its
// context (the service shows nothing for a page that is gone).
TEST_F(SendMessageScreenTest, AnAnswerAfterThePageWasClosedTouchesNothingOfThePage) {
    push();
    vm->subject()->setText(u"Betreff"_qs);
    vm->body()->setText(u"Text"_qs);
    gated = true;
    vm->send();
    // The call must be waiting at the gate before the page goes, so that its answer arrives
    // afterwards.
    ASSERT_TRUE(spinUntil([&] { return calls.size() == 1; }));
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "popPage"));
    ASSERT_TRUE(spinUntil(
        [&] {
            // Objects scheduled with deleteLater are removed by a deferred-delete event, which a
            // nested event loop may hold back; sending it explicitly lets the page go.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return vm.isNull();
        }, 20000));
    // Released when the view model is already destroyed, so the code after the wait resumes
    // without it.
    gate.add(1);
    spinFor(50);
    const std::vector<RecordedToast> told{{u"info"_qs, u"Nachricht wurde gesendet."_qs}};
    // Compares the full list, so an additional error message or a second success message would
    // fail as well.
    EXPECT_EQ(toasts.shown, told);
    // The late answer must not pop the stack a second time.
    EXPECT_EQ(stack->property("depth").toInt(), 1);
}

}  // namespace
}  // namespace halvex
