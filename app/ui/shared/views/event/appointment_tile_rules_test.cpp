/*
 * Pins down how an appointment tile looks and how far its edges can be dragged: size class, name
 * and time texts, fill, status circle, status pill and resize limits. The inputs are built by
 * hand, and the current time is passed in as an argument wherever a result depends on it, so no
 * test has to fix a clock. The resize tests run in two stages: one function derives the permitted
 * range in minutes, then snappedResizeDelta turns pixels into a grid step inside that range.
 */
#include "ui/shared/views/event/appointment_tile_rules.h"

#include "core/clock.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

const QDate kDay(2026, 3, 11);
Timestamp at(int hour, int minute = 0) { return Timestamp::localFromParts(kDay, QTime(hour, minute)); }

// The shared 10:00 to 10:30 appointment. The times that tests pass as now are meant against this
// span: 9:00 is before it, 10:10 and 10:15 are inside it, 10:31 and 11:00 are after it.
AppointmentWithDetails appointment(const char16_t* status = u"planned") {
    AppointmentWithDetails d;
    d.appointment.id = 4;
    d.appointment.start = at(10);
    d.appointment.end = at(10, 30);
    d.appointment.status = QString::fromUtf16(status);
    d.patient.firstName = u"Lena"_qs;
    d.patient.lastName = u"Wagner"_qs;
    return d;
}

TEST(AppointmentTileRulesTest, SizesByWidthAndNameLinesByHeight) {
    // Each threshold belongs to the larger size: 29.9 is still xs and 30 is s, 49.9 is still s and
    // 50 is m.
    const std::pair<qreal, AppointmentViewSize> cases[] = {{0, AppointmentViewSize::xs},
                                                           {29.9, AppointmentViewSize::xs},
                                                           {30, AppointmentViewSize::s},
                                                           {49.9, AppointmentViewSize::s},
                                                           {50, AppointmentViewSize::m},
                                                           {70, AppointmentViewSize::l}};
    for (const auto& [width, size] : cases) EXPECT_EQ(appointmentViewSizeFor(width), size) << width;
    EXPECT_EQ(appointmentNameLinesFor(51.9), 1);
    EXPECT_EQ(appointmentNameLinesFor(52), 2);
}

TEST(AppointmentTileRulesTest, StatusCircleForCycleActionDeletedPatientOrRecordedOutcome) {
    AppointmentWithDetails d = appointment();
    // For a planned appointment the second argument alone decides.
    EXPECT_FALSE(showsStatusCircle(d, false));
    EXPECT_TRUE(showsStatusCircle(d, true));
    for (const char16_t* s : {u"completed", u"didNotShowUp", u"canceledLate"}) {
        d.appointment.status = QString::fromUtf16(s);
        EXPECT_TRUE(showsStatusCircle(d, false));
    }
    // This cancellation is not one of the outcomes that earn a circle by themselves, so the
    // deleted patient below is what brings the circle back.
    d.appointment.status = u"canceledByPatient"_qs;
    EXPECT_FALSE(showsStatusCircle(d, false));
    d.patient.deleted = true;
    EXPECT_TRUE(showsStatusCircle(d, false));
    // The patient is still marked deleted here and the cycle action is on, so a blocker overrules
    // both reasons for a circle.
    d.appointment.blocker = true;
    EXPECT_FALSE(showsStatusCircle(d, true));
}

TEST(AppointmentTileRulesTest, FillIsThePaletteColourOverWhiteFadedOnceEnded) {
    AppointmentWithDetails d = appointment();
    d.therapist.color = 3;  // 0xFF577DBA
    EXPECT_EQ(appointmentTileFill(d, at(10, 15)), QColor(0x57, 0x7D, 0xBA));
    // Ended one minute ago: alpha 125 over white.
    const QColor past = appointmentTileFill(d, at(10, 31));
    EXPECT_EQ(past, compositeOverWhite(QColor(0x57, 0x7D, 0xBA, 125)));
    // Worked for red: 87 * 125 / 255 is about 42.65, the white share is 130, and the sum of 172.65
    // rounds to 173. Truncating instead would give 172.
    EXPECT_EQ(past.red(), int(std::lround(0x57 * 125 / 255.0 + 255 * (130 / 255.0))));
    d.appointment.blocker = true;
    // 10:15 is within the appointment, so alpha 70 comes from being a blocker and not from having
    // ended.
    EXPECT_EQ(appointmentTileFill(d, at(10, 15)), compositeOverWhite(QColor(0x57, 0x7D, 0xBA, 70)));
    // A stored index outside the palette shows its remainder modulo 10.
    d.appointment.blocker = false;
    // 13 leaves 3, hence the same colour as above.
    d.therapist.color = 13;
    EXPECT_EQ(appointmentTileFill(d, at(10, 15)), QColor(0x57, 0x7D, 0xBA));
    // In C++ -1 % 10 is -1, which is no palette position, so a negative index needs a remainder
    // brought into 0 to 9.
    d.therapist.color = -1;
    EXPECT_EQ(appointmentTileFill(d, at(10, 15)), QColor(0x9B, 0x5B, 0x8F));
}

