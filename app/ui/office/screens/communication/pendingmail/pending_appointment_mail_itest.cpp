// The approval of held mails against the stand-in over a real encrypted cache: past appointment lines
// dropped on opening and the edited texts sent, a send without changes carrying only the id, each
// refusal's toast, discarding by kind, and the automatic discard of a mail whose appointments are past.
#include "ui/office/screens/communication/pendingmail/pending_appointment_mail_view_model.h"

#include "core/clock.h"
#include "data/crypto/field_crypto.h"
#include "data/services/app_context/app_context.h"
#include "data/services/messages/sent_email_status.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

QString sql(const QString& query) { return StandIn::instance().psql(query).trimmed(); }

// A held mail as the backend prepares it, its texts enciphered as the application stores them.
qint64 addHeldMail(qint64 officeId, const char* kind, const QString& bodyText, const char* recipient = "lena@berg.example") {
    // The plain text goes into metadata under body_text, which the view model prefers to the HTML
    // body. That is why the tests see bodyText in the editor and not "Hallo Lena".
    Json row{{"office_id", officeId},
             {"template_identifier", kind},
             {"recipient_email", recipient},
             {"subject", "Ihre Termine"},
             {"body", "<p>Hallo Lena</p>"},
             {"status", "pending"},
             {"provider", "resend"},
             {"metadata", Json{{"hold_kind", kind}, {"body_text", bodyText.toStdString()}}}};
    // An empty address stays as it is: the backend tests it before anything else.
    if (*recipient) row = FieldCrypto::instance().encryptEntityJson(u"sent_email"_qs, row);
    // Inserts with the service client rather than a signed-in user and returns the id the database
    // assigned. The row reaches a device only through a load or sync, so the tests add their mails
    // before they create the ApprovalDevice.
    return await(serviceClient()->from(u"sent_email"_qs).insert(row).select().single().rows())["id"].get<qint64>();
}

// A signed-in device with its own cache. The members are built in the order of declaration, and
// sync uses client and local, so it has to stay below them; on destruction it then goes first.
struct ApprovalDevice {
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    RecordingToasts toasts;
    QObject screen;

    explicit ApprovalDevice(const QString& email) : client(signedIn(email)), sync(*client, *local.db, TimerSource::system()) {
        await(sync.office.initialLoadFromRemote());
        EXPECT_TRUE(await(sync.entities.initialLoadFromRemote<SentEmail>()));
    }
    // Keeps the event loop running for 200 ms while all members still exist, so that work still
    // under way can finish before the client and the database are destroyed.
    ~ApprovalDevice() { spinFor(200); }

    // Reads the cache and not the backend, so none means the row has left this device's cache,
    // whatever the backend still holds.
    std::optional<SentEmail> cached(qint64 id) {
        for (const SentEmail& m : await(sync.entities.getAll<SentEmail>()))
            if (m.id == id) return m;
        return std::nullopt;
    }
    // A missing mail is recorded as a failure but does not end the test: the caller goes on with
    // an empty SentEmail.
    SentEmail mail(qint64 id) {
        const auto m = cached(id);
        if (!m) ADD_FAILURE() << "no mail " << id;
        return m.value_or(SentEmail{});
    }
    // The view model gets a copy of the cached mail as it is at this moment. Later changes to the
    // row do not reach it, which the tests use to work with an outdated mail.
    std::unique_ptr<PendingAppointmentMailViewModel> open(qint64 id) {
        auto vm = std::make_unique<PendingAppointmentMailViewModel>(
            PendingAppointmentMailRouteArgs{.email = mail(id), .patientName = u"Lena Berg"_qs},
            PendingAppointmentMailViewModel::Dependencies{
                .invokeFunction = functionInvokerFor(*client),
                .updateFields = [this](qint64 mailId, Json fields) { return sync.entities.updateFields<SentEmail>(mailId, std::move(fields)); },
                .toast = &toasts});
        vm->attachContext(&screen);
        return vm;
    }
    // Joins kind and message, as in "info: Nachricht verworfen.", so one comparison checks both
    // the text and the way it was shown.
    QString lastToast() const { return toasts.shown.empty() ? QString() : toasts.shown.back().kind + u": "_qs + toasts.shown.back().message; }
};

// Returns the newest outbox entry for this mail, which is what was really sent, as opposed to what
// the editor showed.
QString outboxBody(qint64 mailId) {
    return sql(u"SELECT body FROM stand_in.outbox_mail WHERE (related ->> 'sent_email_id')::bigint = %1 ORDER BY id DESC LIMIT 1"_qs.arg(mailId));
}

