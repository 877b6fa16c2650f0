import QtQuick

// A fixed empty box; each spacer is meant for one direction only (0 in the other).
Item {
    property real boxWidth: 0
    property real boxHeight: 0
    implicitWidth: boxWidth
    implicitHeight: boxHeight
    width: boxWidth
    height: boxHeight
}
