import QtQuick
import Halvex

// The question before unsaved changes are thrown away: "Verwerfen" runs the discard action and
// answers true, "Abbrechen" answers false.
DialogAlert {
    id: root
    objectName: "dialogDiscardChanges"
    property var discardAction: null

    title: "Änderungen verwerfen?"
    message: "Es liegen ungespeicherte Änderungen vor. Möchtest du sie wirklich verwerfen?"
    confirmLabel: "Verwerfen"
    cancelLabel: "Abbrechen"
    maximumWidth: 380
    destructive: false
    confirmColor: ThemeHelpers.secondaryColor
    confirmAction: discardAction
}
