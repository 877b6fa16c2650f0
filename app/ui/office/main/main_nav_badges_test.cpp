/*
 * Checks the badge calculator through its public setters and badges(), plus the two free functions
 * for invoice ids and empty categories. Small builders make records with just the fields a case
 * needs; each test feeds them to a fresh calculator and compares count, tone or the exact German
 * hint. Tests that depend on dates pin the clock first, because the builders and the overdue check
 * both read it. Several tests change one input on the same calculator and ask again, which shows
 * that badges() follows the latest values.
 */
#include "ui/office/main/main_nav_badges.h"

#include "core/clock.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using T = MainNavItemType;

// The default total of 10000 cents is 100.00. The creation time comes from Clock::now(), so a
// fixed clock must be in place before this is called.
Invoice invoice(qint64 id, const char16_t* status, qint64 total = 10000) {
    Invoice i;
    i.id = id;
    i.status = QString::fromUtf16(status);
    i.type = u"invoice"_qs;
    i.totalCents = total;
    i.createdAt = Clock::now();
    return i;
}

BankTransaction receipt(double amount, const char16_t* status, std::optional<qint64> invoiceId = std::nullopt) {
    BankTransaction t;
    // Derived from the amount, so receipts with different amounts get different ids: 40 gives
    // 40000 and -12 gives -12000.
    t.id = qint64(amount * 1000);
    t.amount = amount;
    t.matchingStatus = QString::fromUtf16(status);
    t.matchedInvoiceId = invoiceId;
    return t;
}

// sentAt stays unset, so a dunning mail is dated by createdAt unless the test fills it in. The
// defaults describe a delivered e-mail; the letter case passes its own status and provider.
SentEmail mail(const char16_t* tpl, Json metadata, const char16_t* status = u"sent",
               const char16_t* provider = u"email") {
    // All mails share this id, which is harmless here because setSentEmails counts entries and
    // does not tell them apart by id.
    SentEmail m;
    m.id = 1;
    m.templateIdentifier = QString::fromUtf16(tpl);
    m.status = QString::fromUtf16(status);
    m.provider = QString::fromUtf16(provider);
    m.metadata = std::move(metadata);
    m.createdAt = Clock::now();
    return m;
}

// By default both connections are in place. Passing false for the bank leaves one open setup step,
// which the office badge test relies on.
Office office(bool bankConnected = true, bool domainConnected = true) {
    Office o;
    o.id = 1;
    o.bankConnectionStatus = bankConnected ? u"connected"_qs : u"none"_qs;
    o.emailDomainStatus = domainConnected ? u"connected"_qs : u"pending"_qs;
    return o;
}

// An active therapist with working hours unless told otherwise.
TherapistWithDetails therapist(qint64 id, bool withHours, std::vector<const char16_t*> absenceStatuses = {}) {
    TherapistWithDetails t;
    t.therapist.id = id;
    t.therapist.roles = u"physiotherapist"_qs;
    // One default-built entry is enough to count as having working hours.
    if (withHours) t.workingHours.push_back(TherapistWorkingHour{});
    for (const char16_t* s : absenceStatuses) {
        TherapistAbsence a;
        a.therapistId = id;
        // A null status leaves the field as it was constructed, which stands for an absence that
        // is not a request.
        if (s) a.status = QString::fromUtf16(s);
        t.absences.push_back(a);
    }
    return t;
}

TEST(MainNavBadgesTest, OverdueInvoicesAndUnmatchedReceiptsMakeOneInvoiceBadge) {
    // Must come before any builder call, since invoices and mails take their creation time from
    // the clock.
    ScopedFixedClock clock(Timestamp::utcFromParts(QDate(2026, 3, 20), QTime(12, 0)));
    MainNavBadgeCalculator calc;
    // Invoice 1 had its dunning mail 40 days ago (period 30): overdue. Invoice 2 was dunned 5 days ago.
    // A paid and a cancelled invoice never count, not even when overpaid; nor does a draft, which the
    // waiting tab does not list.
    calc.setInvoices({invoice(1, u"issued"), invoice(2, u"issued"), invoice(3, u"paid", 100), invoice(4, u"cancelled"),
                      invoice(5, u" Draft ", 100)});
    // The id is given as text here and as a number in the next mail, so both forms have to lead to
    // their invoice.
    auto old = mail(u"invoice_dunning", {{"invoice_id", "1"}});
    old.sentAt = Timestamp::utcFromParts(QDate(2026, 2, 8));
    auto recent = mail(u"invoice_dunning", {{"invoice_id", 2}});
    recent.sentAt = Timestamp::utcFromParts(QDate(2026, 3, 15));
    // "R-17" yields no id, so this mail must be skipped without disturbing the dates of the
    // others.
    auto unreadable = mail(u"invoice_dunning", {{"invoice_id", "R-17"}});
    calc.setSentEmails({old, recent, unreadable});
    // Draft 5 and paid 3 are overpaid, but neither is waiting for payment. Two receipts need attention.
    calc.setBankTransactions({receipt(2.0, u"matched", 5), receipt(5.0, u"matched", 3), receipt(40, u"unmatched"),
                              receipt(-12, u"unmatched", 2), receipt(10, u"other_output"), receipt(-3, u"unmatched")});
    const auto badges = calc.badges();
    ASSERT_TRUE(badges.count(T::invoice));
    const MainNavBadge& b = badges.at(T::invoice);
    EXPECT_EQ(b.tone, MainNavBadgeTone::error);
    // 1 overdue invoice + 2 receipts = 3; the hint names the two parts separately.
    EXPECT_EQ(b.count, 3);
    EXPECT_EQ(b.hint, u"1 überfällige Rechnung · 2 Kontoeingänge ohne Zuordnung"_qs);
}

