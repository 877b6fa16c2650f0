/*
 * Checks the mail status texts, the colours and the approval rules for held mails, largely by
 * running tables of cases in a loop. mail() builds a record with a chosen status, and held()
 * builds on it to make a pending mail with a hold kind in its metadata. The two tests that depend
 * on past and future fix the current time, so that their dates in March 2026 keep their meaning.
 */
#include "data/services/messages/sent_email_status.h"

#include "core/clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace halvex {
namespace {

// Metadata defaults to an empty object rather than null, so a test adds only the keys it is about.
// The default recipient is an ordinary address, which keeps the demo-address rule out of the way.
SentEmail mail(const QString& status, std::optional<QString> error = std::nullopt, Json metadata = Json::object(),
               const QString& recipient = u"lena.wagner@beispiel.de"_qs) {
    SentEmail m;
    m.status = status;
    m.errorMessage = std::move(error);
    m.metadata = std::move(metadata);
    m.recipientEmail = recipient;
    m.provider = u"resend"_qs;
    return m;
}

// A skipped mail has the most branches: its label follows the skip reason, the recipient and the
// ignored flag. An absent reason gives the same result as no_valid_email.
TEST(SentEmailStatus, LabelTooltipColourAndActionForEveryStatusAndSkipReason) {
    struct Case {
        QString status;
        std::optional<QString> error;
        QString recipient;
        bool ignored;
        QString label;
        QString tooltip;
        QRgb colour;
        bool needsAction;
    };
    // Capitals on purpose: the ending must be recognised whatever its case. The case that uses it
    // has the reason "whatever", so the address alone leads to the dummy label.
    const QString demo = u"Max.Muster@DEMO.INVALID"_qs;
    const QString normal = u"lena.wagner@beispiel.de"_qs;
    const QString missing = u"Der Patient hat keine gültige E-Mail-Adresse hinterlegt."_qs;
    // Stray blanks and capitals show what gets normalised: "  SENT " is read as sent, and an error
    // text is trimmed before it joins the tooltip, where one of blanks adds no line. The unknown "
    // bounced" is shown as stored. Ignoring turns a missing address from red to blue, whereas a
    // failed mail stays red.
    const std::vector<Case> cases = {
        {u"  SENT "_qs,
         {},
         normal,
         false,
         u"Gesendet"_qs,
         u"Die E-Mail wurde erfolgreich versendet."_qs,
         0xFF318843,
         false},
        {u"failed"_qs,
         {},
         normal,
         false,
         u"Fehlgeschlagen"_qs,
         u"Der Versand ist fehlgeschlagen."_qs,
         0xFFC34A36,
         true},
        {u"failed"_qs, u"   "_qs, normal, false, u"Fehlgeschlagen"_qs, u"Der Versand ist fehlgeschlagen."_qs,
         0xFFC34A36, true},
        {u"Failed"_qs, u" 550 mailbox unavailable "_qs, normal, false, u"Fehlgeschlagen"_qs,
         u"Der Versand ist fehlgeschlagen.\nFehler: 550 mailbox unavailable"_qs, 0xFFC34A36, true},
        // Ignored: no action any more, but label and colour stay.
        {u"failed"_qs,
         {},
         normal,
         true,
         u"Fehlgeschlagen"_qs,
         u"Der Versand ist fehlgeschlagen."_qs,
         0xFFC34A36,
         false},
        {u"queued"_qs,
         {},
         normal,
         false,
         u"Warteschlange"_qs,
         u"Die E-Mail ist in der Warteschlange und wird in Kürze versendet."_qs,
         0xFF008EA8,
         false},
        {u"pending"_qs,
         {},
         normal,
         false,
         u"Wartet auf Freigabe"_qs,
         u"Die Nachricht wartet auf die Freigabe der Praxis und wurde noch nicht versendet."_qs,
         0xFF008EA8,
         false},
        {u"suppressed"_qs,
         {},
         normal,
         false,
         u"Versand deaktiviert"_qs,
         u"Der Nachrichtenversand war deaktiviert — die E-Mail wurde nicht versendet."_qs,
         0xFF008EA8,
         false},
        {u" bounced"_qs, {}, normal, false, u" bounced"_qs, u"Status:  bounced"_qs, 0xFF008EA8, false},
        {u"skipped"_qs, u"demo_invalid_email"_qs, normal, false, u"Dummy-E-Mail ignoriert"_qs,
         u"Platzhalter-Adresse — der Versand wurde übersprungen."_qs, 0xFF008EA8, false},
        {u"skipped"_qs, u"whatever"_qs, demo, false, u"Dummy-E-Mail ignoriert"_qs,
         u"Platzhalter-Adresse — der Versand wurde übersprungen."_qs, 0xFF008EA8, false},
        {u"skipped"_qs, u" postal_dispatch "_qs, normal, false, u"Briefversand"_qs,
         u"Der Patient erhält Post statt E-Mail — der E-Mail-Versand wurde übersprungen."_qs, 0xFF008EA8, false},
        {u"skipped"_qs, u"discarded_by_office"_qs, normal, false, u"Verworfen"_qs,
         u"Die Nachricht wurde in der Freigabe verworfen — sie ist nicht versendet worden."_qs, 0xFF008EA8, false},
        {u"skipped"_qs, u"outdated_appointments"_qs, normal, false, u"Verworfen"_qs,
         u"Alle Termine dieser zurückgehaltenen Nachricht lagen in der Vergangenheit — sie wurde beim Öffnen verworfen."_qs,
         0xFF008EA8, false},
        {u"skipped"_qs, u"unsubscribed_all"_qs, normal, false, u"Abbestellt"_qs,
         u"Der Patient hat alle automatischen E-Mails abbestellt — die Nachricht wurde übersprungen."_qs, 0xFF008EA8,
         false},
        {u"skipped"_qs, u"missing_email_and_address"_qs, normal, false, u"Keine Adresse"_qs,
         u"Der Patient hat weder eine E-Mail-Adresse noch eine vollständige Anschrift — weder Mail noch Brief ist möglich."_qs,
         0xFFC34A36, true},
        {u"skipped"_qs, u"missing_email_and_address"_qs, normal, true, u"Keine Adresse"_qs,
         u"Der Patient hat weder eine E-Mail-Adresse noch eine vollständige Anschrift — weder Mail noch Brief ist möglich."_qs,
         0xFF008EA8, false},
        {u"skipped"_qs, u"no_valid_email"_qs, normal, false, u"Fehlende E-Mail"_qs, missing, 0xFFC34A36, true},
        {u"skipped"_qs, {}, normal, false, u"Fehlende E-Mail"_qs, missing, 0xFFC34A36, true},
        {u"SKIPPED"_qs,
         {},
         normal,
         true,
         u"Fehlende E-Mail ignoriert"_qs,
         u"Die fehlende E-Mail-Adresse wurde manuell als erledigt markiert."_qs,
         0xFF008EA8,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.status + u" / "_qs + c.error.value_or(u"null"_qs) + u" / "_qs + c.recipient).toStdString());
        EXPECT_EQ(sentEmailStatusLabel(c.status, c.error, c.recipient, c.ignored), c.label);
        EXPECT_EQ(sentEmailStatusTooltip(c.status, c.error, c.recipient, c.ignored), c.tooltip);
        // rgba() includes the alpha byte, so it has the same ARGB form as the expected constants.
        EXPECT_EQ(sentEmailStatusColor(c.status, c.error, c.recipient, c.ignored).rgba(), c.colour);
        // The record forms read the ignored flag from the metadata.
        SentEmail m = mail(c.status, c.error, c.ignored ? Json{{"ignored", true}} : Json::object(), c.recipient);
        EXPECT_EQ(sentEmailStatusLabel(m), c.label);
        EXPECT_EQ(sentEmailStatusColor(m).rgba(), c.colour);
        EXPECT_EQ(isFailedEmailNeedingAction(m), c.needsAction);
    }
    // Only exactly true counts as ignored; the label's flag defaults to false.
    EXPECT_TRUE(isFailedEmailNeedingAction(mail(u"failed"_qs, {}, {{"ignored", "true"}})));
    // The number 1 is no JSON boolean, so it does not settle the mail either.
    EXPECT_TRUE(isFailedEmailNeedingAction(mail(u"failed"_qs, {}, {{"ignored", 1}})));
    EXPECT_EQ(sentEmailStatusLabel(u"skipped"_qs, std::nullopt, normal), u"Fehlende E-Mail"_qs);
    // The length includes the at sign: 1 + 4 + 1 + 7 characters for "@", "demo", "." and
    // "invalid".
    EXPECT_EQ(kDemoEmailSuffix.size(), 13);
}

