import QtQuick
import QtQuick.Layouts
import Halvex

// The practice's e-mail templates to start a message from: a tapped row closes the dialog with its
// index; "OK" and "Abbrechen" close it without one.
DialogAlertContent {
    id: root
    objectName: "sendMessageTemplateDialog"

    // The template titles, in their order.
    property var templates: []

    title: "Vorlage wählen"
    confirmLabel: "OK"
    cancelLabel: "Abbrechen"
    windowWidth: Math.min(width, 480)

    content: Component {
        ColumnLayout {
            spacing: 4
            Repeater {
                model: root.templates
                delegate: Rectangle {
                    id: row
                    objectName: "templateRow_" + index
                    required property int index
                    required property var modelData
                    Layout.fillWidth: true
                    implicitHeight: 48
                    radius: 16
                    color: area.containsMouse ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.12) : "transparent"
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        spacing: 12
                        VamorIcon {
                            // "article"
                            codePoint: 0xEF42
                            size: 22
                            color: ThemeHelpers.onPrimary
                        }
                        TextBodyLarge {
                            Layout.fillWidth: true
                            text: String(row.modelData)
                            color: ThemeHelpers.onPrimary
                            elide: Text.ElideRight
                        }
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: DialogHost.closeDialogOf(root, row.index, true)
                    }
                }
            }
        }
    }
}
