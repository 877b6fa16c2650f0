import QtQuick
import Halvex

// "Termine passen nicht": the picked colleague is not free for some of the appointments. "Trotzdem
// übergeben" closes with true, "Abbrechen" with false.
DialogAlert {
    objectName: "transferUnfitDialog"

    property int unfitCount: 0
    property int unassignedCount: 0
    property string targetName: ""

    readonly property string reasons: " außerhalb der Arbeitszeit, in einer Abwesenheit, in einem Meeting oder auf einem bestehenden Termin. Trotzdem übergeben?"

    title: "Termine passen nicht"
    maximumWidth: 380
    message: unfitCount === 1 ? "Ein Termin liegt bei " + targetName + reasons
                              : unfitCount + " von " + unassignedCount + " Terminen liegen bei " + targetName + reasons
    confirmLabel: "Trotzdem übergeben"
    cancelLabel: "Abbrechen"
}
