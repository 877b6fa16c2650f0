import QtQuick
import QtTest
import Halvex
import HalvexTest

// The calendar screen on the shell's "Termine" tab of the running program, and F4 back to it.
Item {
    id: root
    width: 1600
    height: 1000

    TestSession { id: session }
    TestServices { id: services }
    TestKeys { id: keys }

    Component {
        id: appComponent
        AppRebirth { anchors.fill: parent; focus: true; child: Component { MovariApp {} } }
    }

    TestCase {
        name: "CalendarTab"
        when: windowShown

        function one(item, name) {
            if (!item.visible) return null
            if (item.objectName === name) return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = one(item.children[i], name)
                if (found) return found
            }
            return null
        }

        function test_termineTabShowsTheCalendarAndF4ComesBack() {
            services.setUpdateRequired(false)
            session.signIn(true)
            const rebirth = createTemporaryObject(appComponent, root)
            tryVerify(() => rebirth.item !== null && rebirth.item.router.depth > 0)
            const app = rebirth.item
            compare(app.router.selectedTab, "CalendarRoute")
            tryVerify(() => one(app, "calendarScreen") !== null)
            app.router.navigateTo("PatientsRoute")
            tryVerify(() => one(app, "calendarScreen") === null)
            app.forceActiveFocus()
            keys.press(app, Qt.Key_F4, false)
            tryCompare(app.router, "selectedTab", "CalendarRoute")
            tryVerify(() => one(app, "calendarScreen") !== null)
            session.signOut()
        }

    }
}
