// The lists of the messages screen: statistics mailings grouped by batch key or by a chain of send times,
// the order with and without a sort column, the searches, the letters with their latest dispatch and
// filter, the held mails and the avatar's text.
#include "ui/office/screens/communication/communication_lists.h"

#include "data/services/messages/sent_email_status.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// A fixed instant keeps the expected orders independent of the clock.
const Timestamp kT = Timestamp::utcFromParts(QDate(2026, 3, 2), QTime(10, 0));

// A larger number means an older mail, so cases listed with rising values are already newest
// first. Fractions allow gaps such as 15.9 seconds.
Timestamp before(double seconds) { return kT.addMicros(-qint64(seconds * 1'000'000)); }

// A plain sent mail of office 1. The id also serves as the patient id, so patient(2, ...) is the
// recipient of mail 2, and as the number in subject and address.
SentEmail mail(qint64 id, Timestamp sent, const char* status = "sent") {
    SentEmail m;
    m.id = id;
    m.createdAt = sent;
    m.sentAt = sent;
    m.officeId = 1;
    m.patientId = id;
    m.status = QString::fromUtf8(status);
    m.provider = u"resend"_qs;
    m.subject = u"Betreff "_qs + QString::number(id);
    m.recipientEmail = u"p"_qs + QString::number(id) + u"@example.org"_qs;
    m.templateIdentifier = u"invoice"_qs;
    return m;
}

// The identifier has capitals and outer blanks on purpose, so each grouping case also checks that
// it is normalised. Without a batch the metadata has no key, and the mail can group only by send
// time.
SentEmail statistics(qint64 id, Timestamp sent, std::optional<const char*> batch = std::nullopt, const char* status = "sent") {
    SentEmail m = mail(id, sent, status);
    m.templateIdentifier = u" Statistics_Direct_Send "_qs;
    if (batch) m.metadata["batch_id"] = *batch;
    return m;
}

// The hold kind in the metadata is what sets these apart from an ordinary pending mail.
SentEmail held(qint64 id, const char* kind, Timestamp created) {
    SentEmail m = mail(id, created, "pending");
    m.metadata["hold_kind"] = kind;
    return m;
}

SentEmail letter(qint64 id, Timestamp created, const char* status) {
    SentEmail m = mail(id, created, status);
    m.provider = u"letter"_qs;
    return m;
}

// The address is complete, so a test for a missing address has to blank one of its fields.
Patient patient(qint64 id, const char* first, const char* last) {
    Patient p;
    p.id = id;
    p.firstName = QString::fromUtf8(first);
    p.lastName = QString::fromUtf8(last);
    p.street = u"Markt 1"_qs, p.zip = u"01067"_qs, p.city = u"Dresden"_qs;
    return p;
}

// Each entry as the ids of its mails, head first.
std::vector<std::vector<qint64>> groups(const std::vector<SentEmailListEntry>& entries) {
    std::vector<std::vector<qint64>> out;
    for (const auto& e : entries) {
        std::vector<qint64> ids;
        // Dereferences the id unchecked; the mails passed in must have one.
        for (const auto& m : e.emails) ids.push_back(*m.id);
        out.push_back(ids);
    }
    return out;
}

using Groups = std::vector<std::vector<qint64>>;

