// The sender domain on the practice screen against the stand-in: the own domain of the typed e-mail or
// website is connected (free-mail domains are refused with the dialog), the DNS records are shown or set
// through Cloudflare, each error answer ends in its toast, a pending domain is verified once per screen
// and removing asks first. Without the practice-settings right nothing is called.
#include "test_support/office_screen_device.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Replaces the records dialog and the token dialog with recorders, so the tests can run the whole
// flow without a real dialog.
struct DomainDevice : OfficeScreenDevice {
    // One entry per opening of the records dialog, so its size counts the openings.
    std::vector<QVariantList> shownRecords;
    // The blanks around the token are there on purpose: the set-up test expects "cf-token-1" in
    // the request.
    std::optional<QString> token = u"  cf-token-1  "_qs;
    int tokenAsked = 0;

    // The members above are initialised only after the base class. The lambda therefore just
    // installs the callbacks, which must not run before construction has finished.
    DomainDevice(const QString& email, OfficePermissions rights = OfficePermissions::admin())
        : OfficeScreenDevice(email, rights, [this](OfficeViewModel::Dependencies& d) {
              d.showDnsRecords = [this](QVariantList records) -> QCoro::Task<void> {
                  shownRecords.push_back(records);
                  co_return;
              };
              d.askCloudflareToken = [this]() -> QCoro::Task<std::optional<QString>> {
                  ++tokenAsked;
                  co_return std::optional<QString>(token);
              };
          }) {}

    // Fills the form fields that connectEmailDomain reads; nothing is saved.
    void type(const QString& email, const QString& website) {
        vm->details()->field(OfficeDetailField::email).setText(email);
        vm->details()->field(OfficeDetailField::website).setText(website);
    }
    // The set-up method dialog answered with Cloudflare (its extra action, no answer).
    void chooseCloudflare() {
        // With no answer, only the extra action can choose the way. The title check keeps the hook
        // from firing on other dialogs.
        answer = std::nullopt;
        onAlert = [](const DialogAlertArgs& a) {
            if (a.extra && a.title == u"DNS-Einträge setzen"_qs) a.extra->action();
        };
    }
    QString tile(const char* key) const { return vm->state().emailDomain().value(QString::fromUtf8(key)).toString(); }
    // On an empty list the index is -1, for which value() returns an empty string, so a missing
    // toast fails the comparison and does not crash the test.
    QString lastError() const { return toasts.of(u"error"_qs).value(toasts.of(u"error"_qs).size() - 1); }
    QString lastInfo() const { return toasts.of(u"info"_qs).value(toasts.of(u"info"_qs).size() - 1); }
};

