import QtQuick
import Halvex

// The wide calendar: the sidebar, and beside it the control bar over the calendar card. The card's
// top corners are rounded (the right one not in the nine-week mode, which runs to the right edge);
// a quick view panel, while one is open, lies over the card on the side away from the tapped tile.
Item {
    id: root
    objectName: "calendarLandscapeLayout"
    property CalendarViewModel viewModel: null
    readonly property var st: viewModel ? viewModel.state : undefined
    property real screenWidth: Window.width > 0 ? Window.width : width
    // The quick view's panel while one is open, its appointment's id and the x of the tap that opened it.
    property Component quickViewPanel: null
    property var quickViewAppointmentId: null
    property var quickViewAnchorX: undefined
    readonly property bool nineWeeks: !!st && st.selectedViewMode === "weeks"
    readonly property bool quickViewOpen: quickViewPanel !== null
    // The panel goes left when the tapped tile lies right of the calendar area's middle.
    readonly property bool panelOnLeft: quickViewAnchorX !== undefined && quickViewAnchorX !== null
                                        && quickViewAnchorX > screenWidth - area.width / 2
    readonly property alias controlBar: controlBar
    readonly property alias card: card

    CalendarSideBar {
        id: sideBar
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        viewModel: root.viewModel
    }

    Item {
        id: main
        anchors { left: sideBar.right; right: parent.right; top: parent.top; bottom: parent.bottom }

        CalendarControlBar {
            id: controlBar
            width: parent.width - 16
            viewModel: root.viewModel
            screenWidth: root.screenWidth
            compact: false
            quickViewOpen: root.quickViewOpen
        }

        Item {
            id: area
            objectName: "calendarArea"
            anchors { left: parent.left; right: parent.right; top: controlBar.bottom; bottom: parent.bottom }

            OneTimeHint {
                id: hint
                objectName: "quickViewIntroHint"
                anchors { fill: parent; rightMargin: root.nineWeeks ? 0 : 16 }
                hintId: "quick_view_intro"
                title: "Schnellansicht"
                text: "Shift+Klick oder Rechtsklick auf einen Termin öffnet die Schnellansicht: alle Termine des Rezepts mit Status direkt neben dem Kalender — mit den Pfeiltasten springst du von Termin zu Termin."
                icon: 0xE616
                side: 4
                hintEnabled: true
                markSeenWhenShown: true
                Section {
                    id: card
                    objectName: "calendarCard"
                    anchors.fill: parent
                    roundTop: true
                    roundRight: !root.nineWeeks
                    roundBottom: false
                    CalendarViewSwitcher {
                        width: card.width
                        height: card.height
                        viewModel: root.viewModel
                        compact: false
                        borderRadius: card.cornerRadius
                        highlightedAppointmentId: root.quickViewAppointmentId
                    }
                }
            }

            Loader {
                objectName: "quickViewPanelSlot"
                active: root.quickViewOpen
                sourceComponent: root.quickViewPanel
                // Behind the panel lies the calendar card: its blurred copy is the panel's backdrop.
                onLoaded: if (item && item.backdrop !== undefined) item.backdrop = hint
                width: area.width * 0.4
                anchors {
                    top: parent.top
                    bottom: parent.bottom
                    bottomMargin: 4
                    left: root.panelOnLeft ? parent.left : undefined
                    leftMargin: 4
                    right: root.panelOnLeft ? undefined : parent.right
                    rightMargin: 4
                }
            }
        }
    }
}
