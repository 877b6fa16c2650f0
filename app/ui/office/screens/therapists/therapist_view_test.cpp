/*
 * Checks that TherapistView::of builds a trimmed full name and a palette colour from a therapist,
 * and an empty view from none.
 */
#include "ui/shared/views/therapist_view.h"

#include <gtest/gtest.h>

using namespace halvex;

TEST(TherapistViewTest, NameInTheTherapistsColour) {
    Therapist t;
    t.id = 3;
    t.firstName = u" Anna"_qs;
    t.lastName = u"Berg "_qs;
    t.color = 6;
    const TherapistView view = TherapistView::of(t);
    EXPECT_EQ(view.label, u"Anna Berg"_qs);
    EXPECT_EQ(view.color, QColor::fromRgba(0xFFE0A23C));
    EXPECT_FALSE(view.empty);
    EXPECT_TRUE(TherapistView::of(std::nullopt).empty);
    EXPECT_TRUE(TherapistView::of(std::nullopt).label.isEmpty());
    // Stored indexes outside the palette take their remainder modulo 10.
    for (const auto& [index, argb] : {std::pair{qint64(3), 0xFF577DBAu}, {13, 0xFF577DBAu}, {-1, 0xFF9B5B8Fu}}) {
        // For -1 the C++ operator % yields -1, so a plain % would give no usable palette index.
        t.color = index;
        EXPECT_EQ(TherapistView::of(t).color, QColor::fromRgba(argb)) << index;
    }
}
