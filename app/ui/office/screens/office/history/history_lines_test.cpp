// The history's texts: which entries show, the sentence, the change lines (hidden and secret columns,
// money, dates, long texts, pictures by table, the manual payment) and the value labels.
#include "ui/office/screens/office/history/history_lines.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Fills only what the tests share. Record id 12 is what a sentence falls back on as "#12", and
// changes stay unset unless given. Actor, subject and source are left to the test.
AuditEntry entry(QString table, QString operation, std::optional<Json> changes = std::nullopt) {
    AuditEntry e;
    e.tableName = table;
    e.recordId = 12;
    e.operation = operation;
    e.changes = std::move(changes);
    return e;
}

// One column's entry in the changes object. A nullptr becomes JSON null, which a change line shows
// as "—".
Json change(Json old, Json next) { return Json{{"old", std::move(old)}, {"new", std::move(next)}}; }

// Keeps only the text of each line, so the table of cases below does not compare imageUrl. The
// picture checks at the end of that test do.
QStringList texts(const QVariantList& lines) {
    QStringList out;
    for (const QVariant& l : lines) out << l.toMap()[u"text"_qs].toString();
    return out;
}

// One column that is not hidden is enough to show an update, whatever hidden columns changed with
// it.
TEST(HistoryLines, VisibilityIgnoresOnlyHiddenColumns) {
    EXPECT_FALSE(history::isVisible(entry(u"appointment"_qs, u"update"_qs, Json{{"ics_sequence", change(1, 2)}, {"location", change("a", "b")}})));
    EXPECT_TRUE(history::isVisible(entry(u"appointment"_qs, u"update"_qs, Json{{"ics_sequence", change(1, 2)}, {"note", change("a", "b")}})));
    // A secret column is not a hidden one: its values never reach the text, but the update still
    // shows.
    EXPECT_TRUE(history::isVisible(entry(u"therapist"_qs, u"update"_qs, Json{{"unlock_pin_hash", change("a", "b")}})));
    // An update with an empty changes object stays visible, since nothing in it is a hidden
    // column.
    EXPECT_TRUE(history::isVisible(entry(u"appointment"_qs, u"update"_qs, Json::object())));
    // The rule covers updates only, so a delete shows even when its changes name just a hidden
    // column.
    EXPECT_TRUE(history::isVisible(entry(u"appointment"_qs, u"delete"_qs, Json{{"ics_sequence", change(1, 2)}})));
}

// The labels carry stray spaces on purpose: actor and subject are trimmed before they are joined,
// or the sentence would hold double spaces.
TEST(HistoryLines, Sentences) {
    AuditEntry named = entry(u"patient"_qs, u"insert"_qs);
    named.actorName = u" Lena Schröder "_qs;
    named.subjectLabel = u" Erika Mustermann"_qs;
    AuditEntry questionnaire = named;
    questionnaire.operation = u"update"_qs;
    questionnaire.source = u"questionnaire"_qs;
    AuditEntry bare = entry(u"pain_areas"_qs, u"delete"_qs);
    // An actor of blanks counts as none and becomes "System". Without a subject label the record
    // id takes its place.
    bare.actorName = u"  "_qs;
    // An unknown table appears under its raw name, and a missing record id gives "#?" instead of a
    // number.
    AuditEntry unknown = entry(u"room"_qs, u"reveal"_qs);
    unknown.recordId.reset();
    EXPECT_EQ(history::sentence(named), u"Lena Schröder hat Patient Erika Mustermann angelegt"_qs);
    EXPECT_EQ(history::sentence(questionnaire), u"Lena Schröder hat Patient Erika Mustermann geändert (über Fragebogen)"_qs);
    EXPECT_EQ(history::sentence(bare), u"System hat Beschwerde #12 gelöscht"_qs);
    EXPECT_EQ(history::sentence(unknown), u"System hat room #? angezeigt"_qs);
}