// The hold kind is written last, so it replaces a hold_kind that `extra` might bring; the other
// keys of `extra` are kept.
SentEmail held(const QString& kind, Json extra = Json::object()) {
    Json meta = extra;
    meta["hold_kind"] = kind.toStdString();
    return mail(u"pending"_qs, std::nullopt, meta);
}

TEST(SentEmailStatus, TheInvoiceIdIsAnIntegerOrTheTextOfOne) {
    // 4.5 is rejected rather than cut to 4, and the largest quint64, 2^64 - 1, is rejected rather
    // than wrapped to -1. The last two cases separate a missing key from metadata that is null as
    // a whole.
    const std::pair<Json, std::optional<qint64>> cases[] = {
        {Json{{"invoice_id", 42}}, 42},
        {Json{{"invoice_id", "42"}}, 42},
        {Json{{"invoice_id", " 42 "}}, 42},
        {Json{{"invoice_id", "abc"}}, std::nullopt},
        {Json{{"invoice_id", ""}}, std::nullopt},
        {Json{{"invoice_id", 4.5}}, std::nullopt},
        {Json{{"invoice_id", std::numeric_limits<quint64>::max()}}, std::nullopt},
        {Json{{"invoice_id", nullptr}}, std::nullopt},
        {Json::object(), std::nullopt},
        {Json(nullptr), std::nullopt},
    };
    for (const auto& [metadata, id] : cases) EXPECT_EQ(mailMetadataInvoiceId(metadata), id) << metadata.dump();
}

