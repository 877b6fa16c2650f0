import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Halvex

// The filter line above a list: "Filtern:", the filter chips and a close button. Opening and
// closing animate the height over 250 ms; closed it takes no space.
Item {
    id: root
    objectName: "filterChipsBar"

    property bool open: false
    // FilterChipOption objects (or objects with label, selected and selectedAction).
    property var options: []
    // function().
    property var closeAction: null

    readonly property real openHeight: bar.implicitHeight + 16
    readonly property alias closeButton: closeButton

    implicitWidth: 600
    implicitHeight: open ? openHeight : 0
    height: implicitHeight
    clip: true
    Behavior on implicitHeight { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

    RowLayout {
        id: bar
        visible: root.height > 0
        width: parent.width
        spacing: 8
        TextTitleMedium {
            text: "Filtern:"
            Layout.alignment: Qt.AlignVCenter
        }
        Flow {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 8
            Repeater {
                model: root.options
                Rectangle {
                    id: chip
                    required property var modelData
                    required property int index
                    readonly property var option: root.options[index]
                    readonly property bool chosen: option.selected === true
                    objectName: "filterChip_" + index
                    implicitWidth: chipRow.implicitWidth + 24
                    implicitHeight: 32
                    radius: 24
                    color: chosen ? ThemeHelpers.primaryColor : "transparent"
                    border.width: 1
                    border.color: ThemeHelpers.primaryColor
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 4
                        Icon {
                            visible: chip.chosen
                            codePoint: FormIcons.Check
                            size: 18
                            color: ThemeHelpers.onPrimary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        TextTitleSmall {
                            text: chip.option.label
                            color: ThemeHelpers.onPrimary
                            maxLines: 1
                            wrapMode: Text.NoWrap
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: if (typeof chip.option.selectedAction === "function") chip.option.selectedAction(!chip.chosen)
                    }
                }
            }
        }
        TooltipDefault {
            objectName: "filterCloseTooltip"
            message: "Filter schließen"
            ButtonIcon {
                id: closeButton
                objectName: "filterClose"
                icon: FormIcons.Close
                color: ThemeHelpers.onPrimary
                pressAction: function() { if (typeof root.closeAction === "function") root.closeAction() }
            }
        }
    }
}
