/*
 * Pins down the value semantics of three small scheduling types. Calendar previews must compare
 * and hash by content, since both the standard and the Qt hash containers rely on that; the time
 * range and the label pair are plain holders of what is put in.
 */
#include "data/entities/db/label_value.h"
#include "data/entities/db/preview_calendar_event.h"
#include "data/entities/db/time_range.h"

#include <QSet>

#include <gtest/gtest.h>

#include <unordered_set>

using namespace halvex;

TEST(PreviewCalendarEventTest, EqualValuesHashAlike) {
    const PreviewCalendarEvent a{.therapistId = 4, .type = CalendarEntryType::patientNew};
    const PreviewCalendarEvent b{.therapistId = 4, .type = CalendarEntryType::patientNew};
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    // QSet looks its elements up through qHash and unordered_set through std::hash, so each route
    // has to agree with equality.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(std::hash<PreviewCalendarEvent>{}(a), std::hash<PreviewCalendarEvent>{}(b));

    const PreviewCalendarEvent noTherapist{.type = CalendarEntryType::patientAvailable, .prescriptionId = 9};
    EXPECT_EQ(noTherapist, (PreviewCalendarEvent{.type = CalendarEntryType::patientAvailable, .prescriptionId = 9}));
}

TEST(PreviewCalendarEventTest, AnyDifferingFieldMakesThemUnequal) {
    const PreviewCalendarEvent base{.therapistId = 4, .type = CalendarEntryType::patientNew};
    // Each entry departs from base in one field; the second shows that no therapist differs from
    // therapist 4.
    const PreviewCalendarEvent others[] = {
        {.therapistId = 5, .type = CalendarEntryType::patientNew},
        {.therapistId = std::nullopt, .type = CalendarEntryType::patientNew},
        {.therapistId = 4, .type = CalendarEntryType::appointmentSuggestion},
        {.therapistId = 4, .type = CalendarEntryType::patientNew, .prescriptionId = 1},
    };
    for (const auto& o : others) EXPECT_NE(base, o);

    // Six values go in, but base is there twice, so five stay.
    std::unordered_set<PreviewCalendarEvent> set{base, base, others[0], others[1], others[2], others[3]};
    EXPECT_EQ(set.size(), 5u);
    QSet<PreviewCalendarEvent> qset{base, base, others[2]};
    EXPECT_EQ(qset.size(), 2);
}

TEST(TimeRangeTest, ReplacingEndKeepsStart) {
    TimeRange r{.start = {8, 0}, .end = {9, 30}};
    r.end = {11, 15};
    EXPECT_EQ(r.start, (db::TimeOfDay{8, 0}));
    EXPECT_EQ(r.end, (db::TimeOfDay{11, 15}));
}

TEST(LabelValueTest, HoldsLabelAndValue) {
    const LabelValue<int> v{.label = QStringLiteral("45 Min."), .value = 45};
    EXPECT_EQ(v.label, QStringLiteral("45 Min."));
    EXPECT_EQ(v.value, 45);
}
