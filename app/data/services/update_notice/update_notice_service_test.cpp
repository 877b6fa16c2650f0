/*
 * Checks the daily notice, the once-per-version changes, the built-in release notes and their
 * layout helpers. The service tests run on in-memory preferences, with the date or version
 * supplied by a lambda, so no real clock or program version is involved. The changelog tests
 * mostly read the real built-in entries, so editing the release notes can require new expectations
 * here. The column tests build artificial sections whose heights are easy to add up.
 */
#include "data/services/update_notice/update_notice_service.h"

#include <QSet>

#include <gtest/gtest.h>

namespace halvex {
namespace {

QStringList titles(const std::vector<ChangelogSection>& sections) {
    QStringList out;
    for (const auto& s : sections) out << s.title;
    return out;
}

TEST(UpdateNoticeServiceTest, TheNoticeShowsOncePerLocalDay) {
    InMemoryPreferences prefs;
    QDate today(2026, 3, 5);
    // The lambda captures today by reference, so changing the variable later moves the service's
    // day without building a new service.
    UpdateNoticeService service(prefs, [&] { return today; });
    EXPECT_EQ(UpdateNoticeService::dayKey(QDate(2026, 3, 5)), u"2026-03-05"_qs);
    // A year below 1000 proves the padding to four digits, which keeps the keys at one fixed form.
    EXPECT_EQ(UpdateNoticeService::dayKey(QDate(987, 11, 30)), u"0987-11-30"_qs);
    EXPECT_TRUE(service.shouldShowToday());
    service.markShownToday();
    EXPECT_EQ(prefs.getString(u"update_notice_last_shown"_qs), u"2026-03-05"_qs);
    EXPECT_FALSE(service.shouldShowToday());
    // A restart on the same day reads the stored day.
    EXPECT_FALSE(UpdateNoticeService(prefs, [&] { return today; }).shouldShowToday());
    // The stored key is still 2026-03-05 while today's becomes 2026-03-06, and this inequality
    // alone makes the notice due again.
    today = today.addDays(1);
    EXPECT_TRUE(service.shouldShowToday());
}

TEST(WhatsNewServiceTest, PendingChangesOncePerVersionAndNeverOnAFirstRunOrDowngrade) {
    struct Case {
        const char* name;
        std::optional<QString> stored;
        QString running;
        bool shows;
    };
    // The build suffix case shows that 1.0.52+81 counts as newer than 1.0.51. A blank stored
    // version is treated like a first run.
    const std::vector<Case> cases{
        {"first run", std::nullopt, u"1.0.52"_qs, false},    {"blank stored version", u"  "_qs, u"1.0.52"_qs, false},
        {"same version", u"1.0.52"_qs, u"1.0.52"_qs, false}, {"downgrade", u"1.0.60"_qs, u"1.0.52"_qs, false},
        {"update", u"1.0.49"_qs, u"1.0.52"_qs, true},        {"build suffix", u"1.0.51"_qs, u"1.0.52+81"_qs, true},
    };
    for (const Case& c : cases) {
        InMemoryPreferences prefs;
        // With no stored value the key is not written at all, which keeps the first run distinct
        // from the blank string case.
        if (c.stored) prefs.setString(u"whats_new_last_seen_version"_qs, *c.stored);
        WhatsNewService service(prefs, [&] { return std::optional<QString>(c.running); });
        const auto update = service.consumePendingChanges();
        EXPECT_EQ(update.has_value(), c.shows) << c.name;
        if (update) EXPECT_EQ(update->version, c.running) << c.name;
        // The running version is stored even when nothing is shown: after the downgrade case the
        // stored 1.0.60 has become 1.0.52.
        EXPECT_EQ(service.lastSeenVersion(), c.running) << c.name;
        // The first call stored the running version, so this one compares equal versions and finds
        // nothing, whatever the case.
        EXPECT_FALSE(service.consumePendingChanges()) << c.name << ": once per version";
    }
}

TEST(WhatsNewServiceTest, AnUnreadableVersionStoresNothing) {
    InMemoryPreferences prefs;
    prefs.setString(u"whats_new_last_seen_version"_qs, u"1.0.40"_qs);
    WhatsNewService service(prefs, [] { return std::optional<QString>(); });
    EXPECT_FALSE(service.consumePendingChanges());
    // The old version must survive; were it replaced or cleared here, the changes since 1.0.40
    // would be lost once the version can be read again.
    EXPECT_EQ(service.lastSeenVersion(), u"1.0.40"_qs);
}

// Pins the order of versions, the order of sections and the number of items in each, so a new
// release entry needs a matching row at the same position.
TEST(ChangelogTest, TheTableHoldsItsVersionsSectionsAndCounts) {
    struct Row {
        const char* version;
        const char* sections;  // "Title (items), …"
    };
    const std::vector<Row> table{
        {"1.0.52", "Kalender & Termine (3)"},
        {"1.0.51", "Abrechnung (1), Allgemein (1)"},
        {"1.0.50", "Abrechnung (2), Kalender & Termine (8), Patienten (3), Praxis & Nachrichten (2)"},
        {"1.0.49", "Kalender & Termine (3), Patienten (2), Abrechnung (3), Praxis (1), Darstellung (5)"},
        {"1.0.48", "Kalender & Termine (2)"},
        {"1.0.47", "Kalender & Termine (2)"},
        {"1.0.46", "Kalender & Termine (3)"},
        {"1.0.44", "Kalender & Termine (5), Praxis (3)"},
        {"1.0.43",
         "Kalender & Termine (23), Anmeldung (1), Hinweise (4), Nachrichten (27), Patienten (41), "
         "Statistik (15), Praxis (9), Abrechnung (17), Darstellung (7), Patienten-App (6)"},
        {"1.0.42",
         "Scanner (1), Patienten & Rezepte (5), Kalender & Termine (52), Nachrichten & Briefe (6), "
         "Praxis (16), Termine (7), Behoben (29)"},
        {"1.0.40", "Einwilligungen (7), Leistungen (6), Patienten & Rezepte (4), Abrechnung (1), Behoben (5)"},
        {"1.0.39", "Nachrichten & Briefe (2), Design (1), Behoben (3)"},
        {"1.0.38", "Kalender & Termine (1), Patienten & Rezepte (5), Nachrichten & Briefe (1), Behoben (5)"},
        {"1.0.37",
         "Kalender & Termine (5), Patienten & Rezepte (8), Datenschutz (6), Statistik (13), "
         "Abrechnung (2), Nachrichten & Briefe (4), Drucken (3), Behoben (6), Design (3), "
         "Team & Rollen (3)"},
        {"1.0.32", "Kalender & Termine (2), Behoben (2), Abrechnung (1), Patienten & Rezepte (12)"},
        {"1.0.31", "Patienten & Rezepte (7), Kalender & Termine (1), Nachrichten (1), Behoben (11), Design (1)"},
        {"1.0.30", "Behoben (5)"},
        {"1.0.29", "Nachrichten (1), Behoben (1)"},
        {"1.0.28", "Abrechnung (1), Kalender & Termine (1), Patienten (1)"},
        {"1.0.27", "Kalender & Termine (1), Patienten (1)"},
        {"1.0.26", "Kalender & Termine (4), Praxis (1)"},
        {"1.0.25",
         "Praxis (2), Patienten (6), Therapeuten (1), Anamnesebogen (8), Abrechnung (6), "
         "Kalender & Termine (3), Start & Synchronisation (3)"},
        {"1.0.24",
         "Hilfe & Hinweise (2), Schneller (1), Therapeuten (2), Praxis (2), Rechnungen (3), "
         "Kalender & Termine (9), Abrechnung (2), Dokumente (3), Allgemein (5)"},
        {"1.0.22",
         "Praxis & Team (2), Kalender & Termine (4), Patienten & Rezepte (4), Abrechnung (2), "
         "Allgemein (3)"},
        {"1.0.21", "Allgemein (6)"},
        {"1.0.20", "Allgemein (3)"},
        {"1.0.19", "Allgemein (4)"},
    };
    const auto& entries = changelogEntries();
    // This has to stop the test on a mismatch, because the loop below indexes entries with the
    // table's positions.
    ASSERT_EQ(entries.size(), table.size());
    // Shared by all versions, so an item may not reappear word for word in a later or earlier
    // entry either.
    QSet<QString> seen;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const ChangelogEntry& e = entries[i];
        EXPECT_EQ(e.version, QString::fromUtf8(table[i].version));
        QStringList sections;
        for (const auto& s : e.sections) {
            sections << u"%1 (%2)"_qs.arg(s.title).arg(s.items.size());
            for (const QString& item : s.items) {
                EXPECT_FALSE(item.trimmed().isEmpty()) << table[i].version;
                // The match is case-sensitive and finds the word inside longer ones, so an item
                // with "Verbesserungen" fails as well.
                EXPECT_FALSE(item.contains(u"Verbesserung"_qs)) << item.toStdString();
                EXPECT_FALSE(seen.contains(item)) << "repeated: " << item.toStdString();
                seen.insert(item);
            }
        }
        EXPECT_EQ(sections.join(u", "_qs), QString::fromUtf8(table[i].sections)) << table[i].version;
    }
    // Index 2 is version 1.0.50 and its section 3 is "Praxis & Nachrichten", as in the table
    // above.
    EXPECT_EQ(entries[2].sections[3].items[0],
              u"Praxis: Druckvorlagen, Einwilligungen und Anamnesebögen unter einem Tab „Dokumente\""_qs);
}

TEST(ChangelogTest, SectionsMergeByTitleNewestFirst) {
    // The lower bound is exclusive and the upper one inclusive: 1.0.50, 1.0.51 and 1.0.52 take
    // part. "Darstellung", which among the nearby entries only 1.0.49 has, is therefore absent
    // from the expected titles.
    const auto sections = collectSections(u"1.0.49"_qs, u"1.0.52"_qs);
    EXPECT_EQ(titles(sections), (QStringList{u"Kalender & Termine"_qs, u"Abrechnung"_qs, u"Allgemein"_qs,
                                             u"Patienten"_qs, u"Praxis & Nachrichten"_qs}));
    // Three calendar items from 1.0.52 plus eight from 1.0.50 make 11; 1.0.51 has no such section.
    // Index 3 below is thus the first item of 1.0.50.
    ASSERT_EQ(sections[0].items.size(), 11);
    EXPECT_EQ(sections[0].items[0], u"15-Minuten-Raster und 15-Minuten-Termine"_qs);
    EXPECT_EQ(sections[0].items[3], u"Zu spät abgesagte Termine bleiben im Kalender stehen — wie Nicht erschienen"_qs);
    // One item from 1.0.51 comes first, followed by the two from 1.0.50.
    ASSERT_EQ(sections[1].items.size(), 3);
    EXPECT_EQ(sections[1].items[0], u"Nächste Rechnungsnummer jetzt in den Abrechnungs-Einstellungen"_qs);

    // A running version newer than every entry shows the entries above the stored one.
    EXPECT_EQ(titles(collectSections(u"1.0.51"_qs, u"2.0.0"_qs)), QStringList{u"Kalender & Termine"_qs});
    EXPECT_TRUE(WhatsNewService::pendingSections(u"1.0.52"_qs, u"1.0.52"_qs).empty());
}

TEST(ChangelogTest, SectionsGoToTheLowestColumn) {
    const QString line35 = QString(35, u'x');
    const auto section = [&](const char16_t* title, int lines) {
        ChangelogSection s{QString::fromUtf16(title), {}};
        for (int i = 0; i < lines; ++i) s.items << line35;
        return s;
    };
    // Estimates: a 1.5+4, b 1.5+1, c 1.5+1 (goes below b), d 1.5+36 chars = 2 lines.
    ChangelogSection d{u"d"_qs, {line35 + u'y'}};
    // The first column stands at 5.5 after a, the second at 2.5 after b and at 5.0 after c. Since
    // 5.0 is still below 5.5, d also goes to the second column.
    const auto columns = distributeSections({section(u"a", 4), section(u"b", 1), section(u"c", 1), d}, 2);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(titles(columns[0]), (QStringList{u"a"_qs}));
    EXPECT_EQ(titles(columns[1]), (QStringList{u"b"_qs, u"c"_qs, u"d"_qs}));
    EXPECT_EQ(distributeSections({section(u"a", 1), section(u"b", 1)}, 1)[0].size(), 2u);
    // Equal heights: the leftmost.
    const auto three = distributeSections({section(u"a", 1), section(u"b", 1), section(u"c", 1)}, 3);
    // Every section is 2.5 high, so a takes the first empty column, b the next and c the last one
    // left.
    EXPECT_EQ(titles(three[2]), QStringList{u"c"_qs});
}

TEST(ChangelogTest, ColumnsFollowTheContentWidth) {
    struct Case {
        double screen, width;
        int columns;
    };
    // The content is 72 narrower than the screen, within 280 and 940: 500 gives 428, while 200
    // would give 128 and is raised to 280, and 2000 would give 1928 and is cut to 940.
    const std::vector<Case> cases{{500, 428, 1}, {600, 528, 2}, {1000, 928, 3}, {200, 280, 1}, {2000, 940, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(whatsNewContentWidth(c.screen), c.width);
        EXPECT_EQ(whatsNewColumns(whatsNewContentWidth(c.screen)), c.columns) << c.screen;
    }
}

}  // namespace
}  // namespace halvex
