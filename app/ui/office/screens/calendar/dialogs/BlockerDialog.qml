import QtQuick
import Halvex

// An existing blocker: its slot, its label and what it does. "Löschen" closes with true.
DialogAlert {
    objectName: "blockerDialog"
    title: "Freier Termin"
    cancelLabel: "Schließen"
    confirmLabel: "Löschen"
    destructive: true
}
