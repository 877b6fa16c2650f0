// The messages screen against the stand-in over a real encrypted cache: a failed mail resent and ignored
// without losing metadata written meanwhile, the review feedback read once and hidden, the footer saved
// alone and sanitised, and the mail settings read once, written at once and refused without the right.
#include "ui/office/screens/communication/communication_view_model.h"
#include "ui/office/screens/communication/mail_automation_model.h"

#include "data/crypto/field_crypto.h"
#include "data/services/app_context/app_context.h"
#include "data/services/messages/sent_email_status.h"
#include "data/services/office/office_settings_writer.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

QString sql(const QString& query) { return StandIn::instance().psql(query).trimmed(); }

// One signed-in device with its own cache. The member order matters: sync is built on client and
// local, so both must be declared before it and are destroyed after it. The models handed out by
// open() and settings() point into this struct, so a test declares the device first and lets it
// outlive them.
struct MessagesDevice {
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    RecordingToasts toasts;
    QObject screen;

    // The practice's record is loaded first, then mails and patients. Rows a test wants in the
    // cache from the start must therefore be inserted before the device is constructed.
    explicit MessagesDevice(const QString& email) : client(signedIn(email)), sync(*client, *local.db, TimerSource::system()) {
        await(sync.office.initialLoadFromRemote());
        load();
    }
    // A destructor's body runs before the members are destroyed, so work still queued in the event
    // loop can finish while client, cache and sync exist.
    ~MessagesDevice() { spinFor(200); }

    void load() {
        EXPECT_TRUE(await(sync.entities.initialLoadFromRemote<SentEmail>()));
        EXPECT_TRUE(await(sync.entities.initialLoadFromRemote<Patient>()));
    }

    // Wires the view model to the real feeds and returns it once loading is over. Templates and
    // letters are observed without a remote load of their own in this fixture. No formal
    // salutation is passed, which is why the default footer further down reads "Dein Praxisteam".
    std::unique_ptr<CommunicationViewModel> open() {
        auto vm = std::make_unique<CommunicationViewModel>(CommunicationViewModel::Dependencies{
            .templates = sync.entities.observe<EmailTemplate>(),
            .sentEmails = sync.entities.observe<SentEmail>(),
            .patients = sync.entities.observe<Patient>(),
            .office = sync.office.observeOffice(),
            .letterDispatches = sync.entities.observe<LetterDispatch>(),
            .entities = &sync.entities,
            .invokeFunction = functionInvokerFor(*client),
            .backend = &*client,
            .toast = &toasts});
        vm->attachContext(&screen);
        // The feedback is read separately from the feeds, so its own flag has to be waited for
        // too. Without that, a test could look at the list before the rows are there.
        EXPECT_TRUE(spinUntil([&] { return !vm->state().isLoading && !vm->isLoadingReviewFeedback(); }));
        return vm;
    }

    // The flag stands for the right as the device sees it. What the backend allows depends on the
    // person signed in, so a test can let the device agree while the backend refuses, or the other
    // way round.
    std::unique_ptr<MailAutomationModel> settings(bool right = true) {
        auto writer = std::make_shared<OfficeSettingsWriter>(sync.entities, local.db->officeDao(), sync.office);
        auto m = std::make_unique<MailAutomationModel>(
            MailAutomationModel::Dependencies{.store = MailSettingsStore::over(writer), .canChangeSettings = [right] { return right; }, .toast = &toasts});
        m->attach(&screen);
        // The messaging switch and the remaining settings report their loading separately. Both
        // must be there before a test reads or changes a value.
        EXPECT_TRUE(spinUntil([&] { return m->messagingLoaded() && m->loaded(); }));
        return m;
    }
    // Joins kind and message, so that one comparison covers both, for example "info: Footer
    // gespeichert.". Before the first toast it gives an empty text instead of reading the back of
    // an empty list.
    QString lastToast() const { return toasts.shown.empty() ? QString() : toasts.shown.back().kind + u": "_qs + toasts.shown.back().message; }
};

