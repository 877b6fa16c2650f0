#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <optional>

namespace halvex {

// The tones of a navigation badge, in this order.
enum class MainNavBadgeTone { error, success, warning };

// The badge of a navigation item or tab.
struct MainNavBadge {
    MainNavBadgeTone tone = MainNavBadgeTone::error;
    std::optional<int> count;
    std::optional<QString> hint;
    friend bool operator==(const MainNavBadge&, const MainNavBadge&) = default;
};

namespace main_nav_badge_qml {
Q_NAMESPACE
QML_NAMED_ELEMENT(MainNavBadgeTone)
// The tones for QML (MainNavBadgeTone.Error …), with the values of MainNavBadgeTone.
enum Tone { Error, Success, Warning };
Q_ENUM_NS(Tone)
static_assert(int(Success) == int(MainNavBadgeTone::success) && int(Warning) == int(MainNavBadgeTone::warning));
}  // namespace main_nav_badge_qml

}  // namespace halvex
