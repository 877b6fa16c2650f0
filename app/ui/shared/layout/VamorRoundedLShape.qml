import QtQuick
import Halvex

// The rounded outline of chips, menus and dialogs: radius 24 on all corners, no border line.
Rectangle {
    radius: VamorBorderRadius.l
    border.width: 0
}