// A mail as the backend logs it; `enciphered`: its texts and metadata as the application stores them.
qint64 addMail(qint64 officeId, const char* status, Json metadata, bool enciphered) {
    Json row{{"office_id", officeId}, {"template_identifier", "invoice"}, {"recipient_email", "ida@alt.example"},
             {"subject", "Ihre Rechnung"}, {"status", status}, {"metadata", metadata}};
    // The returned row replaces the plain one as a whole and is all that the insert below sends.
    if (enciphered) row = FieldCrypto::instance().encryptEntityJson(u"sent_email"_qs, row);
    // The insert hands the new row back, because the database assigns the id by which the tests
    // find the mail again.
    return await(serviceClient()->from(u"sent_email"_qs).insert(row).select().single().rows())["id"].get<qint64>();
}

// The backend refuses every write of the practice's row while it lives.
struct OfficeWritesRefused {
    // The exception is raised before the update takes effect, so the stored row stays as it was.
    // The condition on the id limits this to one practice. The trigger has a fixed name, so two of
    // these objects must not live at the same time.
    explicit OfficeWritesRefused(qint64 officeId) {
        sql(uR"(CREATE OR REPLACE FUNCTION public.itest_refuse_office() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'refused' USING ERRCODE = 'XX001'; END $$;)"_qs);
        sql(u"CREATE TRIGGER itest_refuse_office BEFORE UPDATE ON public.office FOR EACH ROW WHEN (NEW.id = %1) "
            "EXECUTE FUNCTION public.itest_refuse_office();"_qs.arg(officeId));
    }
    // Dropping the trigger is enough to allow writes again. The function stays behind, and CREATE
    // OR REPLACE in the constructor copes with finding it there. In the tests this object is
    // declared last, so writes are allowed again before the device winds down.
    ~OfficeWritesRefused() { sql(u"DROP TRIGGER IF EXISTS itest_refuse_office ON public.office;"_qs); }
};

// Reads the metadata from the backend, not from the cache. The same path serves enciphered and
// plain rows, so the decryption has to leave plain metadata as it is.
nlohmann::json storedMetadata(qint64 id) {
    const Json row = await(serviceClient()->from(u"sent_email"_qs).select(u"metadata"_qs).eq(u"id"_qs, id).single().rows());
    // Compared without regard to key order.
    return nlohmann::json::parse(FieldCrypto::instance().decryptEntityJson(u"sent_email", row)["metadata"].dump());
}