// Rows appear newest first except for single failed mails, which lead the list because no sort
// column is given.
TEST(CommunicationListsTest, StatisticsMailingsFormOneRowByBatchKeyOrByAChainOfAtMostFifteenSeconds) {
    struct Case {
        const char* name;
        std::vector<SentEmail> mails;
        Groups expected;
    };
    // Sent within 15 seconds of the chain's head but by another office, so it must end up in a row
    // of its own.
    SentEmail otherOffice = statistics(3, before(5));
    otherOffice.officeId = 2;
    // In the case with other mails between, 5 is 12 seconds older than 1 and joins it, although 2
    // (plain), 3 (other office) and 4 (failed) lie between them. Mail 4 then moves to the top. In
    // the batch case mail 4 has the key "b1" as well, yet stays out of the group because it
    // failed.
    const Case cases[] = {
        {"one batch, a failed one of it on its own row and first",
         {statistics(1, before(0), "b1"), statistics(2, before(3), "b1"), statistics(3, before(7), "b1"),
          statistics(4, before(1), "b1", "failed")},
         {{4}, {1, 2, 3}}},
        {"15.9 seconds apart: one row", {statistics(1, before(0)), statistics(2, before(15.9))}, {{1, 2}}},
        {"16 seconds apart: two rows", {statistics(1, before(0)), statistics(2, before(16))}, {{1}, {2}}},
        {"the reference moves with each mail that joins",
         {statistics(1, before(0)), statistics(2, before(15.9)), statistics(3, before(25.9))},
         {{1, 2, 3}}},
        {"a chain passes over other mails, another practice and failed ones",
         {statistics(1, before(0)), mail(2, before(2)), otherOffice, statistics(4, before(6), std::nullopt, "failed"),
          statistics(5, before(12))},
         {{4}, {1, 5}, {2}, {3}}},
        {"different batch keys: separate rows", {statistics(1, before(0), "a"), statistics(2, before(1), "b")}, {{1}, {2}}},
        {"plain mails never group", {mail(1, before(0)), mail(2, before(1))}, {{1}, {2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Patient> none;
        // The patients play no part here, so the index is empty and the recipients get the
        // placeholder name.
        EXPECT_EQ(groups(sentEmailEntries(c.mails, indexPatients(none), {})), c.expected);
    }
}

// One mail of each sort goes through the list and the counts: failed, held, failed letter, open
// letter and deleted.
TEST(CommunicationListsTest, LettersAndHeldMailsStayOutOfTheSentListAndItsBadge) {
    SentEmail failedLetter = letter(3, before(3), "failed");
    SentEmail gone = mail(5, before(5), "failed");
    // A deleted mail must vanish from the rows and from both counts, though its status is
    // "failed".
    gone.deleted = true;
    const std::vector<SentEmail> mails{mail(1, before(1), "failed"), held(2, "recall", before(2)), failedLetter,
                                       letter(4, before(4), "pending"), gone};
    const std::vector<Patient> none;
    EXPECT_EQ(groups(sentEmailEntries(mails, indexPatients(none), {})), (Groups{{1}}));
    EXPECT_EQ(failedListedEmailsCount(mails), 1);
    EXPECT_EQ(failedEmailsCount(mails), 2);  // the failed letter too
    // Letter 3 is not open because it failed, and held mail 2 is pending but no letter, which
    // leaves letter 4.
    ASSERT_EQ(pendingLetters(mails).size(), 1u);
    EXPECT_EQ(*pendingLetters(mails)[0].id, 4);
}

TEST(CommunicationListsTest, WithoutSortSingleFailedMailsComeFirstAndEachColumnSortsBothWays) {
    // Failed but marked as ignored, so it no longer needs action and keeps its place by time in
    // the default order.
    SentEmail ignored = mail(4, before(4), "failed");
    ignored.metadata["ignored"] = true;
    // Only 2 and 5 need action and come first. The bounced mail 3 and the ignored mail 4 follow
    // mail 1 by time.
    const std::vector<SentEmail> mails{mail(1, before(1)), mail(2, before(2), "failed"), mail(3, before(3), "bounced"),
                                       ignored, mail(5, before(5), "failed")};
    // The first name leads the title, so the order is Anna, Ben, Carl, Zoe, Özge, which is 2, 3,
    // 4, 1, 5.
    const std::vector<Patient> people{patient(1, "Zoe", "Zander"), patient(2, "Anna", "Alt"), patient(3, "Ben", "Bauer"),
                                      patient(4, "Carl", "Christ"), patient(5, "Özge", "Öz")};
    const PatientIndex index = indexPatients(people);
    struct Case {
        std::optional<const char*> column;
        bool ascending;
        Groups expected;
    };
    // By status, "bounced" (3) comes before "failed" (2, 4, 5) and "sent" (1); the three failed
    // mails tie and stay newest first. With a column chosen, failed mails get no precedence:
    // "sentAt" descending is simply 1 to 5. An unknown column leaves that same order.
    const Case cases[] = {
        {std::nullopt, false, {{2}, {5}, {1}, {3}, {4}}},
        {"sentAt", false, {{1}, {2}, {3}, {4}, {5}}},
        {"sentAt", true, {{5}, {4}, {3}, {2}, {1}}},
        // Character codes: "Ö" after "Z".
        {"patient", true, {{2}, {3}, {4}, {1}, {5}}},
        {"patient", false, {{5}, {1}, {4}, {3}, {2}}},
        {"status", true, {{3}, {2}, {4}, {5}, {1}}},
        {"unknown", true, {{1}, {2}, {3}, {4}, {5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column.value_or("none")) + (c.ascending ? " asc" : " desc"));
        const SentEmailSort sort{.column = c.column ? std::optional<QString>(QString::fromUtf8(*c.column)) : std::nullopt,
                                 .ascending = c.ascending};
        EXPECT_EQ(groups(sentEmailEntries(mails, index, sort)), c.expected);
    }
}

TEST(CommunicationListsTest, RecipientsSortByNameAndTheSearchReadsEveryColumn) {
    // Mails 1 and 2 share a batch and form one row; mail 3 stands alone and has no patient in the
    // index below.
    std::vector<SentEmail> mails{statistics(1, before(0), "b"), statistics(2, before(1), "b"), mail(3, before(2))};
    mails[2].templateTitle = u"Rechnung"_qs;
    const std::vector<Patient> people{patient(1, "Zoe", "Zander"), patient(2, "Anna", "Alt")};
    const auto entries = sentEmailEntries(mails, indexPatients(people), {});
    ASSERT_EQ(entries.size(), 2u);
    // Mail 1 is the newer one and heads the row, but its recipient Zoe sorts after Anna.
    EXPECT_EQ(entries[0].recipients[0].name, u"Anna Alt");
    EXPECT_EQ(entries[1].recipients[0].name, u"Unbekannter Patient");
    struct Case {
        const char* query;
        Groups expected;
    };
    // "2 empfänger" and "betreff 3" contain a blank and so run through the joined text, the other
    // queries column by column. "p2@example" finds the row by the address of its second mail, not
    // of its head. "  SAMMEL " checks that the query is trimmed and that case is ignored.
    const Case cases[] = {
        {"", {{1, 2}, {3}}},          {"  SAMMEL ", {{1, 2}}},   {"2 empfänger", {{1, 2}}},
        {"p2@example", {{1, 2}}},     {"unbekannter", {{3}}},    {"rechnung", {{3}}},
        {"betreff 3", {{3}}},         {"nichts", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // The entries are const, so each call filters a fresh copy and no case affects the next.
        EXPECT_EQ(groups(filterSentEmailEntries(entries, QString::fromUtf8(c.query))), c.expected);
    }
}

TEST(CommunicationListsTest, LettersTakeTheirLatestDispatchOpenOnesFirstAndFilterByStatusAndText) {
    auto dispatch = [](qint64 mailId, Timestamp at, const char* status) {
        LetterDispatch d;
        d.sentEmailId = mailId;
        d.createdAt = at;
        d.status = QString::fromUtf8(status);
        return d;
    };
    // Mail 6 is no letter and must not appear. Letters 1, 3 and 5 are open, 2 and 4 are done.
    const std::vector<SentEmail> mails{letter(1, before(50), "pending"), letter(2, before(10), "sent"),
                                       letter(3, before(60), "pending"), letter(4, before(5), "sent"),
                                       letter(5, before(40), "pending"), mail(6, before(1))};
    // Letter 5 has no patient here, to show the placeholder name and that no missing address is
    // reported.
    std::vector<Patient> people{patient(1, "Ida", "Iser"), patient(2, "Jan", "Jahn"), patient(3, "Kim", "Kurz"),
                                patient(4, "Lea", "Lang")};
    // A blank city rather than an empty one: whitespace alone must count as missing.
    people[2].city = u" "_qs;
    // For letter 1 the second dispatch is newer (20 against 30 seconds before), so "failed" wins.
    // The two for letter 2 have the same time, so the first, "sent", stays. Letters 3, 4 and 5
    // have none.
    const std::vector<LetterDispatch> dispatches{dispatch(1, before(30), "sent"), dispatch(1, before(20), "failed"),
                                                 dispatch(2, before(9), "sent"), dispatch(2, before(9), "failed")};
    const auto entries = letterEntries(mails, dispatches, indexPatients(people));
    std::vector<std::pair<qint64, QString>> shown;
    // The filter key reflects both the letter and its dispatch: pending letter 1 shows "failed"
    // through its dispatch, while sent letter 4 without a dispatch shows "manual" and letter 2
    // with one "service".
    for (const auto& e : entries) shown.emplace_back(*e.email.id, e.filterKey());
    // Open letters oldest first, then the others newest first.
    EXPECT_EQ(shown, (std::vector<std::pair<qint64, QString>>{
                         {3, u"open"_qs}, {1, u"failed"_qs}, {5, u"open"_qs}, {4, u"manual"_qs}, {2, u"service"_qs}}));
    EXPECT_TRUE(entries[0].missingAddress);    // Kim: no city
    EXPECT_FALSE(entries[2].missingAddress);  // no known patient
    EXPECT_EQ(entries[2].patientName, u"Unbekannter Patient");
    struct Case {
        std::set<QString> filters;
        const char* query;
        std::vector<qint64> ids;
    };
    // Several filters widen the choice, whereas filter and text must both hold: "kim" is an open
    // letter, so together with "manual" nothing is left. The results keep the order of the full
    // list.
    const Case cases[] = {
        {{}, "", {3, 1, 5, 4, 2}},
        {{u"open"_qs}, "", {3, 5}},
        {{u"failed"_qs, u"service"_qs}, "", {1, 2}},
        {{}, "LEA", {4}},
        {{u"open"_qs}, "kim", {3}},
        {{u"manual"_qs}, "kim", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        std::vector<qint64> ids;
        for (const auto& e : filterLetterEntries(entries, c.filters, QString::fromUtf8(c.query))) ids.push_back(*e.email.id);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(CommunicationListsTest, HeldMailsByKindThenOldestFirstAndTheirSearch) {
    // Mail 4 with its unknown kind and mail 5 without a kind are not expected in the list. Of the
    // two appointment mails the older, 3, comes before 2, and recall mail 1 follows although it is
    // older than 2.
    const std::vector<SentEmail> mails{held(1, "recall", before(10)), held(2, "appointment_changes", before(5)),
                                       held(3, "appointment_changes", before(20)), held(4, "unknown_kind", before(30)),
                                       mail(5, before(1), "pending")};
    const auto list = pendingMailApprovals(mails);
    std::vector<qint64> ids;
    for (const auto& m : list) ids.push_back(*m.id);
    EXPECT_EQ(ids, (std::vector<qint64>{3, 2, 1}));
    const std::vector<Patient> people{patient(1, "Ida", "Iser")};
    const PatientIndex index = indexPatients(people);
    // A query of blanks only is empty after trimming and returns the whole list.
    EXPECT_EQ(filterPendingMails(list, index, u"  "_qs).size(), 3u);
    // Only mail 1 has a known patient; the other two carry the placeholder name.
    EXPECT_EQ(filterPendingMails(list, index, u"IDA"_qs).size(), 1u);
    // Taking the label from the function keeps the test independent of its wording, and the upper
    // case checks that the search ignores case.
    EXPECT_EQ(filterPendingMails(list, index, heldMailKindLabel(u"recall"_qs).toUpper()).size(), 1u);
    EXPECT_EQ(filterPendingMails(list, index, u"p2@"_qs).size(), 1u);
}

TEST(CommunicationListsTest, TheAvatarShowsInitialsOrTheRecipientCount) {
    // One mail and one recipient make a row that is not bulk, so the initials are formed from the
    // name.
    auto single = [](const char* name) {
        return SentEmailListEntry{.email = {}, .emails = {SentEmail{}}, .recipients = {{.name = QString::fromUtf8(name)}}};
    };
    struct Case {
        const char* name;
        const char* label;
    };
    // Covers each branch: two or more words, one word with outer blanks, a single letter that is
    // doubled, no name at all, and upper-casing beyond ASCII.
    const Case cases[] = {{"anna maria alt", "AM"}, {"  Ida  ", "ID"}, {"x", "XX"}, {"   ", "??"}, {"Özge Öz", "ÖÖ"}};
    for (const Case& c : cases) EXPECT_EQ(sentMailAvatarLabel(single(c.name)), QString::fromUtf8(c.label)) << c.name;
    SentEmailListEntry bulk;
    // 120 recipients exceed what the label shows as a number, so it reads "99+"; the 12 further
    // down appear as they are.
    for (int i = 0; i < 120; ++i) {
        bulk.emails.push_back(SentEmail{});
        bulk.recipients.push_back({.name = u"P"_qs});
    }
    EXPECT_EQ(sentMailAvatarLabel(bulk), u"99+");
    // Both lists shrink together, as a row built by sentEmailEntries has one recipient for each
    // mail.
    bulk.emails.resize(12), bulk.recipients.resize(12);
    EXPECT_EQ(sentMailAvatarLabel(bulk), u"12");
}

}  // namespace
}  // namespace halvex
