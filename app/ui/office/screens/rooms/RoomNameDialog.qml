import QtQuick
import Halvex

// The name of a new room (no current name) or of one to rename. "Speichern" and Enter hand the raw text
// to the save action and close, unless the check refuses it: then the dialog stays with its message.
DialogTextInput {
    id: root
    objectName: "roomNameDialog"
    // Null: a new room.
    property var currentName: null

    title: currentName === null || currentName === undefined ? "Raum erstellen" : "Raum umbenennen"
    fieldLabel: "Raumname"
    initialText: currentName === null || currentName === undefined ? "" : currentName
}