TEST(MainNavBadgesTest, OneOverdueInvoiceAndTwoReceipts) {
    ScopedFixedClock clock(Timestamp::utcFromParts(QDate(2026, 3, 20), QTime(12, 0)));
    MainNavBadgeCalculator calc;
    calc.setInvoices({invoice(1, u"issued")});
    // Upper case and a trailing space must still be recognised as a dunning mail. It lies 78 days
    // before the fixed date, beyond the 30 days that hold when no office is set.
    auto dunning = mail(u"INVOICE_DUNNING ", {{"invoice_id", 1}});
    dunning.sentAt = Timestamp::utcFromParts(QDate(2026, 1, 1));
    calc.setSentEmails({dunning});
    calc.setBankTransactions({receipt(10, u"unmatched"), receipt(20, u"unmatched")});
    EXPECT_EQ(calc.badges().at(T::invoice).count, 3);
    EXPECT_EQ(calc.badges().at(T::invoice).hint, u"1 überfällige Rechnung · 2 Kontoeingänge ohne Zuordnung"_qs);
}

TEST(MainNavBadgesTest, MessagesCountFailedLettersHeldAndTheSwitchAfterTheFirstLoad) {
    MainNavBadgeCalculator calc;
    // The switch alone is not enough: before the first load the calculator reports nothing for it.
    calc.setMessagingEnabled(false);
    EXPECT_FALSE(calc.badges().count(T::communication)) << "waits for the first load";
    calc.setBaseLoadDone(true);
    ASSERT_TRUE(calc.badges().count(T::communication));
    EXPECT_EQ(calc.badges().at(T::communication).count, 1);
    EXPECT_EQ(calc.badges().at(T::communication).hint, u"Nachrichtenversand ist abgeschaltet"_qs);

    // baseLoadDone() needs the load finished and no save running, so this flag hides the badge
    // although the load stays done.
    calc.setOnboardingSaving(true);
    EXPECT_FALSE(calc.badges().count(T::communication)) << "the wizard's save hides it again";
    calc.setOnboardingSaving(false);

    // Differs from the first counted mail only in the deleted flag, so it isolates that check.
    auto deletedFailure = mail(u"x", Json::object(), u"failed");
    deletedFailure.deleted = true;
    // Expected are 2 failed (one written "FAILED "), 1 letter and 1 held mail. With messaging
    // still switched off from above, that makes 5.
    calc.setSentEmails({mail(u"x", Json::object(), u"failed"), mail(u"x", Json::object(), u"FAILED "),
                        mail(u"x", Json::object(), u"pending", u"letter"),
                        mail(u"x", {{"hold_kind", "recall"}}, u"pending"), deletedFailure});
    EXPECT_EQ(calc.heldMailCount(), 1);
    EXPECT_EQ(calc.badges().at(T::communication).count, 5);
    EXPECT_EQ(calc.badges().at(T::communication).hint,
              u"2 fehlgeschlagene E-Mails · 1 offener Briefversand · 1 Nachricht wartet auf Freigabe · "
              u"Nachrichtenversand ist abgeschaltet"_qs);
}

