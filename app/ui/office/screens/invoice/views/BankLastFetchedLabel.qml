import QtQuick
import Halvex

// When the bank account was last read: "Stand: dd.MM.yyyy HH:mm", or "Noch kein Abruf".
TooltipDefault {
    id: root
    objectName: "bankLastFetchedLabel"
    // A date, or null.
    property var lastFetched: null
    property color color: ThemeHelpers.onPrimary

    readonly property bool fetched: lastFetched instanceof Date && !isNaN(lastFetched.getTime())
    readonly property string stamp: fetched ? Qt.formatDateTime(lastFetched, "dd.MM.yyyy HH:mm") : ""
    readonly property string text: fetched ? "Stand: " + stamp : "Noch kein Abruf"

    message: fetched ? "Zuletzt vom Konto abgerufen am " + stamp + " Uhr."
                     : "Es wurden noch keine Umsätze vom Bankkonto abgerufen."

    Row {
        spacing: 4
        opacity: 0.7
        VamorIcon {
            codePoint: 0xE8B5
            size: 16
            color: root.color
            anchors.verticalCenter: parent.verticalCenter
        }
        TextBodySmall {
            objectName: "bankLastFetchedText"
            text: root.text
            color: root.color
            maxLines: 1
            wrapMode: Text.NoWrap
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
