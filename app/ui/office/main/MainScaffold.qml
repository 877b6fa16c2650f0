import QtQuick
import Halvex

// The main tab shell: the tab pages of the visible items with the page switcher, the rail (landscape)
// or the bottom bar (portrait), the offline and update banners, and the "Mehr" sheet. The view model
// owns every subscription; the views below only receive values.
Rectangle {
    id: page
    objectName: "mainScaffold"
    property string routeName: ""
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Made ahead behind the login page (the router view's pages made ahead): built with the router it
    // will be pushed by and the calendar tab, and opened when shown; the listeners that may show a
    // dialog wait for that.
    property bool readyAhead: false
    property AppRouter routerAhead: null
    property bool opened: !readyAhead
    readonly property AppRouter shellRouter: router ? router : routerAhead
    property MainScaffoldViewModel viewModel: MainScaffoldViewModel {}
    // System insets of the window (none on the desktop).
    property real topInset: 0
    property real bottomInset: 0
    // The help views' slots: the rail's help button and the floating one of portrait windows.
    property Component helpButton: Component { RailHelpButton {} }
    property Component helpFloatingButton: Component { HelpFloatingButton {} }

    readonly property var vmState: viewModel.state
    readonly property var items: viewModel.items
    // The pages: one per visible item, then the services catalogue (a tab without an item).
    readonly property var pageRoutes: items.map(i => i.route).concat(["LeistungenRoute"])
    readonly property var pageTypes: items.map(i => i.type).concat(["leistungen"])
    readonly property bool portrait: width <= height
    property int localIndex: 0
    readonly property int activeIndex: {
        // Behind the login page: the tab a sign-in shows.
        if (!opened) return Math.max(0, pageRoutes.indexOf("CalendarRoute"))
        if (!shellRouter) return localIndex
        const i = pageRoutes.indexOf(shellRouter.selectedTab)
        return i >= 0 ? i : 0
    }
    readonly property string activeType: pageTypes[activeIndex] || ""
    property int previousIndex: 0
    property int direction: 1
    readonly property Item moreSheet: sheet

    function activateTab(index) {
        if (index < 0 || index >= pageRoutes.length) return
        if (router) Navigation.navigate(page, pageRoutes[index])
        else localIndex = index
    }

    color: ThemeHelpers.canvasColor

    onActiveIndexChanged: {
        direction = activeIndex > previousIndex ? 1 : -1
        previousIndex = activeIndex
        viewModel.notifyActiveTab(activeIndex)
    }
    Component.onCompleted: {
        previousIndex = activeIndex
        viewModel.attachContext(page)
        Qt.callLater(() => { if (page.viewModel) page.viewModel.notifyActiveTab(page.activeIndex) })
    }
    Component.onDestruction: viewModel.dispose()
    function openRoute() {
        opened = true
        viewModel.sessionStarted()
        viewModel.notifyActiveTab(activeIndex)
    }

    NavigationRail {
        id: rail
        visible: !page.portrait
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        topInset: page.topInset
        bottomInset: page.bottomInset
        items: page.items
        badges: page.vmState.navBadges
        activeIndex: page.activeIndex
        heldAppointmentMailsCount: page.vmState.heldAppointmentMailsCount
        currentAccessNeedsPinSetup: page.vmState.currentAccessNeedsPinSetup
        helpButton: page.helpButton
        onActivateTab: index => page.activateTab(index)
        onMoreRequested: (start, overflow) => sheet.open(start, overflow)
        onLockRequested: page.viewModel.lockDevice()
    }

    // Made once the shell has a size and is portrait: a shell is created before it is laid out.
    Loader {
        id: bar
        // From the size itself: read through `portrait`, a change of width alone could show it stale.
        active: page.width > 0 && page.width <= page.height
        visible: page.portrait
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: item ? item.implicitHeight : 0
        sourceComponent: BottomNavigationBar {
            bottomInset: page.bottomInset
            items: page.items
            badges: page.vmState.navBadges
            activeIndex: page.activeIndex
            onActivateTab: index => page.activateTab(index)
            onMoreRequested: (start, overflow) => sheet.open(start, overflow)
        }
    }

    Item {
        id: pageArea
        objectName: "pageArea"
        anchors {
            left: page.portrait ? parent.left : rail.right
            right: parent.right
            top: parent.top
            topMargin: page.portrait ? page.topInset : 0
            bottom: page.portrait ? bar.top : parent.bottom
        }

        ConnectionError {
            id: offline
            visible: !page.vmState.online
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: visible ? implicitHeight : 0
        }
        UpdateAvailableBanner {
            id: banner
            anchors { left: parent.left; right: parent.right; top: offline.bottom }
        }

        // Built afresh when the role or the visible items change (the view model tells when: a shell made
        // before anyone was known keeps its pages when the first person arrives).
        Loader {
            id: body
            objectName: "tabBody"
            property int build: page.viewModel.tabBodyBuild
            anchors { left: parent.left; right: parent.right; top: banner.bottom; bottom: parent.bottom }
            onBuildChanged: { active = false; active = true }
            sourceComponent: PageAnimationSwitcher {
                objectName: "mainTabs"
                activeIndex: page.activeIndex
                direction: page.direction
                pages: page.pageRoutes.map(() => tabPage)
            }
        }

        Loader {
            objectName: "helpFloatingSlot"
            anchors { left: parent.left; bottom: parent.bottom; margins: 16 }
            active: page.portrait && page.helpFloatingButton !== null
                    && ["calendar", "patients", "therapists", "leistungen", "invoice"].indexOf(page.activeType) < 0
            sourceComponent: page.helpFloatingButton
        }
    }

    Component {
        id: tabPage
        Item {
            id: tab
            property int pageIndex: 0
            readonly property string type: page.pageTypes[pageIndex] || ""
            readonly property bool inset: ["invoice", "communication", "statistics", "leistungen", "office", "profile"]
                                          .indexOf(type) < 0
            objectName: "tabPage_" + type
            readonly property string routeName: page.pageRoutes[tab.pageIndex] || ""
            // The tab's own screen.
            readonly property url screenUrl: page.shellRouter ? page.shellRouter.tabPageUrl(routeName) : ""
            Loader {
                objectName: "tabScreen"
                active: tab.screenUrl.toString() !== ""
                anchors { fill: parent; topMargin: tab.inset ? 32 : 0 }
                source: tab.screenUrl
                onLoaded: {
                    // Only the screens that show their route or navigate through the router take them.
                    if ("routeName" in item) item.routeName = tab.routeName
                    if ("router" in item) item.router = page.shellRouter
                }
            }
        }
    }

    MoreNavigationSheet {
        id: sheet
        anchors.fill: parent
        badges: page.vmState.navBadges
        activeIndex: page.activeIndex
        onActivateTab: index => page.activateTab(index)
    }

    Loader {
        active: page.opened
        sourceComponent: UpdateNoticeListener {}
    }
    Loader {
        active: page.opened
        sourceComponent: WhatsNewListener { hintGate: OneTimeHints }
    }
}
