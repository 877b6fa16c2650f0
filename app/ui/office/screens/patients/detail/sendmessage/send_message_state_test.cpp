// The message page's state without a view: the practice name templates are rendered with, and the end
// of both subscriptions with the view model.
#include "ui/office/screens/patients/detail/sendmessage/send_message_view_model.h"

#include "test_support/freed_memory.h"
#include "test_support/recording_toasts.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The templates stream replays, so a list added before make() still reaches the new view model.
// The toasts recorder is a fixture member because the view model holds a plain pointer to it and
// must not outlive it.
struct SendMessageStateTest : ::testing::Test {
    Stream<std::vector<EmailTemplate>> templates = Stream<std::vector<EmailTemplate>>::replaying();
    Stream<std::optional<Office>> office;  // not replaying: nothing arrives unless sent
    RecordingToasts toasts;

    // Without an argument the call stays empty, which suits tests that never send. The patient
    // needs an id, since sendNow() returns silently without one.
    std::unique_ptr<SendMessageViewModel> make(std::function<QCoro::Task<Json>(QString, Json)> call = {}) {
        Patient p;
        p.id = 12;
        p.firstName = u"Ida"_qs;
        p.lastName = u"Brandt"_qs;
        p.gender = u"female"_qs;
        return std::make_unique<SendMessageViewModel>(PatientWithDetails{.patient = p},
                                                      SendMessageViewModel::Dependencies{.templates = templates, .office = office,
                                                                                         .call = std::move(call), .toast = &toasts});
    }
    static Office named(QString name) {
        Office o;
        o.id = 3;
        o.name = std::move(name);
        return o;
    }
};

TEST_F(SendMessageStateTest, TemplatesNameThePracticeDeinerPraxisUntilANamedRecordArrives) {
    templates.add({EmailTemplate{.id = 1, .officeId = 3, .identifier = u"eigene_1"_qs,
                                 .title = u"Gruß von {{praxis_name}}"_qs, .body = u"Bis bald, {{praxis_name}}"_qs}});
    auto vm = make();
    EXPECT_EQ(vm->state().practiceName, u"deiner Praxis"_qs);
    vm->applyTemplate(0);
    EXPECT_EQ(vm->subject()->text(), u"Gruß von deiner Praxis"_qs);
    EXPECT_EQ(vm->body()->text(), u"Bis bald, deiner Praxis"_qs);

    // A blank name trims to nothing, so onOffice() returns early and the fallback stays.
    office.add(named(u" \t "_qs));
    EXPECT_EQ(vm->state().practiceName, u"deiner Praxis"_qs);
    office.add(named(u" Physio Lindenhof "_qs));
    // Applied again because the fields are rendered once, at the moment of applying; a new
    // practice name alone does not rewrite them.
    vm->applyTemplate(0);
    EXPECT_EQ(vm->subject()->text(), u"Gruß von Physio Lindenhof"_qs);
}

TEST_F(SendMessageStateTest, BothSubscriptionsEndWithTheViewModelEvenBeforeAnythingArrived) {
    Stream<std::vector<EmailTemplate>> silent;  // delivers nothing
    // Copies of a stream share their listeners: the view model subscribes through its own copy,
    // and silent still counts it.
    templates = silent;
    auto vm = make();
    EXPECT_EQ(silent.listenerCount(), 1u);
    EXPECT_EQ(office.listenerCount(), 1u);
    EXPECT_EQ(vm->subscriptionCount(), 2u);
    // Destroyed without an explicit dispose(), so this checks that the destructor ends both
    // subscriptions itself.
    vm.reset();
    EXPECT_EQ(silent.listenerCount(), 0u);
    EXPECT_EQ(office.listenerCount(), 0u);
    // Later events reach nobody.
    silent.add({});
    office.add(named(u"Praxis"_qs));

    // Disposed first, then destroyed: cancelled once.
    auto disposed = make();
    disposed->dispose();
    EXPECT_EQ(office.listenerCount(), 0u);
    EXPECT_TRUE(disposed->isDisposed());
    disposed.reset();
    EXPECT_TRUE(toasts.shown.empty());
}

// The send's answer held while the page closes (disposed, then destroyed, its memory reused): the outcome
// is still told in the page's context, and nothing of the view model is touched.
QCoro::Task<Json> heldSend(Stream<int>* gate, bool fails, Json answer) {
    // Suspends until the gate delivers a value. The throw comes after it, so the failure surfaces
    // at the view model's co_await and not while the call is being made.
    co_await gate->first();
    if (fails) throw std::runtime_error("keine Verbindung");
    co_return answer;
}

TEST_F(SendMessageStateTest, ASendAnsweredAfterThePageClosedIsStillTold) {
    struct Case {
        const char* name;
        bool fails;
        Json answer;
        RecordedToast told;
    };
    // A refusal and an exception take different paths through sendNow() but must end in the same
    // error toast.
    for (const Case& c : {Case{"sent", false, Json{{"ok", true}}, {u"info"_qs, u"Nachricht wurde gesendet."_qs}},
                          Case{"refused", false, Json{{"ok", false}}, {u"error"_qs, u"Nachricht konnte nicht gesendet werden."_qs}},
                          Case{"failed", true, Json(), {u"error"_qs, u"Nachricht konnte nicht gesendet werden."_qs}}}) {
        SCOPED_TRACE(c.name);
        toasts.shown.clear();
        Stream<int> gate;
        // The toast context lives longer than the view model, so the pointer sendNow() keeps to it
        // is still set when the answer arrives.
        QObject page;
        int sends = 0;
        auto vm = make([&](QString, Json) {
            ++sends;
            return heldSend(&gate, c.fails, c.answer);
        });
        vm->attachContext(&page);
        vm->subject()->setText(u"Betreff"_qs);
        vm->body()->setText(u"Text"_qs);
        vm->send();
        // The call has to be in flight before dispose(), so that sendNow() is past its entry
        // checks and waiting for the answer.
        ASSERT_TRUE(spinUntil([&] { return sends == 1; }));
        vm->dispose();
        FreedMemory freed;
        freed.destroy(vm);
        // Released only once the view model is gone: whatever the coroutine uses from here on must
        // come from its own locals.
        gate.add(1);
        EXPECT_TRUE(spinUntil([&] { return !toasts.shown.empty(); }));
        // Comparing the whole list also catches a second toast for the same send.
        EXPECT_EQ(toasts.shown, std::vector<RecordedToast>{c.told});
    }
}

}  // namespace
}  // namespace halvex
