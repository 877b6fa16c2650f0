import QtQuick
import Halvex

// The name of a new room (no current name) or of one to rename. "Speichern" and Enter hand the raw text
// to the save action and close at once; the view model checks it afterwards.
DialogTextInput {
    id: root
    objectName: "roomNameDialog"
    // Null: a new room.
    property var currentName: null

    title: currentName === null || currentName === undefined ? "Raum erstellen" : "Raum umbenennen"
    fieldLabel: "Raumname"
    initialText: currentName === null || currentName === undefined ? "" : currentName
}
