/*
 * Checks the link, markup and label helpers against tables of cases, then the choice of a hint's
 * side and the gate that hints share. HelpTabRequest and OneTimeHints are singletons that outlive
 * a test, so the tests using them seed the state or compare with a value read beforehand, and
 * clean up at the end. No window is needed: the side choice takes the window's width as a number.
 */
#include "ui/shared/help/help_links.h"
#include "ui/shared/help/one_time_hints.h"

#include "ui/shared/navigation/help_tab_request.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(HelpLinks, AnswersAreSplitAtTheirFirstLink) {
    struct Case {
        const char* name;
        QString answer;
        HelpAnswer expected;
    };
    // Fields left out of an expected answer are unset optionals, and the comparison covers them: a
    // key reported for a malformed link fails the case even when the text is right.
    const Case cases[] = {
        {"no link", u"  Im Kalender.  "_qs, {.text = u"Im Kalender."_qs}},
        {"sentence and link", u"Offene Rechnungen findest du dort. [[GOTO:Abrechnung:Offen|Zu den offenen Rechnungen]]"_qs,
         {.text = u"Offene Rechnungen findest du dort."_qs, .key = u"abrechnung:offen"_qs, .label = u"Zu den offenen Rechnungen"_qs}},
        {"two links: both removed, the first counts",
         u"[[GOTO:Termine| Kalender ]] oder [[GOTO:Patienten|Patienten]]"_qs,
         {.text = u"oder"_qs, .key = u"termine"_qs, .label = u"Kalender"_qs}},
        {"a label with a closing bracket is no link", u"Siehe [[GOTO:Praxis|Ein]s]]"_qs,
         {.text = u"Siehe [[GOTO:Praxis|Ein]s]]"_qs}},
        {"digits in the key are no link", u"[[GOTO:Praxis2|Praxis]]"_qs, {.text = u"[[GOTO:Praxis2|Praxis]]"_qs}},
        {"lower-case marker is no link", u"[[goto:praxis|Praxis]]"_qs, {.text = u"[[goto:praxis|Praxis]]"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseGoto(c.answer), c.expected);
    }
}

TEST(HelpLinks, BoldMarkersAlternateAndTextIsEscaped) {
    // The split gives five pieces; "Neu" and "Speichern" have the indexes 1 and 3 and turn bold,
    // the full stop has index 4 and stays plain.
    EXPECT_EQ(boldMarkupToRichText(u"Tippe auf **Neu** und dann **Speichern**."_qs),
              u"Tippe auf <b>Neu</b> und dann <b>Speichern</b>."_qs);
    // An odd number of markers: the text after the last one is bold.
    EXPECT_EQ(boldMarkupToRichText(u"a **b** c **d"_qs), u"a <b>b</b> c <b>d</b>"_qs);
    // A "<b>" typed in the text must come out as visible characters inside the real tag. The empty
    // piece after the last marker adds nothing.
    EXPECT_EQ(boldMarkupToRichText(u"<script> & **<b>**"_qs), u"&lt;script&gt; &amp; <b>&lt;b&gt;</b>"_qs);
}