TEST(AppointmentTileRulesTest, NameVariants) {
    Patient p;
    p.firstName = u"Lena"_qs;
    p.lastName = u"Wagner"_qs;
    EXPECT_EQ(appointmentNameText(p, AppointmentNameVariant::full), u"Lena Wagner");
    EXPECT_EQ(appointmentNameText(p, AppointmentNameVariant::short_), u"L. Wagner");
    EXPECT_EQ(appointmentNameText(p, AppointmentNameVariant::initials), u"LW");
    EXPECT_EQ(appointmentNameText(p, AppointmentNameVariant::initialsStacked), u"L\nW");
    // Without a first name the short form drops the initial together with its point and space,
    // while the full form keeps the separating space and so starts with a blank. The deletion mark
    // shows in the full form only.
    p.firstName.clear();
    p.deleted = true;
    EXPECT_EQ(appointmentNameText(p, AppointmentNameVariant::short_), u"Wagner");
    EXPECT_EQ(appointmentNameText(p, AppointmentNameVariant::initials), u"W");
    EXPECT_EQ(appointmentNameText(p, AppointmentNameVariant::full), u" Wagner (gelöscht)");
}

TEST(AppointmentTileRulesTest, TimeLinesAndBlockerLabel) {
    const QDateTime s = at(9).toQDateTime(), e = at(9, 45).toQDateTime();
    // The long form pads the hour and sets spaces around the dash. The compact form drops the
    // leading zero and the minutes of a full hour, so 09:00 becomes 9 but 09:45 becomes 9:45.
    EXPECT_EQ(timeRangeText(s, e), u"09:00 – 09:45");
    EXPECT_EQ(compactTimeRangeText(s, e), u"9–9:45");
    Appointment a;
    EXPECT_EQ(blockerLabel(a), u"Freier Termin");
    // A note of blanks counts as no note, and a real one is trimmed before it is shown.
    a.note = u"  "_qs;
    EXPECT_EQ(blockerLabel(a), u"Freier Termin");
    a.note = u" Teamsitzung "_qs;
    EXPECT_EQ(blockerLabel(a), u"Teamsitzung");
}

// The first row is deleted and billed at once and must look deleted; the second is billed and
// completed and must look billed. This fixes the order as deletion, billing, then status. The
// click hint appears only once neither of the first two applies, and a planned appointment reads
// as lacking its status at 12:00 but as planned at 8:00.
TEST(AppointmentTileRulesTest, StatusCircleLookFirstMatchingRuleWins) {
    const QColor onPrimary(Qt::white), error(0xB0, 0, 0);
    struct Case {
        const char16_t* status;
        bool deleted, billed, clickable;
        Timestamp now;
        int icon;
        QString tooltip;
        // Empty braces in a row give an invalid QColor, which equals no valid colour, so these
        // rows require that no background is set.
        QColor background;
    } cases[] = {
        {u"planned", true, true, false, at(8), 0xE92E, u"Patient gelöscht"_qs, error},
        {u"completed", false, true, true, at(12), 0xEF6E, u"Abgerechnet — das Rezept dieses Termins ist abgerechnet"_qs, {}},
        {u"completed", false, false, true, at(12), 0xE668, u"Stattgefunden · Klicken für nicht stattgefunden"_qs, {}},
        {u"completed", false, false, false, at(12), 0xE668, u"Stattgefunden"_qs, {}},
        {u"canceledLate", false, false, true, at(12), 0xF566, u"Zu spät abgesagt · Klicken für geplant"_qs, error},
        {u"didNotShowUp", false, false, false, at(12), 0xF566, u"Nicht erschienen"_qs, error},
        {u"planned", false, false, true, at(12), 0, u"Status fehlt · Klicken für stattgefunden"_qs, QColor(255, 255, 255, 75)},
        {u"planned", false, false, false, at(8), 0, u"Geplant"_qs, QColor(255, 255, 255, 75)},
        {u"requested", false, false, false, at(8), 0, u"Geplant"_qs, {}},
    };
    for (const Case& c : cases) {
        AppointmentWithDetails d = appointment(c.status);
        d.patient.deleted = c.deleted;
        const auto look = statusIndicatorLook(d, c.clickable, c.billed, onPrimary, error, c.now);
        EXPECT_EQ(look.icon, c.icon) << c.tooltip.toStdString();
        EXPECT_EQ(look.tooltip, c.tooltip);
        EXPECT_EQ(look.background, c.background) << c.tooltip.toStdString();
    }
}

