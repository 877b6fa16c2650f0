// The sent-mail detail's body, footer, buttons, attachment and header over stored mails.
#include "ui/office/screens/communication/sentemaildetail/sent_email_detail_view_model.h"

#include "data/services/messages/email_editor_utils.h"
#include "data/services/messages/sent_mail_body.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Plain text is escaped and wrapped in a div, where a "\r\n" has to give one <br> and not two.
// Stored HTML keeps its markup, and in it only line feeds inside the pre-wrapping div are
// replaced.
TEST(SentMailBody, PlainTextAndPreWrappedHtmlKeepTheirLineBreaks) {
    // "<" before a blank is no tag: the text is plain.
    EXPECT_EQ(renderableSentMailHtml(u"a < b & c\r\nbis Montag"_qs),
              u"<div style=\"font-family: Arial, sans-serif;\">a &lt; b &amp; c<br>bis Montag</div>"_qs);
    // The input is what the editor's own converter writes, so this fails when that HTML no longer
    // renders with a <br> between typed lines.
    const QString composed = EmailEditorUtils::textToHtmlSource(u"Zeile eins\nZeile zwei"_qs);
    EXPECT_TRUE(renderableSentMailHtml(composed).contains(u"Zeile eins<br>Zeile zwei"_qs));
    // Only the pre-wrapping div changes; a line feed elsewhere stays.
    EXPECT_EQ(renderableSentMailHtml(u"<p>a\nb</p><DIV Style=\"white-space:  pre-wrap\">c\r\nd</div>e\nf"_qs),
              u"<p>a\nb</p><DIV Style=\"white-space:  pre-wrap\">c<br>d</div>e\nf"_qs);
}

// A footer is taken only from the last matching div, and only when both it and the part before it
// hold more than blanks. It comes back without its enclosing div.
TEST(SentMailBody, TheLastDivWithATopMarginOf16pxIsTheFooterWhenBothPartsHaveText) {
    struct Case {
        QString body;
        QString text;
        std::optional<QString> footer;
    };
    // In the second case two divs match: the first stays in the text, as does the line feed before
    // the second, while the blanks after the footer are dropped. Its upper-case tag and style show
    // that case doesn't matter. In the third case the text loses its leading blanks although no
    // footer is split off.
    const std::vector<Case> cases = {
        {u"<p>Hallo</p><div style=\"margin-top:16px\"><p>Praxis Berg</p></div>"_qs, u"<p>Hallo</p>"_qs, u"<p>Praxis Berg</p>"_qs},
        {u"<p>Hallo</p><div style=\"margin-top: 16px\">erste</div>\n<DIV style=\"color:red;MARGIN-TOP:16PX\">Fuß</div>  "_qs,
         u"<p>Hallo</p><div style=\"margin-top: 16px\">erste</div>\n"_qs, u"Fuß"_qs},
        // A blank part before it: the whole body, no footer.
        {u"  <div style=\"margin-top:16px\">Nur Fuß</div>"_qs, u"<div style=\"margin-top:16px\">Nur Fuß</div>"_qs, std::nullopt},
        {u"<p>Hallo</p><div style=\"margin-top:16px\">  </div>"_qs, u"<p>Hallo</p><div style=\"margin-top:16px\">  </div>"_qs, std::nullopt},
        {u"<p>Hallo</p><div style=\"margin-top:8px\">Fuß</div>"_qs, u"<p>Hallo</p><div style=\"margin-top:8px\">Fuß</div>"_qs, std::nullopt},
    };
    for (const Case& c : cases) {
        // The cases share one expectation, so the trace tells which body failed.
        SCOPED_TRACE(c.body.toStdString());
        EXPECT_EQ(parseComposedEmailBody(c.body), (ParsedEmailBody{c.text, c.footer}));
    }
}

// A styled link cuts the text around it, so text, button and text come out as three segments in
// reading order.
TEST(SentMailBody, CallToActionLinksBecomeButtonsAndOtherLinksUnderlinedText) {
    const auto segments = mailBodySegments(
        u"<p>Bitte ausfüllen <a href=\"https://x.example/a\">hier</a>.</p>"
        "<p><a href=\"https://x.example/f\" style=\"display:inline-block;padding:10px\"> Jetzt <b>ausfüllen</b> </a></p><p>Danke</p>"_qs);
    // An ASSERT, because the lines below index the segments and would read past the end of a
    // shorter vector.
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_FALSE(segments[0].isButton);
    EXPECT_TRUE(segments[0].html.contains(u"<u>hier</u>"_qs));
    EXPECT_FALSE(segments[0].html.contains(u"href"_qs));
    EXPECT_TRUE(segments[1].isButton);
    // The label is plain text: " Jetzt <b>ausfüllen</b> " loses its inner tags and its outer
    // blanks.
    EXPECT_EQ(segments[1].label, u"Jetzt ausfüllen");
    EXPECT_TRUE(segments[2].html.contains(u"Danke"_qs));
    // Nothing to draw from but the sanitised text: no script survives.
    const auto clean = mailBodySegments(u"<p>a</p><script>alert(1)</script><img src=\"https://t.example/p.gif\">"_qs);
    // The script and the image leave no segment of their own behind; just the paragraph remains.
    ASSERT_EQ(clean.size(), 1u);
    EXPECT_FALSE(clean[0].html.contains(u"script"_qs));
    EXPECT_FALSE(clean[0].html.contains(u"img"_qs));
}

