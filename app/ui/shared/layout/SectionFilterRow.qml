import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Halvex

// The row of filter chips above a list: the title, the chips (wrapping onto further lines) and a close
// button. Opening and closing animate the height over 250 ms; closed it takes no space.
Item {
    id: root
    objectName: "sectionFilterRow"

    property bool open: false
    property string title: ""
    // SectionFilterEntry objects, or objects with label, selected, selectedAction and optionally color.
    property var entries: []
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
            objectName: "sectionFilterTitle"
            text: root.title
            Layout.alignment: Qt.AlignVCenter
        }
        Flow {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 8
            Repeater {
                model: root.entries
                Rectangle {
                    id: chip
                    required property int index
                    readonly property var entry: root.entries[index]
                    readonly property bool chosen: entry.selected === true
                    // The entry's colour, converted from a name where a plain object gives one.
                    readonly property color given: entry.color !== undefined && entry.color !== null ? entry.color : "transparent"
                    readonly property color accent: given.a > 0 ? given : ThemeHelpers.primaryColor
                    objectName: "filterChip_" + index
                    implicitWidth: chipRow.implicitWidth + 24
                    implicitHeight: 32
                    radius: 24
                    color: chosen ? accent : "transparent"
                    border.width: 1
                    border.color: accent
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
                            text: chip.entry.label
                            color: ThemeHelpers.onPrimary
                            maxLines: 1
                            wrapMode: Text.NoWrap
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: if (typeof chip.entry.selectedAction === "function") chip.entry.selectedAction(!chip.chosen)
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