// The three planned rows differ only in the time: before the start the pill is green, and from the
// running appointment on it is red, first with the running label and after the end with the
// missing status.
TEST(AppointmentTileRulesTest, StatusPillColoursAndTexts) {
    struct Case {
        const char16_t* status;
        Timestamp now;
        const char16_t* label;
        quint32 color;
    } cases[] = {
        {u"planned", at(11), u"Status fehlt", kStatusRed},
        {u"planned", at(10, 10), u"Findet gerade statt", kStatusRed},
        {u"planned", at(9), u"Geplant", kStatusGreen},
        {u"completed", at(11), u"Stattgefunden", kStatusGreen},
        {u"canceledByOffice", at(9), u"Abgesagt durch Praxis", kStatusTeal},
        {u"didNotShowUp", at(11), u"Nicht erschienen", kStatusTeal},
        {u"requested", at(9), u"Anfrage", kStatusRed},
    };
    for (const Case& c : cases) {
        const auto look = appointmentStatusPillLook(appointment(c.status).appointment, c.now);
        EXPECT_EQ(look.label, QString::fromUtf16(c.label));
        EXPECT_EQ(look.color, QColor::fromRgba(c.color)) << look.label.toStdString();
        // Every status needs some explanation; only the one for a running appointment is checked
        // word for word.
        EXPECT_FALSE(look.tooltip.isEmpty());
    }
    EXPECT_EQ(appointmentStatusPillLook(appointment().appointment, at(10, 10)).tooltip, u"Der Termin läuft gerade.");
}

TEST(AppointmentTileRulesTest, ResizeSnapsHalvesAwayFromZeroAndStaysInBounds) {
    // A whole day either way, so the cases below test the snapping alone.
    const ResizeBounds wide{-1440, 1440};
    struct Case {
        // At 2 pixels per minute a 15-minute step is 30 pixels. 15 pixels are half a step and go
        // up to one, 44.9 are 1.497 steps and stay at one, 45 are 1.5 steps and become two.
        qreal px;
        int expected;
    } cases[] = {{14, 0}, {15, 15}, {-14, 0}, {-15, -15}, {44.9, 15}, {45, 30}};
    for (const Case& c : cases) EXPECT_EQ(snappedResizeDelta(c.px, 2, 15, wide), c.expected) << c.px;
    // A scale of zero yields no movement instead of a division by zero.
    EXPECT_EQ(snappedResizeDelta(400, 0, 15, wide), 0);
    // Crossed bounds permit no value at all, so the edge stays put; std::clamp has undefined
    // behaviour for such a pair.
    EXPECT_EQ(snappedResizeDelta(400, 2, 15, {10, 5}), 0);

    // 10:00–10:30 on a 15-minute grid, the next appointment at 11:00, the previous ending 9:15.
    const auto bottom = tileResizeBounds(false, at(10), at(10, 30), 15, at(9, 15), at(11));
    // The end may move up until one grid step of the 30 minutes is left (15 - 30), and down to the
    // next start (11:00 - 10:30).
    EXPECT_EQ(bottom.lower, -15);
    EXPECT_EQ(bottom.upper, 30);
    // -200 pixels are -100 minutes, which snap to -105 before the lower bound stops them at -15.
    EXPECT_EQ(snappedResizeDelta(-200, 2, 15, bottom), -15);
    EXPECT_EQ(snappedResizeDelta(200, 2, 15, bottom), 30);
    const auto top = tileResizeBounds(true, at(10), at(10, 30), 15, at(9, 15), std::nullopt);
    // For the top edge the roles swap: the previous end limits the way up (9:15 - 10:00), the
    // remaining step the way down (30 - 15).
    EXPECT_EQ(top.lower, -45);
    EXPECT_EQ(top.upper, 15);
    const auto free = tileResizeBounds(true, at(10), at(10, 30), 15, std::nullopt, std::nullopt);
    EXPECT_EQ(free.lower, -1440);
    // Shorter than one grid step with the next appointment right behind it: the bounds cross.
    const auto tight = tileResizeBounds(false, at(10), at(10, 10), 15, std::nullopt, at(10, 12));
    // Keeping one step would need 15 - 10 = 5 more minutes, but only 2 are free before 10:12.
    EXPECT_EQ(tight.lower, 5);
    EXPECT_EQ(tight.upper, 2);
    EXPECT_EQ(snappedResizeDelta(30, 2, 15, tight), 0);
    // Partial minutes truncate toward zero.
    EXPECT_EQ(wholeMinutesBetween(at(10), at(10).addMicros(-90'000'000)), -1);
    EXPECT_EQ(wholeMinutesBetween(at(10), at(10).addMicros(90'000'000)), 1);
}

TEST(AppointmentTileRulesTest, PreviewSlotStaysInsideOpeningHours) {
    // 60 minutes from 8:00 with a 15-minute slot, open 8 to 18.
    const auto top = previewResizeBounds(true, at(8), at(9), 15, 8, 18);
    // The slot already starts at the opening hour, so it cannot grow upwards; downwards 60 - 15
    // minutes are free.
    EXPECT_EQ(top.lower, 0);
    EXPECT_EQ(top.upper, 45);
    const auto bottom = previewResizeBounds(false, at(17), at(18), 15, 8, 18);
    EXPECT_EQ(bottom.lower, -45);
    EXPECT_EQ(bottom.upper, 0);
    // Starting before the opening hour: the bounds cross.
    const auto early = previewResizeBounds(true, at(7, 30), at(8), 15, 8, 18);
    // The start would have to move at least 30 minutes down to reach 8:00 but may move only 30 -
    // 15 = 15, so the result is 0.
    EXPECT_EQ(snappedResizeDelta(-100, 1, 15, early), 0);
}

}  // namespace
}  // namespace halvex
