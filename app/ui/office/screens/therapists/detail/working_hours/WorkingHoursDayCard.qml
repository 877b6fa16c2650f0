import QtQuick
import Halvex

// One weekday of the editor: its name, the hours of its ranges ("frei" without), a chip per range with a
// delete button, and "Zeit" to add one. Drawn as a translucent card, or opaque in `tintColor`.
Section {
    id: root
    objectName: "workingHoursDayCard"

    property string label: ""
    // [{start, end, text}] in order.
    property var ranges: []
    property string hoursLabel: ranges.length === 0 ? "frei" : ""
    // function().
    property var onAddAction: null
    // function(index).
    property var onRemoveAction: null
    property color tintColor: "transparent"

    color: tintColor
    blurred: tintColor.a === 0
    alpha: tintColor.a > 0 ? 255 : -1
    cornerSize: 2
    padding: 12

    Column {
        width: parent.width
        spacing: 6
        TextTitleSmall {
            objectName: "dayCardLabel"
            width: parent.width
            text: root.label
            color: root.foreground
        }
        TextBodySmall {
            objectName: "dayCardHours"
            width: parent.width
            text: root.hoursLabel
            color: root.foreground
            opacity: 0.7
        }
        Repeater {
            model: root.ranges
            Rectangle {
                id: chip
                required property var modelData
                required property int index
                objectName: "rangeChip"
                width: Math.min(parent.width, chipRow.implicitWidth + 16)
                height: 32
                radius: 8
                color: ThemeHelpers.withAlpha(root.foreground, 0.12)
                Row {
                    id: chipRow
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    TextBodyMedium {
                        objectName: "rangeChipText"
                        text: chip.modelData.text
                        color: root.foreground
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    TooltipDefault {
                        message: "Zeit löschen"
                        anchors.verticalCenter: parent.verticalCenter
                        ButtonIcon {
                            objectName: "rangeChipRemove"
                            implicitWidth: 28
                            implicitHeight: 28
                            icon: Icons.Close
                            color: root.foreground
                            pressAction: () => { if (typeof root.onRemoveAction === "function") root.onRemoveAction(chip.index) }
                        }
                    }
                }
            }
        }
        ButtonOutlined {
            objectName: "dayCardAdd"
            label: "Zeit"
            icon: Icons.Plus
            compact: true
            textColor: root.foreground
            accentColor: root.foreground
            pressAction: typeof root.onAddAction === "function" ? (() => root.onAddAction()) : null
        }
    }
}
