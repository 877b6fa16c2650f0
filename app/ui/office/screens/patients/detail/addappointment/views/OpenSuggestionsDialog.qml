import QtQuick
import QtQuick.Layouts
import Halvex

// "Offene Vorschläge": slots are selected while suggestions are still open. "Abbrechen", "Nur
// ausgewählte erstellen" and the primary "Vorschläge übernehmen & alle erstellen", in that order;
// each runs its action and closes the dialog, a tap outside only closes it.
DialogAlertContent {
    id: root
    objectName: "openSuggestionsDialog"
    property string message: ""

    title: "Offene Vorschläge"
    cancelLabel: "Abbrechen"
    firstExtraLabel: "Nur ausgewählte erstellen"
    confirmLabel: "Vorschläge übernehmen & alle erstellen"

    content: TextBodyLarge {
        objectName: "openSuggestionsText"
        wrapMode: Text.WordWrap
        color: ThemeHelpers.onPrimary
        text: root.message
    }
}
