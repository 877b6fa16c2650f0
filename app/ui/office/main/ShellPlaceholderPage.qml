import QtQuick
import QtQuick.Layouts
import Halvex

// The main shell until its own screen exists: the tab routes as a row of tabs and the selected tab's
// page in the page switcher.
Rectangle {
    id: page
    objectName: "shellPage"
    property string routeName: ""
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null

    readonly property var tabLabels: ({
        CalendarRoute: "Kalender", PatientsRoute: "Patienten", TherapistsRoute: "Therapeuten",
        InvoiceRoute: "Rechnungen", CommunicationRoute: "Nachrichten", StatisticsRoute: "Statistik",
        LeistungenRoute: "Leistungen", OfficeRoute: "Praxis", ProfileRoute: "Profil"
    })
    readonly property var tabs: router ? router.tabRouteNames : []
    readonly property int selectedIndex: router ? Math.max(0, tabs.indexOf(router.selectedTab)) : 0
    property int previousIndex: 0
    property int direction: 1

    color: ThemeHelpers.canvasColor

    onSelectedIndexChanged: {
        direction = selectedIndex >= previousIndex ? 1 : -1
        previousIndex = selectedIndex
    }

    Flickable {
        id: tabBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        contentWidth: tabRow.implicitWidth + 24
        flickableDirection: Flickable.HorizontalFlick
        clip: true
        Row {
            id: tabRow
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Repeater {
                model: page.tabs
                delegate: Rectangle {
                    required property string modelData
                    required property int index
                    readonly property bool selected: index === page.selectedIndex
                    objectName: "tab_" + modelData
                    height: 36
                    width: label.implicitWidth + 28
                    radius: 18
                    color: selected ? ThemeHelpers.primaryColor : "transparent"
                    TextTitleSmall {
                        id: label
                        anchors.centerIn: parent
                        text: page.tabLabels[parent.modelData] || parent.modelData
                    }
                    TapHandler { onTapped: Navigation.navigate(page, parent.modelData) }
                }
            }
        }
    }

    PageAnimationSwitcher {
        id: switcher
        objectName: "tabSwitcher"
        anchors { left: parent.left; right: parent.right; top: tabBar.bottom; bottom: parent.bottom }
        activeIndex: page.selectedIndex
        direction: page.direction
        pages: [tabPage, tabPage, tabPage, tabPage, tabPage, tabPage, tabPage, tabPage, tabPage]
    }

    Component {
        id: tabPage
        Item {
            property int pageIndex: 0
            PlaceholderPage {
                anchors.fill: parent
                routeName: page.tabs[parent.pageIndex] || ""
                color: "transparent"
            }
        }
    }
}