TEST(SentEmailStatus, HeldMailKindsOrderAndRules) {
    struct Kind {
        QString kind;
        QString label;
        int order;
        bool editable;
        bool keepsPending;
        bool appointments;
    };
    // Editing and discarding are independent rules: dunning is the one kind here that cannot be
    // edited, yet discarding it keeps the row pending. A discard settles the appointment kinds and
    // the unknown ones. The last two rows share the fallback label and order 8.
    const std::vector<Kind> kinds = {
        {u"appointment_changes"_qs, u"Terminänderung"_qs, 0, true, false, true},
        {u"new_appointments"_qs, u"Neue Termine"_qs, 1, true, false, true},
        {u"payment_reminder"_qs, u"Zahlungserinnerung"_qs, 2, true, true, false},
        {u"dunning"_qs, u"Mahnung"_qs, 3, false, true, false},
        {u"open_appointments"_qs, u"Offene Termine"_qs, 4, true, true, false},
        {u"recall"_qs, u"Folgerezept-Erinnerung"_qs, 5, true, true, false},
        {u"birthday"_qs, u"Geburtstagsgruß"_qs, 6, true, true, false},
        {u"review_request"_qs, u"Bewertungsanfrage"_qs, 7, true, true, false},
        {u"newsletter"_qs, u"Nachricht"_qs, 8, true, false, false},
        {QString(), u"Nachricht"_qs, 8, true, false, false},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.kind.toStdString());
        EXPECT_EQ(heldMailKindLabel(k.kind), k.label);
        EXPECT_EQ(heldMailKindOrder(k.kind), k.order);
        EXPECT_EQ(isHeldMailEditable(k.kind), k.editable);
        EXPECT_EQ(discardKeepsRowPending(k.kind), k.keepsPending);
        // The blanks around the kind must be trimmed away. For the empty kind the metadata holds
        // three blanks, which come back as the empty text.
        const SentEmail m = held(u"  "_qs + k.kind + u" "_qs);
        EXPECT_EQ(heldMailKind(m), k.kind);
        // Order 8 marks a kind outside the fixed list, and a mail of such a kind is not held
        // although it is pending.
        EXPECT_EQ(isHeldMail(m), k.order < 8);
        EXPECT_EQ(isHeldAppointmentMail(m), k.appointments);
    }

    // Each record below starts as a valid held birthday mail and changes one property, so a
    // failing expectation points at one condition. The status is normalised before the comparison,
    // so " PENDING " still counts.
    SentEmail letter = held(u"birthday"_qs);
    letter.provider = u"letter"_qs;
    SentEmail deleted = held(u"birthday"_qs);
    deleted.deleted = true;
    SentEmail sent = held(u"birthday"_qs);
    sent.status = u"sent"_qs;
    SentEmail upper = held(u"birthday"_qs);
    upper.status = u" PENDING "_qs;
    SentEmail letterCase = held(u"birthday"_qs);
    letterCase.provider = u"Letter"_qs;  // compared as stored
    EXPECT_FALSE(isHeldMail(letter));
    EXPECT_FALSE(isHeldMail(deleted));
    EXPECT_FALSE(isHeldMail(sent));
    EXPECT_FALSE(isHeldMail(mail(u"pending"_qs)));                          // no kind
    EXPECT_FALSE(isHeldMail(mail(u"pending"_qs, {}, {{"hold_kind", 3}})));  // not a text
    EXPECT_TRUE(isHeldMail(upper));
    EXPECT_TRUE(isHeldMail(letterCase));
}

