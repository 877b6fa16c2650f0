import QtQuick
import QtQuick.Layouts
import Halvex

// Shows an existing PIN, which the backend handed out to an administrator: the message, the PIN
// as selectable text and "Verstanden", which closes the dialog.
DialogAlertContent {
    id: root
    objectName: "generatedPinDisplay"
    property string message: ""
    property string pin: ""

    contentOnly: true
    backgroundColor: ThemeHelpers.primaryColor

    content: ColumnLayout {
        spacing: 0
        TextBodyMedium {
            text: root.message
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        Item { implicitHeight: 16 }
        TextEdit {
            objectName: "pinText"
            text: root.pin
            readOnly: true
            selectByMouse: true
            horizontalAlignment: TextEdit.AlignHCenter
            font: {
                const f = ThemeHelpers.styledFont(ThemeHelpers.displaySmall, 700)
                return Qt.font({ family: f.family, styleName: f.styleName, weight: f.weight, pixelSize: f.pixelSize, letterSpacing: 10 })
            }
            color: ThemeHelpers.onPrimary
            selectionColor: ThemeHelpers.secondaryColor
            Layout.fillWidth: true
        }
        Item { implicitHeight: 16 }
        ButtonPrimary {
            objectName: "understood"
            label: "Verstanden"
            icon: Icons.Check
            backgroundColor: ThemeHelpers.secondaryColor
            pressAction: root.close
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