// Three failed mails cover a resend, an ignore on plain metadata and an ignore on enciphered
// metadata. They are added before the device exists, so its first load brings them into the cache.
TEST(CommunicationViewModelItest, AFailedMailIsResentOrIgnoredAndIgnoringKeepsWhatTheBackendWroteMeanwhile) {
    const Practice practice = createPractice(u"Praxis Nachrichten"_qs);
    const qint64 resend = addMail(practice.officeId, "failed", Json::object(), false);
    const qint64 plain = addMail(practice.officeId, "failed", Json{{"provider_event", "bounce"}}, false);
    const qint64 ciphered = addMail(practice.officeId, "failed", Json{{"provider_event", "bounce"}}, true);
    MessagesDevice d(practice.adminEmail);
    auto vm = d.open();
    ASSERT_EQ(vm->state().sentEmails->size(), 3u);
    // Searches the current state on each call, so a later call sees an updated mail. The iterator
    // is dereferenced without a comparison with end(), so the id must be among the listed mails;
    // the size check above stops the test if one did not arrive.
    const auto mail = [&](qint64 id) { return *std::find_if(vm->state().sentEmails->begin(), vm->state().sentEmails->end(),
                                                            [id](const SentEmail& m) { return m.id == id; }); };

    // The blanks around the address are deliberate: an address typed with them still has to go
    // through.
    EXPECT_TRUE(await(vm->retryFailedEmail(mail(resend), u"  ida@neu.example "_qs)));
    EXPECT_EQ(d.lastToast(), u"info: E-Mail wurde erneut versendet.");
    EXPECT_EQ(sql(u"SELECT status FROM public.sent_email WHERE id = %1"_qs.arg(resend)), u"sent");
    EXPECT_FALSE(await(vm->retryFailedEmail(mail(resend), u"ida@neu.example"_qs)));  // no longer failed: 409
    EXPECT_EQ(d.lastToast(), u"error: Erneutes Senden fehlgeschlagen. Bitte erneut versuchen.");

    // The cached copies are stale: the backend added a key to both after the device read them.
    for (qint64 id : {plain, ciphered}) {
        // The device still holds only provider_event. Had ignoring written that copy back with its
        // own key added, retries would be lost; the check below therefore expects provider_event,
        // retries 2 and ignored together.
        const Json now{{"provider_event", "bounce"}, {"retries", 2}};
        const Json fields = id == ciphered ? FieldCrypto::instance().encryptEntityJson(u"sent_email"_qs, Json{{"metadata", now}})
                                           : Json{{"metadata", now}};
        await(serviceClient()->from(u"sent_email"_qs).update(fields).eq(u"id"_qs, id).select(u"id"_qs).rows());
        SCOPED_TRACE(id == ciphered ? "enciphered metadata" : "plain metadata");
        EXPECT_TRUE(await(vm->ignoreFailedEmail(mail(id))));
        EXPECT_EQ(storedMetadata(id), (nlohmann::json{{"provider_event", "bounce"}, {"retries", 2}, {"ignored", true}}));
        // The stored row is checked first; the view model's list follows through the observed
        // feed, so it needs the event loop to run.
        EXPECT_TRUE(spinUntil([&] { return isSentEmailIgnored(mail(id)); }));
    }
    // An id without a row: a write that reaches no mail must count as a failure and show the error
    // toast, not pass silently.
    SentEmail other;
    other.id = 987654321;
    EXPECT_FALSE(await(vm->ignoreFailedEmail(other)));
    EXPECT_EQ(d.lastToast(), u"error: E-Mail konnte nicht ignoriert werden.");
}

TEST(CommunicationViewModelItest, TheNewestTwoHundredFeedbackRowsAreReadDecipheredOnceAndHiddenOneByOne) {
    const Practice practice = createPractice(u"Praxis Feedback"_qs);
    // Of 210 rows, every fiftieth (50, 100, 150 and 200) is already hidden, which leaves 206. One
    // hour apart from 1 January, the last falls on 10 January, so the enciphered row from June is
    // newer than all of them.
    sql(u"INSERT INTO public.patient_review_feedback (office_id, message, created_at, deleted) "
        "SELECT %1, 'alt ' || g, timestamptz '2026-01-01 08:00+00' + g * interval '1 hour', g % 50 = 0 "
        "FROM generate_series(1, 210) g"_qs.arg(practice.officeId));
    const Json newest = insertEnciphered(practice.officeId, "patient_review_feedback",
                                         Json{{"message", "Sehr freundlich, danke!"}, {"created_at", "2026-06-01T09:30:00Z"}});
    MessagesDevice d(practice.adminEmail);
    auto vm = d.open();
    // 207 visible rows exist, so the limit cuts in. The June row takes one place and 199 older
    // ones follow: from 210 down to 8 are 203 numbers, less the four hidden ones.
    ASSERT_EQ(vm->reviewFeedback().size(), 200u);
    EXPECT_EQ(vm->reviewFeedback().front().message, u"Sehr freundlich, danke!");
    EXPECT_EQ(vm->reviewFeedback().front().createdAt, QDateTime(QDate(2026, 6, 1), QTime(9, 30), Qt::UTC).toLocalTime());
    EXPECT_EQ(vm->reviewFeedback()[1].message, u"alt 210");
    // Index 1 is 210, so index 10 is 201. Index 11 would be 200 if hidden rows were kept, and is
    // 199 because they are left out before the limit is applied.
    EXPECT_EQ(vm->reviewFeedback()[11].message, u"alt 199");  // 200 is hidden
    EXPECT_EQ(vm->reviewFeedback().back().message, u"alt 8");

    await(vm->dismissReviewFeedback(vm->reviewFeedback().front()));
    // The entry leaves the list without a new read: the count drops to 199, and "alt 7" does not
    // move up into the free place.
    EXPECT_EQ(vm->reviewFeedback().size(), 199u);
    EXPECT_EQ(sql(u"SELECT deleted FROM public.patient_review_feedback WHERE id = %1"_qs.arg(newest["id"].get<qint64>())), u"t");
    // Hiding an entry succeeds silently; a toast appears just for the failure tested next, which
    // also leaves the list as it was.
    EXPECT_TRUE(d.toasts.shown.empty());
    await(vm->dismissReviewFeedback(PatientReviewFeedbackEntry{.id = 987654321}));
    EXPECT_EQ(d.lastToast(), u"error: Feedback konnte nicht ausgeblendet werden.");
    EXPECT_EQ(vm->reviewFeedback().size(), 199u);
}

