#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace halvex {

namespace field_icons {
Q_NAMESPACE
QML_NAMED_ELEMENT(FieldIcons)
// Code points of the outlined icon font used by the fields and dialogs (FieldIcons.Call … in QML).
enum Icon {
    Call = 0xE0B0,
    Copy = 0xE14D,
    Chat = 0xE0B7,
    Mail = 0xE158,
    Place = 0xE0C8,
    Visibility = 0xE8F4,
    VisibilityOff = 0xE8F5,
    FilterList = 0xE152,
    Search = 0xE8B6,
    Add = 0xE145,
    Info = 0xE88E,
    Dialpad = 0xE0BC,
};
Q_ENUM_NS(Icon)
}  // namespace field_icons

}  // namespace halvex
