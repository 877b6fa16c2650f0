#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace halvex {

namespace icons {
Q_NAMESPACE
QML_NAMED_ELEMENT(Icons)
// Code points of the outlined icon font that the views use (Icons.Plus … in QML).
enum Icon {
    Plus = 0xE145,
    ChevronLeft = 0xE5CB,
    ChevronRight = 0xE5CC,
    Close = 0xE5CD,
    Check = 0xE5CA,
    CheckMark = 0xE668,
    Save = 0xE161,
    Delete = 0xE872,
    More = 0xE5D4,
    Warning = 0xF083,
    Error = 0xF8B6,
    CalendarCrossed = 0xE615,
    Download = 0xF090,
    Info = 0xE88E,
    Person = 0xE7FD,
    Event = 0xE878,
    Schedule = 0xE8B5,
    Euro = 0xEA15,
    Mail = 0xE158,
    Edit = 0xE3C9,
    Search = 0xE8B6,
    Print = 0xE8AD,
    Lock = 0xE897,
};
Q_ENUM_NS(Icon)
}  // namespace icons

}  // namespace halvex