TEST(HelpLinks, LinkKeysSelectAMainRouteAndTheTabRequest) {
    struct Case {
        QString key;
        std::optional<QString> route;
        std::optional<HelpTabTarget> pendingAfter;  // with a request for "termine"/"x" set before
    };
    const Case cases[] = {
        {u"abrechnung:offen"_qs, u"InvoiceRoute"_qs, HelpTabTarget{u"abrechnung"_qs, u"offen"_qs}},
        {u"Nachrichten: Freigabe "_qs, u"CommunicationRoute"_qs, HelpTabTarget{u"nachrichten"_qs, u"freigabe"_qs}},
        // Without a tab the pending request is cleared before navigating.
        {u"praxis"_qs, u"OfficeRoute"_qs, std::nullopt},
        {u"profil"_qs, u"ProfileRoute"_qs, std::nullopt},
        // An unknown screen does nothing at all.
        {u"wartezimmer:heute"_qs, std::nullopt, HelpTabTarget{u"termine"_qs, u"x"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        // Seeded anew for each case so that three outcomes can be told apart: replaced, cleared
        // and left alone. Without the seed, the last two would both end with nothing pending.
        HelpTabRequest::instance().request(u"termine"_qs, u"x"_qs);
        EXPECT_EQ(routeForHelpNavKey(c.key), c.route);
        QStringList navigated;
        EXPECT_EQ(followHelpLink(c.key, [&](const QString& r) { navigated << r; }), c.route.has_value());
        // Comparing the whole list also checks the number of calls: one for a known screen, none
        // for an unknown one.
        EXPECT_EQ(navigated, c.route ? QStringList{*c.route} : QStringList{});
        EXPECT_EQ(HelpTabRequest::instance().pending(), c.pendingAfter);
    }
    // The next user of the singleton must not find the request left by the last case.
    HelpTabRequest::instance().clear();
}

TEST(HelpLinks, ScreenLabels) {
    // The last three names are not in the table: one loses its "Route" ending, one has no such
    // ending, and "Rout" is too short to have it.
    const std::pair<QString, QString> cases[] = {
        {u"LoginRoute"_qs, u"Anmeldung"_qs},
        {u"MainScaffold"_qs, u"Hauptansicht"_qs},
        {u"InvoiceRoute"_qs, u"Abrechnung"_qs},
        {u"BodyMapRoute"_qs, u"Body-Map (Schmerzbereiche)"_qs},
        {u"NoOfficeRoute"_qs, u"Keine Praxis"_qs},
        {u"SentEmailDetailRoute"_qs, u"E-Mail-Detail"_qs},
        {u"PendingAppointmentMailRoute"_qs, u"Ausstehende Termin-E-Mail"_qs},
        {u"BriefversandDetailRoute"_qs, u"Briefversand-Detail"_qs},
        {u"WaitlistRoute"_qs, u"Waitlist"_qs},
        {u"SomethingElse"_qs, u"SomethingElse"_qs},
        {u"Rout"_qs, u"Rout"_qs},
    };
    for (const auto& [route, label] : cases) EXPECT_EQ(screenLabelForRoute(route), label) << route.toStdString();
    EXPECT_EQ(helpRoleWord(UserRole::therapist), u"therapist"_qs);
    EXPECT_EQ(helpRoleWord(UserRole::receptionist), u"receptionist"_qs);
    EXPECT_EQ(helpRoleWord(UserRole::admin), u"admin"_qs);
}

TEST(HintSides, BesideTheTargetTheBubbleFlipsOnlyWhenTheOtherSideFits) {
    using S = HintBubbleSide;
    struct Case {
        S side;
        QRectF target;
        S expected;
    };
    // The window is 1000 wide and a side needs 306. The first target ends at 900, and 900 + 306 =
    // 1206 is too far right, while 800 - 306 = 494 leaves room on the left, so it flips. The third
    // spans 250 to 750: 1056 and -56 both miss, so it stays. The last would flip by its position
    // alone (1296 and 684), but its size is empty.
    const Case cases[] = {
        {S::rightOfTarget, QRectF(800, 100, 100, 40), S::leftOfTarget},
        {S::rightOfTarget, QRectF(200, 100, 100, 40), S::rightOfTarget},
        // No room on either side: keeps the side asked for.
        {S::rightOfTarget, QRectF(250, 100, 500, 40), S::rightOfTarget},
        {S::leftOfTarget, QRectF(100, 100, 100, 40), S::rightOfTarget},
        {S::leftOfTarget, QRectF(800, 100, 100, 40), S::leftOfTarget},
        {S::belowTarget, QRectF(950, 10, 40, 40), S::belowTarget},
        {S::centerOfTarget, QRectF(0, 0, 10, 10), S::centerOfTarget},
        // Not laid out yet.
        {S::rightOfTarget, QRectF(990, 0, 0, 0), S::rightOfTarget},
    };
    for (const Case& c : cases) EXPECT_EQ(resolveHintSide(c.side, c.target, 1000), c.expected) << c.target.left();
}

TEST(HintGate, BlocksCountAndOnlyTheLastReleaseLetsHintsTryAgain) {
    OneTimeHints& hints = OneTimeHints::instance();
    // Plain objects will do as hints, since claiming compares nothing but pointers.
    QObject first, second;
    ASSERT_TRUE(hints.claim(&first));
    // A refused claim leaves the first hint in place.
    EXPECT_FALSE(hints.claim(&second));
    int removals = 0;
    auto c = QObject::connect(&hints, &OneTimeHints::removeShownRequested, [&] { ++removals; });
    // The singleton's counter is never reset, so the checks below are relative to this value.
    const int revision = hints.dismissRevision();
    hints.block();
    EXPECT_EQ(removals, 1);  // the shown hint takes its bubble away
    // Blocking only asked for the bubble's removal; the hint is cleared here, and that raises the
    // revision even while the gate is blocked.
    hints.unclaim(&first);
    EXPECT_EQ(hints.shownHint(), nullptr);
    EXPECT_EQ(hints.dismissRevision(), revision + 1);
    hints.block();
    // No hint is shown any more, so the second block has nothing to remove.
    EXPECT_EQ(removals, 1);
    hints.release();
    // One of the two blocks remains, so waiting hints are not called yet.
    EXPECT_EQ(hints.blockCount(), 1);
    EXPECT_EQ(hints.dismissRevision(), revision + 1);
    hints.release();
    EXPECT_EQ(hints.blockCount(), 0);
    EXPECT_EQ(hints.dismissRevision(), revision + 2);
    // An unbalanced release is ignored.
    hints.release();
    // Were the count to fall to -1, the next block would bring it to 0 and the gate would look
    // open.
    EXPECT_EQ(hints.blockCount(), 0);
    EXPECT_EQ(hints.dismissRevision(), revision + 2);
    // Unclaiming a hint that is not shown changes nothing.
    hints.unclaim(&second);
    EXPECT_EQ(hints.dismissRevision(), revision + 2);
    // The lambda refers to a local counter, which the longer-lived singleton must not reach after
    // the test.
    QObject::disconnect(c);
}

}  // namespace
}  // namespace halvex
