import QtQuick
import Halvex

// The left column of the wide calendar: logo and mini calendar, therapist chips, the weekend switch,
// search, the planner, waitlist and AI-scanner shortcuts and the open online requests.
Flickable {
    id: root
    objectName: "calendarSideBar"
    property CalendarViewModel viewModel: null
    readonly property var st: viewModel ? viewModel.state : undefined
    readonly property bool weekendsShown: viewModel ? viewModel.showWeekends : false
    readonly property var therapists: st ? st.therapists : []
    readonly property var selectedIds: st ? st.selectedTherapists.map(t => t.id) : []
    // The registered services' counts unless given.
    property int waitlistCount: counts.waitlistCount
    property int openRequestCount: counts.openRequestCount

    width: weekendsShown ? 294 : 280
    contentWidth: width
    contentHeight: column.height + 16
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    CalendarSideBarCounts { id: counts }

    Column {
        id: column
        x: 8
        y: 8
        width: root.width - 16

        TitleLogo {
            objectName: "sideBarLogo"
            width: parent.width
        }
        MiniCalendar {
            width: parent.width
            viewModel: root.viewModel
        }

        Column {
            objectName: "therapistChips"
            visible: root.therapists.length > 1
            width: parent.width
            topPadding: 8
            TextTitleSmall {
                objectName: "therapistsTitle"
                text: "Therapeuten"
                color: ThemeHelpers.onSecondary
                leftPadding: 8
            }
            Column {
                width: parent.width
                padding: 8
                spacing: 8
                Repeater {
                    model: root.therapists
                    delegate: SelectableTherapist {
                        required property var modelData
                        width: parent.width - 16
                        therapist: modelData
                        fullWidth: true
                        selected: root.selectedIds.indexOf(modelData.id) >= 0
                        selectAction: () => root.viewModel.addTherapistToFilter(modelData.id)
                        deselectAction: () => root.viewModel.removeFromFilter(modelData.id)
                    }
                }
            }
        }

        Item {
            objectName: "weekendSwitchRow"
            visible: !!root.viewModel && root.viewModel.weekendSwitchOffered
            width: parent.width
            height: visible ? 48 : 0
            TextBodyMedium {
                anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                text: "Wochenende anzeigen"
                color: ThemeHelpers.onSecondary
            }
            SwitchDefault {
                objectName: "weekendSwitch"
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                value: !!root.viewModel && root.viewModel.weekendFilterEnabled
                changedAction: v => root.viewModel.setWeekendFilterEnabled(v)
            }
        }

        Item { width: 1; height: 16 }
        FieldOutlinedSearch {
            objectName: "sideBarSearchField"
            width: parent.width
            controller: root.viewModel ? root.viewModel.searchController : null
        }
        Item { width: 1; height: 16 }

        ButtonPrimary {
            objectName: "appointment_null"
            width: parent.width
            minimumWidth: parent.width
            label: "Terminplaner"
            surface.leading: Component {
                Text {
                    text: ThemeHelpers.glyph(0xEBCC)
                    font.family: ThemeHelpers.roundedIconFontFamily
                    font.pixelSize: 24
                    color: ThemeHelpers.onPrimary
                }
            }
            pressAction: () => CalendarChrome.openPlanner(root)
        }
        Item { width: 1; height: 8 }
        Item {
            objectName: "waitlist"
            width: parent.width
            height: waitlistButton.height
            Loader {
                id: waitlistButton
                width: parent.width
                sourceComponent: root.waitlistCount > 0 ? waitlistFilled : waitlistOutlined
            }
            Component {
                id: waitlistFilled
                ButtonPrimary {
                    objectName: "waitlistButton"
                    minimumWidth: parent ? parent.width : 64
                    icon: 0xEA5B
                    label: "Warteliste"
                    pressAction: () => Navigation.navigate(root, "WaitlistRoute")
                }
            }
            Component {
                id: waitlistOutlined
                ButtonOutlined {
                    objectName: "waitlistButton"
                    minimumWidth: parent ? parent.width : 64
                    icon: 0xEA5B
                    label: "Warteliste"
                    textColor: ThemeHelpers.onSecondary
                    pressAction: () => Navigation.navigate(root, "WaitlistRoute")
                }
            }
            Rectangle {
                objectName: "waitlistBadge"
                visible: root.waitlistCount > 0
                x: parent.width - width + 2
                y: -6
                width: Math.max(18, badgeText.implicitWidth + 12)
                height: badgeText.implicitHeight + 4
                radius: 10
                color: "#C34A36"
                Text {
                    id: badgeText
                    objectName: "waitlistBadgeText"
                    anchors.centerIn: parent
                    text: String(root.waitlistCount)
                    color: "white"
                    font.family: ThemeHelpers.bodySmall.font.family
                    font.weight: 700
                    font.pixelSize: 11
                }
            }
        }
        Item { width: 1; height: 8 }
        ButtonOutlined {
            objectName: "aiScannerButton"
            width: parent.width
            minimumWidth: parent.width
            icon: 0xE65F
            label: "KI-Scanner"
            textColor: ThemeHelpers.onSecondary
            pressAction: () => Navigation.navigate(root, "AiScannerRoute")
        }

        Item {
            width: 1
            height: root.openRequestCount > 0 ? 16 : 0
        }
        Section {
            objectName: "openRequestsCard"
            visible: root.openRequestCount > 0
            width: parent.width
            blurred: true
            padding: 16
            tapAction: () => Navigation.navigate(root, "AppointmentRequestsRoute")
            Row {
                width: parent.width
                height: 24
                spacing: 8
                Icon {
                    codePoint: 0xF238
                    size: 20
                    color: ThemeHelpers.onPrimary
                    anchors.verticalCenter: parent.verticalCenter
                }
                TextBodyMedium {
                    objectName: "openRequestsText"
                    width: parent.width - 56
                    maxLines: 1
                    text: CalendarChrome.openRequestText(root.openRequestCount)
                    color: ThemeHelpers.onPrimary
                    anchors.verticalCenter: parent.verticalCenter
                }
                Icon {
                    codePoint: 0xE5CC
                    size: 20
                    color: ThemeHelpers.onPrimary
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
