/*
 * Tests how therapists are ranked and chosen for slots, and how a further plan is paired with a
 * primary one. Small builders create local times in June 2026 and therapists known by id, and case
 * tables run the same call over many inputs. Expected values follow from the availability and
 * blocked maps at the top of each test, so a change there affects every case below it.
 */
#include "data/services/appointmentfinder/finder_pairing_utils.h"
#include "data/services/appointmentfinder/finder_priority_utils.h"
#include "data/entities/db/therapist.h"

#include <QTime>

#include <gtest/gtest.h>

using namespace halvex;

namespace {

Timestamp at(int y, int m, int d, int h = 0, int min = 0) {
    return Timestamp::localFromParts(QDate(y, m, d), QTime(h, min));
}
// Takes only the day of the month plus start and end as hour and minute pairs, so on(1, 8, 0, 12,
// 0) is 1 June, 08:00–12:00.
DateTimeRange on(int d, int h1, int m1, int h2, int m2) { return {at(2026, 6, d, h1, m1), at(2026, 6, d, h2, m2)}; }

Therapist therapist(std::optional<qint64> id, QString roles = u"physiotherapist"_qs) {
    Therapist t;
    t.id = id;
    t.firstName = u"T"_qs;
    t.lastName = QString::number(id.value_or(0));
    t.roles = roles;
    return t;
}

// Reduces each pair to its range and therapist id, which compare directly with the expected lists;
// other therapist fields don't affect the result.
std::vector<std::pair<DateTimeRange, std::optional<qint64>>> flat(const std::vector<Pair>& pairs) {
    std::vector<std::pair<DateTimeRange, std::optional<qint64>>> out;
    for (const auto& p : pairs) out.emplace_back(p.range, p.therapist.id);
    return out;
}

}  // namespace

TEST(FinderPriority, EachTherapistKeepsOnlyTimeNoEarlierOneOffers) {
    const AvailabilityMap availability = {{1, {on(1, 8, 0, 12, 0)}}, {2, {on(1, 10, 0, 14, 0)}}};
    // Therapist 1 ranks first and keeps 08:00–12:00, so the 10:00–14:00 of therapist 2 shrinks to
    // 12:00–14:00.
    EXPECT_EQ(cutAvailabilityByPriority({1, 2}, availability),
              (AvailabilityMap{{1, {on(1, 8, 0, 12, 0)}}, {2, {on(1, 12, 0, 14, 0)}}}));
    // With the order reversed the shared 10:00–12:00 goes to therapist 2, leaving 08:00–10:00 for
    // therapist 1.
    EXPECT_EQ(cutAvailabilityByPriority({2, 1}, availability),
              (AvailabilityMap{{2, {on(1, 10, 0, 14, 0)}}, {1, {on(1, 8, 0, 10, 0)}}}));
    // A listed therapist without availability still gets an empty entry, while therapist 2, absent
    // from the list, is absent from the result.
    EXPECT_EQ(cutAvailabilityByPriority({3, 1}, availability), (AvailabilityMap{{3, {}}, {1, {on(1, 8, 0, 12, 0)}}}));
    // Cutting out the middle splits one range into two.
    EXPECT_EQ(subtractRanges({on(1, 8, 0, 12, 0)}, {on(1, 9, 0, 10, 0)}),
              (std::vector<DateTimeRange>{on(1, 8, 0, 9, 0), on(1, 10, 0, 12, 0)}));
}

