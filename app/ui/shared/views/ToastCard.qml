import QtQuick
import Halvex
import QtQuick.Layouts

// One toast: icon, the message (at most titleMaxLines lines), its buttons and the close button.
// With two buttons the message stands above a wrapping row of them.
Rectangle {
    id: root
    property string title: ""
    property int titleMaxLines: 4
    property color foreground: ThemeHelpers.onPrimary
    property string iconGlyph: ""
    property var actionLabels: []
    property bool closeButton: true
    signal actionPressed(int index)
    signal closePressed()

    readonly property bool twoButtons: actionLabels.length > 1

    radius: 12
    color: ThemeHelpers.primaryColor
    // A hairline keeps the flat box apart from a page of its own colour (the teal pages).
    border.width: 1
    border.color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.28)
    implicitWidth: 480
    implicitHeight: layout.implicitHeight + 24

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 12
        anchors.leftMargin: 16
        spacing: 12

        Text {
            text: root.iconGlyph
            font.family: ThemeHelpers.iconFontFamily
            font.pixelSize: 24
            color: root.foreground
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                // The text keeps its own height, so it is cut by its line count and not by a
                // height that the layout gave it before the width was known.
                Item {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    implicitHeight: message.implicitHeight
                    TextBodyMedium {
                        id: message
                        objectName: "toastMessage"
                        width: parent.width
                        text: root.title
                        maxLines: root.titleMaxLines
                        color: root.foreground
                    }
                }
                Repeater {
                    model: root.twoButtons ? [] : root.actionLabels
                    delegate: toastButton
                }
            }
            Flow {
                visible: root.twoButtons
                Layout.fillWidth: true
                spacing: 4
                Repeater {
                    model: root.twoButtons ? root.actionLabels : []
                    delegate: toastButton
                }
            }
        }
        Item {
            visible: root.closeButton
            Layout.alignment: Qt.AlignTop
            implicitWidth: 24
            implicitHeight: 24
            Icon {
                anchors.centerIn: parent
                codePoint: Icons.Close
                size: 20
                color: root.foreground
                opacity: closeArea.containsMouse ? 1 : 0.8
            }
            MouseArea {
                id: closeArea
                objectName: "toastClose"
                anchors.fill: parent
                anchors.margins: -6
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.closePressed()
            }
        }
    }

    Component {
        id: toastButton
        Item {
            id: button
            required property string modelData
            required property int index
            implicitWidth: label.implicitWidth + 16
            implicitHeight: label.implicitHeight + 8
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: buttonArea.pressed ? ThemeHelpers.withAlpha(root.foreground, 0.16)
                       : buttonArea.containsMouse ? ThemeHelpers.withAlpha(root.foreground, 0.08) : "transparent"
            }
            TextBodyMedium {
                id: label
                anchors.centerIn: parent
                text: button.modelData
                fontWeight: 700
                wrapMode: Text.NoWrap
                color: root.foreground
            }
            MouseArea {
                id: buttonArea
                objectName: "toastAction" + button.index
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.actionPressed(button.index)
            }
        }
    }
}
