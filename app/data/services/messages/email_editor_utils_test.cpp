/*
 * Pins down the exact output of the mail body conversions, the preview values, the avatar initials
 * and the HTML sanitiser. Most tests walk a table of input and expected output and print the input
 * on a mismatch. The sanitiser is additionally run on its own output, which must not change any
 * more, and on randomly joined fragments, where only properties of the result can be checked.
 * Nothing here needs a backend or shared state.
 */
#include "data/services/messages/email_editor_utils.h"

#include "data/services/messages/email_html_sanitizer.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

namespace halvex {
namespace {

using U = EmailEditorUtils;
// Short names for the two formats keep the calls below on one line.
constexpr auto kHtml = EmailBodyFormat::html;
constexpr auto kText = EmailBodyFormat::plainText;
// Repeats the opening tag written by textToHtmlSource; a change of the style there has to be made
// here too.
const QString kDivOpen = u"<div style=\"white-space: pre-wrap; font-family: Arial, sans-serif;\">"_qs;

TEST(EmailEditorUtils, TellsHtmlFromText) {
    // The negative cases each lack one condition: "<p" has no ">", "a < b" has a blank after "<",
    // "<3" has a digit, and in "> <a" the ">" stands before the tag instead of after it.
    const std::vector<std::pair<QString, bool>> cases = {
        {u"Das ist <b>wichtig</b>."_qs, true},
        {u"  <br>  "_qs, true},
        {u"<p"_qs, false},
        {u"a < b und c > d"_qs, false},
        {u"x <3 > y"_qs, false},
        {u"Preis <Euro"_qs, false},
        {u"> <a"_qs, false},
        {u"Ab <a>"_qs, true},
        {QString(), false},
    };
    for (const auto& [text, html] : cases) {
        EXPECT_EQ(U::looksLikeHtml(text), html) << text.toStdString();
        // inferFormat has to follow looksLikeHtml in every case, so the same table serves both.
        EXPECT_EQ(U::inferFormat(text), html ? kHtml : kText) << text.toStdString();
    }
}

TEST(EmailEditorUtils, HtmlToText) {
    // The cases cover bullets and line ends of lists, style and script content in mixed letter
    // case, and a tag broken over two lines. In the third, "</div>" and four line feeds leave one
    // empty line. References that are not on the function's list, such as "&euro;", stay as
    // written.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"<p>Hallo&nbsp;Lena</p><ul><li>Rücken</li><li class=\"x\">Knie</li></ul>"_qs,
         u"Hallo Lena\n• Rücken\n• Knie"_qs},
        {u"<STYLE>p{color:red}</style>A<br/>B<BR >C<br>\n<script type=x>alert(1)\n</SCRIPT>"_qs, u"A\nB\nC"_qs},
        {u"<div>eins</div><div>zwei</div>\n\n\n\n<p>drei</p>"_qs, u"eins\nzwei\n\ndrei"_qs},
        {u"&amp;lt; &lt;b&gt; &quot;x&quot; &#039;y&#039; &euro; &#39;"_qs, u"< <b> \"x\" 'y' &euro; &#39;"_qs},
        {u"<a\nhref=\"x\">Link</a>"_qs, u"Link"_qs},
    };
    for (const auto& [html, text] : cases) EXPECT_EQ(U::htmlToText(html), text) << html.toStdString();
}