TEST(FinderPriority, SlotsGetTheirTherapist) {
    const Therapist a = therapist(1), b = therapist(2), noId = therapist(std::nullopt);
    const AvailabilityMap availability = {{1, {on(1, 8, 0, 12, 0)}}, {2, {on(1, 10, 0, 14, 0)}}};
    // Therapist 1 is blocked from 12:00 and therapist 2 from 15:00, both until 18:00. That leaves
    // 14:30–15:00 outside both availabilities but blocked only for therapist 1, and 16:00–17:00
    // blocked for both.
    const BlockedMap blocked = {{1, {on(1, 12, 0, 18, 0)}}, {2, {on(1, 15, 0, 18, 0)}}};
    struct Case {
        const char* name;
        DateTimeRange slot;
        std::vector<Therapist> order;
        std::optional<qint64> expected;
        bool expectNoId = false;
    };
    const std::vector<Case> cases = {
        {"covered by the first", on(1, 10, 0, 11, 0), {a, b}, 1},
        {"covered by the second only", on(1, 12, 0, 13, 0), {a, b}, 2},
        {"priority order", on(1, 10, 0, 11, 0), {b, a}, 2},
        {"covered by none: the first not blocked", on(1, 14, 30, 15, 0), {a, b}, 2},
        {"all blocked: the first of the list", on(1, 16, 0, 17, 0), {b, a}, 2},
        {"without id only as the last resort", on(1, 16, 0, 17, 0), {noId, a}, std::nullopt, true},
        {"without id skipped", on(1, 10, 0, 11, 0), {noId, a}, 1},
    };
    for (const auto& c : cases) {
        const auto t = resolveTherapistForSlot(c.slot, c.order, availability, blocked);
        // Must be an ASSERT: the next line dereferences the optional, so the test has to stop when
        // it is empty.
        ASSERT_TRUE(t) << c.name;
        EXPECT_EQ(t->id, c.expected) << c.name;
    }
    // An empty therapist list is the one input here that yields no therapist, since even a fully
    // blocked list falls back to an entry.
    EXPECT_FALSE(resolveTherapistForSlot(on(1, 10, 0, 11, 0), {}, availability, blocked));

    EXPECT_TRUE(isTherapistBlockedForSlot(on(1, 12, 0, 13, 0), a, blocked));
    EXPECT_FALSE(isTherapistBlockedForSlot(on(1, 11, 0, 12, 0), a, blocked));  // touching
    // Blocked times are looked up by id, so a therapist without one doesn't count as blocked.
    EXPECT_FALSE(isTherapistBlockedForSlot(on(1, 12, 0, 13, 0), noId, blocked));

    // A moved slot: its own therapist when free, else the resolved one when free, else none.
    EXPECT_EQ(therapistForDroppedSlot(on(1, 10, 0, 11, 0), b, {a, b}, availability, blocked)->id, 2);
    // Therapist 1 is blocked from 12:00, so the slot passes to therapist 2, who covers it until
    // 14:00.
    EXPECT_EQ(therapistForDroppedSlot(on(1, 12, 0, 13, 0), a, {a, b}, availability, blocked)->id, 2);
    // Both are blocked at 16:00. The resolver alone would still name someone, but a moved slot
    // accepts no blocked therapist.
    EXPECT_FALSE(therapistForDroppedSlot(on(1, 16, 0, 17, 0), a, {a, b}, availability, blocked));
}

TEST(FinderPriority, TherapistsByType) {
    // Roles are one comma-separated text, so therapist 3 holds two roles and therapist 4 none.
    const Therapist physio = therapist(1), sport = therapist(2, u"sport_therapist"_qs),
                    hp = therapist(3, u"heilpraktiker,physiotherapist"_qs), none = therapist(4, QString());
    const std::vector<Therapist> all = {physio, sport, hp, none};
    const auto ids = [](const std::vector<Therapist>& list) {
        std::vector<qint64> out;
        for (const auto& t : list) out.push_back(*t.id);
        return out;
    };
    // Without a type nothing is filtered, and even the therapist without roles stays.
    EXPECT_EQ(ids(therapistsForPrescriptionType(all, std::nullopt)), (std::vector<qint64>{1, 2, 3, 4}));
    // Therapist 3 qualifies through the second role in the text, so matching can't stop at the
    // first.
    EXPECT_EQ(ids(therapistsForPrescriptionType(all, AppointmentType::physiotherapie)), (std::vector<qint64>{1, 3}));
    EXPECT_EQ(ids(therapistsForPrescriptionType(all, AppointmentType::sporttherapie)), (std::vector<qint64>{2}));
    EXPECT_EQ(ids(therapistsForPrescriptionType(all, AppointmentType::heilpraktiker)), (std::vector<qint64>{3}));
    EXPECT_FALSE(therapistMatchesType(none, AppointmentType::physiotherapie));
}

