import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 800
    height: 600

    // The stack the pages live on: a real StackView, popped one page at a time.
    Item {
        id: nav
        anchors.fill: parent
        property alias depth: stack.depth
        function pop() { stack.pop() }
        StackView { id: stack; anchors.fill: parent }
    }

    // Reads and sets the process-wide trail.
    DetailTrail { id: probe }

    Component {
        id: detailPage
        DetailScreen { navigator: nav; title: "Seite"; body: Component { Item { height: 200 } } }
    }
    Component {
        id: longBody
        Column { Repeater { model: 20; Rectangle { width: 100; height: 100; color: "transparent" } } }
    }
    Component {
        id: stacked
        StackedDetailScreen {
            id: s
            property bool keep: false
            navigator: nav
            function escapeHandled() { return keep }
            detailBuilder: Component { DetailScreen { title: "Formular"; navigator: nav } }
        }
    }
    Component {
        id: fieldsBody
        Column {
            TextInput { objectName: "firstField"; width: 300; height: 40; text: "oben" }
            Repeater { model: 20; Rectangle { width: 100; height: 100; color: "transparent" } }
            TextInput { objectName: "lastField"; width: 300; height: 40; text: "unten" }
        }
    }
    // White blocks with black text: the most a scrolled page can show through the toolbar.
    Component {
        id: refusedFieldBody
        Column {
            Repeater { model: 20; Rectangle { width: 100; height: 100; color: "transparent" } }
            FieldText {
                objectName: "refusedField"
                width: 300
                label: "IBAN"
                controller: TextController { text: "DE89 3704 0044 0532 0130 01" }
                errorText: "Bitte eine gültige IBAN eingeben."
            }
        }
    }
    Component {
        id: contrastBody
        Column {
            Repeater {
                model: 12
                Rectangle { width: 768; height: 100; color: "white"
                    Text { anchors.centerIn: parent; text: "Lena Wagner ".repeat(6); font.pixelSize: 20; color: "black" } }
            }
        }
    }
    // A page whose values come later: its detail page counts its builds and the titles it was built with.
    property int builtPages: 0
    property var builtTitles: []
    Component {
        id: waitingStacked
        StackedDetailScreen {
            property string values: ""
            navigator: nav
            buildReady: values !== ""
            detailBuilder: Component {
                DetailScreen {
                    title: parent ? parent.parent.values : ""
                    navigator: nav
                    Component.onCompleted: {
                        root.builtPages++
                        root.builtTitles = root.builtTitles.concat([title])
                    }
                }
            }
        }
    }
    Component { id: tabView; Item {} }
    // A tab page that counts its builds.
    property int builtTabs: 0
    Component { id: countedTab; Item { Component.onCompleted: root.builtTabs++ } }
    Component { id: bottomBar; BarBottomBlurred { portrait: false } }
    Component { id: helpButton; Rectangle { objectName: "help"; width: 40; height: 40 } }
    Component { id: toolbar; ToolbarBlurred { title: "Titel" } }

    TestCase {
        name: "DetailScreen"
        when: windowShown

        function cleanup() {
            stack.clear()
            tryCompare(stack, "depth", 0)
            // Closed pages leave the trail.
            tryCompare(probe, "entryIds", [])
            probe.rootMenuTitle = ""
        }

        function push(props) {
            const page = stack.push(detailPage, props, StackView.Immediate)
            waitForRendering(page)
            return page
        }
        function labels(crumbs) { return crumbs.map(c => c.label) }

        function test_rootTitleAloneGivesTwoCrumbs() {
            const page = push({ title: "Rechnung 2026-014" })
            compare(page.trail.crumbs.length, 0)
            probe.rootMenuTitle = "Rechnungen"
            compare(labels(page.trail.crumbs), ["Rechnungen", "Rechnung 2026-014"])
            verify(!page.trail.crumbs[1].tappable)
            compare(page.contentTop, 88 + 32 + 26)
        }

        function test_trailOfThreePagesAndAMiddleCrumb() {
            probe.rootMenuTitle = "Patienten"
            push({ breadcrumbId: "patient_1", title: "Lena Wagner" })
            push({ breadcrumbId: "prescription_4", title: "Verordnung vom 02.03.", breadcrumbLabel: "Verordnung" })
            const third = push({ breadcrumbId: "appointment_9", title: "Termin" })
            tryCompare(third.trail, "registered", true)
            compare(probe.entryIds, ["patient_1", "prescription_4", "appointment_9"])
            compare(labels(third.trail.crumbs), ["Patienten", "Lena Wagner", "Verordnung", "Termin"])
            // Tapping the patient's crumb closes the two pages above it.
            const crumb = findChild(third, "crumb1")
            verify(crumb)
            mouseClick(crumb)
            tryCompare(stack, "depth", 1)
            tryCompare(probe, "entryIds", ["patient_1"])
        }

        function test_rootCrumbReturnsToTheFirstPage() {
            probe.rootMenuTitle = "Patienten"
            push({ breadcrumbId: "patient_1", title: "Lena Wagner" })
            const second = push({ breadcrumbId: "prescription_4", title: "Verordnung" })
            tryCompare(second.trail, "registered", true)
            second.trail.tapCrumb(0)
            tryCompare(stack, "depth", 1)
        }

        function test_openingAPageAlreadyInTheTrailReturnsToIt() {
            const first = push({ breadcrumbId: "patient_1", title: "Lena Wagner" })
            push({ breadcrumbId: "prescription_4", title: "Verordnung" })
            const again = push({ breadcrumbId: "patient_1", title: "Lena Wagner" })
            tryCompare(stack, "depth", 1)
            compare(stack.currentItem, first)
            tryCompare(probe, "entryIds", ["patient_1"])
            verify(first.trail.registered)
        }

        function test_changedIdOrLabelRegistersAgain() {
            const page = push({ breadcrumbId: "therapist_null", title: "Neuer Therapeut" })
            tryCompare(page.trail, "registered", true)
            page.breadcrumbId = "therapist_12"
            compare(probe.entryIds, ["therapist_12"])
            page.title = "Jonas Becker"
            compare(probe.entryIds, ["therapist_12"])
            const other = push({ title: "Abwesenheit", breadcrumbId: "absence_1" })
            tryCompare(other.trail, "registered", true)
            compare(labels(other.trail.crumbs), ["Jonas Becker", "Abwesenheit"])
        }

        function test_escapeClosesUnlessThePageKeepsIt() {
            push({ title: "Liste" })
            const closing = stack.push(stacked, {}, StackView.Immediate)
            waitForRendering(closing)
            tryVerify(() => closing.activeFocus)
            keyPress(Qt.Key_Escape)
            tryCompare(stack, "depth", 1)

            const keeping = stack.push(stacked, { keep: true }, StackView.Immediate)
            waitForRendering(keeping)
            tryVerify(() => keeping.activeFocus)
            keyPress(Qt.Key_Escape)
            wait(50)
            compare(stack.depth, 2)
            // Another key passes on.
            keyPress(Qt.Key_A)
            compare(stack.depth, 2)
        }

        // A page that waits for its values builds its detail page once, with them, not first empty.
        function test_aWaitingPageIsBuiltOnceWithItsValues() {
            root.builtPages = 0
            root.builtTitles = []
            const page = stack.push(waitingStacked, {}, StackView.Immediate)
            waitForRendering(page)
            compare(root.builtPages, 0)
            verify(page.page === null)
            page.values = "Lena Wagner"
            tryVerify(() => page.page !== null)
            compare(root.builtPages, 1)
            compare(root.builtTitles, ["Lena Wagner"])
            compare(page.page.title, "Lena Wagner")
        }

        function test_initialTabIsClamped() {
            const page = push({ title: "Patient", tabs: [{ label: "A" }, { label: "B" }, { label: "C" }],
                                tabViews: [tabView, tabView, tabView], initialTabIndex: 7 })
            compare(page.selection.index, 2)
            // Tabs without views show the page without tabs.
            const plain = push({ title: "Patient", tabs: [{ label: "A" }] })
            verify(!plain.hasTabs)
        }

        // On demand a tab's page is built when the tab is first shown and kept when another is shown, the
        // first one after the page's first frame (which holds the toolbar alone); otherwise all are built
        // with the page.
        function test_tabPagesAreBuiltWhenFirstShownAndKept() {
            const tabs = [{ label: "A" }, { label: "B" }, { label: "C" }]
            root.builtTabs = 0
            push({ title: "Patient", tabs: tabs, tabViews: [countedTab, countedTab, countedTab] })
            compare(root.builtTabs, 3)
            root.builtTabs = 0
            const page = stack.push(detailPage, { title: "Patient", tabs: tabs,
                                                  tabViews: [countedTab, countedTab, countedTab], tabsOnDemand: true },
                                    StackView.Immediate)
            compare(root.builtTabs, 0)
            waitForRendering(page)
            const toolbar = findChild(page, "detailToolbar")
            verify(toolbar.visible && toolbar.title === "Patient")
            tryCompare(root, "builtTabs", 1)
            page.selection.select(2)
            tryCompare(root, "builtTabs", 2)
            page.selection.select(0)
            tryCompare(page.selection, "animating", false)
            wait(350)
            compare(root.builtTabs, 2)
            page.selection.select(2)
            wait(350)
            compare(root.builtTabs, 2)
        }

        function test_wideTabLabelsScrollAndLimitTheTitle() {
            const labels5 = ["Stammdaten und Kontakt", "Verordnungen und Rezepte", "Termine und Serien",
                             "Dokumente und Bilder", "E-Mails und Briefe"]
            const page = push({ title: "Lena Wagner", tabs: labels5.map(l => ({ label: l })),
                                tabViews: labels5.map(() => tabView), screenWidth: 800, portrait: false })
            verify(page.tabsInToolbar)
            verify(page.toolbarTabsScrollable)
            compare(page.titleMaxWidth, 320)
            compare(page.contentTop, 96 + 32)
            const narrow = push({ title: "Lena Wagner", tabs: [{ label: "A" }, { label: "B" }],
                                  tabViews: [tabView, tabView], screenWidth: 800, portrait: false })
            verify(!narrow.toolbarTabsScrollable)
            // In portrait the tabs have a bar of their own.
            const upright = push({ title: "Lena Wagner", tabs: [{ label: "A" }, { label: "B" }],
                                   tabViews: [tabView, tabView], portrait: true })
            verify(!upright.tabsInToolbar)
            compare(upright.contentTop, 72 + 32)
        }

        // Only the bar that is shown holds tab buttons; turning the page moves them to the other bar.
        function test_onlyTheShownTabBarHoldsItsTabs() {
            const page = push({ title: "Lena Wagner", tabs: [{ label: "Stammdaten" }, { label: "Rezepte" }, { label: "Termine" }],
                                tabViews: [tabView, tabView, tabView], screenWidth: 800, portrait: false })
            const toolbarBar = findChild(page, "toolbarTabBar")
            const tabsIn = bar => {
                let n = 0
                const walk = item => {
                    if (item.objectName.startsWith("detailTab")) ++n
                    for (let i = 0; i < item.children.length; ++i) walk(item.children[i])
                }
                walk(bar)
                return n
            }
            verify(page.tabsInToolbar)
            compare(tabsIn(toolbarBar), 3)
            compare(tabsIn(findChild(page, "portraitTabBar")), 0)
            page.portrait = true
            verify(!page.tabsInToolbar)
            compare(tabsIn(toolbarBar), 0)
            compare(tabsIn(findChild(page, "portraitTabBar")), 3)
            verify(findChild(findChild(page, "portraitTabBar"), "detailTab2").modelData.label === "Termine")
        }

        function test_backButtonsByOrientation() {
            const data = [
                { portrait: true, hide: false, bottom: true, top: false },
                { portrait: false, hide: false, bottom: false, top: true },
                { portrait: true, hide: true, bottom: false, top: false },
            ]
            for (const d of data) {
                const page = push({ title: "Seite", portrait: d.portrait, hideBackButton: d.hide })
                const bottom = findChild(page, "bottomBackButton")
                compare(bottom.visible, d.bottom, JSON.stringify(d))
                const top = findChild(findChild(page, "centredTitleBar"), "toolbarBackButton")
                compare(top.visible, d.top, JSON.stringify(d))
            }
            // With a title view the toolbar keeps its back button in portrait.
            const t = createTemporaryObject(toolbar, root, { portrait: true, titleWidget: tabView })
            verify(t.showsBackButton)
        }

        function test_scrollToEndButton() {
            const fits = push({ title: "Kurz", showScrollToBottom: true })
            wait(50)
            verify(!fits.scrollToBottomVisible)
            const tall = push({ title: "Lang", showScrollToBottom: true, body: longBody })
            tryVerify(() => tall.scrollToBottomVisible)
            tall.scrollView.contentY = tall.scrollView.maxScroll - 20
            tryVerify(() => !tall.scrollToBottomVisible)
        }

        // A field that takes the focus comes out from under the bottom bar and the toolbar.
        function test_aFocusedFieldIsScrolledClearOfTheBars() {
            const page = push({ title: "Formular", body: fieldsBody, primaryActionLabel: "Weiter", primaryAction: () => {} })
            waitForRendering(page)
            const bar = findChild(page, "detailBottomBar")
            verify(bar.height > 0)
            const last = findChild(page, "lastField")
            last.forceActiveFocus()
            const lastY = () => last.mapToItem(page, 0, 0).y
            tryVerify(() => lastY() + last.height <= page.height - bar.height && lastY() >= page.contentTop)
            const first = findChild(page, "firstField")
            first.forceActiveFocus()
            tryVerify(() => first.mapToItem(page, 0, 0).y >= page.contentTop)
            compare(page.scrollView.contentY, 0)
        }

        // A refused field that takes the focus shows its message too above the bottom bar.
        function test_aFocusedFieldsMessageIsScrolledClearOfTheBottomBar() {
            const page = push({ title: "Formular", body: refusedFieldBody, primaryActionLabel: "Speichern", primaryAction: () => {} })
            waitForRendering(page)
            const bar = findChild(page, "detailBottomBar")
            const field = findChild(page, "refusedField")
            verify(field.height > 60, "the message adds to the field")
            field.focusInput()
            tryVerify(() => page.scrollView.contentY > 0)
            wait(50)
            const bottom = field.mapToItem(page, 0, field.height).y
            verify(bottom <= page.height - bar.height + 0.5, "the field ends at " + bottom + ", the bar begins at " + (page.height - bar.height))
            // A message that appears after the focus is revealed too.
            page.forceActiveFocus()
            page.scrollView.contentY = 0
            field.errorText = ""
            field.focusInput()
            tryVerify(() => page.scrollView.contentY > 0)
            wait(50)
            field.errorText = "Bitte eine gültige IBAN eingeben. Die Prüfsumme stimmt nicht."
            tryVerify(() => field.mapToItem(page, 0, field.height).y <= page.height - bar.height + 0.5, 10000,
                      "the message that came later lies under the bar")
        }

        function test_compactBottomBar_data() {
            return [
                { tag: "long label with icon turns compact", props: { primaryActionLabel: "Alle Änderungen jetzt speichern und schließen",
                  primaryActionIcon: Icons.Save, primaryAction: () => {} }, width: 360, screen: 900, compact: true, icon: true },
                { tag: "without icon stays the filled button", props: { primaryActionLabel: "Alle Änderungen jetzt speichern und schließen",
                  primaryAction: () => {} }, width: 360, screen: 900, compact: true, icon: false },
                { tag: "room enough", props: { primaryActionLabel: "Speichern", primaryActionIcon: Icons.Save, primaryAction: () => {} },
                  width: 700, screen: 900, compact: false, icon: false },
                { tag: "third and fourth labelled below 600", props: { primaryActionLabel: "OK", primaryActionIcon: Icons.Save,
                  action3Label: "A", action3Icon: Icons.Info, action4Label: "B", action4Icon: Icons.Info }, width: 1000, screen: 599,
                  compact: true, icon: true },
                { tag: "third and fourth labelled at 600", props: { primaryActionLabel: "OK", primaryActionIcon: Icons.Save,
                  action3Label: "A", action3Icon: Icons.Info, action4Label: "B", action4Icon: Icons.Info }, width: 1000, screen: 600,
                  compact: false, icon: false },
            ]
        }
        function test_compactBottomBar(data) {
            const props = Object.assign({ screenWidth: data.screen }, data.props)
            const bar = createTemporaryObject(bottomBar, root, props)
            bar.width = data.width
            verify(bar.barShown)
            compare(bar.compact, data.compact)
            compare(findChild(bar, "primaryActionIcon").visible, data.icon)
            compare(findChild(bar, "primaryActionGap").visible, data.icon)
            compare(findChild(bar, "primaryActionButton").visible, !data.icon)
        }

        function test_emptyBottomBarLeavesTheHelpButton() {
            const bar = createTemporaryObject(bottomBar, root, { helpButton: helpButton, action1Label: "Vorschau", action1Icon: Icons.Info })
            verify(!bar.barShown)
            verify(!findChild(bar, "bottomBar").visible)
            verify(findChild(bar, "floatingHelpButton").item)
            const withBack = createTemporaryObject(bottomBar, root, { portrait: true })
            verify(withBack.barShown)
        }
    
        // Over scrolled content the toolbar is its colour at alpha 230 over that content blurred: no
        // toolbar pixel differs from the bar colour by more than the content's 10 % share, and no text
        // edge shows sharp through it (on every renderer).
        function test_scrolledContentShowsThroughTheToolbarOnlyByItsAlpha() {
            const page = push({ title: "Verordnung", body: contrastBody, showBackgroundImage: false })
            const scroll = findChild(page, "detailScroll")
            // The first line of text in the middle of the bar's top padding, which holds none of its own texts.
            scroll.contentY = findChild(page, "detailBody").y + 50 - 16
            waitForRendering(page)
            const bar = findChild(page, "detailToolbar")
            const image = grabImage(page)
            const c = bar.resolvedColor
            const share = 1 - 230 / 255
            let worst = 0
            let sharpest = 0
            for (let y = 2; y < bar.topPadding - 2; y += 2)
                for (let x = 24; x < page.width - 24; ++x) {
                    const p = image.pixel(x, y)
                    const q = image.pixel(x + 1, y)
                    worst = Math.max(worst, Math.abs(p.r - c.r), Math.abs(p.g - c.g), Math.abs(p.b - c.b))
                    sharpest = Math.max(sharpest, Math.abs(p.r - q.r), Math.abs(p.g - q.g), Math.abs(p.b - q.b))
                }
            verify(worst <= share + 0.02, "a toolbar pixel is off by " + worst.toFixed(3))
            verify(sharpest <= share / 2, "neighbouring toolbar pixels differ by " + sharpest.toFixed(3))
        }
    }
}