TEST(OfficeEmailDomainItest, TheOwnDomainIsConnectedAndItsRecordsShownAndAPendingDomainVerifiedOnce) {
    const Practice practice = createPractice(u"Praxis Sonne"_qs);
    DomainDevice d(practice.adminEmail);

    // A free-mail address is refused with the dialog, even with an own website; nothing is called.
    d.type(u"praxis.sonne@gmail.com"_qs, u"praxis-sonne.de"_qs);
    await(d.vm->connectEmailDomain());
    ASSERT_EQ(d.alerts.size(), 1u);
    EXPECT_EQ(d.alerts[0].title, u"Eigene Domain nötig"_qs);
    EXPECT_EQ(d.alerts[0].confirmLabel, u"Verstanden"_qs);
    EXPECT_EQ(d.alerts[0].cancelLabel, u"Schließen"_qs);
    // "localhost" yields no own domain, so this ends in the toast and not in the dialog. The empty
    // call list below covers both refusals.
    d.type(QString(), u"localhost"_qs);
    await(d.vm->connectEmailDomain());
    EXPECT_EQ(d.lastError(), u"Bitte zuerst eine Webseite oder E-Mail mit eigener Domain hinterlegen."_qs);
    EXPECT_TRUE(d.calls.isEmpty());

    // The website's bare host, chosen to be entered by hand: the records dialog shows the answer's records.
    d.type(QString(), u" HTTPS://www.Praxis-Sonne.de/kontakt "_qs);
    await(d.vm->connectEmailDomain());
    ASSERT_EQ(d.calls, QStringList{u"connect_email_domain"_qs});
    EXPECT_EQ(d.bodies.back(), (Json{{"office_id", practice.officeId}, {"domain", "praxis-sonne.de"}}));
    EXPECT_EQ(d.alerts.back().title, u"DNS-Einträge setzen"_qs);
    EXPECT_EQ(d.alerts.back().extra->label, u"Über Cloudflare"_qs);
    ASSERT_EQ(d.shownRecords.size(), 1u);
    ASSERT_EQ(d.shownRecords[0].size(), 3);
    // The second record is checked in detail because it is the MX one, the kind that carries a
    // priority; it arrives as the text "10".
    const QVariantMap mx = d.shownRecords[0][1].toMap();
    EXPECT_EQ(mx.value(u"type"_qs), u"MX"_qs);
    EXPECT_EQ(mx.value(u"name"_qs), u"send.praxis-sonne.de"_qs);
    EXPECT_EQ(mx.value(u"priority"_qs), u"10"_qs);
    EXPECT_TRUE(d.toasts.of(u"info"_qs).isEmpty()) << "no success toast";
    EXPECT_FALSE(d.vm->state().emailDomainConnecting);

    // The backend marks the domain pending: the tile offers the records and removal, and the screen
    // asks once for a verification.
    await(d.sync.office.initialLoadFromRemote());
    ASSERT_TRUE(spinUntil([&] { return d.tile("status") == u"pending"_qs; }));
    EXPECT_EQ(d.tile("label"), u"Wird verbunden"_qs);
    EXPECT_EQ(d.tile("tooltip"), u"DNS-Einträge ausstehend – sobald sie aktiv sind, wird die Domain automatisch verifiziert."_qs);
    EXPECT_TRUE(d.vm->state().emailDomain().value(u"showsRecords"_qs).toBool());
    ASSERT_TRUE(spinUntil([&] { return d.calls.count(u"verify_email_domain"_qs) == 1; }));
    // Delivers the pending record a second time. The wait after it gives a wrong second
    // verification time to show up before the count is checked.
    await(d.sync.office.initialLoadFromRemote());
    spinFor(300);
    EXPECT_EQ(d.calls.count(u"verify_email_domain"_qs), 1);
    // Opens the records again from the state, which makes two openings in all.
    await(d.vm->showEmailDomainDns());
    EXPECT_EQ(d.shownRecords.size(), 2u);

    // Removal asks first; confirmed, the records are gone and the tile offers connecting again.
    d.answer = false;
    await(d.vm->disconnectEmailDomain());
    EXPECT_FALSE(d.calls.contains(u"disconnect_email_domain"_qs));
    d.answer = true;
    await(d.vm->disconnectEmailDomain());
    EXPECT_EQ(d.calls.count(u"disconnect_email_domain"_qs), 1);
    EXPECT_EQ(d.lastInfo(), u"Domain entfernt."_qs);
    EXPECT_FALSE(d.vm->state().hasDnsRecords());
    // With the records removed this must do nothing, so the number of openings stays at two.
    await(d.vm->showEmailDomainDns());
    EXPECT_EQ(d.shownRecords.size(), 2u);
    await(d.sync.office.initialLoadFromRemote());
    EXPECT_TRUE(spinUntil([&] { return d.tile("status").isEmpty() && d.tile("label") == u"Nicht verbunden"_qs; }));
}

