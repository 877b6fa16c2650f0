// One day of a timeline store for the view: a new layout that places the day's events as before keeps
// the list (and so the view's tiles); a changed one hands out the new list once.
#include "ui/shared/views/calendar/timeline_store_facade.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace halvex {
namespace {

QVariantMap event(const QDate& d, int hour, int therapist, const QString& title) {
    return {{u"start"_qs, QDateTime(d, QTime(hour, 0))},
            {u"end"_qs, QDateTime(d, QTime(hour + 1, 0))},
            {u"title"_qs, title},
            {u"payload"_qs, QVariantMap{{u"therapist"_qs, therapist}}}};
}

struct ShownDay {
    TimelineDay day;
    QSignalSpy changes{&day, &TimelineDay::positionedChanged};
    QVariantList shown;
    ShownDay(TimelineVariantStore& store, const QDate& date) {
        day.classBegin();
        day.setProperty("layout", true);
        day.setProperty("columnWidth", 200.0);
        day.setProperty("columnHeight", 600.0);
        day.setProperty("startHour", 7);
        day.setProperty("endHour", 19);
        day.setProperty("heightPerMinute", 1.0);
        day.setStore(&store);
        day.setDate(QDateTime(date, QTime(0, 0)));
        day.componentComplete();
        QObject::connect(&day, &TimelineDay::positionedChanged, &day, [this] { shown = day.positioned(); });
        shown = day.positioned();
        changes.clear();
    }
};

TEST(TimelineDay, ALayoutThatPlacesTheSameEventsKeepsTheListAndAChangedOneHandsOutTheNewOnce) {
    const QDate mon(2026, 3, 30), tue(2026, 3, 31);
    TimelineVariantStore store;
    store.setColumnKey(u"therapist"_qs);
    store.replaceAll({event(mon, 9, 1, u"Eva Berg"_qs), event(mon, 10, 2, u"Jonas Wolf"_qs), event(tue, 9, 1, u"Ute Sommer"_qs)});
    ShownDay monday(store, mon), tuesday(store, tue);
    ASSERT_EQ(monday.shown.size(), 2);
    ASSERT_EQ(tuesday.shown.size(), 1);

    // The layout rules are announced anew without any change: nothing is handed out.
    Q_EMIT store.layoutChanged();
    EXPECT_EQ(monday.changes.count(), 0);
    EXPECT_EQ(tuesday.changes.count(), 0);

    // Two therapist columns: Monday's two events move apart, Tuesday's single one narrows; once each.
    store.setColumnIds({1, 2});
    EXPECT_EQ(monday.changes.count(), 1);
    EXPECT_EQ(tuesday.changes.count(), 1);
    EXPECT_EQ(monday.shown, monday.day.positioned());
    EXPECT_NE(monday.shown[0].toMap()[u"left"_qs], monday.shown[1].toMap()[u"left"_qs]);

    // The same events again, in another order: nothing; one title changed: only that day, with it.
    store.replaceAll({event(tue, 9, 1, u"Ute Sommer"_qs), event(mon, 10, 2, u"Jonas Wolf"_qs), event(mon, 9, 1, u"Eva Berg"_qs)});
    EXPECT_EQ(monday.changes.count(), 1);
    EXPECT_EQ(tuesday.changes.count(), 1);
    store.replaceAll({event(mon, 9, 1, u"Eva Berg"_qs), event(mon, 10, 2, u"Jonas Wolf"_qs), event(tue, 9, 1, u"Ute Winter"_qs)});
    EXPECT_EQ(monday.changes.count(), 1);
    EXPECT_EQ(tuesday.changes.count(), 2);
    EXPECT_EQ(tuesday.shown[0].toMap()[u"title"_qs], u"Ute Winter"_qs);

    // A narrower column moves every tile of its day: handed out once.
    monday.day.setProperty("columnWidth", 120.0);
    EXPECT_EQ(monday.changes.count(), 2);
    EXPECT_EQ(monday.shown, monday.day.positioned());
}

}  // namespace
}  // namespace halvex
