import QtQuick
import Halvex

// A therapist using the device books in a colleague's column: "Ja, erstellen" closes with true.
DialogAlert {
    objectName: "otherTherapistDialog"
    title: "Anderer Therapeut"
    cancelLabel: "Abbrechen"
    confirmLabel: "Ja, erstellen"
}
