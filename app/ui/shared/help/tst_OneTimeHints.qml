import QtQuick
import QtTest
import Halvex
import HalvexTest

// One-time hints in a real window: one at a time, waiting for locks, loads, dialogs and the gate.
Item {
    id: top
    width: 1000
    height: 700

    TestServices { id: services }
    DialogLayer {}

    Component {
        id: hintComponent
        OneTimeHint {
            x: 100
            y: 100
            title: "Titel"
            text: "Erklärung"
            Rectangle { width: 40; height: 40; color: "teal" }
        }
    }

    // What lies under a hint's dimmed layer: the navigation rail with a destination (a tap handler, as
    // the rail's) and, on the page, a button (a mouse area).
    Component {
        id: beneathComponent
        Item {
            anchors.fill: parent
            signal tapped()
            signal pressedOnce()
            Rectangle {
                objectName: "navigationRail"
                x: 0; y: 300; width: 96; height: 400
                Rectangle {
                    objectName: "tapTarget"
                    x: 20; y: 100; width: 60; height: 60
                    TapHandler { onTapped: parent.parent.parent.tapped() }
                }
            }
            Rectangle {
                objectName: "pressTarget"
                x: 200; y: 500; width: 60; height: 60
                MouseArea { anchors.fill: parent; onClicked: parent.parent.pressedOnce() }
            }
        }
    }

    // The application's blocking overlays, the way the root view stacks them.
    Component {
        id: overlaysComponent
        ForceUpdateOverlay {
            anchors.fill: parent
            ImportModeOverlay {
                anchors.fill: parent
                OnboardingOverlay { anchors.fill: parent }
            }
        }
    }

    TestCase {
        name: "OneTimeHints"
        when: windowShown

        function layers() {
            const found = []
            const items = top.parent.children
            for (let i = 0; i < items.length; ++i) if (items[i].objectName === "hintLayer") found.push(items[i])
            return found
        }
        function hint(id, props) {
            const p = props || {}
            p.hintId = id
            return createTemporaryObject(hintComponent, top, p)
        }
        function understood() {
            const l = layers()
            verify(l.length === 1)
            const ok = findChild(l[0], "hintUnderstood")
            mouseClick(ok)
        }

        function init() {
            services.setHintsLocked(false)
            services.setSyncActive(false)
            DialogHost.dismissAll()
            let done = false
            OneTimeHints.resetAll().then(() => done = true)
            tryVerify(() => done)
        }
        function cleanup() {
            services.setUpdateRequired(false)
            services.setImportRunning(false)
            while (OneTimeHints.blockCount > 0) OneTimeHints.release()
        }

        function test_twoHintsShowOneAfterTheOther() {
            const a = hint("a_" + Math.random())
            const b = hint("b_" + Math.random(), { x: 600 })
            tryVerify(() => a.shown || b.shown)
            wait(100)
            verify(!(a.shown && b.shown))
            compare(layers().length, 1)
            const first = a.shown ? a : b
            const second = a.shown ? b : a
            // The bubble itself is drawn, not only its pointer.
            const box = findChild(layers()[0], "hintBox")
            waitForRendering(box)
            const inside = box.mapToItem(null, 6, box.height / 2)
            compare(grabImage(box.Window.contentItem).pixel(inside.x, inside.y), ThemeHelpers.primaryColor)
            understood()
            tryVerify(() => second.shown)
            verify(!first.shown)  // marked when shown: it stays away
            compare(layers().length, 1)
        }

        // A tap beside the bubble dismisses the hint; over the navigation it reaches the navigation too, so
        // a second hint that came up right after the first does not swallow the click meant for the rail.
        // On the page the tap only dismisses.
        function test_aTapOnTheDimmedLayerOverTheNavigationDismissesAndReachesIt() {
            let taps = 0
            let pressed = 0
            const targets = createTemporaryObject(beneathComponent, top)
            targets.tapped.connect(() => taps++)
            targets.pressedOnce.connect(() => pressed++)
            const a = hint("first_" + Math.random())
            const b = hint("second_" + Math.random(), { x: 600 })
            tryVerify(() => a.shown || b.shown)
            understood()
            tryVerify(() => a.shown || b.shown)
            const next = a.shown ? a : b
            mouseClick(findChild(targets, "tapTarget"))
            verify(!next.shown)
            compare(taps, 1)
            tryVerify(() => layers().length === 0)

            const again = hint("again_" + Math.random(), { markSeenWhenShown: false })
            tryVerify(() => again.shown)
            mouseClick(findChild(targets, "pressTarget"))
            compare(pressed, 0)
            again.hintEnabled = false
            tryVerify(() => layers().length === 0)
            mouseClick(findChild(targets, "pressTarget"))
            compare(pressed, 1)
            compare(taps, 1)
        }

        function test_aDismissedHintThatIsNotMarkedComesBack() {
            let dismissed = 0
            const h = hint("bulk_" + Math.random(), { markSeenWhenShown: false, dismissedAction: () => dismissed++ })
            tryVerify(() => h.shown)
            // A tap on the dimmed layer dismisses as well.
            mouseClick(findChild(layers()[0], "hintDim"), 900, 600)
            compare(dismissed, 1)
            tryVerify(() => h.shown)
            h.hintEnabled = false
            verify(!h.shown)
            tryVerify(() => layers().length === 0)
        }

        function test_theLockTakesTheHintAwayAndAMarkedOneStaysAway() {
            const h = hint("lock_" + Math.random())
            tryVerify(() => h.shown)
            services.setHintsLocked(true)
            verify(!h.shown)
            services.setHintsLocked(false)
            wait(1300)
            verify(!h.shown)
        }

        function test_loadsAndTheGateHoldHintsBack() {
            services.setSyncActive(true)
            const h = hint("sync_" + Math.random(), { markSeenWhenShown: false })
            wait(1300)
            verify(!h.shown)
            services.setSyncActive(false)
            tryVerify(() => h.shown)
            OneTimeHints.block()
            OneTimeHints.block()
            verify(!h.shown)
            OneTimeHints.release()
            wait(200)
            verify(!h.shown)
            OneTimeHints.release()
            tryVerify(() => h.shown)
        }

        function test_blockingOverlaysHoldHintsBackAndTakeAShownOneAway() {
            const overlays = createTemporaryObject(overlaysComponent, top)
            const cases = [
                { name: "update", on: () => services.setUpdateRequired(true), off: () => services.setUpdateRequired(false) },
                { name: "import", on: () => services.setImportRunning(true), off: () => services.setImportRunning(false) },
            ]
            for (const c of cases) {
                const h = hint(c.name + "_" + Math.random(), { markSeenWhenShown: false })
                tryVerify(() => h.shown, 10000, c.name)
                c.on()
                tryVerify(() => !h.shown, 10000, c.name + ": taken away when the overlay comes up")
                tryVerify(() => layers().length === 0, 10000, c.name)
                wait(1300)  // past the hint's own retry
                verify(!h.shown, c.name + ": waits while the overlay is up")
                c.off()
                tryVerify(() => h.shown, 10000, c.name + ": shown once the overlay is gone")
                understood()
                h.destroy()
            }
            // A hint created under a running import never shows before the import ends.
            services.setImportRunning(true)
            const late = hint("late_" + Math.random())
            wait(1300)
            verify(!late.shown)
            services.setImportRunning(false)
            tryVerify(() => late.shown)
        }

        function test_aDialogOverThePageHoldsTheHintUntilALaterTrigger() {
            DialogHost.showDialog("DialogAlert", { title: "Offen", confirmLabel: "OK" })
            tryVerify(() => DialogHost.openCount === 1)
            const h = hint("dialog_" + Math.random())
            wait(1300)
            verify(!h.shown)
            DialogHost.dismissAll()
            OneTimeHints.block()
            OneTimeHints.release()
            tryVerify(() => h.shown)
        }

        function test_resetAllShowsSeenHintsAgain() {
            const id = "reset_" + Math.random()
            let h = hint(id)
            tryVerify(() => h.shown)
            understood()
            h.destroy()
            wait(50)
            h = hint(id)
            wait(1300)
            verify(!h.shown)
            let done = false
            OneTimeHints.resetAll().then(() => done = true)
            tryVerify(() => done)
            OneTimeHints.block()
            OneTimeHints.release()
            tryVerify(() => h.shown)
        }

        function test_theBubbleGoesLeftWhenTheRightSideHasNoRoom() {
            const h = hint("side_" + Math.random(), { x: 900 })
            tryVerify(() => h.shown)
            const bubble = findChild(layers()[0], "hintBubble")
            compare(h.resolvedSide, 1)
            verify(bubble.x + bubble.width <= 900)
        }

        function test_aTargetAtTheWindowEdgeKeepsTheBubbleInsideAndThePointerOnIt() {
            const h = hint("edge_" + Math.random(), { x: 16, y: 650, text: "Frag mich alles! Ich kenne die komplette Anwendung — von Terminen über Abrechnung bis zu den Einstellungen." })
            tryVerify(() => h.shown)
            const layer = layers()[0]
            const bubble = findChild(layer, "hintBubble")
            tryVerify(() => bubble.visible)
            verify(bubble.y + bubble.height <= layer.height - 8, "the whole bubble with its button is on screen")
            verify(bubble.y >= 8)
            const pointer = findChild(bubble, "hintPointer")
            const tip = pointer.mapToItem(layer, 0, pointer.height / 2)
            const target = h.mapToItem(layer, 0, h.height / 2)
            fuzzyCompare(tip.y, target.y, 1)
        }
    }
}
