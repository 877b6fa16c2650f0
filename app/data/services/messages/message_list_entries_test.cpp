/*
 * Checks the row texts of sent mails and letters against literal expected values. Small builders
 * make mails, bulk rows and dispatches with defaults, and each test changes just the fields it is
 * about. Letters are run through a table of status and dispatch combinations, followed by the
 * search and the filter chips.
 */
#include "data/services/messages/message_list_entries.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// The defaults give every mail the same subject and body, so a row built from them is not
// personalised unless a test passes different ones.
SentEmail mail(const QString& to, const QString& subject = u"Neue Termine"_qs, const QString& body = u"b"_qs) {
    SentEmail m;
    m.recipientEmail = to;
    m.subject = subject;
    m.body = body;
    m.status = u"sent"_qs;
    m.templateIdentifier = u"new_appointments"_qs;
    return m;
}

SentEmailListEntry bulk(int n) {
    std::vector<SentEmail> emails;
    std::vector<SentEmailRecipientInfo> recipients;
    for (int i = 0; i < n; ++i) {
        const QString to = u"p%1@beispiel.de"_qs.arg(i);
        emails.push_back(mail(to));
        // The number is padded to three digits ("Patient 007"), so that sorting by name keeps the
        // numeric order; unpadded, 10 would sort before 2.
        recipients.push_back({.name = u"Patient %1"_qs.arg(i, 3, 10, QChar(u'0')), .email = to});
    }
    return SentEmailListEntry::of(std::move(emails), std::move(recipients));
}

TEST(MessageListEntries, SingleAndBulkRows) {
    // With one mail, title, column and avatar label all come from the recipient's name, and only
    // the summary shows the address.
    const SentEmailListEntry unknown = SentEmailListEntry::of(
        {mail(u"max@beispiel.de"_qs)}, {{.name = u"Unbekannter Patient"_qs, .email = u"max@beispiel.de"_qs}});
    EXPECT_EQ(unknown.displayTitle(), u"Unbekannter Patient"_qs);
    EXPECT_EQ(unknown.patientColumnTitle(), u"Unbekannter Patient"_qs);
    EXPECT_EQ(unknown.avatarLabel(), u"Unbekannter Patient"_qs);
    EXPECT_EQ(unknown.recipientSummary(), u"max@beispiel.de"_qs);
    EXPECT_FALSE(unknown.hasPersonalizedBody());

    const SentEmailListEntry big = bulk(120);
    EXPECT_EQ(big.displayTitle(), u"Sammel-E-Mail"_qs);
    EXPECT_EQ(big.patientColumnTitle(), u"120 Empfänger"_qs);
    EXPECT_EQ(big.recipientSummary(), u"120 Empfänger"_qs);
    EXPECT_EQ(big.avatarLabel(), u"99+"_qs);
    // 99 is the last count written out in the avatar; the row of 120 above covers the capped form.
    EXPECT_EQ(bulk(99).avatarLabel(), u"99"_qs);
    EXPECT_EQ(bulk(2).avatarLabel(), u"2"_qs);

    // Plain code point order would give W, b, Ö here, so the expected b, Ö, W holds only with the
    // German collation. The recipients have no addresses because only their order is checked.
    const SentEmailListEntry sorted = SentEmailListEntry::of(
        {mail(u"a@beispiel.de"_qs), mail(u"b@beispiel.de"_qs), mail(u"c@beispiel.de"_qs)},
        {{.name = u"Wagner, Lena"_qs}, {.name = u"Özdemir, Ali"_qs}, {.name = u"becker, Jonas"_qs}});
    EXPECT_EQ(sorted.recipients[0].name, u"becker, Jonas"_qs);
    EXPECT_EQ(sorted.recipients[1].name, u"Özdemir, Ali"_qs);
    EXPECT_EQ(sorted.recipients[2].name, u"Wagner, Lena"_qs);

    // Twice to one address: listed once in the line, counted twice; recipients sorted by name.
    const SentEmailListEntry twice =
        SentEmailListEntry::of({mail(u"lena@beispiel.de"_qs, u" Kurse "_qs, u"Hallo Lena"_qs),
                                mail(u"jonas@beispiel.de"_qs, u"Kurse"_qs, u"Hallo Jonas"_qs),
                                mail(u"lena@beispiel.de"_qs, u"Kurse  "_qs, u" Hallo Lena "_qs)},
                               {{.name = u"Wagner, Lena"_qs, .email = u"lena@beispiel.de"_qs},
                                {.name = u"Schäfer, Jonas"_qs, .email = u"jonas@beispiel.de"_qs},
                                {.name = u"Wagner, Lena"_qs, .email = u"lena@beispiel.de"_qs}});
    // The first recipient by name is not the one the head mail went to: sorting moves the
    // recipients and leaves the mails in place.
    EXPECT_EQ(twice.recipients.front().name, u"Schäfer, Jonas"_qs);
    EXPECT_EQ(twice.recipientEmailsLine(), u"jonas@beispiel.de, lena@beispiel.de"_qs);
    EXPECT_EQ(twice.patientColumnTitle(), u"3 Empfänger"_qs);
    EXPECT_EQ(twice.displaySubject(), u" Kurse "_qs);  // one subject after trimming: the head's as stored
    // The two bodies to the same address are equal after trimming; the one in the middle makes the
    // row personalised.
    EXPECT_TRUE(twice.hasPersonalizedBody());

    // Works on a copy and changes only the third mail. The head's subject stays as it was, so one
    // deviating mail anywhere in the row is enough for the generic subject.
    SentEmailListEntry differing = twice;
    differing.emails[2].subject = u"Andere Kurse"_qs;
    EXPECT_EQ(differing.displaySubject(), u"Personalisierter Betreff"_qs);
    // With all bodies equal the row is no longer personalised, even though the subjects still
    // differ; the two checks are independent.
    for (SentEmail& m : differing.emails) m.body = u"  gleich "_qs;
    EXPECT_FALSE(differing.hasPersonalizedBody());
}

