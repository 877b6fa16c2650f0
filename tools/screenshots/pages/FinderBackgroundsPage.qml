import QtQuick
import Halvex

// The first week of a planner enlarged, to look at the backgrounds' rounded and concave corners.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property AddAppointmentFinderPage model: AddAppointmentFinderPage {}
    readonly property var weeks: model.page.weeks || ({})
    Component.onDestruction: model.dispose()

    Item {
        width: 620
        height: page.height / 2.6
        scale: 2.6
        transformOrigin: Item.TopLeft
        x: -20
        y: -10
        MultiWeekView {
            objectName: "finderBackgroundWeeks"
            anchors.fill: parent
            anchors.margins: 8
            // Built once the planner is open, from its clock's today.
            weekCount: page.model.opened ? 1 : 0
            store: page.model.store
            openingHour: page.weeks.openingHour || 7
            closingHour: page.weeks.closingHour || 18
            therapist: page.weeks.therapist || null
            selectedTherapists: page.weeks.selectedTherapists || []
            allTherapists: page.weeks.allTherapists || []
            durationMinutes: page.weeks.durationMinutes || 60
            stepMinutes: page.weeks.stepMinutes || 15
            showWeekends: !!page.weeks.showWeekends
            canLoadMore: false
            columnPlans: page.weeks.columnPlans || []
            postalCode: page.weeks.postalCode || ""
            schedulingMode: page.weeks.schedulingMode || "fixed"
        }
    }
}