// The first practice takes the domain so that the second one meets the claim error. After that the
// second connects a domain of its own, and scripted answers run through the other failures.
TEST(OfficeEmailDomainItest, EachFailureOfConnectAndRemoveEndsInItsToast) {
    const Practice other = createPractice(u"Praxis Erste"_qs);
    DomainDevice first(other.adminEmail);
    first.answer = false;  // "Später"
    first.type(u"info@praxis-geteilt.de"_qs, QString());
    await(first.vm->connectEmailDomain());
    ASSERT_TRUE(first.vm->state().hasDnsRecords());
    EXPECT_TRUE(first.shownRecords.empty()) << "later: the records stay for the tile";

    const Practice practice = createPractice(u"Praxis Zweite"_qs);
    DomainDevice d(practice.adminEmail);
    d.answer = false;
    d.type(u"info@praxis-geteilt.de"_qs, QString());
    await(d.vm->connectEmailDomain());
    EXPECT_EQ(d.lastError(), u"Diese Domain ist bereits von einer anderen Praxis verbunden."_qs);
    EXPECT_EQ(d.toasts.reported, QStringList{}) << "another practice's domain is no fault for crash reporting";
    // The refused connect leaves the records unset, not merely empty.
    EXPECT_FALSE(d.vm->state().emailDomainDnsRecords);

    // A real connect first, so that the state holds three records and the table can show which
    // answers keep them.
    d.type(u"info@praxis-zweite.de"_qs, QString());
    await(d.vm->connectEmailDomain());
    ASSERT_TRUE(d.vm->state().hasDnsRecords());
    // The first two answers are failures and must keep the three records. The last is an object
    // without records: a success without a toast that empties them. It has to stay last, since the
    // rows before it expect three.
    const struct {
        int status;
        Json body;
        const char* toast;
        int recordsAfter;
    } connects[] = {
        {200, Json::array({1, 2}), "Domain-Anbindung fehlgeschlagen.", 3},
        {500, Json{{"error", "resend_failed"}}, "Domain-Anbindung fehlgeschlagen. Bitte erneut versuchen.", 3},
        {200, Json{{"ok", true}}, nullptr, 0},
    };
    for (const auto& c : connects) {
        // Counts taken before the call, so each row is judged by what it adds itself.
        const int errors = int(d.toasts.of(u"error"_qs).size());
        const int asked = d.asked;
        scriptFunction("connect_email_domain", Json::object(), c.status, c.body);
        // Cleared for each row, so the reported list holds only this row's toast.
        d.toasts.reported.clear();
        await(d.vm->connectEmailDomain());
        if (c.toast) {
            EXPECT_EQ(d.lastError(), QString::fromUtf8(c.toast)) << c.body.dump();
            EXPECT_EQ(d.toasts.reported, QStringList{QString::fromUtf8(c.toast)}) << "a failure is reported";
        } else {
            EXPECT_EQ(d.toasts.of(u"error"_qs).size(), errors) << c.body.dump();
        }
        EXPECT_EQ(d.vm->state().emailDomainDnsRecords.value_or(QVariantList()).size(), c.recordsAfter) << c.body.dump();
        EXPECT_EQ(d.asked, asked) << "no set-up question without records";
        EXPECT_FALSE(d.vm->state().emailDomainConnecting);
    }

    // Confirms the removal question for both failures. The first body carries a code, which the
    // toast repeats; the second is a plain string without one and gets the retry text.
    d.answer = true;
    scriptFunction("disconnect_email_domain", Json::object(), 502, Json{{"error", "resend_delete_failed"}});
    await(d.vm->disconnectEmailDomain());
    EXPECT_EQ(d.lastError(), u"Domain konnte nicht entfernt werden: resend_delete_failed"_qs);
    scriptFunction("disconnect_email_domain", Json::object(), 502, Json("bad gateway"));
    await(d.vm->disconnectEmailDomain());
    EXPECT_EQ(d.lastError(), u"Domain konnte nicht entfernt werden. Bitte erneut versuchen."_qs);
}

