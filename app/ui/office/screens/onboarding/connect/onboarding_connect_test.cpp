// The wizard's bank and sender-domain steps: the suggestion and prefill of the sender address, its
// checks before any request, and what the two server functions' answers lead to.
#include "ui/office/screens/onboarding/connect/onboarding_connect_model.h"
#include "ui/office/screens/onboarding/connect/sender_domain_rules.h"
#include "ui/office/screens/onboarding/onboarding_view_model.h"

#include "test_support/freed_memory.h"
#include "test_support/held_waits.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"
#include "utils/bank_callback_address.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::await;

// A complete wizard on a fake backend that records each call and can be stopped at chosen points.
// The lambdas capture this, so a rig has to stay where it was created.
struct ConnectRig {
    test::RecordingToasts toasts;
    std::vector<std::pair<QString, Json>> calls;
    // By default an empty object, which connects a domain without records but is a failure for the
    // bank step.
    std::function<Json(const QString&, const Json&)> answer = [](const QString&, const Json&) { return Json::object(); };
    // With hold set, a backend call stops here after it was recorded; officeGate does the same for
    // reading the practice id. The flags must be set before the task starts, as they are read when
    // the call comes in.
    Stream<bool> gate;
    bool hold = false;
    Stream<bool> officeGate;
    bool holdOffice = false;
    // Each backend call passes these first, when set.
    test::HeldWaits* waits = nullptr;
    std::vector<QUrl> opened;
    // Held by pointer so that a test can delete the wizard alone while the rig keeps its gates and
    // recorded calls. Being the last member it is also destroyed first, before the toasts it
    // points to.
    std::unique_ptr<OnboardingViewModel> vm;

    ConnectRig() {
        OnboardingViewModel::Dependencies d;
        d.toast = &toasts;
        d.connectStep.getOfficeId = [this]() -> QCoro::Task<qint64> {
            if (waits) co_await waits->pass();
            if (holdOffice) co_await officeGate.first();
            co_return 42;
        };
        d.connectStep.invokeFunction = [this](QString name, Json body) -> QCoro::Task<Json> {
            if (waits) co_await waits->pass();
            // Recorded before the gate, so a test can see the request while its answer is still
            // outstanding.
            calls.emplace_back(name, body);
            if (hold) co_await gate.first();
            // Asked only after the gate opens; an answer that throws plays a failed request.
            co_return answer(name, body);
        };
        d.connectStep.openUrl = [this](const QUrl& u) {
            opened.push_back(u);
            return true;
        };
        d.connectStep.bankCallbackUrl = bankCallbackAddress(u"https://app.example.de"_qs);
        vm = std::make_unique<OnboardingViewModel>([] {}, OnboardingFlags{false, false, true}, d);
    }
    // The reference is valid only as long as the wizard lives.
    OnboardingConnectModel& m() { return *vm->connectStep(); }
};

