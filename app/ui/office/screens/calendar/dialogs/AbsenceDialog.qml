import QtQuick
import Halvex

// An absence for a calendar slot: the absence form on the therapist's darker colour, preset with the
// slot (or empty, or with a stored absence's range and reason). The form hands (start, end, reason) to
// submitAction and closes the dialog.
DialogAlertContent {
    id: root
    objectName: "absenceDialog"

    property bool hasInitialRange: true
    property date initialStart
    property date initialEnd
    property color surfaceColor: ThemeHelpers.primaryColor
    property color accentColor: ThemeHelpers.secondaryColor
    property string initialReason: ""
    property var submitAction: null

    contentOnly: true
    backgroundColor: surfaceColor

    content: AddOrUpdateAbsence {
        hasInitialRange: root.hasInitialRange
        initialStart: root.initialStart
        initialEnd: root.initialEnd
        initialReason: root.initialReason
        surfaceColor: root.surfaceColor
        accentColor: root.accentColor
        submitAction: root.submitAction
    }
}
