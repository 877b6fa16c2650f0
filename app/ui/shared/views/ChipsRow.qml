import QtQuick
import Halvex

// Several texts to pick from, as chips or (pill) as rounded pills with a check. The caller keeps
// the selection: a tap reports the chip's text to toggleAction and the chip changes only when the
// caller passes a new `selected` list.
Column {
    id: root
    objectName: "chipsRow"

    property string label: ""
    property var options: []
    // The selected texts; texts that are not among the options show nothing.
    property var selected: []
    // function(text).
    property var toggleAction: null
    property bool pill: false

    readonly property color fadedPrimary: Qt.rgba(ThemeHelpers.primaryColor.r, ThemeHelpers.primaryColor.g,
                                                   ThemeHelpers.primaryColor.b, 120 / 255)
    function isSelected(text) { return (selected || []).indexOf(text) >= 0 }

    spacing: 6

    TextBodyMedium {
        objectName: "chipsLabel"
        visible: root.label !== ""
        text: root.label
        color: ThemeHelpers.onPrimaryContainer
        width: parent.width
    }
    Flow {
        id: flow
        width: parent.width
        spacing: 4
        Repeater {
            model: root.options
            Rectangle {
                id: chip
                required property string modelData
                required property int index
                readonly property bool chosen: root.isSelected(modelData)
                objectName: "chip_" + index
                implicitWidth: chipRow.implicitWidth + (root.pill ? 24 : 20)
                implicitHeight: root.pill ? 34 : 32
                radius: root.pill ? height / 2 : 20
                color: chosen ? ThemeHelpers.primaryColor : (root.pill ? "transparent" : "white")
                border.width: 1
                border.color: chosen ? ThemeHelpers.primaryColor : root.fadedPrimary
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 4
                    Icon {
                        visible: root.pill && chip.chosen
                        codePoint: FormIcons.Check
                        size: 16
                        color: ThemeHelpers.onPrimary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    TextBodySmall {
                        visible: !root.pill
                        text: chip.modelData
                        color: chip.chosen ? ThemeHelpers.onPrimary : ThemeHelpers.primaryColor
                        maxLines: 1
                        wrapMode: Text.NoWrap
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    TextBodyMedium {
                        visible: root.pill
                        text: chip.modelData
                        fontWeight: chip.chosen ? 600 : -1
                        color: chip.chosen ? ThemeHelpers.onPrimary : ThemeHelpers.primaryColor
                        maxLines: 1
                        wrapMode: Text.NoWrap
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: if (typeof root.toggleAction === "function") root.toggleAction(chip.modelData)
                }
            }
        }
    }
}