TEST(SenderDomainRulesTest, SuggestionFromTheOwnMailDomainElseTheWebSite) {
    struct Case {
        QString email, website;
        std::optional<QString> suggested;
    };
    const std::vector<Case> cases = {
        {u"praxis.mueller@gmx.de"_qs, u" HTTPS://www.Physio-Mueller.de/kontakt/team "_qs, u"physio-mueller.de"_qs},
        {u"Info@Physio-Kassel.de"_qs, u"www.anders.de"_qs, u"physio-kassel.de"_qs},
        {u"a@b@praxis.de"_qs, QString(), u"praxis.de"_qs},
        {u"ich@web.de"_qs, QString(), std::nullopt},
        {QString(), u"http://localhost/"_qs, std::nullopt},
        {QString(), QString(), std::nullopt},
        {u"x@gmail.com"_qs, u"gmail.com"_qs, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(onboarding::suggestedSenderDomain(c.email, c.website), c.suggested) << c.email.toStdString();
    // Fixes the length of the list, so an entry added or lost by accident is noticed.
    EXPECT_EQ(onboarding::freeMailDomains().size(), 22);
    // The connect step checks for a host name before it looks for free-mail domains, so an entry
    // that is no host name could never match there.
    for (const QString& d : onboarding::freeMailDomains()) EXPECT_TRUE(onboarding::isHostName(d)) << d.toStdString();
    // Each text breaks the form in its own way: a single label, an empty label, a leading hyphen,
    // a path, a blank, an @ and nothing at all.
    for (const QString& bad : {u"praxis"_qs, u"praxis..de"_qs, u"-praxis.de"_qs, u"praxis.de/x"_qs, u"pra xis.de"_qs,
                               u"b@praxis.de"_qs, u""_qs})
        EXPECT_FALSE(onboarding::isHostName(bad)) << bad.toStdString();
}

TEST(OnboardingConnectTest, PrefillAndChipsFollowThePracticeAddress) {
    ConnectRig r;
    r.vm->emailInput()->setText(u" Kontakt@Physio-Kassel.de "_qs);
    // A different domain on purpose: it must not turn up, since the e-mail address already has an
    // own one.
    r.vm->websiteInput()->setText(u"www.anders.de"_qs);
    r.m().prefillSenderEmail();
    EXPECT_EQ(r.vm->senderEmailInput()->text(), u"kontakt@physio-kassel.de"_qs);
    EXPECT_EQ(r.m().senderChips(), (QStringList{u"mail@physio-kassel.de"_qs, u"info@physio-kassel.de"_qs,
                                                u"praxis@physio-kassel.de"_qs, u"kontakt@physio-kassel.de"_qs}));
    r.m().setSenderLocalPart(u"info"_qs);
    EXPECT_EQ(r.vm->senderEmailInput()->text(), u"info@physio-kassel.de"_qs);
    r.m().prefillSenderEmail();  // a filled field stays
    EXPECT_EQ(r.vm->senderEmailInput()->text(), u"info@physio-kassel.de"_qs);

    // A free-mail address and no web site leave nothing to suggest, so prefill, chips and local
    // part all have no effect.
    ConnectRig none;
    none.vm->emailInput()->setText(u"ich@gmx.de"_qs);
    none.m().prefillSenderEmail();
    EXPECT_EQ(none.vm->senderEmailInput()->text(), QString());
    EXPECT_TRUE(none.m().senderChips().isEmpty());
    none.m().setSenderLocalPart(u"mail"_qs);
    EXPECT_EQ(none.vm->senderEmailInput()->text(), QString());
}

TEST(OnboardingConnectTest, AddressesAreCheckedBeforeAnyRequest) {
    const QString invalid = u"Bitte eine gültige E-Mail-Adresse angeben (z. B. mail@praxis-mueller.de)."_qs;
    struct Case {
        QString address;
        QString error;
    };
    // The first six fail at the position of the @ or at the host name: "@praxis.de" has it at 0,
    // "mail.praxis.de" has none, "a@b@" leaves an empty domain. The last one is well formed and
    // gets the other message, which names the domain trimmed and in lower case.
    const std::vector<Case> cases = {
        {u"@praxis.de"_qs, invalid},
        {u"mail@praxis"_qs, invalid},
        {u"mail.praxis.de"_qs, invalid},
        {u"mail@praxis.de/pfad"_qs, invalid},
        {u"mail@pra xis.de"_qs, invalid},
        {u"a@b@"_qs, invalid},
        // It would become the practice's e-mail address.
        {u"a@b@praxis.de"_qs, invalid},
        {u" Ich@GMX.de "_qs,
         u"Für den Versand von der eigenen Adresse braucht es eine eigene Domain — Adressen von Freemail-Anbietern "
         u"(z. B. gmx.de) lassen sich nicht verbinden."_qs},
    };
    for (const Case& c : cases) {
        // A new rig for each case, so no error or call of the case before can satisfy the checks.
        ConnectRig r;
        r.vm->senderEmailInput()->setText(c.address);
        await(r.m().startDomainConnectTask());
        EXPECT_EQ(r.m().domainError(), c.error) << c.address.toStdString();
        EXPECT_TRUE(r.calls.empty());
        EXPECT_FALSE(r.m().domainConnected());
    }
}

TEST(OnboardingConnectTest, TheDomainIsConnectedOnceWithItsRecords) {
    ConnectRig r;
    // Keeps the answer back, so the state during the request can be looked at.
    r.hold = true;
    // Three entries, one of them plain text: only the two objects may arrive as records.
    r.answer = [](const QString&, const Json&) {
        return Json{{"dns_records", Json::array({Json{{"type", "txt"}, {"name", "_dmarc"}, {"value", "v=DMARC1"}, {"priority", nullptr}},
                                                 "kein Eintrag",
                                                 Json{{"type", "MX"}, {"name", "send"}, {"value", "mx.example"}, {"priority", 10}}})}};
    };
    r.vm->senderEmailInput()->setText(u"  Mail@Physio-Kassel.DE "_qs);
    // The returned task is dropped inside startDomainConnect; a QCoro task runs on without its
    // handle, so the test waits for the effects instead.
    r.m().startDomainConnect();
    test::processEventsUntil([&] { return r.calls.size() == 1; });
    EXPECT_TRUE(r.m().domainConnecting());
    r.m().startDomainConnect();  // one request at a time
    // Can be checked without waiting, because the second start returns before its first co_await.
    EXPECT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].first, u"connect_email_domain"_qs);
    EXPECT_EQ(r.calls[0].second, (Json{{"office_id", 42}, {"domain", "physio-kassel.de"}}));
    r.gate.add(true);
    test::processEventsUntil([&] { return r.m().domainConnected(); });
    EXPECT_FALSE(r.m().domainConnecting());
    // The address typed with blanks and capitals ends up cleaned in the practice's e-mail field,
    // and below in the snapshot too.
    EXPECT_EQ(r.vm->emailInput()->text(), u"mail@physio-kassel.de"_qs);
    const QVariantList records = r.m().dnsRecords();
    ASSERT_EQ(records.size(), 2);
    // A null priority reaches the record cards as the text "null", the number 10 as "10".
    EXPECT_EQ(records[0].toMap().value(u"priority"_qs).toString(), u"null"_qs);
    EXPECT_EQ(records[1].toMap().value(u"priority"_qs).toString(), u"10"_qs);
    EXPECT_EQ(r.vm->snapshot().email, u"mail@physio-kassel.de"_qs);

    // The thrown code must not show up in the user's text, and the running flag has to be reset so
    // that another try is possible.
    ConnectRig failing;
    failing.answer = [](const QString&, const Json&) -> Json { throw std::runtime_error("domain_claimed_by_other_office"); };
    failing.vm->senderEmailInput()->setText(u"mail@praxis.de"_qs);
    await(failing.m().startDomainConnectTask());
    EXPECT_EQ(failing.m().domainError(),
              u"Die Domain konnte nicht verbunden werden. Du kannst das später unter Praxis → Rechnungsdaten nachholen."_qs);
    EXPECT_FALSE(failing.m().domainConnected());
    EXPECT_FALSE(failing.m().domainConnecting());
}