TEST(MessageListEntries, TemplateTitle) {
    SentEmail m = mail(u"a@beispiel.de"_qs);
    // An identifier for which no built-in template is expected, so the identifier itself must come
    // back, also when the stored title is blank.
    m.templateIdentifier = u"statistics_direct_send"_qs;
    auto title = [](const SentEmail& e) {
        return SentEmailListEntry::of({e}, {{.name = u"A"_qs}}).displayTemplateTitle();
    };
    EXPECT_EQ(title(m), u"statistics_direct_send"_qs);
    m.templateTitle = u"   "_qs;
    EXPECT_EQ(title(m), u"statistics_direct_send"_qs);
    m.templateTitle = u" Neue Termine "_qs;
    EXPECT_EQ(title(m), u"Neue Termine"_qs);
    // Without a stored title a built-in template gives its German title.
    m.templateTitle.reset();
    // One identifier is padded with spaces to check that the lookup trims it before searching for
    // the template.
    for (const auto& [identifier, german] : std::vector<std::pair<QString, QString>>{
             {u"invoice"_qs, u"Rechnung"_qs},
             {u"appointment_changes"_qs, u"Terminänderung"_qs},
             {u" invoice_dunning "_qs, u"Mahnung"_qs},
             {u"open_appointments_reminder"_qs, u"Erinnerung offene Termine"_qs}}) {
        m.templateIdentifier = identifier;
        EXPECT_EQ(title(m), german) << identifier.toStdString();
    }
    // With neither title nor identifier there is nothing to fall back on, and the title is empty.
    m.templateIdentifier.clear();
    EXPECT_EQ(title(m), QString());
}

// Without the second argument the dispatch has no error message, which leads a failed letter to
// the general failure tooltip.
LetterDispatch dispatch(const QString& status, std::optional<QString> error = std::nullopt) {
    LetterDispatch d;
    d.status = status;
    d.errorMessage = std::move(error);
    return d;
}

