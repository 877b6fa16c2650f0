import QtQuick
import Halvex

// An absence for a calendar slot: the absence form on the therapist's darker colour, preset with the
// slot. The form hands (start, end, reason) to submitAction and closes the dialog.
DialogAlertContent {
    id: root
    objectName: "absenceDialog"

    property date initialStart
    property date initialEnd
    property color surfaceColor: ThemeHelpers.primaryColor
    property color accentColor: ThemeHelpers.secondaryColor
    property var submitAction: null

    contentOnly: true
    backgroundColor: surfaceColor

    content: AddOrUpdateAbsence {
        hasInitialRange: true
        initialStart: root.initialStart
        initialEnd: root.initialEnd
        surfaceColor: root.surfaceColor
        accentColor: root.accentColor
        submitAction: root.submitAction
    }
}