TEST(SentEmailStatus, HeldAppointmentIdsAndTheirUnion) {
    // From the first list "12" and 13 survive, while "x", null, true and 1.5 are passed over. The
    // 13 in the third list is a duplicate that the set absorbs, and " 16 " is read without its
    // blanks.
    const SentEmail m = held(u"appointment_changes"_qs, {{"appointment_ids", {"12", 13, "x", nullptr, true, 1.5}},
                                                         {"rescheduled_appointment_ids", "15"},  // a text, not a list
                                                         {"cancelled_appointment_ids", {13, 14, " 16 "}}});
    EXPECT_EQ(heldAppointmentIds(m), (std::set<qint64>{12, 13, 14, 16}));

    SentEmail deleted = held(u"new_appointments"_qs, {{"appointment_ids", {20}}});
    deleted.deleted = true;
    const std::vector<SentEmail> mails = {
        m,
        held(u"new_appointments"_qs, {{"appointment_ids", {14, 21}}}),
        held(u"payment_reminder"_qs, {{"appointment_ids", {30}}}),  // not an appointment kind
        deleted,
        mail(u"sent"_qs, {}, {{"hold_kind", "new_appointments"}, {"appointment_ids", {40}}}),
    };
    // The first mail gives 12, 13, 14 and 16; the second repeats 14 and adds 21. Ids 30, 20 and 40
    // stay out because of the kind, the deleted flag and the sent status.
    EXPECT_EQ(appointmentIdsWithHeldMail(mails), (std::set<qint64>{12, 13, 14, 16, 21}));
    // The kind is not looked at by the ids themselves.
    EXPECT_EQ(heldAppointmentIds(mails[2]), (std::set<qint64>{30}));
}

