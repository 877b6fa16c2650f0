import QtQuick
import QtTest
import Qt.labs.lottieqt
import Halvex
import HalvexTest

Item {
    id: root
    width: 1000
    height: 760

    property var delivered: []
    property int cardReads: 0
    TestCamera { id: camera }
    Component {
        id: scannerComponent
        PatientScannerScanner {
            anchors.fill: parent
            captureAction: bytes => root.delivered = root.delivered.concat([bytes])
            cardReadAction: () => root.cardReads++
        }
    }

    TestCase {
        name: "PatientScannerScanner"
        when: windowShown

        function init() {
            root.delivered = []
            root.cardReads = 0
            CaptureSourceMemory.remember("")
            camera.setPresent(true)
        }
        function cleanup() { camera.reset() }
        function photo() {
            return CapturedFile.read(Qt.resolvedUrl("../../../../../../../assets/images/background/prescription.webp").toString())
        }
        function opened() {
            const s = createTemporaryObject(scannerComponent, root)
            verify(s)
            tryVerify(() => findChild(s, "captureDialogTabs") !== null && findChild(s, "captureDialogTabs").detected)
            // A click lands where the tab is once the row is laid out: before that, the tabs lie on each other.
            tryVerify(() => rowLaidOut(findChild(s, "captureDialogTabs")), 5000, "the tab row is laid out")
            wait(0)  // the tabs of an earlier source list are gone
            return s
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

        function test_before_a_capture_the_tabs_offer_camera_with_upload_scanner_card_and_upload() {
            const s = opened()
            compare(findChild(s, "captureDialogTitle").text, "Ausweis oder Visitenkarte scannen")
            compare(findChild(s, "captureDialogHint").text,
                    "Halte den Ausweis oder die Visitenkarte vor die Kamera und klicke den Button zum Fotografieren — oder lade ein vorhandenes Bild oder PDF hoch.")
            const tabs = findChild(s, "captureDialogTabs")
            verify(tabs.visible)
            compare(tabs.sources, ["camera", "scanner", "card", "upload"])
            compare(tabs.currentSource, "camera")
            tryVerify(() => findChild(s, "cameraImageUploadButton") !== null)
            verify(findChild(s, "cameraImageUploadButton").visible)
            verify(findChild(s, "capturePrivacyNotice").visible)
            // The camera found at detection is a stand-in here: its pane says it cannot start.
            tryVerify(() => findChild(s, "cameraError") && findChild(s, "cameraError").visible && findChild(s, "cameraError").text !== "")
            verify(!findChild(s, "captureDialogAnalysing").visible)
        }

        function test_the_card_tab_reads_through_the_callers_action_and_is_remembered() {
            const s = opened()
            mouseClick(findChild(s, "captureTab_card"))
            tryVerify(() => findChild(s, "captureCardPane") !== null)
            verify(findChild(s, "cameraImageUploadButton") === null)
            findChild(findChild(s, "captureCardPane"), "capturePaneButton").pressAction()
            compare(root.cardReads, 1)
            // The next scanner starts where the last one was left.
            const again = opened()
            compare(findChild(again, "captureDialogTabs").currentSource, "card")
        }

        function test_a_capture_is_shown_analysed_and_handed_on_once() {
            const s = opened()
            const bytes = photo()
            verify(bytes.byteLength > 1000)
            s.controller.capture(bytes)
            verify(s.controller.analysing)
            compare(findChild(s, "captureDialogHint").text, "Ausweis oder Visitenkarte wird analysiert.")
            verify(findChild(s, "captureDialogAnalysing").visible)
            verify(!findChild(s, "captureDialogTabs").visible)
            const image = findChild(s, "captureAnalysingImage")
            tryCompare(image, "status", Image.Ready)
            compare(image.fillMode, Image.PreserveAspectCrop)
            // Without an answer from the backend the image goes on as captured.
            tryVerify(() => root.delivered.length === 1)
            compare(root.delivered[0].byteLength, bytes.byteLength)
            s.controller.capture(bytes)
            wait(50)
            compare(root.delivered.length, 1)
        }

        function test_spiegeln_flips_only_the_display_and_the_animations_play() {
            const s = opened()
            s.controller.capture(photo())
            tryVerify(() => root.delivered.length === 1)
            const image = findChild(s, "captureAnalysingImage")
            const mirror = findChild(s, "captureMirrorButton")
            verify(mirror.visible)
            mouseClick(mirror)
            verify(s.controller.mirroredDisplay)
            compare(image.transform[0].xScale, -1)
            mouseClick(mirror)
            verify(!s.controller.mirroredDisplay)
            compare(image.transform[0].xScale, 1)
            compare(root.delivered.length, 1)
            const row = findChild(s, "captureAnalysingAnimations")
            const animations = []
            for (let i = 0; i < row.children.length; ++i)
                if (row.children[i].status !== undefined) animations.push(row.children[i])
            compare(animations.length, 2)
            for (const a of animations) tryCompare(a, "status", LottieAnimation.Ready)
        }
    }
}