TEST(MessageListEntries, LetterStatusesAndFilters) {
    // One row of the table: status, dispatch and address flag go in, the other four fields are
    // expected. The colour is a literal value, so changing the shared colour constants makes this
    // test fail.
    struct Case {
        QString status;
        std::optional<LetterDispatch> dispatch;
        bool missingAddress;
        QString key;
        QString label;
        QString tooltip;
        QRgb colour;
    };
    const QString waiting = u"Der Brief wartet auf den Versand."_qs;
    const QString noAddress =
        u"Der Patient hat keine vollständige Anschrift — bitte beim Patienten ergänzen, sonst kann der Brief nicht verschickt werden."_qs;
    const QString manual = u"Der Brief wurde selbst gedruckt und als verschickt markiert."_qs;
    // The later rows hold the less obvious rules. A mail marked sent stays "manual" even if its
    // dispatch failed, since failure needs a pending mail. "Pending" and " pending" are not the
    // exact status "pending", so they count as no longer open, and the dispatch alone decides
    // between "service" and "manual".
    const std::vector<Case> cases = {
        {u"pending"_qs, std::nullopt, false, u"open"_qs, u"Offen"_qs, waiting, 0xFFC34A36},
        {u"pending"_qs, dispatch(u"queued"_qs), true, u"open"_qs, u"Fehlende Adresse"_qs, noAddress, 0xFFC34A36},
        {u"pending"_qs, dispatch(u"failed"_qs, u"Adresse unzustellbar"_qs), true, u"failed"_qs, u"Fehlgeschlagen"_qs,
         u"Adresse unzustellbar"_qs, 0xFFC34A36},
        {u"pending"_qs, dispatch(u"failed"_qs), false, u"failed"_qs, u"Fehlgeschlagen"_qs,
         u"Der Versand über den Briefservice ist fehlgeschlagen."_qs, 0xFFC34A36},
        {u"sent"_qs, dispatch(u"sent"_qs), false, u"service"_qs, u"Per Briefservice"_qs,
         u"halvex hat den Brief gedruckt und verschickt."_qs, 0xFF318843},
        {u"sent"_qs, std::nullopt, false, u"manual"_qs, u"Selbst verschickt"_qs, manual, 0xFF318843},
        {u"sent"_qs, dispatch(u"failed"_qs), false, u"manual"_qs, u"Selbst verschickt"_qs, manual, 0xFF318843},
        {u"Pending"_qs, std::nullopt, true, u"manual"_qs, u"Selbst verschickt"_qs, manual, 0xFF318843},
        {u" pending"_qs, dispatch(u"sent"_qs), false, u"service"_qs, u"Per Briefservice"_qs,
         u"halvex hat den Brief gedruckt und verschickt."_qs, 0xFF318843},
    };
    for (const Case& c : cases) {
        SentEmail m = mail(QString(), u"Rechnung RE-2026-0147"_qs);
        m.status = c.status;
        m.provider = u"letter"_qs;
        const LetterListEntry e{
            .email = m, .patientName = u"Lena Wagner"_qs, .dispatch = c.dispatch, .missingAddress = c.missingAddress};
        // Names the status and dispatch in a failure message, as all rows share the same
        // expectations below.
        SCOPED_TRACE((c.status + u" "_qs + (c.dispatch ? c.dispatch->status : u"-"_qs)).toStdString());
        EXPECT_EQ(e.filterKey(), c.key);
        EXPECT_EQ(e.statusLabel(), c.label);
        EXPECT_EQ(e.statusTooltip(), c.tooltip);
        EXPECT_EQ(e.statusColor().rgba(), c.colour);
    }

    // The builder sets the status to "sent"; together with the sent dispatch this gives the label
    // "Per Briefservice", which the second query finds. The next two hit the name, with an
    // upper-case umlaut, and the subject.
    SentEmail sent = mail(QString(), u"Rechnung RE-2026-0147"_qs);
    const LetterListEntry service{.email = sent, .patientName = u"Jonas Schäfer"_qs, .dispatch = dispatch(u"sent"_qs)};
    EXPECT_TRUE(service.matches(QString()));
    EXPECT_TRUE(service.matches(u"briefservice"_qs));
    EXPECT_TRUE(service.matches(u"SCHÄFER"_qs));
    EXPECT_TRUE(service.matches(u"re-2026"_qs));
    EXPECT_FALSE(service.matches(u"offen"_qs));
    EXPECT_FALSE(service.matches(u" jonas"_qs));  // the query is not trimmed

    const auto& chips = LetterFilterOption::all();
    // Stops the test on a wrong count, because the loop below indexes `expected` by the number of
    // chips and would read past its end if there were a fifth.
    ASSERT_EQ(chips.size(), 4u);
    const std::vector<std::tuple<QString, QString, QRgb>> expected = {
        {u"open"_qs, u"Offen"_qs, 0xFFC34A36},
        {u"manual"_qs, u"Selbst verschickt"_qs, 0xFF318843},
        {u"service"_qs, u"Per Briefservice"_qs, 0xFF318843},
        {u"failed"_qs, u"Fehlgeschlagen"_qs, 0xFFC34A36}};
    for (std::size_t i = 0; i < chips.size(); ++i) {
        EXPECT_EQ(chips[i].key, std::get<0>(expected[i]));
        EXPECT_EQ(chips[i].label, std::get<1>(expected[i]));
        EXPECT_EQ(chips[i].color.rgba(), std::get<2>(expected[i]));
    }
}

}  // namespace
}  // namespace halvex
