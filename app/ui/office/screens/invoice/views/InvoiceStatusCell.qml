import QtQuick
import Halvex

// A table cell's status pill: scaled down to fit the cell, aligned left; nothing without a label.
Item {
    id: root
    objectName: "invoiceStatusCell"
    property string label: ""
    property color pillColor: "transparent"
    property string tooltip: ""
    readonly property real fit: pill.implicitWidth > 0 ? Math.min(1, width / pill.implicitWidth) : 1
    readonly property alias pill: pill

    width: parent ? parent.width : 0
    // A Row leaves out cells without height: an empty cell keeps one line.
    implicitHeight: Math.max(20, pill.implicitHeight * fit)
    height: implicitHeight

    StatusPill {
        id: pill
        objectName: "statusPill"
        visible: root.label !== ""
        anchors.verticalCenter: parent.verticalCenter
        transformOrigin: Item.Left
        scale: root.fit
        label: root.label
        color: root.pillColor.a > 0 ? root.pillColor : ThemeHelpers.primaryColor
        tooltip: root.tooltip
    }
}