TEST(OnboardingConnectTest, OnlyAnHttpsFormIsOpenedAndOneBankRequestRunsAtATime) {
    const QString error =
        u"Die Bank-Verbindung konnte nicht gestartet werden. Du kannst sie später unter Praxis → Rechnungsdaten nachholen."_qs;
    struct Case {
        Json answer;
        bool opens;
    };
    const std::vector<Case> cases = {
        {Json{{"webform_url", "https://bank.example/form?id=7"}}, true},
        {Json{{"webform_url", "http://bank.example/form"}}, false},
        {Json{{"webform_url", "file:///etc/passwd"}}, false},
        {Json{{"webform_url", "https://"}}, false},
        {Json{{"webform_url", ""}}, false},
        {Json{{"webform_url", 7}}, false},
        {Json::object(), false},
        {Json::array({"https://bank.example"}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.dump());
        ConnectRig r;
        r.answer = [&c](const QString&, const Json&) { return c.answer; };
        await(r.m().startBankConnectTask());
        // The request goes out in each case, so what differs afterwards comes from the answer
        // alone.
        ASSERT_EQ(r.calls.size(), 1u);
        EXPECT_EQ(r.calls[0].second, (Json{{"office_id", 42}, {"callback_url", "https://app.example.de/"}}));
        EXPECT_EQ(r.opened.size(), c.opens ? 1u : 0u);
        EXPECT_EQ(r.m().bankStarted(), c.opens);
        EXPECT_EQ(r.m().bankError(), c.opens ? QString() : error);
        // Holds after failures too; otherwise the bank step could not be started a second time.
        EXPECT_FALSE(r.m().bankRunning());
    }

    // The second half holds the answer back to start the step twice while one request is under
    // way.
    ConnectRig r;
    r.hold = true;
    r.answer = [](const QString&, const Json&) { return Json{{"webform_url", "https://bank.example/f"}}; };
    r.m().startBankConnect();
    test::processEventsUntil([&] { return r.calls.size() == 1; });
    EXPECT_TRUE(r.m().bankRunning());
    r.m().startBankConnect();
    EXPECT_EQ(r.calls.size(), 1u);
    r.gate.add(true);
    test::processEventsUntil([&] { return r.m().bankStarted(); });
    // Two starts, but a single page opened, and only after the answer was released.
    EXPECT_EQ(r.opened, (std::vector<QUrl>{QUrl(u"https://bank.example/f"_qs)}));
    EXPECT_TRUE(r.toasts.shown.empty());
}

// The wizard closes (it is deleted and its memory reused) while the practice id is read: the connection is
// still asked for, and nothing of the closed wizard is touched.
TEST(OnboardingConnectTest, ADomainConnectedWhileTheWizardClosesEndsWithoutIt) {
    ConnectRig r;
    // Stops the task at its first wait, before any backend call has been made.
    r.holdOffice = true;
    r.vm->senderEmailInput()->setText(u"mail@physio-kassel.de"_qs);
    // The task is kept here rather than dropped, so the test can wait for its end after the wizard
    // is gone.
    QCoro::Task<void> running = r.m().startDomainConnectTask();
    // A listener on the gate shows that the task has arrived there; deleting the wizard sooner
    // would test another moment.
    ASSERT_TRUE(test::spinUntil([&] { return r.officeGate.hasListeners(); }));
    test::FreedMemory freed;
    freed.destroy(r.vm);
    freed.reuse<OnboardingConnectModel>();
    // The task now goes on with its copied functions. They capture the rig, which is still alive,
    // and nothing of the wizard.
    r.officeGate.add(true);
    await(std::move(running));
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].first, u"connect_email_domain"_qs);
    EXPECT_EQ(r.calls[0].second, (Json{{"office_id", 42}, {"domain", "physio-kassel.de"}}));
    EXPECT_TRUE(r.toasts.shown.empty());
}

