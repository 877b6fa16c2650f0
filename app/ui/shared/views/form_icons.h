#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace halvex {

namespace form_icons {
Q_NAMESPACE
QML_NAMED_ELEMENT(FormIcons)
// Code points of the outlined icon font used by the date, selection and choice controls
// (FormIcons.Calendar … in QML).
enum Icon {
    Calendar = 0xEBCC,
    EditCalendar = 0xE742,
    Keyboard = 0xE312,
    ArrowDropDown = 0xE5C5,
    ArrowDown = 0xE5CF,
    ChevronLeft = 0xE5CB,
    ChevronRight = 0xE5CC,
    Check = 0xE5CA,
    Close = 0xE5CD,
    Edit = 0xE3C9,
    Send = 0xE163,
    Image = 0xE3F4,
};
Q_ENUM_NS(Icon)
}  // namespace form_icons

}  // namespace halvex