TEST(EmailEditorUtils, TextToHtmlAndRoundTripLosses) {
    // Text made only of blanks and line feeds counts as empty and gets no div.
    EXPECT_EQ(U::textToHtmlSource(u" \n \n "_qs), QString());
    // The quotes and the carriage return come through unchanged; only "&", "<", ">" and the line
    // feed are rewritten.
    EXPECT_EQ(U::textToHtmlSource(u"A & B <i>\n\"x\" 'y'\r"_qs),
              kDivOpen + u"A &amp; B &lt;i&gt;<br>\"x\" 'y'\r</div>"_qs);
    // A blank HTML body still gives an element to render, while the same blank as plain text would
    // give an empty string.
    EXPECT_EQ(U::toRenderableHtml(u"  "_qs, kHtml), u"<div></div>"_qs);
    EXPECT_EQ(U::toRenderableHtml(u"<b>x</b>"_qs, kHtml), u"<b>x</b>"_qs);
    EXPECT_EQ(U::toRenderableHtml(u"x"_qs, kText), kDivOpen + u"x</div>"_qs);
    // With equal formats the markup comes back untouched; the next line shows the same body losing
    // its tags.
    EXPECT_EQ(U::convertBodyForFormat(u"<b>x</b>"_qs, kHtml, kHtml), u"<b>x</b>"_qs);
    EXPECT_EQ(U::convertBodyForFormat(u"<b>x</b>"_qs, kHtml, kText), u"x"_qs);
    EXPECT_EQ(U::convertBodyForFormat(u"x"_qs, kText, kHtml), kDivOpen + u"x</div>"_qs);

    // Text goes to HTML and back. Ordinary letters, single empty lines and typed "<", "&" or
    // quotes survive; the cases with a remark show what a user loses by switching the format
    // twice.
    const std::vector<std::pair<QString, QString>> roundTrips = {
        {u"Hallo Lena,\n\nbis Dienstag.\nViele Grüße"_qs, u"Hallo Lena,\n\nbis Dienstag.\nViele Grüße"_qs},
        {u"  eingerückt\n"_qs, u"eingerückt"_qs},  // outer white space is lost
        {u"a\n\n\n\nb"_qs, u"a\n\nb"_qs},          // empty lines shrink to one
        {u"5 < 7 & 8 > 6 \"ok\""_qs, u"5 < 7 & 8 > 6 \"ok\""_qs},
        {u"getippt: &lt; &gt; &quot; &#039; &amp;"_qs, u"getippt: < > \" ' &amp;"_qs},  // typed entities decode
    };
    // The text is escaped on the way out and decoded on the way back, so this also guards the two
    // functions against drifting apart.
    for (const auto& [text, back] : roundTrips)
        EXPECT_EQ(U::htmlToText(U::textToHtmlSource(text)), back) << text.toStdString();
}

TEST(EmailEditorUtils, PreviewValues) {
    // Calls without a second argument use an empty set of overrides, that is the sample values
    // alone.
    EXPECT_EQ(U::replacePlaceholdersWithPreviewValues(QString()), QString());
    EXPECT_EQ(
        U::replacePlaceholdersWithPreviewValues(
            u"{{anrede_lieb}} {{patient_vorname}}, {{anrede_formell}} | {{patient_vollname}} | {{praxis_name}}"_qs),
        u"Lieber Jonas, Sehr geehrter Herr Becker | Jonas Becker | Physiotherapie am Stadtpark"_qs);
    // In a plain replacement the line feed between the two appointments stays a line feed; the
    // HTML preview test below expects "<br>" at the same place.
    EXPECT_EQ(U::replacePlaceholdersWithPreviewValues(u"{{terminliste}}"_qs),
              u"24.03.2026, 14:30 Uhr (Anna Schneider)\n31.03.2026, 15:00 Uhr (Anna Schneider)"_qs);
    EXPECT_EQ(U::replacePlaceholdersWithPreviewValues(
                  u"{{termin_datum}} {{termin_uhrzeit}} {{rechnungsnummer}} {{offener_betrag}} {{anzahl_auswahl}} "
                  u"{{statistik_zeitraum}} {{statistik_altersgruppe}} {{statistik_geschlecht}}"_qs),
              u"24.03.2026 14:30 R-2026-104 86,00 € 42 Letzte 12 Monate 25-34 Männlich"_qs);
    // Keys without a sample value stay visible as typed; they are neither emptied nor removed.
    EXPECT_EQ(
        U::replacePlaceholdersWithPreviewValues(
            u"{{mahngebuehr}} {{rechnungsbetrag}} {{erhaltener_betrag}} {{mahnfrist_tage}} {{praxis_telefon}}"_qs),
        u"{{mahngebuehr}} {{rechnungsbetrag}} {{erhaltener_betrag}} {{mahnfrist_tage}} {{praxis_telefon}}"_qs);
    // Compares only the beginning, so the sample link at the end of this value can change without
    // touching the test.
    EXPECT_TRUE(
        U::replacePlaceholdersWithPreviewValues(u"{{aufgaben}}"_qs)
            .startsWith(u"Bitte fülle den Anamnesebogen aus und vervollständige deine Daten.\nJetzt ausfüllen: "_qs));
    // Overrides: a known key keeps its place, a new one goes last, keys in values are dropped.
    EXPECT_EQ(U::replacePlaceholdersWithPreviewValues(u"{{praxis_name}}/{{eigen}}/{{mahngebuehr}}"_qs,
                                                      {{u"{{praxis_name}}"_qs, u"Praxis Sonnenhof {{terminliste}}"_qs},
                                                       {u"{{eigen}}"_qs, u"E"_qs},
                                                       {u"{{mahngebuehr}}"_qs, u"5,00 €"_qs}}),
              u"Praxis Sonnenhof /E/5,00 €"_qs);
}

