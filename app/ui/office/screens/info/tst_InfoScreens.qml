import QtQuick
import QtTest
import Halvex
import HalvexTest

// The information screens as the router opens them: detail pages with their title, a loaded body and
// a back button that returns to the shell.
Item {
    id: top
    width: 1000
    height: 700

    TestSession { id: session }
    TestKeys { id: keys }
    TestServices { id: services }

    Component {
        id: rootComponent
        AppRebirth {
            anchors.fill: parent
            focus: true
            child: Component { MovariApp {} }
        }
    }

    TestCase {
        name: "InfoScreens"
        when: windowShown

        property var rebirth: null
        readonly property var app: rebirth ? rebirth.item : null
        readonly property var router: app ? app.router : null

        function init() {
            services.setUpdateRequired(false)
            session.signIn(true)
            rebirth = createTemporaryObject(rootComponent, top)
            tryVerify(() => app !== null && router.depth > 0)
        }

        function page() { return app.routerView.currentItem }
        function body(p) { return findChild(p, "detailBody").item }
        function toolbarBack(p) { return findChild(findChild(p, "centredTitleBar"), "toolbarBackButton") }

        // The top page once the stack's transition is over (input waits for it).
        function settled() {
            tryVerify(() => !app.routerView.busy, 5000)
            const p = page()
            waitForRendering(p)
            return p
        }
        function open(route, objectName) {
            router.navigateTo(route)
            tryVerify(() => page() && page().objectName === objectName, 5000, route)
            return settled()
        }

        function test_screenIsADetailPage_data() {
            return [
                { tag: "privacy", route: "PrivacyRoute", name: "privacyScreen", title: "Datenschutzerklärung" },
                { tag: "terms", route: "TermsRoute", name: "termsScreen", title: "Nutzungsbedingungen" },
                { tag: "licences", route: "LicensesRoute", name: "licensesScreen", title: "Lizenzen" },
                { tag: "style guide", route: "StyleGuideRoute", name: "styleGuideScreen", title: "Style Guide" },
            ]
        }
        function test_screenIsADetailPage(data) {
            const p = open(data.route, data.name)
            compare(findChild(p, "toolbarTitle").text, data.title)
            // The body sits below the toolbar and is longer than the window: the page scrolls.
            const b = body(p)
            verify(b)
            tryVerify(() => b.height > 0)
            verify(b.mapToItem(p, 0, 0).y >= p.contentTop)
            tryVerify(() => p.scrollView.maxScroll > 0, 5000)
            // The toolbar's back button closes the page.
            const back = toolbarBack(p)
            verify(back.visible)
            mouseClick(back)
            tryCompare(router, "topRouteName", "MainScaffold")
        }

        function test_licenceRowOpensThePackagePage() {
            const list = open("LicensesRoute", "licensesScreen")
            tryVerify(() => findChild(list, "licenseRow_Qt Core") !== null, 5000)
            verify(findChild(list, "licensesHeader").visible, "the column header shows in landscape")
            // The row may lie below the fold: scrolled to the top of the view first.
            const row = findChild(list, "licenseRow_Qt Core")
            const scroll = list.scrollView
            scroll.contentY = Math.min(scroll.maxScroll, row.mapToItem(scroll.contentItem, 0, 0).y)
            waitForRendering(list)
            mouseClick(row)
            tryVerify(() => page().objectName === "licenseScreen", 5000)
            const licence = settled()
            compare(licence.packageName, "Qt Core")
            verify(licence.blocks.length > 0)
            tryVerify(() => findChild(licence, "licenseParagraph") !== null)
            verify(findChild(licence, "licenseParagraph").text.indexOf("Qt Company") >= 0)
            // The trail leads back through the list.
            tryVerify(() => licence.trail.crumbs.length >= 2)
            const crumbs = licence.trail.crumbs.map(c => c.label)
            compare(crumbs.slice(-2), ["Lizenzen", "Lizenz"])
            mouseClick(toolbarBack(licence))
            tryVerify(() => page() === list)
        }

        function test_styleGuideShowsTheKitsComponents() {
            const p = open("StyleGuideRoute", "styleGuideScreen")
            compare(p.screenKey, "style_guide")
            for (const name of ["sampleSectionDark", "sampleSectionLight", "sampleSectionTinted", "sampleReadField",
                                "sampleReadFieldEmpty", "sampleTabBar", "sampleBottomBar"])
                verify(findChild(p, name) !== null, name)
            const filled = findChild(p, "sampleReadField")
            verify(findChild(filled, "readFieldValue").visible)
            verify(findChild(findChild(p, "sampleReadFieldEmpty"), "readFieldPlaceholder").visible)
            // The sample tab bar selects a tapped tab.
            const tabs = findChild(p, "sampleTabBar")
            p.scrollView.contentY = Math.min(p.scrollView.maxScroll, tabs.mapToItem(p.scrollView.contentItem, 0, 0).y - 200)
            waitForRendering(p)
            mouseClick(findChild(tabs, "detailTab2"))
            tryCompare(tabs, "selectedIndex", 2)
            verify(findChild(findChild(p, "sampleBottomBar"), "primaryActionButton").visible)
        }
    }
}