// The wizard (a dialog over the program) closes, deleted and its memory reused, at each wait of the sender
// domain's connection in turn: the practice id, the backend call. The connection is asked for once, nothing of
// the closed wizard is touched and nothing is told about it.
TEST(OnboardingConnectTest, ADomainConnectionClosedAtEachOfItsWaitsStillReachesTheBackend) {
    // Filled by the run that gets through without being held.
    int waitCount = 0;
    // Has no end condition of its own: 1 holds at the practice id, 2 at the backend call, and with
    // 3 the task finishes unheld, which leaves the loop.
    for (int holdAt = 1;; ++holdAt) {
        SCOPED_TRACE(holdAt);
        ConnectRig r;
        test::HeldWaits waits(holdAt);
        r.waits = &waits;
        r.vm->senderEmailInput()->setText(u"mail@physio-kassel.de"_qs);
        QCoro::Task<void> running = r.m().startDomainConnectTask();
        // Not reached means the task had fewer waits than holdAt, so passed() gives their total.
        if (!waits.reached(running)) {
            waitCount = waits.passed();
            break;
        }
        test::FreedMemory freed;
        freed.destroy(r.vm);
        freed.reuse<OnboardingConnectModel>();
        waits.release();
        await(std::move(running));
        // One call whichever wait was held: at the first the request is still to come, at the
        // second it has begun but is not yet recorded.
        ASSERT_EQ(r.calls.size(), 1u);
        EXPECT_EQ(r.calls[0], (std::pair<QString, Json>{u"connect_email_domain"_qs,
                                                        Json{{"office_id", 42}, {"domain", "physio-kassel.de"}}}));
        EXPECT_TRUE(r.toasts.shown.empty());
    }
    // Shows that the loop really held both waits. Had the task never come to one, the loop would
    // end in its first round without having checked anything.
    EXPECT_EQ(waitCount, 2);
}

}  // namespace
}  // namespace halvex
