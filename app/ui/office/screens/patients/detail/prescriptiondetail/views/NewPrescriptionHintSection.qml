import QtQuick
import Halvex

// "Neues Rezept": above a new prescription, the hint that the count is enough for now (with the scan
// button), or that the data came from a scan.
Section {
    id: root
    property bool fromScan: false
    property var scanAction: null

    title: "Neues Rezept"
    subtitle: fromScan ? "Daten vorausgefüllt" : "Anzahl Termine genügt"
    icon: Icons.Info
    padding: 16

    Column {
        width: parent.width
        spacing: 16
        TextBodyLarge {
            width: parent.width
            wrapMode: Text.WordWrap
            color: ThemeHelpers.onPrimary
            text: root.fromScan ? "Die Daten wurden aus dem gescannten Rezept übernommen — bitte kurz prüfen und speichern."
                                : "Es reicht, erst einmal die Anzahl der Termine festzulegen. Die restlichen Daten werden gescannt, wenn der Patient mit seinem Rezept in der Praxis erscheint. Ist der Patient schon da, kannst du das Rezept direkt scannen."
        }
        ButtonOutlined {
            objectName: "scanNowButton"
            visible: !root.fromScan
            label: "Rezept jetzt scannen"
            icon: 63310
            pressAction: root.scanAction
        }
    }
}
