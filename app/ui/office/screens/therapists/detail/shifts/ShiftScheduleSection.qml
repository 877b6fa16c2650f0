import QtQuick
import Halvex

// "Dienstplan" on the therapist's page in a practice that plans by roster: how many shifts are still to
// come, and the way to the roster page.
Section {
    id: root
    objectName: "shiftScheduleSection"

    property color primaryColor: ThemeHelpers.primaryColor
    property color secondaryColor: ThemeHelpers.secondaryColor
    // The therapist as workingTimeValues.
    property var therapist: ({})
    // function(): opens the roster page of the therapist.
    property var openAction: null
    readonly property var values: WorkingTime.shiftSection(therapist || ({}))

    title: "Dienstplan"
    subtitle: "Schichten nach Datum"
    icon: 0xEBCC
    color: primaryColor
    padding: 16

    Column {
        width: parent.width
        spacing: 12
        TextTitleSmall {
            objectName: "upcomingShifts"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.values.text || ""
            color: root.foreground
        }
        ButtonSecondary {
            objectName: "openShiftSchedule"
            anchors.horizontalCenter: parent.horizontalCenter
            label: root.values.buttonLabel || ""
            icon: root.values.buttonIcon || 0
            backgroundColor: root.secondaryColor
            pressAction: typeof root.openAction === "function" ? (() => root.openAction()) : null
        }
    }
}
