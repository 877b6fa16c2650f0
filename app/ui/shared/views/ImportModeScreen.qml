import QtQuick
import QtQuick.Layouts
import Halvex

// Covers the application while the practice's data are imported at the backend; it has no controls and
// goes away by itself.
Rectangle {
    id: root
    objectName: "importModeScreen"
    color: ThemeHelpers.primaryColor
    focus: true

    function canLeave() { return false }
    Keys.onPressed: event => { event.accepted = event.key === Qt.Key_Escape || event.key === Qt.Key_Back }
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; hoverEnabled: true; onWheel: wheel => wheel.accepted = true }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 560)
        spacing: 18

        Icon {
            Layout.alignment: Qt.AlignHCenter
            codePoint: 0xF3DC
            size: 44
            color: ThemeHelpers.onPrimary
        }
        TextTitleLarge {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            color: ThemeHelpers.onPrimary
            text: "Daten werden übertragen"
        }
        TextBodyLarge {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            color: ThemeHelpers.onPrimary
            text: "Die Praxisdaten werden gerade eingespielt. Solange das läuft, bleibt halvex geschlossen — sonst würden Termine und Rezepte nur halb fertig angezeigt."
        }
        // A running bar without a value.
        LinearProgress {
            objectName: "importProgress"
            Layout.fillWidth: true
            Layout.maximumWidth: 360
            Layout.alignment: Qt.AlignHCenter
            indeterminate: true
        }
        TextBodyMedium {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            color: ThemeHelpers.onPrimary
            text: "Sobald alles übertragen ist, öffnet sich halvex von selbst — es ist nichts zu tun."
        }
    }
}