TEST(PendingAppointmentMailItest, PastLinesAreDroppedAndTheEditedTextIsSentWhileAnUnchangedMailSendsOnlyItsId) {
    // With the time held at 10.03.2026, 12:00, the line of 09.03. is past and those of 12.03. and
    // 13.03. are still to come.
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 3, 10), QTime(12, 0)));
    const Practice practice = createPractice(u"Praxis Freigabe"_qs);
    const QString text = u"Hallo Lena,\n• Montag: 09.03.2026, 9:30 Uhr (Anna)\n• Donnerstag: 12.03.2026, 9:30 Uhr (Anna)\n• Freitag: 13.03.2026, 10:00 Uhr (Anna)\nBis bald"_qs;
    const qint64 appointments = addHeldMail(practice.officeId, "new_appointments", text);
    const qint64 birthday = addHeldMail(practice.officeId, "birthday", u"Alles Gute, Lena!"_qs);
    ApprovalDevice d(practice.adminEmail);

    auto vm = d.open(appointments);
    EXPECT_EQ(vm->body()->text(), u"Hallo Lena,\n• Donnerstag: 12.03.2026, 9:30 Uhr (Anna)\n• Freitag: 13.03.2026, 10:00 Uhr (Anna)\nBis bald"_qs);
    EXPECT_EQ(vm->removedNote(), u"1 vergangener Termin wurde aus der Nachricht entfernt.");
    // One line was removed but two were kept, so the mail is still worth sending.
    EXPECT_FALSE(vm->needsOutdatedDiscard());
    // Unchanged by the user, the pruned text still counts as a change and travels with the subject.
    EXPECT_TRUE(vm->hasChanges());
    EXPECT_EQ(vm->sendRequest(), (Json{{"sent_email_id", appointments}, {"subject", "Ihre Termine"}, {"body_text", vm->body()->text().toStdString()}}));
    EXPECT_TRUE(await(vm->send()));
    EXPECT_EQ(d.lastToast(), u"info: E-Mail an Lena Berg gesendet.");
    EXPECT_EQ(sql(u"SELECT status FROM public.sent_email WHERE id = %1"_qs.arg(appointments)), u"sent");
    // Checks the sent mail itself: had the request carried only the id, the backend would not have
    // learned of the dropped line.
    EXPECT_FALSE(outboxBody(appointments).contains(u"09.03.2026"_qs));
    EXPECT_TRUE(outboxBody(appointments).contains(u"13.03.2026"_qs));
    EXPECT_FALSE(vm->state().isSending);

    auto plain = d.open(birthday);
    EXPECT_EQ(plain->removedNote(), QString());
    // Nothing was removed and nothing typed, so the text equals the stored one and the request
    // below stays at the id alone.
    EXPECT_FALSE(plain->hasChanges());
    EXPECT_EQ(plain->sendRequest(), (Json{{"sent_email_id", birthday}}));
    EXPECT_TRUE(await(plain->send()));
    EXPECT_EQ(sql(u"SELECT status FROM public.sent_email WHERE id = %1"_qs.arg(birthday)), u"sent");
}

TEST(PendingAppointmentMailItest, EveryRefusalHasItsToastAndKeepsTheEdits) {
    const Practice practice = createPractice(u"Praxis Absagen"_qs);
    const qint64 sentMeanwhile = addHeldMail(practice.officeId, "recall", u"Ihr Rezept läuft aus."_qs);
    const qint64 noAddress = addHeldMail(practice.officeId, "recall", u"Ihr Rezept läuft aus."_qs, "");
    const qint64 switchedOff = addHeldMail(practice.officeId, "recall", u"Ihr Rezept läuft aus."_qs);
    ApprovalDevice d(practice.adminEmail);

    auto stale = d.open(sentMeanwhile);
    // Changes the row behind the device's back. The opened view model still holds the mail as
    // pending, so it sends and the refusal comes from the backend.
    sql(u"UPDATE public.sent_email SET status = 'sent' WHERE id = %1"_qs.arg(sentMeanwhile));
    stale->subject()->setText(u"Neuer Betreff"_qs);
    EXPECT_FALSE(await(stale->send()));
    EXPECT_EQ(d.lastToast(), u"blocked: Diese E-Mail wurde inzwischen gesendet oder verworfen.");
    EXPECT_EQ(stale->subject()->text(), u"Neuer Betreff");
    EXPECT_FALSE(stale->state().isSending);

    // The temporary view model lives until the end of the full expression, so it outlasts the
    // awaited send.
    EXPECT_FALSE(await(d.open(noAddress)->send()));
    EXPECT_EQ(d.lastToast(), u"error: Der Patient hat keine E-Mail-Adresse.");

    // The switch applies to the whole practice, so it is thrown only after the other two refusals
    // have been tested.
    sql(u"UPDATE public.office SET messaging_enabled = false WHERE id = %1"_qs.arg(practice.officeId));
    EXPECT_FALSE(await(d.open(switchedOff)->send()));
    EXPECT_EQ(d.lastToast(), u"error: Der Nachrichtenversand ist abgeschaltet.");
    EXPECT_EQ(sql(u"SELECT status FROM public.sent_email WHERE id = %1"_qs.arg(switchedOff)), u"pending");

    // An empty subject sends nothing.
    auto emptied = d.open(switchedOff);
    // Blanks count as empty, because canSend trims the subject. send then returns false before it
    // calls the backend.
    emptied->subject()->setText(u"  "_qs);
    EXPECT_FALSE(emptied->canSend());
    EXPECT_FALSE(await(emptied->send()));
}

