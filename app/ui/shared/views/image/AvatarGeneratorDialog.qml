import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls
import QtQuick.Layouts
import Halvex

// Describe, generate, regenerate and take over a drawn avatar. onTakenOver(bytes) gets the picture
// after the dialog has closed; the dialog stores nothing.
Popup {
    id: root
    property string accentColor: "#06675f"
    property color backgroundColor: ThemeHelpers.secondaryColor
    property color buttonColor: ThemeHelpers.primaryColor
    property string colorLabel: "Therapeutenfarbe"
    property var onTakenOver: null

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, parent ? parent.width - 32 : 420)
    padding: 24
    background: Rectangle { radius: 24; color: root.backgroundColor }

    AvatarGenerator { id: generator }

    contentItem: ColumnLayout {
        spacing: 0
        TextTitleLarge { text: "Avatar erstellen"; color: ThemeHelpers.onPrimary; Layout.fillWidth: true }
        Item { implicitHeight: 8 }
        TextBodyMedium {
            Layout.fillWidth: true
            color: ThemeHelpers.onPrimary
            text: "Beschreibe, wie die Person aussieht — zum Beispiel „keine Haare, blonder Bart, Brille\". Daraus entsteht ein gezeichneter Avatar in der " + root.colorLabel + "."
        }
        Item { implicitHeight: 16 }
        TextBodySmall { text: "Aussehen"; color: ThemeHelpers.onPrimary }
        TextArea {
            id: description
            objectName: "avatarDescription"
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            readOnly: generator.generating
            wrapMode: TextEdit.Wrap
            placeholderText: "z. B. keine Haare, blonder Bart, Brille"
            color: ThemeHelpers.onPrimary
            font: ThemeHelpers.styledFont(ThemeHelpers.bodyLarge)
            placeholderTextColor: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.6)
            background: Rectangle { radius: 8; color: "transparent"; border.width: 1; border.color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.4) }
        }
        Item { implicitHeight: 16 }
        Item {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 168
            implicitHeight: 224
            BusyIndicator { anchors.centerIn: parent; running: generator.generating; visible: running }
            Icon {
                anchors.centerIn: parent
                visible: !generator.generating && !generator.hasPicture
                codePoint: 0xE7FD
                size: 96
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.4)
            }
            SupabaseImage {
                anchors.fill: parent
                visible: !generator.generating && generator.hasPicture
                url: generator.pictureUrl
                radius: 16
            }
        }
        TextBodyMedium {
            objectName: "avatarFailed"
            visible: generator.failed
            Layout.fillWidth: true
            Layout.topMargin: 8
            horizontalAlignment: Text.AlignHCenter
            color: ThemeHelpers.onPrimary
            text: "Das hat nicht geklappt. Bitte die Beschreibung anpassen und es noch einmal versuchen."
        }
        Item { implicitHeight: 24 }
        Flow {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            ButtonOutlined {
                label: "Abbrechen"
                accentColor: root.buttonColor
                pressAction: generator.generating ? null : () => root.close()
            }
            ButtonPrimary {
                objectName: "avatarGenerate"
                label: generator.hasPicture ? "Neu erstellen" : "Erstellen"
                backgroundColor: root.buttonColor
                pressAction: generator.generating ? null : () => generator.generate(root.accentColor, description.text)
            }
            ButtonPrimary {
                objectName: "avatarTakeOver"
                visible: generator.hasPicture
                label: "Übernehmen"
                backgroundColor: root.buttonColor
                pressAction: generator.generating ? null : () => {
                    const bytes = generator.pictureBytes
                    root.close()
                    if (typeof root.onTakenOver === "function") root.onTakenOver(bytes)
                }
            }
        }
    }
}