TEST(MainNavBadgesTest, AppointmentRequestsCountOnlyWhileTheyWaitForThePractice) {
    // Unset and false are separate cases, since both office fields are optional: an unset booking
    // means off, and an unset auto-confirm means the practice still has to answer.
    struct Case {
        std::optional<bool> booking, autoConfirm;
        bool counts;
    };
    const std::vector<Case> cases{{true, std::nullopt, true},
                                  {true, false, true},
                                  {true, true, false},
                                  {false, std::nullopt, false},
                                  {std::nullopt, std::nullopt, false}};
    AppointmentWithDetails requested;
    requested.appointment.id = 7;
    requested.appointment.status = u"requested"_qs;
    AppointmentWithDetails deletedRequest = requested;
    deletedRequest.appointment.deleted = true;
    for (const Case& c : cases) {
        MainNavBadgeCalculator calc;
        Office o = office();
        o.onlineBookingEnabled = c.booking;
        o.onlineBookingAutoConfirm = c.autoConfirm;
        calc.setOffice(o);
        // The same request is passed twice and counts twice, because entries are not merged by id;
        // the deleted one is left out. The default rules add no red indicator for these, so the
        // hint holds the requests alone.
        calc.setAppointments({requested, requested, deletedRequest}, Clock::now());
        calc.setMatchedWaitlistEntries(0);
        EXPECT_EQ(calc.appointmentRequestsEnabled(), c.counts);
        if (c.counts) {
            EXPECT_EQ(calc.badges().at(T::calendar).count, 2);
            EXPECT_EQ(calc.badges().at(T::calendar).hint, u"2 offene Terminanfragen"_qs);
        } else {
            // A count of 0 means no entry in the map, not an entry with 0.
            EXPECT_FALSE(calc.badges().count(T::calendar));
        }
    }
}

TEST(MainNavBadgesTest, CalendarAddsRedIndicatorsRequestsAndWaitlistMatches) {
    // Replaces the calendar's rule with fixed numbers, so the test depends only on how the
    // calculator adds them up.
    struct RedPerAppointment : MainNavBadgeRules {
        int navBadgeRedIndicatorCount(const AppointmentWithDetails& a, const Timestamp&) const override {
            return a.appointment.id.value_or(0) == 1 ? 2 : 0;
        }
    };
    MainNavBadgeCalculator calc(std::make_shared<RedPerAppointment>());
    AppointmentWithDetails a;
    a.appointment.id = 1;
    // Without an id the calculator does not ask the rule about it, so only the first appointment
    // contributes.
    AppointmentWithDetails placeholderWithoutId;
    calc.setAppointments({a, placeholderWithoutId}, Clock::now());
    calc.setMatchedWaitlistEntries(1);
    // 2 red indicators + 0 requests + 1 waitlist match = 3.
    EXPECT_EQ(calc.badges().at(T::calendar).count, 3);
    EXPECT_EQ(
        calc.badges().at(T::calendar).hint,
        u"2 offene Hinweise an Terminen dieser Woche und fehlende Status der letzten Wochen · 1 Warteeintrag mit freiem Termin"_qs);
}

TEST(MainNavBadgesTest, TwoProposalsOfOnePatientCountOnceAsAWarning) {
    MainNavBadgeCalculator calc;
    Patient p;
    p.id = 5;
    p.firstName = u"Lena"_qs;
    // Dropped by setPatients, so the proposal for patient 6 finds no patient and is ignored.
    Patient gone;
    gone.id = 6;
    gone.deleted = true;
    calc.setPatients({p, gone});
    const auto proposal = [](qint64 patient, const char16_t* status, Json data) {
        PatientSignature s;
        // Proposals of one patient share an id, which does not matter because the count goes by
        // patient.
        s.id = patient * 10;
        s.patientId = patient;
        s.documentType = u"master_data_proposal"_qs;
        s.reviewStatus = QString::fromUtf16(status);
        s.proposedData = std::move(data);
        return s;
    };
    // Only the first two change something for a patient who is present, and both belong to patient
    // 5, so the set of patients holds one entry.
    calc.setPatientSignatures({proposal(5, u"pending", {{"first_name", "Lea"}}),
                               proposal(5, u"pending", {{"city", "Kiel"}}),
                               proposal(5, u"pending", {{"first_name", "Lena"}}),  // nothing changes
                               proposal(6, u"pending", {{"city", "Kiel"}}),        // deleted patient
                               proposal(5, u"accepted", {{"city", "Kiel"}})});
    ASSERT_TRUE(calc.badges().count(T::patients));
    EXPECT_EQ(calc.badges().at(T::patients).tone, MainNavBadgeTone::warning);
    EXPECT_EQ(calc.badges().at(T::patients).count, 1);
    EXPECT_EQ(calc.badges().at(T::patients).hint, u"1 offener Änderungswunsch"_qs);
}