// The same value with markup in it is tried in both body formats, because they escape at different
// moments: HTML bodies before the values go in, plain text afterwards. Both must end with the
// value escaped exactly once.
TEST(EmailEditorUtils, PreviewBodyHtmlKeepsValuesOutOfTheMarkup) {
    const PlaceholderValues hostile = {{u"{{praxis_name}}"_qs, u"A&B <img src=x onerror=alert(1)>"_qs}};
    EXPECT_EQ(U::previewBodyHtml(u"<p>{{praxis_name}}</p>"_qs, kHtml, hostile),
              u"<p>A&amp;B &lt;img src=x onerror=alert(1)&gt;</p>"_qs);
    // The line feed here belongs to the body and not to a value; plain text turns both kinds into
    // "<br>".
    EXPECT_EQ(U::previewBodyHtml(u"{{praxis_name}}\n{{patient_vorname}}"_qs, kText, hostile),
              kDivOpen + u"A&amp;B &lt;img src=x onerror=alert(1)&gt;<br>Jonas</div>"_qs);
    // The "<br>" comes from the line feed inside the value and must not be escaped along with it.
    EXPECT_EQ(U::previewBodyHtml(u"<p>{{terminliste}}</p>"_qs, kHtml),
              u"<p>24.03.2026, 14:30 Uhr (Anna Schneider)<br>31.03.2026, 15:00 Uhr (Anna Schneider)</p>"_qs);
    // A single blank is not empty, so it takes the HTML branch and reaches the replacement for
    // blank bodies there.
    EXPECT_EQ(U::previewBodyHtml(u" "_qs, kHtml), u"<div></div>"_qs);
}

TEST(EmailEditorUtils, Initials) {
    // Covers the fallback for a missing name, a third word being ignored, a tab between words, and
    // letters outside ASCII. The last case is one letter stored as two UTF-16 units; cutting it by
    // units would leave half a character.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"l"_qs, u"LL"_qs},
        {u"   "_qs, u"EM"_qs},
        {QString(), u"EM"_qs},
        {u"lena maria wagner"_qs, u"LM"_qs},
        {u"  Özlem\t Yılmaz "_qs, u"ÖY"_qs},
        {u"Sammel-E-Mail"_qs, u"SA"_qs},
        {u"\U0001D49C"_qs, u"\U0001D49C\U0001D49C"_qs},  // one letter outside the basic plane
    };
    for (const auto& [name, initials] : cases) EXPECT_EQ(emailPreviewInitials(name), initials) << name.toStdString();
}