TEST(SentEmailStatus, PrunesPastAppointmentLinesAgainstTheClock) {
    // Noon on 10 March 2026, local time, is the dividing line for the dates in this test.
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 3, 10), QTime(12, 0)));
    // Covers tolerated spellings: an indented bullet with a weekday prefix, and a hyphen bullet
    // without blanks after the comma or before "Uhr". Text after "Uhr" does not matter.
    const QString text =
        u"Hallo Lena,\n  • Montag: 02.03.2026, 9:30 Uhr (Anna Schneider)\n- 24.03.2030,14:00Uhr Raum 2\nViele Grüße"_qs;
    // The line of 2 March disappears together with its line feed, so no blank line is left. The
    // greeting and the closing survive but enter neither count, which gives 1 removed and 1 kept.
    EXPECT_EQ(prunePastAppointmentLines(text),
              (HeldMailPruneResult{u"Hallo Lena,\n- 24.03.2030,14:00Uhr Raum 2\nViele Grüße"_qs, 1, 1}));

    struct Case {
        QString line;
        int removed;
        int kept;
    };
    // A line that does not fit the pattern stays, and both counters remain 0. Days and hours
    // beyond their range roll over instead of being refused: February 2026 has 28 days, so day 32
    // is 32 - 28 = 4 March and past, while day 40 is 12 March and ahead. Hour 36 of 9 March is
    // exactly now and therefore kept.
    const std::vector<Case> cases = {
        {u"10.03.2026, 12:00 Uhr"_qs, 0, 1},  // now is not earlier than now
        {u"10.03.2026, 11:59 Uhr"_qs, 1, 0},
        {u"Dienstag: 10.03.2026, 13:00 Uhr"_qs, 0, 1},
        {u"09.03.26, 9:30 Uhr"_qs, 0, 0},              // two-digit year: no appointment line
        {u"Termin am 02.03.2026, 9:30 Uhr"_qs, 0, 0},  // words before the date
        {u"02.03.2026, 9:30 uhr"_qs, 0, 0},            // case-sensitive
        {u"Mo. 02.03.2026, 9:30 Uhr"_qs, 0, 0},        // a prefix needs its colon
        {u"32.02.2026, 9:00 Uhr"_qs, 1, 0},            // 4 March
        {u"40.02.2026, 9:00 Uhr"_qs, 0, 1},            // 12 March
        {u"09.03.2026, 36:00 Uhr"_qs, 0, 1},           // 10 March 12:00
        {u"00.03.2026, 9:00 Uhr"_qs, 1, 0},            // 28 February
    };
    for (const Case& c : cases) {
        const HeldMailPruneResult r = prunePastAppointmentLines(c.line);
        EXPECT_EQ(r.removed, c.removed) << c.line.toStdString();
        EXPECT_EQ(r.kept, c.kept) << c.line.toStdString();
        // Each text is a single line, so removing it leaves the empty text; otherwise the input
        // must come back unchanged.
        EXPECT_EQ(r.text, c.removed ? QString() : c.line) << c.line.toStdString();
    }
}

TEST(SentEmailStatus, AppointmentCountLabel) {
    // Eight in the morning, so that 9:30 on the same day still lies ahead.
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 3, 10), QTime(8, 0)));
    const Json ids = {"1", 2, 3};
    struct Case {
        QString kind;
        Json extra;
        QString label;
    };
    // Appointment lines in the body take precedence over the ids: with three ids and one of two
    // lines still ahead, the label is "1 Termin". Lines are enough without ids. A payment reminder
    // gets no label even though it carries ids.
    const std::vector<Case> cases = {
        {u"payment_reminder"_qs, {{"appointment_ids", ids}}, QString()},
        {u"new_appointments"_qs, {{"appointment_ids", ids}}, u"3 Termine"_qs},
        {u"new_appointments"_qs, {{"appointment_ids", {7}}}, u"1 Termin"_qs},
        {u"new_appointments"_qs, Json::object(), QString()},
        {u"appointment_changes"_qs,
         {{"appointment_ids", ids}, {"body_text", "Hallo,\n• 02.03.2026, 9:30 Uhr\n• 03.03.2026, 9:30 Uhr"}},
         u"Termine vorbei"_qs},
        {u"appointment_changes"_qs,
         {{"appointment_ids", ids}, {"body_text", "• 02.03.2026, 9:30 Uhr\n• 10.03.2026, 9:30 Uhr"}},
         u"1 Termin"_qs},
        {u"appointment_changes"_qs, {{"body_text", "• 11.03.2026, 9:30 Uhr\n• 12.03.2026, 9:30 Uhr"}}, u"2 Termine"_qs},
        // Body text without appointment lines, or blank: the ids count.
        {u"new_appointments"_qs, {{"appointment_ids", ids}, {"body_text", "Hallo"}}, u"3 Termine"_qs},
        {u"new_appointments"_qs, {{"appointment_ids", ids}, {"body_text", "  "}}, u"3 Termine"_qs},
    };
    for (const Case& c : cases) EXPECT_EQ(heldAppointmentCountLabel(held(c.kind, c.extra)), c.label) << c.extra.dump();
}

}  // namespace
}  // namespace halvex
