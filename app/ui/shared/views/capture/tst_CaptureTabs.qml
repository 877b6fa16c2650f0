import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 1000
    height: 760

    property var delivered: []
    property int cardReads: 0
    // The pending answer of the last card read: answer() completes it.
    property var pendingCard: null
    TestCamera { id: camera }

    Component {
        id: prescriptionTabs
        CaptureTabs {
            anchors.fill: parent
            capturedAction: bytes => root.delivered = root.delivered.concat([bytes])
            showPrivacyNotice: true
            showUploadButton: true
        }
    }
    Component {
        id: aiScannerTabs
        CaptureTabs {
            anchors.fill: parent
            capturedAction: bytes => root.delivered = root.delivered.concat([bytes])
            cardReadAction: () => {
                root.cardReads++
                const answer = { done: null, then(fn) { this.done = fn } }
                root.pendingCard = answer
                return answer
            }
            showPrivacyNotice: true
            showUploadButton: true
        }
    }
    Component {
        id: importTabs
        CaptureTabs {
            anchors.fill: parent
            capturedAction: bytes => root.delivered = root.delivered.concat([bytes])
            filePickAction: () => {}
        }
    }

    TestCase {
        name: "CaptureTabs"
        when: windowShown

        function init() {
            root.delivered = []
            root.cardReads = 0
            root.pendingCard = null
            camera.reset()
            CaptureSourceMemory.remember("")
        }
        function cleanup() { camera.reset() }
        function open(component) {
            const tabs = createTemporaryObject(component, root)
            verify(tabs)
            tryVerify(() => tabs.detected)
            // A click lands where the tab is once the row is laid out: before that, the tabs lie on each other.
            tryVerify(() => rowLaidOut(tabs), 5000, "the tab row is laid out")
            wait(0)  // the tabs of an earlier source list are gone
            return tabs
        }
        // The row holds a tab per source, in order, each with its label's width and right of the one before.
        function rowLaidOut(tabs) {
            const bar = findChild(tabs, "captureTabBar")
            const row = []
            for (let i = 0; i < bar.children.length; ++i)
                if (bar.children[i].objectName.startsWith("captureTab_")) row.push(bar.children[i])
            if (row.map(t => t.objectName).join() !== tabs.sources.map(s => "captureTab_" + s).join()) return false
            return row.every((t, i) => t.width > 32 && (i === 0 || t.x >= row[i - 1].x + row[i - 1].width + bar.spacing))
        }
        function tabLabels(tabs) {
            return tabs.sources.map(s => findChild(tabs, "captureTab_" + s)).map(t => findChild(t, "captureTabLabel").text)
        }

        // Upload is promised ("Bild oder PDF hochladen"): without a camera it is a tab of its own beside the scanner.
        function test_without_a_camera_the_scanner_and_the_upload_show_under_the_notice() {
            camera.setPresent(false)
            const tabs = open(prescriptionTabs)
            compare(tabs.sources, ["scanner", "upload"])
            compare(tabLabels(tabs), ["Scannen", "Hochladen"])
            verify(findChild(tabs, "captureTabBar").visible)
            compare(tabs.currentSource, "scanner")
            const notice = findChild(tabs, "capturePrivacyNotice")
            verify(notice.visible)
            compare(notice.color.toString(), "#c34a36")
            compare(findChild(tabs, "capturePrivacyText").text,
                    "Es dürfen nur Rezepte oder Dokumente von Patienten gescannt werden, die den Datenschutzbestimmungen zugestimmt haben.")
            tryVerify(() => findChild(tabs, "scannerCaptureView") !== null)
            verify(findChild(tabs, "cameraView") === null)
        }

        function test_the_sources_and_their_labels_follow_the_opener() {
            const cases = [
                { component: aiScannerTabs, camera: true, sources: ["camera", "scanner", "card", "upload"],
                  labels: ["Fotografieren", "Scannen", "Karte", "Hochladen"] },
                { component: aiScannerTabs, camera: false, sources: ["scanner", "card", "upload"], labels: ["Scannen", "Karte", "Hochladen"] },
                { component: prescriptionTabs, camera: true, sources: ["camera", "scanner", "upload"],
                  labels: ["Fotografieren", "Scannen", "Hochladen"] },
                { component: importTabs, camera: true, sources: ["camera", "scanner", "upload"], labels: ["Fotografieren", "Scannen", "Hochladen"] },
            ]
            for (const c of cases) {
                camera.setPresent(c.camera)
                const tabs = open(c.component)
                compare(tabs.sources, c.sources)
                compare(tabLabels(tabs), c.labels)
                verify(findChild(tabs, "captureTabBar").visible)
                compare(tabs.currentSource, c.sources[0])
                // Unselected tabs are dimmed.
                compare(findChild(tabs, "captureTab_" + c.sources[1]).opacity, 0.6)
                compare(findChild(tabs, "captureTab_" + c.sources[0]).opacity, 1)
                tabs.destroy()
            }
        }

        function test_the_camera_pane_hands_over_its_photo_and_carries_the_upload_button() {
            camera.setPresent(true)
            const tabs = open(aiScannerTabs)
            tryVerify(() => findChild(tabs, "cameraView") !== null)
            const button = findChild(tabs, "cameraImageUploadButton")
            verify(button.visible)
            const pane = findChild(tabs, "capturePane_camera")
            // Just right of the centred shutter, 32 above the bottom.
            compare(button.x, pane.width / 2 + 44)
            compare(button.y + button.height, pane.height - 32)
            // The camera of this machine is a stand-in: its view's action is what the shutter calls.
            findChild(tabs, "cameraView").capturedAction("jpeg-bytes")
            compare(root.delivered, ["jpeg-bytes"])
        }

        function test_the_remembered_source_opens_where_it_is_offered() {
            camera.setPresent(true)
            CaptureSourceMemory.remember("card")
            let tabs = open(prescriptionTabs)
            compare(tabs.currentSource, "camera")
            tabs.destroy()
            tabs = open(aiScannerTabs)
            compare(tabs.currentSource, "card")
            tabs.destroy()
            CaptureSourceMemory.remember("scanner")
            for (const c of [prescriptionTabs, aiScannerTabs, importTabs]) {
                tabs = open(c)
                compare(tabs.currentSource, "scanner")
                tabs.destroy()
            }
            // Opening stores nothing; a tap on a tab stores its source.
            compare(CaptureSourceMemory.last(), "scanner")
            tabs = open(aiScannerTabs)
            mouseClick(findChild(tabs, "captureTab_card"))
            compare(tabs.currentSource, "card")
            compare(CaptureSourceMemory.last(), "card")
            tryVerify(() => findChild(tabs, "captureCardPane") !== null)
        }

        function test_the_tab_controller_is_remade_only_when_the_number_of_sources_changes() {
            camera.setPresent(true)
            CaptureSourceMemory.remember("scanner")
            const tabs = open(aiScannerTabs)
            compare(tabs.currentIndex, 1)
            mouseClick(findChild(tabs, "captureTab_card"))
            compare(tabs.currentIndex, 2)
            // Another card action: as many sources, the controller and its tab stay.
            tabs.cardReadAction = () => {}
            compare(tabs.currentIndex, 2)
            // No card action: one source fewer, a new controller on the source read at detection.
            tabs.cardReadAction = null
            compare(tabs.sources, ["camera", "scanner", "upload"])
            compare(tabs.currentSource, "scanner")
        }

        function test_the_card_pane_reads_once_at_a_time() {
            camera.setPresent(false)
            CaptureSourceMemory.remember("card")
            const tabs = open(aiScannerTabs)
            tryVerify(() => findChild(tabs, "captureCardPane") !== null)
            const pane = findChild(tabs, "captureCardPane")
            compare(findChild(pane, "capturePaneText").text,
                    "Versichertenkarte ins Lesegerät stecken und einlesen — die Stammdaten werden übernommen.")
            const button = findChild(pane, "capturePaneButton")
            compare(button.label, "Karte einlesen")
            mouseClick(button)
            mouseClick(button)
            pane.press()
            compare(root.cardReads, 1)
            compare(button.label, "Karte wird gelesen…")
            verify(!button.interactive)
            root.pendingCard.done()
            compare(button.label, "Karte einlesen")
            verify(button.interactive)
            button.pressAction()
            compare(root.cardReads, 2)
        }

        function test_the_file_pane_runs_the_openers_picker() {
            camera.setPresent(false)
            CaptureSourceMemory.remember("upload")
            const tabs = open(importTabs)
            tryVerify(() => findChild(tabs, "captureUploadPane") !== null)
            const pane = findChild(tabs, "captureUploadPane")
            compare(findChild(pane, "capturePaneText").text, "Datei vom Gerät auswählen — PDF oder Bild.")
            compare(findChild(pane, "capturePaneButton").label, "Datei auswählen")
            pane.busy = true
            compare(findChild(pane, "capturePaneButton").label, "Datei wird geöffnet…")
        }

        // The upload tab of a promised upload picks the file itself and hands it over as a photo is.
        function test_the_upload_tab_without_a_camera_hands_over_a_picture_once_at_a_time() {
            camera.setPresent(false)
            CaptureSourceMemory.remember("upload")
            const tabs = open(aiScannerTabs)
            compare(tabs.currentSource, "upload")
            tryVerify(() => findChild(tabs, "captureUploadPane") !== null)
            const pane = findChild(tabs, "captureUploadPane")
            compare(findChild(pane, "capturePaneText").text, "Datei vom Gerät auswählen — PDF oder Bild.")
            const button = findChild(pane, "capturePaneButton")
            compare(button.label, "Datei auswählen")
            const picker = findChild(pane, "uploadPicker")
            mouseClick(button)
            pane.press()
            verify(picker.busy)
            compare(button.label, "Datei wird geöffnet…")
            picker.handlePicked(Qt.resolvedUrl("../../../../assets/images/background/prescription.webp").toString())
            tryVerify(() => root.delivered.length === 1)
            verify(root.delivered[0].byteLength > 1000)
            tryCompare(button, "label", "Datei auswählen")
            verify(!picker.busy)
            // An unreadable file hands nothing over; a cancelled choice neither.
            pane.press()
            picker.handlePicked("file:///nicht/vorhanden.png")
            tryVerify(() => !picker.busy)
            pane.press()
            picker.handlePicked("")
            verify(!picker.busy)
            compare(button.label, "Datei auswählen")
            compare(root.delivered.length, 1)
            compare(root.cardReads, 0)
        }

        function test_the_upload_button_hands_over_a_picture_and_nothing_for_an_unreadable_file() {
            camera.setPresent(true)
            const tabs = open(prescriptionTabs)
            tryVerify(() => findChild(tabs, "cameraImageUploadButton") !== null)
            const button = findChild(tabs, "cameraImageUploadButton")
            button.busy = true
            button.handlePicked(Qt.resolvedUrl("../../../../assets/images/background/prescription.webp").toString())
            tryVerify(() => root.delivered.length === 1)
            verify(root.delivered[0].byteLength > 1000)
            verify(!button.busy)
            button.busy = true
            button.handlePicked("file:///nicht/vorhanden.png")
            tryVerify(() => !button.busy)
            compare(root.delivered.length, 1)
            // Cancelled: nothing, not busy.
            button.busy = true
            button.handlePicked("")
            verify(!button.busy)
            compare(root.delivered.length, 1)
        }
    }
}
