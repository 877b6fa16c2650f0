#include "data/services/update_notice/update_notice_service.h"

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
    UpdateNoticeService service(prefs, [&] { return today; });
    EXPECT_EQ(UpdateNoticeService::dayKey(QDate(2026, 3, 5)), u"2026-03-05"_qs);
    EXPECT_EQ(UpdateNoticeService::dayKey(QDate(987, 11, 30)), u"0987-11-30"_qs);
    EXPECT_TRUE(service.shouldShowToday());
    service.markShownToday();
    EXPECT_EQ(prefs.getString(u"update_notice_last_shown"_qs), u"2026-03-05"_qs);
    EXPECT_FALSE(service.shouldShowToday());
    // A restart on the same day reads the stored day.
    EXPECT_FALSE(UpdateNoticeService(prefs, [&] { return today; }).shouldShowToday());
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
    const std::vector<Case> cases{
        {"first run", std::nullopt, u"1.0.52"_qs, false},    {"blank stored version", u"  "_qs, u"1.0.52"_qs, false},
        {"same version", u"1.0.52"_qs, u"1.0.52"_qs, false}, {"downgrade", u"1.0.60"_qs, u"1.0.52"_qs, false},
        {"update", u"1.0.49"_qs, u"1.0.52"_qs, true},        {"build suffix", u"1.0.51"_qs, u"1.0.52+81"_qs, true},
    };
    for (const Case& c : cases) {
        InMemoryPreferences prefs;
        if (c.stored) prefs.setString(u"whats_new_last_seen_version"_qs, *c.stored);
        WhatsNewService service(prefs, [&] { return std::optional<QString>(c.running); });
        const auto update = service.consumePendingChanges();
        EXPECT_EQ(update.has_value(), c.shows) << c.name;
        if (update) EXPECT_EQ(update->version, c.running) << c.name;
        EXPECT_EQ(service.lastSeenVersion(), c.running) << c.name;
        EXPECT_FALSE(service.consumePendingChanges()) << c.name << ": once per version";
    }
}

TEST(WhatsNewServiceTest, AnUnreadableVersionStoresNothing) {
    InMemoryPreferences prefs;
    prefs.setString(u"whats_new_last_seen_version"_qs, u"1.0.40"_qs);
    WhatsNewService service(prefs, [] { return std::optional<QString>(); });
    EXPECT_FALSE(service.consumePendingChanges());
    EXPECT_EQ(service.lastSeenVersion(), u"1.0.40"_qs);
}

TEST(ChangelogTest, TheTableHoldsItsVersionsAndCounts) {
    const auto& entries = changelogEntries();
    ASSERT_EQ(entries.size(), 27u);
    EXPECT_EQ(entries.front().version, u"1.0.52"_qs);
    EXPECT_EQ(entries.back().version, u"1.0.19"_qs);
    int items143 = 0;
    for (const auto& s : entries[8].sections) items143 += int(s.items.size());
    EXPECT_EQ(entries[8].version, u"1.0.43"_qs);
    EXPECT_EQ(items143, 150);
    EXPECT_EQ(entries[2].sections[3].items[0],
              u"Praxis: Druckvorlagen, Einwilligungen und Anamnesebögen unter einem Tab „Dokumente\""_qs);
}

TEST(ChangelogTest, SectionsMergeByTitleNewestFirst) {
    const auto sections = collectSections(u"1.0.49"_qs, u"1.0.52"_qs);
    EXPECT_EQ(titles(sections), (QStringList{u"Kalender & Termine"_qs, u"Abrechnung"_qs, u"Allgemein"_qs,
                                             u"Patienten"_qs, u"Praxis & Nachrichten"_qs}));
    ASSERT_EQ(sections[0].items.size(), 11);
    EXPECT_EQ(sections[0].items[0], u"15-Minuten-Raster und 15-Minuten-Termine"_qs);
    EXPECT_EQ(sections[0].items[3], u"Zu spät abgesagte Termine bleiben im Kalender stehen — wie Nicht erschienen"_qs);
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
    const auto columns = distributeSections({section(u"a", 4), section(u"b", 1), section(u"c", 1), d}, 2);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(titles(columns[0]), (QStringList{u"a"_qs}));
    EXPECT_EQ(titles(columns[1]), (QStringList{u"b"_qs, u"c"_qs, u"d"_qs}));
    EXPECT_EQ(distributeSections({section(u"a", 1), section(u"b", 1)}, 1)[0].size(), 2u);
    // Equal heights: the leftmost.
    const auto three = distributeSections({section(u"a", 1), section(u"b", 1), section(u"c", 1)}, 3);
    EXPECT_EQ(titles(three[2]), QStringList{u"c"_qs});
}

TEST(ChangelogTest, ColumnsFollowTheContentWidth) {
    struct Case {
        double screen, width;
        int columns;
    };
    const std::vector<Case> cases{{500, 428, 1}, {600, 528, 2}, {1000, 928, 3}, {200, 280, 1}, {2000, 940, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(whatsNewContentWidth(c.screen), c.width);
        EXPECT_EQ(whatsNewColumns(whatsNewContentWidth(c.screen)), c.columns) << c.screen;
    }
}

}  // namespace
}  // namespace halvex
