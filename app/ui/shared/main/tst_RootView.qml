import QtQuick
import QtTest
import Halvex
import HalvexTest

// The root view with its router, key handling and rebirth, offscreen.
Item {
    id: top
    width: 1000
    height: 700

    TestSession { id: session }
    TestKeys { id: keys }
    TestServices { id: services }

    // Over the root view, as the window has it.
    DialogLayer { z: 10 }

    Component {
        id: rootComponent
        AppRebirth {
            anchors.fill: parent
            focus: true
            child: Component { MovariApp {} }
        }
    }

    TestCase {
        name: "RootView"
        when: windowShown

        property var rebirth: null
        readonly property var app: rebirth ? rebirth.item : null
        readonly property var router: app ? app.router : null

        function init() {
            services.setUpdateRequired(false)
            session.signIn(true)
            rebirth = createTemporaryObject(rootComponent, top)
            tryVerify(() => app !== null && router.depth > 0)
            app.forceActiveFocus()
        }

        function cleanup() { DialogHost.dismissAll() }

        function visiblePage() { return app.routerView.currentItem }

        function test_startShowsTheShellOnItsCalendarTab() {
            compare(router.stackRouteNames, ["MainScaffold"])
            compare(router.selectedTab, "CalendarRoute")
            tryVerify(() => visiblePage() && visiblePage().objectName === "mainScaffold")
        }

        function test_withoutASessionTheLoginPageIsTheOnlyPage() {
            session.signOut()
            AppValues.requestAppRebirth()
            tryVerify(() => app && router.topRouteName === "LoginRoute")
            compare(router.depth, 1)
            tryVerify(() => visiblePage() && visiblePage().routeName === "LoginRoute")
            compare(visiblePage().objectName, "loginScreen")
        }

        function test_f4AndF5OpenCalendarAndPatientsOnKeyDownOnly() {
            router.navigateTo("WaitlistRoute")
            compare(router.depth, 2)
            const before = AppValues.calendarTodayRequest
            keys.press(app, Qt.Key_F5, true)
            compare(router.depth, 2, "a repeated key is ignored")
            keys.press(app, Qt.Key_F5, false)
            tryCompare(router, "depth", 1)
            compare(router.selectedTab, "PatientsRoute")
            keys.press(app, Qt.Key_F4, false)
            tryCompare(router, "selectedTab", "CalendarRoute")
            compare(AppValues.calendarTodayRequest, before + 1)
            // F4 on the calendar keeps it and jumps to today again.
            keys.press(app, Qt.Key_F4, false)
            tryCompare(AppValues, "calendarTodayRequest", before + 2)
            compare(router.stackRouteNames, ["MainScaffold"])
        }

        // Keys typed into the window, as a person types them: they reach the root view also when the
        // control that held the focus went away (a closed dialog), and on whatever destination is shown.
        function test_keysTypedIntoTheWindowReachTheRootViewWhenNothingElseHoldsTheFocus() {
            const field = createTemporaryQmlObject("import QtQuick; TextInput { width: 40; height: 20 }", top)
            field.forceActiveFocus()
            verify(field.activeFocus)
            field.destroy()
            // The root view takes the focus back once the field is gone.
            tryVerify(() => app.activeFocus)
            const cases = [
                { key: Qt.Key_F5, from: "CalendarRoute", tab: "PatientsRoute" },
                { key: Qt.Key_F4, from: "PatientsRoute", tab: "CalendarRoute" },
                { key: Qt.Key_F5, from: "InvoiceRoute", tab: "PatientsRoute" },
                { key: Qt.Key_F4, from: "WaitlistRoute", tab: "CalendarRoute" },
            ]
            for (const c of cases) {
                router.navigateTo(c.from)
                tryVerify(() => router.selectedTab === c.from || router.topRouteName === c.from, 10000, c.from)
                keyClick(c.key)
                tryCompare(router, "selectedTab", c.tab, 10000, c.from)
                compare(router.stackRouteNames, ["MainScaffold"], c.from)
            }
        }

        function test_unsavedChangesKeepTheScreen() {
            router.navigateTo("WaitlistRoute")
            services.setUnsavedChanges(true)
            keys.press(app, Qt.Key_F5, false)
            wait(50)
            compare(router.depth, 2, "the user keeps editing")
            services.setUnsavedChanges(false)
            keys.press(app, Qt.Key_F5, false)
            tryCompare(router, "depth", 1)
        }

        function test_escapeGoesBackOneStepWhenItCan() {
            router.navigateTo("WaitlistRoute")
            router.navigateTo("AppointmentRequestsRoute")
            keys.press(app, Qt.Key_Escape, false)
            tryCompare(router, "depth", 2)
            tryVerify(() => visiblePage().routeName === "WaitlistRoute")
            keys.press(app, Qt.Key_Escape, false)
            keys.press(app, Qt.Key_Escape, false)
            tryCompare(router, "depth", 1)
            compare(router.topRouteName, "MainScaffold")
        }

        function test_escapeClosesTheDateDialogAndTheWizardStays() {
            router.navigateTo("PatientWizardRoute")
            tryVerify(() => visiblePage() && visiblePage().objectName === "patientWizardScreen")
            const wizard = visiblePage()
            let date = null
            tryVerify(() => findChild(wizard, "wizardMoreFieldsToggle") !== null)
            wizard.vm.toggleMoreFields()
            tryVerify(() => (date = findChild(wizard, "wizardBirthDate")) !== null && date.visible)
            date.forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryCompare(DialogHost, "openCount", 1)
            // Tab walks the date dialog only.
            for (let i = 0; i < 4; ++i) {
                keyClick(Qt.Key_Tab)
                let inside = false
                for (let p = top.Window.activeFocusItem; p; p = p.parent) inside = inside || p.objectName === "themedDatePicker"
                verify(inside, "Tab " + (i + 1) + " left the date dialog for " + top.Window.activeFocusItem)
            }
            keys.press(app, Qt.Key_Escape, false)
            tryCompare(DialogHost, "openCount", 0)
            compare(router.topRouteName, "PatientWizardRoute")
            keys.press(app, Qt.Key_Escape, false)
            wait(100)
            compare(router.topRouteName, "PatientWizardRoute")
            compare(visiblePage(), wizard)
        }

        function test_keysDoNotReachThePagesBelowTheUpdateScreen() {
            router.navigateTo("WaitlistRoute")
            services.setUpdateRequired(true)
            tryVerify(() => app.covered)
            keys.press(app, Qt.Key_Escape, false)
            keys.press(app, Qt.Key_F5, false)
            wait(50)
            compare(router.stackRouteNames, ["MainScaffold", "WaitlistRoute"])
            services.setUpdateRequired(false)
            tryVerify(() => !app.covered)
            keys.press(app, Qt.Key_Escape, false)
            tryCompare(router, "depth", 1)
        }

        function test_rebirthBuildsTheTreeTwiceWithANewRouter() {
            const keysSeen = []
            const conn = () => keysSeen.push(rebirth.key)
            rebirth.keyChanged.connect(conn)
            const start = AppValues.appRebirthRequest
            const oldRouter = router
            router.navigateTo("WaitlistRoute")
            AppValues.requestAppRebirth()
            compare(AppValues.appRebirthRequest, start + 1)
            tryCompare(AppValues, "appRebirthRequest", start + 2)
            compare(keysSeen, ["app-rebirth-" + (start + 1), "app-rebirth-" + (start + 2)])
            tryVerify(() => router !== null && router.depth === 1)
            verify(router !== oldRouter)
            compare(router.stackRouteNames, ["MainScaffold"], "navigation starts again at the initial route")
            rebirth.keyChanged.disconnect(conn)
        }

        function test_aPageFindsItsRouterAndIsClosedWithAValue() {
            let closedWith = "nicht geschlossen"
            const shell = visiblePage()
            Navigation.pushRoute(shell, "WaitlistRoute", value => closedWith = value)
            tryVerify(() => visiblePage().routeName === "WaitlistRoute")
            compare(visiblePage().router, router)
            router.pop("übernommen")
            tryCompare(router, "depth", 1)
            tryVerify(() => closedWith === "übernommen")
            // A route that needs its record is refused without a page.
            Navigation.navigate(shell, "ComplaintsRoute")
            compare(router.depth, 1)
            // The back button of a page pops once through the router.
            Navigation.navigate(shell, "PrivacyRoute")
            tryVerify(() => visiblePage().routeName === "PrivacyRoute")
            Navigation.popOnce(visiblePage())
            tryCompare(router, "depth", 1)
        }

        function test_tabsSwitchWithASlide() {
            const shell = visiblePage()
            const switcher = findChild(shell, "mainTabs")
            verify(switcher)
            router.navigateTo("InvoiceRoute")
            verify(switcher.switching)
            tryCompare(switcher, "switching", false)
            compare(switcher.currentPage.routeName, "InvoiceRoute")
        }

        function test_theSyncCardShowsWhileALoadRuns() {
            // Registered after the root view was built: a new tree sees it.
            services.setSyncActive(true)
            AppValues.requestAppRebirth()
            tryVerify(() => app && findChild(app, "syncCard") && findChild(app, "syncCard").visible)
            services.setSyncActive(false)
            tryVerify(() => !findChild(app, "syncCard").visible)
        }
    }
}