TEST(CommunicationViewModelItest, TheFooterIsSavedAloneSanitisedAndAnEmptyOneBecomesTheDefault) {
    const Practice practice = createPractice(u"Praxis Footer"_qs);
    MessagesDevice d(practice.adminEmail);
    auto vm = d.open();
    // A change of the practice made elsewhere after the device read the record.
    sql(u"UPDATE public.office SET name = 'Praxis Neu' WHERE id = %1"_qs.arg(practice.officeId));
    vm->startEditingFooterHtml();
    // Three kinds of script in one text: an event attribute, a javascript link and a script
    // element. All must be gone from the stored footer, while the words around them stay.
    vm->footerHtml()->setText(u"<p onclick=\"x()\">Praxis <a href=\"javascript:x()\">Link</a></p><script>x()</script>"_qs);
    await(vm->saveFooterHtml());
    EXPECT_EQ(d.lastToast(), u"info: Footer gespeichert.");
    EXPECT_FALSE(vm->state().isEditingFooterHtml);
    const QString stored = sql(u"SELECT email_footer_html FROM public.office WHERE id = %1"_qs.arg(practice.officeId));
    EXPECT_TRUE(stored.contains(u"Praxis"));
    EXPECT_FALSE(stored.contains(u"script") || stored.contains(u"onclick") || stored.contains(u"javascript"));
    // The device still held the old name when it saved. Writing the whole record would have put
    // "Praxis Footer" back, so this shows that the footer column went out alone.
    EXPECT_EQ(sql(u"SELECT name FROM public.office WHERE id = %1"_qs.arg(practice.officeId)), u"Praxis Neu");

    vm->startEditingFooterHtml();
    vm->footerHtml()->setText(u"  "_qs);
    await(vm->saveFooterHtml());
    EXPECT_EQ(sql(u"SELECT email_footer_html FROM public.office WHERE id = %1"_qs.arg(practice.officeId)),
              u"<p>Mit freundlichen Grüßen<br>Dein Praxisteam</p>");

    // A refused write keeps the editor open with its text.
    OfficeWritesRefused refuse(practice.officeId);
    // The trigger above now refuses the update, so the draft exists nowhere but in the editor.
    // Closing it on failure would lose the text.
    vm->startEditingFooterHtml();
    vm->footerHtml()->setText(u"<p>Entwurf</p>"_qs);
    await(vm->saveFooterHtml());
    EXPECT_EQ(d.lastToast(), u"error: Footer konnte nicht gespeichert werden.");
    EXPECT_TRUE(vm->state().isEditingFooterHtml);
    EXPECT_EQ(vm->footerHtml()->text(), u"<p>Entwurf</p>");
}