// Expected outputs are compared in full, so a change in how tags are written, such as quote style
// or the missing slash in "<br>", shows up here as well as a change in what is removed.
TEST(EmailHtmlSanitizer, KeepsFormattingAndRemovesEverythingActive) {
    // Three outcomes are told apart: elements dropped with their content (script, svg, iframe),
    // unknown tags dropped while their text stays (button, scriptx), and attributes dropped from a
    // tag that stays. Some values hide a word behind references or a CSS escape: "
    // jav&#x09;ascript&colon;" decodes to a javascript scheme once blanks and controls are
    // ignored, so the link keeps only its text.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"<p style=\"color: #333\"><b>Praxis</b> <i>am</i> <u>Markt</u><br/>Tel.</p>"_qs,
         u"<p style=\"color: #333\"><b>Praxis</b> <i>am</i> <u>Markt</u><br>Tel.</p>"_qs},
        {u"<a href=\"https://praxis.example/?a=1&amp;b=2\" title=\"Web\">Web</a>"_qs,
         u"<a href=\"https://praxis.example/?a=1&amp;b=2\" title=\"Web\">Web</a>"_qs},
        {u"<a href=\"mailto:info@praxis.example\">M</a><a href='tel:+49891234'>T</a>"_qs,
         u"<a href=\"mailto:info@praxis.example\">M</a><a href=\"tel:+49891234\">T</a>"_qs},
        {u"<a href=\"javascript:alert(1)\">x</a>"_qs, u"<a>x</a>"_qs},
        {u"<a href=\" jav&#x09;ascript&colon;alert(1)\">x</a>"_qs, u"<a>x</a>"_qs},
        {u"<a href=\"data:text/html,x\">x</a><a href=\"/relativ\">y</a>"_qs, u"<a>x</a><a>y</a>"_qs},
        {u"<p onclick=\"alert(1)\" ONMOUSEOVER=x id=a class=b>x</p>"_qs, u"<p>x</p>"_qs},
        {u"a<script>alert('<p>')</script>b<SCRIPT src=x></SCRIPT >c"_qs, u"abc"_qs},
        {u"<style>body{background:url(https://evil.example/t.png)}</style>x"_qs, u"x"_qs},
        {u"<img src=\"https://evil.example/pixel.gif\">x<iframe src=x>y</iframe>z"_qs, u"xz"_qs},
        {u"<div style=\"background-image: url(https://evil.example/t.png)\">x</div>"_qs, u"<div>x</div>"_qs},
        {u"<div style=\"width: expression(alert(1))\">x</div><span style=\"c\\6f lor:red\">y</span>"_qs,
         u"<div>x</div><span>y</span>"_qs},
        {u"<form action=x><input value=1><button>Senden</button></form>"_qs, u"Senden"_qs},
        {u"<table><tr><td colspan=2 onclick=x>Zelle</td></tr></table>"_qs,
         u"<table><tr><td colspan=\"2\">Zelle</td></tr></table>"_qs},
        {u"<!-- Kommentar --><!DOCTYPE html><html><head><title>T</title></head><body>x</body></html>"_qs, u"x"_qs},
        {u"1 < 2 > 0 <3"_qs, u"1 &lt; 2 &gt; 0 &lt;3"_qs},
        {u"<p title=\"a&quot; onclick=&quot;x\">t</p>"_qs, u"<p title=\"a&quot; onclick=&quot;x\">t</p>"_qs},
        {u"ok<p class=\"x"_qs, u"ok"_qs},  // an unterminated tag ends the text
        {u"<svg><script>alert(1)</script></svg>ok"_qs, u"ok"_qs},
        {u"<scriptx>ok</scriptx>"_qs, u"ok"_qs},
    };
    for (const auto& [html, safe] : cases) {
        EXPECT_EQ(sanitizeEmailHtml(html), safe) << html.toStdString();
        // A second pass must change nothing. This would fail if, for instance, "&amp;" in a link
        // were escaped again to "&amp;amp;".
        EXPECT_EQ(sanitizeEmailHtml(safe), safe) << "not stable: " << safe.toStdString();
    }
}