TEST(FinderPairing, PlacesTheFurtherPlanBackToBack) {
    const Therapist a = therapist(1), b = therapist(2);
    // On 1 June therapist 1 hands over to therapist 2 at 12:00; on 2 and 3 June only therapist 2
    // is available. The expected ids depend on this split.
    const AvailabilityMap availability = {
        {1, {on(1, 8, 0, 12, 0)}},
        {2, {on(1, 12, 0, 16, 0), on(2, 8, 0, 12, 0), on(3, 8, 0, 12, 0)}},
    };
    const std::vector<DateTimeRange> primary = {on(1, 10, 0, 10, 30)};
    using Flat = std::vector<std::pair<DateTimeRange, std::optional<qint64>>>;
    struct Case {
        const char* name;
        std::vector<QDate> skipped;
        int needed;
        std::vector<DateTimeRange> occupied, own, primary;
        Flat expected;
    };
    // In the first case 10:30–11:00 uses up 1 June, so the own suggestion at 14:00 that day is
    // dropped and the one on 2 June taken. In the last case three are needed but two come back:
    // both neighbours of the primary are occupied, 2 and 3 June go to own suggestions, and 1 June
    // is closed to windows as a primary day.
    const std::vector<Case> cases = {
        {"directly after, then an own suggestion on another day",
         {},
         2,
         {},
         {on(1, 14, 0, 14, 30), on(2, 9, 0, 9, 30)},
         primary,
         {{on(1, 10, 30, 11, 0), 1}, {on(2, 9, 0, 9, 30), 2}}},
        {"directly before when after is taken", {}, 1, {on(1, 10, 30, 11, 0)}, {}, primary, {{on(1, 9, 30, 10, 0), 1}}},
        {"after covered by the next therapist", {}, 1, {}, {}, {on(1, 11, 45, 12, 15)}, {{on(1, 12, 15, 12, 45), 2}}},
        {"free windows only on days without a primary suggestion",
         {},
         2,
         {},
         {},
         primary,
         {{on(1, 10, 30, 11, 0), 1}, {on(2, 8, 0, 8, 30), 2}}},
        {"skipped days get nothing",
         {QDate(2026, 6, 1), QDate(2026, 6, 2)},
         2,
         {},
         {on(2, 9, 0, 9, 30)},
         primary,
         {{on(3, 8, 0, 8, 30), 2}}},
        {"the needed count reached", {}, 0, {}, {on(2, 9, 0, 9, 30)}, primary, {}},
        {"both sides of the primary taken: own suggestions, no window on its day",
         {},
         3,
         {on(1, 10, 30, 11, 0), on(1, 9, 30, 10, 0)},
         {on(2, 9, 0, 9, 30), on(3, 9, 0, 9, 30)},
         primary,
         {{on(2, 9, 0, 9, 30), 2}, {on(3, 9, 0, 9, 30), 2}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(flat(pairSuggestions(availability, c.skipped, 30, c.needed, c.occupied, {a, b}, c.own, c.primary)),
                  c.expected)
            << c.name;
    // With no therapists the result is empty even though a primary suggestion exists and two slots
    // are needed.
    EXPECT_TRUE(pairSuggestions(availability, {}, 30, 2, {}, {}, {}, primary).empty());

    // A 20-minute appointment in the window 10:05–10:40 with 10:05–10:20 occupied lands at 10:20.
    const auto window = pairSuggestions({{1, {on(4, 10, 5, 10, 40)}}}, {}, 20, 1, {on(4, 10, 5, 10, 20)}, {a}, {}, {});
    // The slot touches the occupied range at 10:20 and the window's end at 10:40, so both limits
    // are checked as still allowed.
    EXPECT_EQ(flat(window), (Flat{{on(4, 10, 20, 10, 40), 1}}));
}
