import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 700
    height: 500

    TestScannerHost { id: host }
    property var captured: []
    Component {
        id: viewComponent
        ScannerCaptureView {
            id: view
            anchors.fill: parent
            model: host.newModel(view)
            onCaptured: bytes => root.captured = root.captured.concat([bytes])
        }
    }

    Component {
        id: lowPane
        Item {
            property alias view: paneView
            width: 700
            clip: true
            ScannerCaptureView {
                id: paneView
                anchors.fill: parent
                model: host.newModel(paneView)
            }
        }
    }

    TestCase {
        name: "ScannerCaptureView"
        when: windowShown

        readonly property var twoScanners: [{ id: "usb:1", name: "  Flachbett  " }, { id: "net:2", name: "   " }]

        function init() {
            root.captured = []
            host.devices = []
            host.holdListing = false
        }
        function busyText(v) { return findChild(v, "scannerBusy").visible ? findChild(v, "scannerBusyText").text : "" }
        // The host's answer reaches the pane on the next turns of the event loop.
        function settle(v) { tryVerify(() => !v.model.scanning && !v.model.loading) }
        function shown(v) {
            return ["scannerBusy", "scannerNone", "scannerDevices"].filter(n => findChild(v, n).visible)
        }

        function test_the_four_states_in_turn() {
            host.holdListing = true
            const v = createTemporaryObject(viewComponent, root)
            compare(shown(v), ["scannerBusy"])
            compare(busyText(v), "Scanner werden gesucht …")
            host.releaseListing()
            tryCompare(v.model, "loading", false)
            compare(shown(v), ["scannerNone"])
            compare(findChild(v, "scannerNoneText").text,
                    "Kein Scanner gefunden. Verbinde einen USB- oder Netzwerkscanner und suche erneut.")

            host.holdListing = false
            host.devices = twoScanners
            mouseClick(findChild(v, "scannerSearchAgainNone"))
            compare(shown(v), ["scannerDevices"])
            mouseClick(findChild(v, "scannerScan"))
            compare(shown(v), ["scannerBusy"])
            compare(busyText(v), "Scan läuft … bitte warten.")
            host.answerScan("JPEG-Seite")
            settle(v)
            compare(shown(v), ["scannerDevices"])
            compare(root.captured.length, 1)
        }

        function test_names_fall_back_to_the_id_and_a_new_search_selects_the_first_again() {
            host.devices = twoScanners
            const v = createTemporaryObject(viewComponent, root)
            const choice = findChild(v, "scannerChoice")
            compare(choice.items, ["usb:1", "net:2"])
            compare(choice.valueText, "Flachbett")
            compare(choice.itemLabel("net:2"), "net:2")
            choice.changedAction("net:2")
            compare(choice.valueText, "net:2")
            mouseClick(findChild(v, "scannerSearchAgain"))
            compare(v.model.selectedDeviceId, "usb:1")
            compare(choice.valueText, "Flachbett")
            mouseClick(findChild(v, "scannerScan"))
            compare(host.lastDeviceId, "usb:1")
            host.answerScan(null)
            settle(v)
        }

        function test_a_second_press_during_a_scan_sends_no_second_scan() {
            host.devices = twoScanners
            const v = createTemporaryObject(viewComponent, root)
            const before = host.scans
            const scan = findChild(v, "scannerScan")
            mouseClick(scan)
            v.model.scan()
            compare(host.scans, before + 1)
            host.answerScan("Seite")
            settle(v)
            compare(root.captured.length, 1)
            compare(root.captured[0].byteLength, 5)
        }

        function test_what_a_scan_without_a_page_or_a_failed_scan_shows() {
            const cases = [
                { tag: "zero bytes", answer: s => host.answerScan(""), text: "Es wurde kein Bild gescannt." },
                { tag: "nothing", answer: s => host.answerScan(null), text: "Es wurde kein Bild gescannt." },
                { tag: "host error", answer: s => host.failScan("Scanner konnte nicht geoeffnet werden."),
                  text: "Scanner konnte nicht geoeffnet werden." },
                { tag: "host error without a message", answer: s => host.failScan(""), text: "Scan fehlgeschlagen." },
            ]
            host.devices = twoScanners
            const v = createTemporaryObject(viewComponent, root)
            const error = findChild(v, "scannerError")
            for (const c of cases) {
                mouseClick(findChild(v, "scannerScan"))
                verify(!error.visible, c.tag)
                c.answer()
                settle(v)
                compare(error.text, c.text, c.tag)
                verify(error.visible, c.tag)
            }
            compare(root.captured.length, 0)
            // The next search clears the message.
            mouseClick(findChild(v, "scannerSearchAgain"))
            verify(!error.visible)
        }

        // A scan that does not end holds the pane only until "Abbrechen": the host ends it, its answer is
        // dropped, and the scanners are searched again.
        function test_cancelling_a_running_scan_searches_again() {
            host.devices = twoScanners
            const v = createTemporaryObject(viewComponent, root)
            settle(v)
            const cancel = findChild(v, "scannerCancel")
            verify(!cancel.visible)
            const listings = host.listings
            const scans = host.scans
            mouseClick(findChild(v, "scannerScan"))
            compare(busyText(v), "Scan läuft … bitte warten.")
            verify(cancel.visible)
            compare(cancel.label, "Abbrechen")
            mouseClick(cancel)
            compare(host.cancels, 1)
            compare(host.listings, listings + 1)
            settle(v)
            compare(shown(v), ["scannerDevices"])
            verify(!findChild(v, "scannerError").visible)
            compare(root.captured.length, 0)
            // The cancelled scan's late answer changes nothing; the next scan runs as before.
            tryCompare(host, "scansWaiting", 0)
            compare(root.captured.length, 0)
            verify(!findChild(v, "scannerError").visible)
            mouseClick(findChild(v, "scannerScan"))
            compare(host.scans, scans + 2)
            host.answerScan("Seite")
            settle(v)
            compare(root.captured.length, 1)
        }

        // The pane after a failed scan in the capture tabs of a small window (240 high): everything of
        // it shows whole, "Erneut suchen" with its border; lower still, it starts at its title and
        // scrolls to the button.
        function test_a_low_pane_shows_its_buttons_whole_data() {
            return [
                { tag: "KI-Scanner at 800x600", height: 240, scrolls: false },
                { tag: "lower", height: 150, scrolls: true },
            ]
        }
        function test_a_low_pane_shows_its_buttons_whole(data) {
            host.devices = twoScanners
            const pane = createTemporaryObject(lowPane, root, { height: data.height })
            const v = pane.view
            settle(v)
            mouseClick(findChild(v, "scannerScan"))
            host.failScan("Scanner konnte nicht geoeffnet werden.")
            settle(v)
            verify(findChild(v, "scannerError").visible)
            waitForRendering(v)
            const inside = item => {
                const p = item.mapToItem(pane, 0, 0)
                return p.y >= 0 && p.y + item.height <= pane.height
            }
            const title = findChild(v, "scannerDevices").children[0]
            verify(inside(title), "the title at " + title.mapToItem(pane, 0, 0).y)
            const again = findChild(v, "scannerSearchAgain")
            if (!data.scrolls) {
                for (const name of ["scannerChoice", "scannerScan", "scannerError", "scannerSearchAgain"])
                    verify(inside(findChild(v, name)), name + " at " + findChild(v, name).mapToItem(pane, 0, 0).y)
                return
            }
            verify(!inside(again))
            const scroll = findChild(v, "scannerScroll")
            scroll.contentY = scroll.contentHeight - scroll.height
            verify(inside(again), "scrolled to the button at " + again.mapToItem(pane, 0, 0).y)
        }

        function test_a_late_answer_after_the_view_went_is_dropped() {
            host.devices = twoScanners
            const v = createTemporaryObject(viewComponent, root)
            mouseClick(findChild(v, "scannerScan"))
            v.destroy()
            wait(0)
            host.answerScan("Seite")
            wait(50)
            compare(root.captured.length, 0)
        }
    }
}
