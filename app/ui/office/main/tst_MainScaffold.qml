import QtQuick
import QtTest
import Halvex
import HalvexTest

// The main shell with its navigation views, offscreen; its view model reads fixture sources.
Item {
    id: top
    width: 1200
    height: 800

    TestServices { id: services }
    DialogLayer { anchors.fill: parent; z: 50 }

    readonly property var eight: [
        { type: "calendar", label: "Termine", icon: 0xEBCC }, { type: "patients", label: "Patienten", icon: 0xE6DA },
        { type: "therapists", label: "Therapeuten", icon: 0xE11E }, { type: "invoice", label: "Abrechnung", icon: 0xEF6E },
        { type: "communication", label: "Nachrichten", icon: 0xE159 }, { type: "statistics", label: "Statistik", icon: 0xE26B },
        { type: "office", label: "Praxis", icon: 0xE4B9 }, { type: "profile", label: "Profil", icon: 0xF0D3 }
    ]

    Component { id: railComponent; NavigationRail {} }
    Component { id: barComponent; BottomNavigationBar {} }
    Component { id: badgeComponent; NavigationBadge { width: 24; height: 24; Item { anchors.fill: parent } } }
    Component { id: sheetComponent; MoreNavigationSheet { anchors.fill: parent } }
    Component { id: shellComponent; MainScaffold { anchors.fill: parent } }
    Component { id: helpStub; Rectangle { width: 40; height: 40 } }

    TestCase {
        name: "MainScaffold"
        // The one-time hints of the help button stay away; they have their own tests.
        function initTestCase() { services.setHintsLocked(true) }
        when: windowShown

        function cleanup() { services.setShellFixture("") }

        function labelsOf(view) { return view.destinationLabels }

        function test_railFoldsWhatDoesNotFitIntoMehr() {
            // fits = ⌊(H − 165 − 32) / 90⌋: 647 → 5, 917 → 8.
            const rail = createTemporaryObject(railComponent, top, { height: 647, items: top.eight })
            compare(rail.fits, 5)
            compare(labelsOf(rail), ["Termine", "Patienten", "Therapeuten", "Abrechnung", "Mehr"])
            compare(rail.overflowItems.map(i => i.label), ["Nachrichten", "Statistik", "Praxis", "Profil"])
            rail.height = 917
            compare(labelsOf(rail).length, 8)
            rail.height = 300
            compare(labelsOf(rail), ["Termine", "Mehr"])
        }

        function test_mehrCarriesTheOverflowSumAndIsSelectedForAnOverflowTab() {
            const rail = createTemporaryObject(railComponent, top, {
                height: 647, items: top.eight, activeIndex: 6,
                badges: { communication: { tone: MainNavBadgeTone.Error, count: 2, hint: "" },
                          office: { tone: MainNavBadgeTone.Warning, count: -1, hint: "" } }
            })
            compare(rail.selectedDestination, 4)
            const more = findChild(rail, "railDestination_more")
            const pill = findChild(more, "badgePill")
            verify(pill.visible)
            compare(findChild(more, "badgePillText").text, "3")
            compare(Qt.colorEqual(pill.color, ThemeHelpers.error), true)
            let asked = null
            rail.moreRequested.connect((start, overflow) => asked = [start, overflow.length])
            mouseClick(more)
            compare(asked, [4, 4])
        }

        function test_badgesAreDotsPillsOrNinetyNinePlus_data() {
            return [
                { tag: "no count", count: -1, dot: true, text: "" },
                { tag: "zero", count: 0, dot: true, text: "" },
                { tag: "one", count: 1, dot: false, text: "1" },
                { tag: "hundred", count: 100, dot: false, text: "99+" },
            ]
        }
        function test_badgesAreDotsPillsOrNinetyNinePlus(data) {
            const b = createTemporaryObject(badgeComponent, top, { badge: { tone: MainNavBadgeTone.Error, count: data.count, hint: "" } })
            compare(findChild(b, "badgeDot").visible, data.dot)
            compare(findChild(b, "badgePill").visible, !data.dot)
            if (!data.dot) compare(findChild(b, "badgePillText").text, data.text)
            const none = createTemporaryObject(badgeComponent, top, { badge: null })
            verify(!findChild(none, "badgeDot").visible && !findChild(none, "badgePill").visible)
        }

        function test_theBarOverflowsBelow800AndMapsTapsToEqualCells() {
            const bar = createTemporaryObject(barComponent, top, { width: 799, height: 80, items: top.eight })
            compare(labelsOf(bar), ["Termine", "Patienten", "Therapeuten", "Abrechnung", "Mehr"])
            bar.width = 800
            compare(labelsOf(bar).length, 8)
            bar.items = top.eight.slice(0, 5)
            bar.width = 500
            compare(labelsOf(bar).length, 5)

            let tabs = []
            bar.activateTab.connect(i => tabs.push(i))
            const layer = findChild(bar, "barTapLayer")
            mouseClick(layer, 499, 20)   // the far right edge: the last cell
            mouseClick(layer, 150, 5)    // the second of five cells, between two icons
            compare(tabs, [4, 1])

            bar.items = top.eight
            bar.width = 600
            let more = null
            bar.moreRequested.connect((start, overflow) => more = start)
            mouseClick(layer, 599, 20)
            compare(more, 4)
            // Badges on the bar never show their hints.
            bar.badges = { calendar: { tone: MainNavBadgeTone.Error, count: 2, hint: "2 offene Terminanfragen" } }
            const badge = findChild(findChild(bar, "barDestination_calendar"), "navigationBadge")
            verify(!badge.hintEnabled)
        }

        function test_theSheetListsTheOverflowAndActivatesTheTappedTab() {
            const sheet = createTemporaryObject(sheetComponent, top, { activeIndex: 6 })
            sheet.open(4, top.eight.slice(4))
            verify(sheet.visible)
            const office = findChild(sheet, "moreRow_office")
            verify(office.selected)
            compare(findChild(office, "moreRowLabel").fontWeight, 600)
            compare(findChild(findChild(sheet, "moreRow_statistics"), "moreRowLabel").fontWeight, 400)
            let tab = -1
            sheet.activateTab.connect(i => tab = i)
            waitForRendering(sheet)
            const statistics = findChild(sheet, "moreRow_statistics")
            mouseClick(statistics, statistics.width / 2, statistics.height / 2)
            compare(tab, 5)
            verify(!sheet.visible)
        }

        // Escape closes "Mehr" as a tap beside it does; the next tap on the rail goes to its tab.
        function test_escapeClosesMehrAndTheNextRailTapCounts() {
            services.setShellFixture("admin")
            const shell = createTemporaryObject(shellComponent, top, { height: 600 })
            const rail = findChild(shell, "navigationRail")
            tryVerify(() => rail.visible && findChild(rail, "railDestination_more") !== null)
            waitForRendering(shell)
            mouseClick(findChild(rail, "railDestination_more"))
            tryVerify(() => shell.moreSheet.visible)
            keyClick(Qt.Key_Escape)
            verify(!shell.moreSheet.visible)
            const therapists = findChild(rail, "railDestination_therapists")
            mouseClick(therapists)
            tryCompare(shell, "activeIndex", 2)
        }

        function test_theShellFollowsTheRoleAndCountsBadges() {
            services.setShellFixture("admin")
            const shell = createTemporaryObject(shellComponent, top)
            compare(shell.items.length, 8)
            const badges = shell.vmState.navBadges
            compare(badges.invoice.count, 3)
            compare(badges.invoice.hint, "1 überfällige Rechnung · 2 Kontoeingänge ohne Zuordnung")
            compare(badges.patients.tone, MainNavBadgeTone.Warning)
            compare(badges.calendar.hint, "2 offene Terminanfragen · 1 Warteeintrag mit freiem Termin")
            // Landscape: the rail, no bar.
            verify(findChild(shell, "navigationRail").visible)
            compare(findChild(shell, "bottomNavigationBar"), null)

            services.setShellFixture("therapist")
            const therapist = createTemporaryObject(shellComponent, top)
            compare(therapist.items.map(i => i.label), ["Termine", "Patienten", "Therapeuten", "Profil"])
            compare(therapist.viewModel.tabRouterKey, "therapist-calendar-patients-therapists-profile")
        }

        // The shell made behind the login page: nobody is known, the rights are none. The person who signs in
        // gets the role's tabs and rail entries in the tab pages already made; a later change of role
        // builds them afresh.
        function test_thePersonSigningInKeepsThePagesMadeAhead_data() {
            const all = top.eight.map(i => i.label)
            const four = ["Termine", "Patienten", "Therapeuten", "Profil"]
            return [
                { tag: "admin", role: "admin", labels: all, next: "therapist" },
                { tag: "receptionist", role: "receptionist", labels: all, next: "admin" },
                { tag: "therapist", role: "therapist", labels: four, next: "admin" },
            ]
        }
        function test_thePersonSigningInKeepsThePagesMadeAhead(data) {
            services.setShellFixture("admin", false, false, false, true)
            const shell = createTemporaryObject(shellComponent, top, { readyAhead: true })
            compare(shell.items.map(i => i.label), ["Termine", "Patienten", "Therapeuten", "Profil"])
            const body = findChild(shell, "tabBody")
            const tabs = body.item
            const calendar = tabs.currentPage
            compare(calendar.objectName, "tabPage_calendar")
            tryCompare(shell.viewModel, "rootMenuTitle", "Termine")

            services.shellSignIn(data.role)
            compare(shell.items.map(i => i.label), data.labels)
            compare(findChild(shell, "navigationRail").items.length, data.labels.length)
            compare(body.item, tabs)
            compare(tabs.currentPage, calendar)
            compare(calendar.objectName, "tabPage_calendar")
            shell.openRoute()
            compare(tabs.currentPage, calendar)

            services.shellSignIn(data.next)
            verify(body.item !== tabs)
            compare(body.item.currentPage.objectName, "tabPage_calendar")
        }

        function test_pagesAreInsetExceptTheBackOfficeOnes() {
            services.setShellFixture("admin", false, false, true)
            const shell = createTemporaryObject(shellComponent, top)
            verify(findChild(shell, "connectionError").visible)
            const tabs = findChild(shell, "mainTabs")
            compare(tabs.currentPage.children[0].anchors.topMargin, 32)
            shell.activateTab(3)
            tryCompare(tabs, "switching", false)
            compare(tabs.currentPage.objectName, "tabPage_invoice")
            compare(tabs.currentPage.children[0].anchors.topMargin, 0)
            compare(shell.viewModel.rootMenuTitle, "Abrechnung")
        }

        function test_portraitShowsTheBarAndTheHelpSlotOnTheRightPages() {
            services.setShellFixture("admin", false, false)
            const shell = createTemporaryObject(shellComponent, top, { helpFloatingButton: helpStub })
            shell.anchors.fill = undefined
            shell.width = 500
            shell.height = 800
            verify(findChild(shell, "bottomNavigationBar").visible)
            verify(!findChild(shell, "navigationRail").visible)
            const slot = findChild(shell, "helpFloatingSlot")
            compare(slot.active, false)  // the calendar has its own
            shell.activateTab(4)
            compare(slot.active, true)
            shell.width = 1000
            compare(slot.active, false)  // landscape: the rail carries it
        }

        function test_whatsNewHoldsTheHintsBackWhileItsDialogIsOpen() {
            services.setShellFixture("admin", false, false)
            const shell = createTemporaryObject(shellComponent, top)
            const listener = findChild(shell, "whatsNewListener")
            const blocks = OneTimeHints.blockCount
            listener.present({ version: "1.0.52", sections: listener.model.sectionsBetween("1.0.51", "1.0.52") })
            compare(OneTimeHints.blockCount, blocks + 1)
            tryVerify(() => DialogHost.openCount > 0)
            DialogHost.dismissAll()
            tryCompare(OneTimeHints, "blockCount", blocks)
        }

        function test_lockingWarnsWithoutAPin() {
            services.setShellFixture("therapist", true, false)
            const shell = createTemporaryObject(shellComponent, top)
            const before = services.shellLockCount()
            compare(shell.vmState.navBadges.profile.hint, "Noch kein PIN vergeben")
            mouseClick(findChild(shell, "lockRailButton"))
            compare(services.shellLockCount(), before)
            services.setShellFixture("therapist", false, false)
            const other = createTemporaryObject(shellComponent, top)
            mouseClick(findChild(other, "lockRailButton"))
            compare(services.shellLockCount(), before + 1)
        }
    }
}