// Each case gives one entry and its exact lines in order. Two secret columns fold into a single
// PIN line, which comes after the ordinary lines. Cents are read from a number or a string alike:
// 50 gives 0,50 € and "990" gives 9,90 €. A payment reason inside the notes replaces both the
// notes line and the status line with one text, while notes that do not parse as JSON are shown as
// plain text.
TEST(HistoryLines, ChangeLines) {
    // Therapist 8 is known but has an empty name, so the line must show the number 8 and not a
    // blank.
    const TherapistNames names{{7, u"Jana Ott"_qs}, {8, QString()}};
    // The length limit is tested on both sides: 60 characters stay whole, while 61 are cut to the
    // first 60 and an ellipsis.
    const QString sixty(60, u'x');
    struct Case {
        const char* name;
        AuditEntry e;
        QStringList lines;
    } cases[] = {
        {"secrets give one PIN line", entry(u"therapist"_qs, u"update"_qs, Json{{"unlock_pin_hash", change("a", "b")}, {"unlock_pin_salt", change("c", "d")}}),
         {u"PIN geändert"_qs}},
        {"other secrets and hidden columns", entry(u"patient"_qs, u"update"_qs,
                                                   Json{{"token_hash", change("a", "b")}, {"location", change("x", "y")}, {"first_name", change("Eva", "Ева")}}),
         {u"Vorname: Eva → Ева"_qs, u"PIN geändert"_qs}},
        {"money", entry(u"treatment"_qs, u"update"_qs, Json{{"price_cents", change(50, "990")}}), {u"Preis: 0,50 € → 9,90 €"_qs}},
        {"dates without time, times in local time", entry(u"patient"_qs, u"update"_qs, Json{{"birth_date", change(nullptr, "1980-05-03")}}),
         {u"Geburtsdatum: — → 03.05.1980"_qs}},
        {"therapist names, numbers without one", entry(u"appointment"_qs, u"update"_qs, Json{{"therapist_id", change(8, 7)}}),
         {u"Therapeut: 8 → Jana Ott"_qs}},
        {"texts of 60 and 61 characters", entry(u"patient"_qs, u"update"_qs, Json{{"notes", change(sixty.toStdString(), (sixty + u"y"_qs).toStdString())}}),
         {u"Notizen: "_qs + sixty + u" → "_qs + sixty + u"…"_qs}},
        {"booleans and unknown columns", entry(u"invoice"_qs, u"update"_qs, Json{{"is_completed", change(false, true)}, {"foo", change(3, "a")}}),
         {u"Ist abgeschlossen: Nein → Ja"_qs, u"foo: 3 → a"_qs}},
        {"value labels", entry(u"invoice"_qs, u"update"_qs, Json{{"status", change("DRAFT", "cancelled")}, {"gender", change("not_specified", "female")}}),
         {u"Status: Entwurf → Storniert"_qs, u"Geschlecht: Keine Angabe → weiblich"_qs}},
        {"appointment status and roles", entry(u"appointment"_qs, u"update"_qs,
                                               Json{{"status", change("planned", "didNotShowUp")}, {"roles", change("heilpraktiker,physiotherapist", "unbekannt")}}),
         {u"Status: Geplant → Nicht erschienen"_qs, u"Rollen: Heilpraktiker, Physiotherapeut → unbekannt"_qs}},
        {"a manual payment", entry(u"invoice"_qs, u"update"_qs,
                                   Json{{"notes", change(nullptr, R"({"manual_payment_reason":" Bar bezahlt "})")}, {"status", change("issued", "paid")}}),
         {u"Bezahlt (manuell – Bar bezahlt)"_qs}},
        {"notes that are no JSON", entry(u"invoice"_qs, u"update"_qs, Json{{"notes", change(nullptr, "bar")}}), {u"Notizen: — → bar"_qs}},
        {"pictures name their table", entry(u"therapist"_qs, u"update"_qs, Json{{"image_url", change("a", "https://x/b.png")}}),
         {u"Das Bild des Therapeuten wurde geändert."_qs}},
        {"a removed picture", entry(u"office"_qs, u"update"_qs, Json{{"image_url", change("a", nullptr)}}), {u"Das Bild der Praxis wurde gelöscht."_qs}},
        {"no lines for an insert", entry(u"patient"_qs, u"insert"_qs, Json{{"first_name", change(nullptr, "Eva")}}), {}},
    };
    // The case name is printed on failure, because all cases share this one expectation.
    for (const Case& c : cases) EXPECT_EQ(texts(history::changeLines(c.e, names)), c.lines) << c.name;
    // A picture's new value goes into imageUrl and not into the text, which only says whose
    // picture it is.
    const QVariantList picture =
        history::changeLines(entry(u"patient"_qs, u"update"_qs, Json{{"image_url", change(nullptr, "https://x/b.png")}}), names);
    EXPECT_EQ(picture[0].toMap()[u"imageUrl"_qs].toString(), u"https://x/b.png"_qs);
    EXPECT_EQ(picture[0].toMap()[u"text"_qs].toString(), u"Das Bild des Patienten wurde geändert."_qs);
}

// The stored time is in UTC and is shown in the zone of the machine: 07:30 UTC reads 08:30 where
// the offset is one hour.
TEST(HistoryLines, DateTimesInLocalTime) {
    const QString shown = history::formatValue(u"appointment"_qs, u"start"_qs, "2026-03-05T07:30:00+00:00", {});
    // The expected text is worked out with the machine's own zone, so the test holds wherever it
    // runs.
    const QDateTime local = QDateTime(QDate(2026, 3, 5), QTime(7, 30), Qt::UTC).toLocalTime();
    EXPECT_EQ(shown, local.toString(u"dd.MM.yyyy HH:mm"_qs));
    // A date column keeps the date as written, whatever the time zone.
    EXPECT_EQ(history::formatValue(u"prescription"_qs, u"date"_qs, "2026-03-05T23:30:00+00:00", {}), u"05.03.2026"_qs);
    // Text that is no date is returned unchanged and not dropped.
    EXPECT_EQ(history::formatValue(u"prescription"_qs, u"date"_qs, "gestern", {}), u"gestern"_qs);
}

// Opening depends on the table and on the record id together; the operation is the same in all
// these entries.
TEST(HistoryLines, OnlyFiveTablesOpen) {
    EXPECT_TRUE(history::opensRecord(entry(u"invoice"_qs, u"update"_qs)));
    EXPECT_TRUE(history::opensRecord(entry(u"therapist"_qs, u"update"_qs)));
    EXPECT_FALSE(history::opensRecord(entry(u"treatment"_qs, u"update"_qs)));
    // A table that opens is not enough: without a record id there is nothing to open.
    AuditEntry noId = entry(u"patient"_qs, u"update"_qs);
    noId.recordId.reset();
    EXPECT_FALSE(history::opensRecord(noId));
}

}  // namespace
}  // namespace halvex
