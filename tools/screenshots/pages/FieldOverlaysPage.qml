import QtQuick
import QtQuick.Layouts
import Halvex

// A field with its suggestion list open and a read phone number with its menu.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor

    TextController { id: therapy }
    RowLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 48
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 340
            spacing: 16
            TextTitleMedium { text: "Behandlung hinzufügen" }
            FieldText {
                id: suggestField
                objectName: "suggestField"
                label: "Heilmittel"
                required: true
                controller: therapy
                suggestions: ["Krankengymnastik", "KG am Gerät", "KG-ZNS nach Bobath", "Klassische Massage", "Manuelle Lymphdrainage 45 Min."]
                Layout.fillWidth: true
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 300
            spacing: 16
            TextTitleMedium { text: "Lena Wagner" }
            FieldText {
                id: phoneField
                objectName: "phoneField"
                readMode: true
                label: "Telefon"
                isPhone: true
                controller: TextController { text: "+49 151 2345 6789" }
                Layout.fillWidth: true
            }
        }
        Item { Layout.fillWidth: true }
    }

    // The fixtures open one overlay each.
    function showSuggestions() {
        suggestField.focusInput()
        therapy.text = "K"
    }
    function showContactMenu() {
        phoneField._showMenu("phone", Qt.point(60, 12))
    }
}