TEST(CommunicationViewModelItest, EachMailSettingIsReadOnceShownAtOnceWrittenWithItsToastAndTakenBackWhenRefused) {
    const Practice practice = createPractice(u"Praxis Automatik"_qs);
    // Chosen so that the checks below can tell loaded values from defaults, and so that the cases
    // for birthday_greeting and auto:dunning each start from the opposite value.
    sql(u"UPDATE public.office SET review_request_after_days = 5, auto_send_dunning_mails = true, "
        "birthday_greeting_enabled = false WHERE id = %1"_qs.arg(practice.officeId));
    MessagesDevice d(practice.adminEmail);
    auto m = d.settings();
    ASSERT_TRUE(m->settings());
    EXPECT_EQ(m->settings()->reviewRequestAfterDays, 5);
    EXPECT_EQ(m->reviewDays()->text(), u"5");
    EXPECT_TRUE(m->autoSend().isAutoSend(u"dunning"_qs));
    EXPECT_FALSE(m->alwaysOn().isEnabled(u"birthday_greeting"_qs));
    EXPECT_TRUE(m->reviewRequestShown());

    // One switch: its key, the value to set, the column it must reach, that column as psql prints
    // it, and the toast without its "info: " prefix. Keys starting with "auto:" concern automatic
    // sending, the others turn a kind of mail on or off.
    struct Case {
        const char* key;
        bool value;
        const char* column;
        const char* stored;
        const char* toast;
    };
    // The loop waits for the last toast to match, so neighbouring cases must have different texts.
    // Otherwise the previous toast would end the wait before the new write is done.
    const Case cases[] = {
        {"messaging", false, "messaging_enabled", "f", "Nachrichtenversand deaktiviert — es werden keine E-Mails an Patienten gesendet."},
        {"messaging", true, "messaging_enabled", "t", "Nachrichtenversand aktiviert."},
        {"review_request", true, "review_request_enabled", "t", "Bewertungsanfrage aktiviert."},
        {"recall", true, "recall_enabled", "t", "Folgerezept-Erinnerung aktiviert."},
        {"open_appointments", true, "open_appointments_reminder_enabled", "t", "Erinnerung an offene Termine aktiviert."},
        {"birthday_greeting", true, "birthday_greeting_enabled", "t", "Geburtstagsgruß aktiviert."},
        {"wrong_amount_notice", false, "wrong_amount_notice_enabled", "f", "Hinweis bei abweichendem Zahlungseingang deaktiviert."},
        {"auto:recall", true, "auto_send_recall_mails", "t", "Folgerezept-Erinnerung: geht künftig automatisch raus."},
        {"auto:dunning", false, "auto_send_dunning_mails", "f", "Mahnung: wartet künftig auf Freigabe."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        m->setSwitch(QString::fromUtf8(c.key), c.value);
        // setSwitch returns before the write has finished. The toast marks its end, so the column
        // is not read until then.
        ASSERT_TRUE(spinUntil([&] { return d.lastToast() == u"info: "_qs + QString::fromUtf8(c.toast); }));
        EXPECT_EQ(sql(u"SELECT %1 FROM public.office WHERE id = %2"_qs.arg(QString::fromUtf8(c.column)).arg(practice.officeId)),
                  QString::fromUtf8(c.stored));
    }

    // Day fields: only 1 to 90 count; a rejected entry shows the current delay again and saves nothing.
    struct Days {
        const char* text;
        int stored;
        const char* shown;
        bool toast;
    };
    // The rows build on each other, starting from the stored 5. 0 and 91 lie just outside the
    // range, 90 and 1 on its edges. "5" is valid but changes nothing, so it brings no toast, and "
    // 7 " is read as 7.
    const Days days[] = {{"0", 5, "5", false}, {"91", 5, "5", false}, {"abc", 5, "5", false}, {"", 5, "5", false},
                         {"5", 5, "5", false}, {" 7 ", 7, "7", true},  {"90", 90, "90", true}, {"1", 1, "1", true}};
    for (const Days& c : days) {
        SCOPED_TRACE(c.text);
        // Counted instead of comparing the last toast, because a rejected entry leaves an older
        // toast in place that would say nothing about this one.
        const std::size_t before = d.toasts.shown.size();
        m->submitDays(u"review"_qs, QString::fromUtf8(c.text));
        EXPECT_EQ(m->reviewDays()->text(), QString::fromUtf8(c.shown));
        if (c.toast) {
            ASSERT_TRUE(spinUntil([&] { return d.toasts.shown.size() > before; }));
            EXPECT_EQ(d.lastToast(), u"info: Bewertungsanfrage: "_qs + QString::number(c.stored) + u" Tage nach Behandlungsende."_qs);
        } else {
            // There is no event to wait for when nothing should happen, so the loop runs for a
            // while to let an unwanted write or toast show itself.
            spinFor(100);
            EXPECT_EQ(d.toasts.shown.size(), before);
        }
        EXPECT_EQ(sql(u"SELECT review_request_after_days FROM public.office WHERE id = %1"_qs.arg(practice.officeId)),
                  QString::number(c.stored));
    }

    // A refused write: shown at once, then taken back with the error toast.
    OfficeWritesRefused refuse(practice.officeId);
    // The cases above left recall on, so this is a real change. The value is checked before the
    // event loop runs again, hence before the refusal can arrive.
    m->setSwitch(u"recall"_qs, false);
    EXPECT_FALSE(m->settings()->recallEnabled);
    ASSERT_TRUE(spinUntil([&] { return d.lastToast() == u"error: Einstellung konnte nicht gespeichert werden."; }));
    EXPECT_TRUE(m->settings()->recallEnabled);
    m->setSwitch(u"auto:birthday"_qs, true);
    EXPECT_TRUE(m->autoSend().isAutoSend(u"birthday"_qs));
    // Waits for the value and not for the toast: the refusal just before left the same error text,
    // so a wait for it would end at once.
    ASSERT_TRUE(spinUntil([&] { return !m->autoSend().isAutoSend(u"birthday"_qs); }));
}

TEST(CommunicationViewModelItest, TheMailSettingsNeedTheSettingsRightAtTheBackendAndAtTheDevice) {
    const Practice practice = createPractice(u"Praxis Rechte"_qs);
    // Set before the first device loads the practice, since the review request's visibility is
    // decided from the loaded record.
    sql(u"UPDATE public.office SET gkv_enabled = false WHERE id = %1"_qs.arg(practice.officeId));
    const QString reception = addPracticeUser(practice.officeId, u"receptionist"_qs);
    {
        MessagesDevice d(reception);
        // The device is told that it has the right, so the attempt gets as far as the backend,
        // whose refusal is what this part tests.
        auto m = d.settings();
        // A practice without statutory patients gets no review request.
        EXPECT_FALSE(m->reviewRequestShown());
        // With the review request hidden, its name drops out of the subtitle as well and the
        // recall reminder stands alone.
        EXPECT_EQ(m->automationSubtitle(), u"Folgerezept-Erinnerung");
        m->setSwitch(u"messaging"_qs, false);
        ASSERT_TRUE(spinUntil([&] { return d.lastToast() == u"error: Einstellung konnte nicht gespeichert werden."; }));
        EXPECT_TRUE(m->messagingEnabled());
        EXPECT_EQ(sql(u"SELECT messaging_enabled FROM public.office WHERE id = %1"_qs.arg(practice.officeId)), u"t");
        // Without the right on the device nothing is even sent.
        auto refused = d.settings(false);
        refused->setSwitch(u"recall"_qs, true);
        ASSERT_TRUE(spinUntil([&] { return !refused->settings()->recallEnabled; }));
    }
    // The practice gives the reception the right: now it may.
    sql(u"UPDATE public.office SET role_permissions = '{\"receptionist\": {\"office_settings\": true}}' WHERE id = %1"_qs.arg(
        practice.officeId));
    // A new device signs in after the change and loads the practice afresh, so the granted right
    // is in effect from its first read. The earlier device has already been destroyed at the end
    // of its block.
    MessagesDevice d(reception);
    auto m = d.settings();
    m->setSwitch(u"messaging"_qs, false);
    ASSERT_TRUE(spinUntil([&] { return d.lastToast().startsWith(u"info: Nachrichtenversand deaktiviert"); }));
    EXPECT_EQ(sql(u"SELECT messaging_enabled FROM public.office WHERE id = %1"_qs.arg(practice.officeId)), u"f");
}

}  // namespace
}  // namespace halvex