// Runs the chain from connecting through the set-up question and the token to the Cloudflare call,
// then repeats the last step with scripted answers.
TEST(OfficeEmailDomainItest, TheCloudflareSetUpSendsTheTrimmedTokenOnceAndNamesEachOutcome) {
    const Practice practice = createPractice(u"Praxis Wolke"_qs);
    DomainDevice d(practice.adminEmail);
    d.chooseCloudflare();
    d.type(u"kontakt@praxis-wolke.de"_qs, QString());

    // Unscripted, the stand-in has no mail-delivery service configured.
    await(d.vm->connectEmailDomain());
    // One connect leads through the Cloudflare choice to one token question and one set-up call;
    // the records dialog stays closed.
    EXPECT_EQ(d.tokenAsked, 1);
    EXPECT_TRUE(d.shownRecords.empty());
    ASSERT_EQ(d.calls.count(u"setup_email_domain_cloudflare"_qs), 1);
    EXPECT_EQ(d.bodies.back(), (Json{{"office_id", practice.officeId}, {"cloudflare_token", "cf-token-1"}}));
    EXPECT_EQ(d.lastError(), u"E-Mail-Versand (Resend) ist noch nicht konfiguriert."_qs);
    EXPECT_EQ(StandIn::instance()
                  .psql(u"SELECT count(*) FROM stand_in.function_call_log WHERE name = 'setup_email_domain_cloudflare' "
                        u"AND request::text LIKE '%cf-token%'"_qs)
                  .trimmed(),
              u"0"_qs)
        << "the token is not kept";
    // The Cloudflare choice hides the records button.
    await(d.sync.office.initialLoadFromRemote());
    // The domain is pending from the connect call, although the Cloudflare set-up failed. The
    // choice alone hides the button, as it is recorded before the set-up runs.
    ASSERT_TRUE(spinUntil([&] { return d.tile("status") == u"pending"_qs; }));
    EXPECT_FALSE(d.vm->state().emailDomain().value(u"showsRecords"_qs).toBool());
    EXPECT_EQ(d.tile("tooltip"), u"DNS-Einträge über Cloudflare gesetzt – die Domain wird automatisch verifiziert."_qs);

    // One row for each remaining branch of the message choice that a function's answer can reach.
    // "kind" names the toast list in which the text must be the last entry.
    const struct {
        int status;
        Json body;
        const char* kind;
        const char* toast;
    } outcomes[] = {
        {400, Json{{"error", "cloudflare_zone_not_found"}}, "error",
         "Domain in Cloudflare nicht gefunden. Läuft sie wirklich über Cloudflare und hat der Token Zugriff auf diese Zone?"},
        {400, Json{{"error", "dns_write_failed"}}, "error", "Die Domain konnte nicht eingerichtet werden. Bitte prüfe die DNS-Einträge."},
        {400, Json("invalid token"), "error",
         "Cloudflare-Einrichtung fehlgeschlagen. Verwende die Vorlage \"Edit zone DNS\" (Zone lesen + DNS bearbeiten)."},
        {200, Json{{"status", "pending"}}, "info", "DNS-Einträge in Cloudflare gesetzt — die Domain wird automatisch verifiziert."},
        {200, Json{{"status", "connected"}}, "info", "Domain über Cloudflare eingerichtet und verifiziert."},
    };
    for (const auto& o : outcomes) {
        scriptFunction("setup_email_domain_cloudflare", Json::object(), o.status, o.body);
        // Called directly, so the set-up question is skipped. It gets past its guard in every
        // round only because the flag was reset in the round before.
        await(d.vm->setupEmailDomainViaCloudflare());
        EXPECT_EQ(d.toasts.of(QString::fromUtf8(o.kind)).value(d.toasts.of(QString::fromUtf8(o.kind)).size() - 1),
                  QString::fromUtf8(o.toast))
            << o.body.dump();
        EXPECT_FALSE(d.vm->state().emailDomainConnecting);
    }
    EXPECT_EQ(readRow("office", practice.officeId)["email_domain_status"], "connected");

    // A token of blanks counts as cancelled.
    const int calls = int(d.calls.size());
    // The token dialog is answered, but nothing is left after trimming, so the number of calls
    // must not change.
    d.token = u"   "_qs;
    await(d.vm->setupEmailDomainViaCloudflare());
    EXPECT_EQ(d.calls.size(), calls);
}

// All three actions and the automatic verification are tried by a receptionist, whose rights do
// not include editing the practice's details.
TEST(OfficeEmailDomainItest, WithoutThePracticeSettingsRightNothingIsCalled) {
    const Practice practice = createPractice(u"Praxis Empfang"_qs);
    {
        // The admin connects a domain first and leaves it pending. Without that the verification
        // would have no reason to start, and its absence would prove nothing.
        DomainDevice admin(practice.adminEmail);
        admin.answer = false;
        admin.type(u"info@praxis-empfang.de"_qs, QString());
        await(admin.vm->connectEmailDomain());
    }
    DomainDevice desk(addPracticeUser(practice.officeId, u"receptionist"_qs),
                      OfficePermissions::resolve(UserRole::receptionist, std::nullopt));
    // Waits until the receptionist's screen has the pending record, the state in which an admin's
    // screen would verify.
    ASSERT_TRUE(spinUntil([&] { return desk.tile("status") == u"pending"_qs; }));
    desk.type(u"info@praxis-empfang.de"_qs, QString());
    await(desk.vm->connectEmailDomain());
    await(desk.vm->setupEmailDomainViaCloudflare());
    await(desk.vm->disconnectEmailDomain());
    // Leaves time for a call started in the background to appear in the list.
    spinFor(300);
    EXPECT_TRUE(desk.calls.isEmpty()) << desk.calls.join(u',').toStdString();
    EXPECT_EQ(desk.asked, 0);
    // The right is checked before the flag is set, so the flag still being down shows that the
    // attempt was never begun.
    EXPECT_FALSE(desk.vm->autoVerifyAsked());
}

}  // namespace
}  // namespace halvex