// The limits are chosen to fall inside a tag, right behind one, inside an entity and right behind
// one. The result may be shorter than the limit, as with "ab&am", which becomes "ab", but not
// longer.
TEST(EmailHtmlSanitizer, CutNeverSplitsATagOrEntity) {
    EXPECT_EQ(cutHtmlAtTagBoundary(u"abc"_qs, 5), u"abc"_qs);
    EXPECT_EQ(cutHtmlAtTagBoundary(u"ab<a href=\"x\">c</a>"_qs, 6), u"ab"_qs);
    // The complete "<b>" stays although its end tag is cut off; the function does not close open
    // elements.
    EXPECT_EQ(cutHtmlAtTagBoundary(u"ab<b>c</b>"_qs, 5), u"ab<b>"_qs);
    EXPECT_EQ(cutHtmlAtTagBoundary(u"ab&amp;c"_qs, 5), u"ab"_qs);
    EXPECT_EQ(cutHtmlAtTagBoundary(u"ab&amp;c"_qs, 7), u"ab&amp;"_qs);
}

// Expected texts cannot be listed for random input, so each round checks two properties: the
// output is stable under a second pass, and its tags contain none of the forbidden words.
TEST(EmailHtmlSanitizer, RandomMarkupStaysInert) {
    // Fragments that make up hostile and broken markup, joined at random (fixed seed).
    const QStringList pieces = {u"<"_qs,      u">"_qs,       u"</"_qs,      u"/"_qs,          u"a"_qs,
                                u"p"_qs,      u"script"_qs,  u"img"_qs,     u" src=x"_qs,     u" onclick="_qs,
                                u"\""_qs,     u"'"_qs,       u"="_qs,       u" href="_qs,     u"javascript:"_qs,
                                u"&#106;"_qs, u"&"_qs,       u";"_qs,       u"<!--"_qs,       u"-->"_qs,
                                u" "_qs,      u"\n"_qs,      u"Text"_qs,    u"style=url("_qs, u"<b>"_qs,
                                u"svg"_qs,    u"<iframe"_qs, u"ONLOAD="_qs, u"tel:1"_qs,      u"?"_qs};
    // The fixed seed makes a failure repeatable with the same standard library. The generator's
    // numbers are standardised, but the way the distribution maps them is not, so another library
    // may build other strings.
    std::mt19937 rng(20260315);
    std::uniform_int_distribution<int> pick(0, int(pieces.size()) - 1), length(1, 40);
    // Outside of tags the sanitiser writes "<" and ">" as entities, and inside attribute values
    // too, so each match is one whole tag of the output.
    const QRegularExpression tag(u"<[^>]*>"_qs);
    for (int round = 0; round < 3000; ++round) {
        QString html;
        // The length is drawn once when the loop starts; i then counts down over 1 to 40 pieces.
        for (int i = length(rng); i > 0; --i) html += pieces[pick(rng)];
        const QString safe = sanitizeEmailHtml(html);
        // ASSERT stops at the first bad string, so the log shows one input and not thousands.
        ASSERT_EQ(sanitizeEmailHtml(safe), safe) << html.toStdString();
        for (auto it = tag.globalMatch(safe); it.hasNext();) {
            // Lower case lets one comparison find "ONLOAD=" as well as " onclick=".
            const QString t = it.next().captured().toLower();
            // Only tags are searched, since words like "script" are harmless as text. The blank in
            // " on" ties the check to the start of an attribute. An href may only begin with
            // "tel:", the one permitted scheme among the fragments.
            ASSERT_FALSE(t.contains(u"script") || t.contains(u"img") || t.contains(u"iframe") || t.contains(u"svg") ||
                         t.contains(u" on") || t.contains(u"src") || t.contains(u"url(") ||
                         (t.contains(u"href") && !t.contains(u"href=\"tel:")))
                << html.toStdString() << " -> " << safe.toStdString();
        }
    }
}

}  // namespace
}  // namespace halvex