TEST(PendingAppointmentMailItest, DiscardingFollowsTheKindAndAnAllPastMailIsDiscardedOnce) {
    // The time of day matters here: at 12:00 the appointment at 8:00 on the same day is already
    // past, so both lines of the third mail are dropped.
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 3, 10), QTime(12, 0)));
    const Practice practice = createPractice(u"Praxis Verwerfen"_qs);
    const qint64 recall = addHeldMail(practice.officeId, "recall", u"Ihr Rezept läuft aus."_qs);
    const qint64 change = addHeldMail(practice.officeId, "appointment_changes", u"• Donnerstag: 12.03.2026, 9:30 Uhr"_qs);
    const qint64 past = addHeldMail(practice.officeId, "new_appointments", u"• Montag: 09.03.2026, 9:30 Uhr\n• Dienstag: 10.03.2026, 8:00 Uhr"_qs);
    ApprovalDevice d(practice.adminEmail);
    // Shows both marks a discard can leave, for example "pending|true" for a deleted row whose
    // status was not touched and "skipped|false" for a row that is kept.
    const auto row = [](qint64 id) {
        return sql(u"SELECT status || '|' || deleted::text FROM public.sent_email WHERE id = %1"_qs.arg(id));
    };

    EXPECT_TRUE(await(d.open(recall)->discard()));
    EXPECT_EQ(d.lastToast(), u"info: Nachricht verworfen.");
    EXPECT_EQ(row(recall), u"pending|true");
    EXPECT_TRUE(await(d.open(change)->discard()));
    EXPECT_EQ(row(change), u"skipped|false");
    // Both rows leave the held list as soon as the written row comes back: the deleted one leaves the
    // cache, the skipped one stays as a sent-mail record.
    EXPECT_FALSE(d.cached(recall).has_value());
    EXPECT_FALSE(isHeldMail(d.mail(change)));
    // The reason is stored enciphered like the row's other texts.
    EXPECT_EQ(d.mail(change).errorMessage, u"discarded_by_office");

    auto outdated = d.open(past);
    EXPECT_EQ(outdated->removedNote(), u"2 vergangene Termine wurden aus der Nachricht entfernt.");
    // Two lines removed and none kept make the mail outdated. The assertion is fatal because the
    // discard below makes sense only in that state.
    ASSERT_TRUE(outdated->needsOutdatedDiscard());
    EXPECT_TRUE(await(outdated->discardOutdated()));
    EXPECT_EQ(d.lastToast(), u"blocked: Alle Termine dieser Nachricht liegen in der Vergangenheit — sie wurde verworfen.");
    EXPECT_EQ(row(past), u"skipped|false");
    EXPECT_EQ(d.mail(past).errorMessage, u"outdated_appointments");

    // A row that is gone at the backend cannot be discarded.
    auto gone = d.open(change);
    // The view model was opened from the cached copy first, so it still has an id to write to. The
    // update then finds no row, and discard must report that as a failure.
    sql(u"DELETE FROM public.sent_email WHERE id = %1"_qs.arg(change));
    EXPECT_FALSE(await(gone->discard()));
    EXPECT_EQ(d.lastToast(), u"error: Nachricht konnte nicht verworfen werden.");
}

}  // namespace
}  // namespace halvex