TEST(MainNavBadgesTest, TherapistsAndOfficeWaitForTheFirstLoad) {
    MainNavBadgeCalculator calc;
    calc.setOffice(office(false, true));
    // Therapist 1 has no hours, one request and one absence without that status; therapist 2 has
    // hours and one request. After the load that makes 1 + 2 = 3.
    calc.setTherapists({therapist(1, false, {u"requested", nullptr}), therapist(2, true, {u"requested"})});
    calc.setTreatments({});
    // Before the first load: only the setup step, no therapists badge, no empty categories.
    auto badges = calc.badges();
    EXPECT_FALSE(badges.count(T::therapists));
    // The missing bank connection counts at once, as setup steps do not wait for the load.
    EXPECT_EQ(badges.at(T::office).count, 1);
    EXPECT_EQ(badges.at(T::office).hint, u"1 offener Einrichtungsschritt"_qs);

    calc.setBaseLoadDone(true);
    badges = calc.badges();
    EXPECT_EQ(badges.at(T::therapists).count, 3);
    EXPECT_EQ(badges.at(T::therapists).hint, u"1 Therapeut ohne Arbeitszeiten · 2 offene Abwesenheits-Anträge"_qs);
    // Physiotherapists only: the treatments category is needed and empty.
    EXPECT_EQ(badges.at(T::office).count, 2);
    EXPECT_EQ(badges.at(T::office).hint, u"1 offener Einrichtungsschritt · 1 Leistungs-Kategorie ohne Einträge"_qs);
    // The services item carries the empty categories alone.
    EXPECT_EQ(badges.at(T::leistungen).count, 1);
    EXPECT_EQ(badges.at(T::leistungen).hint, u"1 Leistungs-Kategorie ohne Einträge"_qs);

    // Without the right to manage absences the requests do not count.
    calc.setPermissions(OfficePermissions::resolve(UserRole::therapist, std::nullopt));
    EXPECT_EQ(calc.badges().at(T::therapists).count, 1);

    calc.setOnboardingSaving(true);
    EXPECT_FALSE(calc.badges().count(T::therapists));
    // Back to the setup step alone: a running save hides the empty category just as an unfinished
    // load does.
    EXPECT_EQ(calc.badges().at(T::office).count, 1);
}

TEST(MainNavBadgesTest, WithoutAPracticeRecordTheDefaultsHold) {
    MainNavBadgeCalculator calc;
    calc.setBaseLoadDone(true);
    // Treatments are empty and the load is done, yet no category is reported, because that check
    // also needs an office.
    calc.setOffice(std::nullopt);
    calc.setTreatments({});
    EXPECT_FALSE(calc.badges().count(T::office));
    EXPECT_FALSE(calc.appointmentRequestsEnabled());
    EXPECT_FALSE(calc.roomManagementEnabled());
}

TEST(MainNavBadgesTest, APinlessAccessMarksTheProfile) {
    MainNavBadgeCalculator calc;
    // A fresh calculator starts without any badge, so the single entry below can only come from
    // the PIN flag.
    EXPECT_TRUE(calc.badges().empty());
    calc.setCurrentAccessNeedsPinSetup(true);
    const auto badges = calc.badges();
    ASSERT_EQ(badges.size(), 1u);
    // Compares the whole badge, so tone, count and hint are all fixed at once.
    EXPECT_EQ(badges.at(T::profile), (MainNavBadge{MainNavBadgeTone::error, 1, u"Noch kein PIN vergeben"_qs}));
}

TEST(MainNavBadgesTest, InvoiceIdsAreReadFromNumbersOrDigitTexts) {
    EXPECT_EQ(invoiceIdFromMetadata({{"invoice_id", 17}}), 17);
    EXPECT_EQ(invoiceIdFromMetadata({{"invoice_id", " 17 "}}), 17);
    // A whole number stored as a float is accepted, while the fraction in the next case is
    // rejected and not rounded.
    EXPECT_EQ(invoiceIdFromMetadata({{"invoice_id", 17.0}}), 17);
    EXPECT_EQ(invoiceIdFromMetadata({{"invoice_id", 17.5}}), std::nullopt);
    EXPECT_EQ(invoiceIdFromMetadata({{"invoice_id", "R-17"}}), std::nullopt);
    EXPECT_EQ(invoiceIdFromMetadata(Json::object()), std::nullopt);
    // Metadata that is no object must give none before any key is looked up.
    EXPECT_EQ(invoiceIdFromMetadata(Json::array()), std::nullopt);
}

TEST(MainNavBadgesTest, EmptyCategoriesFollowTheRolesInUse) {
    struct Case {
        // The order follows the function's parameters: blocks, sport, treatments, but then uses
        // for treatments, sport, blocks.
        bool blocks, sport, treatments, usesT, usesS, usesB;
        int expected;
    };
    // In turn: all needed and all empty, 3; all needed and all filled, 0; two empty categories
    // that no role uses, 0; only sport needed and empty, 1.
    const std::vector<Case> cases{{false, false, false, true, true, true, 3},
                                  {true, true, true, true, true, true, 0},
                                  {false, false, true, true, false, false, 0},
                                  {false, false, false, false, true, false, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(emptyLeistungenCategoryCount(c.blocks, c.sport, c.treatments, c.usesT, c.usesS, c.usesB), c.expected);
}

}  // namespace
}  // namespace halvex