// The stored mail shared by the tests below. It has an id but no sentAt, so a test that needs the
// other branch of either changes its own copy.
SentEmail mail(Json metadata = Json::object()) {
    return SentEmail{.id = 7,
                     .createdAt = Timestamp::localFromParts(QDate(2026, 3, 2), QTime(9, 15)),
                     .recipientEmail = u"lena@berg.example"_qs,
                     .subject = u"Ihre Rechnung"_qs,
                     .body = u"Hallo"_qs,
                     .metadata = std::move(metadata)};
}

TEST(SentEmailDetail, TheHeaderNamesOnePatientOrTheCollectiveMailing) {
    test::RecordingToasts toasts;
    // No saveInvoicePdf is given, since the header getters work without it.
    SentEmailDetailViewModel single(SentEmailDetailRouteArgs{.email = mail(), .patientName = u"Lena Berg"_qs}, {.toast = &toasts});
    EXPECT_EQ(single.avatarLabel(), u"LB");
    EXPECT_EQ(single.headerTitle(), u"Lena Berg");
    EXPECT_EQ(single.headerAddresses(), u"lena@berg.example");
    EXPECT_EQ(single.dateText(), u"02.03.2026 09:15");  // no sent_at: the creation time
    EXPECT_EQ(single.pageId(), u"sent_email_7");

    SentEmailDetailRouteArgs many{.email = mail(), .patientName = u"Sammel"_qs, .isCollective = true};
    // Without an id the page id has to fall back to the creation time in milliseconds.
    many.email.id.reset();
    many.email.sentAt = Timestamp::localFromParts(QDate(2026, 3, 3), QTime(18, 0));
    // 150 recipients lie above the limit of the avatar, which then shows "99+", while the title
    // still gives the exact count. Names and addresses are added in pairs because they are matched
    // by index.
    for (int i = 0; i < 150; ++i) {
        many.recipientNames.push_back(u"P"_qs + QString::number(i));
        many.recipientEmails.push_back(u"p"_qs + QString::number(i) + u"@x.example"_qs);
    }
    // The arguments are passed as a copy, so many can still be read for the expected page id
    // below.
    SentEmailDetailViewModel collective(many, {.toast = &toasts});
    EXPECT_EQ(collective.avatarLabel(), u"99+");
    EXPECT_EQ(collective.headerTitle(), u"Sammel-E-Mail (150 Empfänger)");
    EXPECT_TRUE(collective.headerAddresses().startsWith(u"P0 <p0@x.example>, P1 <p1@x.example>"_qs));
    EXPECT_EQ(collective.dateText(), u"03.03.2026 18:00");
    EXPECT_EQ(collective.pageId(), u"sent_email_"_qs + QString::number(many.email.createdAt.millisFloor()));
}

// Runs four downloads in a row on one view model, one for each way a save can end: saved,
// cancelled, not rendered and thrown.
TEST(SentEmailDetail, SavingTheInvoiceTellsAClosedDialogFromAnInvoiceWithoutDocument) {
    test::RecordingToasts toasts;
    QObject screen;
    std::vector<InvoiceSaveOutcome> outcomes;
    std::vector<qint64> asked;
    // The metadata holds the invoice id as text; the number 42 has to reach the save function.
    SentEmailDetailViewModel vm(SentEmailDetailRouteArgs{.email = mail({{"invoice_id", "42"}}), .patientName = u"Lena Berg"_qs},
                                {.saveInvoicePdf = [&](qint64 id) -> QCoro::Task<InvoiceSaveOutcome> {
                                     asked.push_back(id);
                                     const InvoiceSaveOutcome o = outcomes.front();
                                     outcomes.erase(outcomes.begin());
                                     // The fourth call throws after its outcome was taken, so the
                                     // fourth entry of outcomes is never returned. It has to be
                                     // there all the same, because front() needs a non-empty
                                     // vector.
                                     if (asked.size() == 4) throw std::runtime_error("offline");
                                     co_return o;
                                 },
                                 .toast = &toasts});
    vm.attachContext(&screen);
    outcomes = {InvoiceSaveOutcome::saved, InvoiceSaveOutcome::cancelled, InvoiceSaveOutcome::notRendered,
                InvoiceSaveOutcome::notRendered};
    // The empty string stands for no toast at all, which is what a closed dialog must give. The
    // last two messages differ: one is for an invoice without a document, the other for an
    // exception.
    const std::vector<QString> expected = {u"info: Rechnung wurde gespeichert."_qs, QString(),
                                           u"error: Rechnung konnte nicht geladen werden."_qs,
                                           u"error: Anhang konnte nicht geladen werden."_qs};
    for (const QString& want : expected) {
        // Cleared in each round, or the toast of the round before would count as the answer to a
        // cancelled save.
        toasts.shown.clear();
        test::await(vm.downloadInvoiceAttachment());
        EXPECT_EQ(toasts.shown.empty() ? QString() : toasts.shown.back().kind + u": "_qs + toasts.shown.back().message, want);
        // The flag must be down after an exception too; left up, it would make the next download
        // return at once.
        EXPECT_FALSE(vm.state().isDownloading);
    }
    // Four entries prove that no round was swallowed by the running-download check.
    EXPECT_EQ(asked, (std::vector<qint64>{42, 42, 42, 42}));
}

}  // namespace
}  // namespace halvex
