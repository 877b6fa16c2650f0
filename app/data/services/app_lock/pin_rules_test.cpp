#include "data/services/app_lock/pin_rules.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(PinRules, WeakPinReasons) {
    const QString triple = u"Keine drei gleichen Ziffern hintereinander."_qs;
    const QString sequence = u"Keine fortlaufende Zahlenfolge."_qs;
    const QString year = u"Keine Jahreszahlen."_qs;
    const struct {
        const char* pin;
        std::optional<QString> reason;
    } cases[] = {
        {"4821", std::nullopt},
        {"583917", std::nullopt},
        {"582039", year},  // "2039"
        {"1000", triple},
        {"827772", triple},
        {" 111 ", triple},
        {"1234", sequence},
        {"4321", sequence},
        {"890123", sequence},  // 9 → 0 is a step
        {"210987", sequence},  // 0 → 9 downwards
        {"13", std::nullopt},
        {"12", sequence},
        {"1", std::nullopt},
        {"1985", year},
        {"319857", year},
        {"2099", year},
        {"2100", std::nullopt},
        {"1899", std::nullopt},
        {"2000", triple},    // the first rule that applies wins
        {"901234", sequence},  // a run is checked before a year ("2012" is not in it)
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PinUtils::weakPinReason(QString::fromLatin1(c.pin)), c.reason) << c.pin;
    }
}

}  // namespace
}  // namespace halvex
