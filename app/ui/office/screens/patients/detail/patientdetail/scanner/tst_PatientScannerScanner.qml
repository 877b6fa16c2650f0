import QtQuick
import QtTest
import Qt.labs.lottieqt
import Halvex

Item {
    id: root
    width: 1000
    height: 760

    property var delivered: []
    property int cardReads: 0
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
        }
        function photo() {
            return CapturedFile.read(Qt.resolvedUrl("../../../../../../../assets/images/background/prescription.webp").toString())
        }
        function opened() {
            const s = createTemporaryObject(scannerComponent, root)
            verify(s)
            tryVerify(() => findChild(s, "patientScannerTabs") !== null)
            return s
        }

        function test_before_a_capture_the_tabs_offer_camera_with_upload_scanner_and_card() {
            const s = opened()
            compare(findChild(s, "patientScannerTitle").text, "Ausweis oder Visitenkarte scannen")
            compare(findChild(s, "patientScannerInstruction").text,
                    "Halte den Ausweis oder die Visitenkarte vor die Kamera und klicke den Button zum Fotografieren — oder lade ein vorhandenes Bild oder PDF hoch.")
            const tabs = findChild(s, "patientScannerTabs")
            verify(tabs.visible)
            compare(tabs.sources.map(t => t.key), ["camera", "scanner", "card"])
            compare(tabs.source, "camera")
            verify(findChild(s, "captureUpload").visible)
            verify(findChild(s, "captureDataProtectionHint").visible)
            compare(findChild(s, "captureDataProtectionHint").text,
                    "Es dürfen nur Rezepte oder Dokumente von Patienten gescannt werden, die den Datenschutzbestimmungen zugestimmt haben.")
            // This machine has no camera: the camera tab says so, the other sources stay usable.
            tryVerify(() => findChild(s, "cameraError") && findChild(s, "cameraError").visible && findChild(s, "cameraError").text !== "")
            verify(!findChild(s, "patientScannerAnalysing").visible)
        }

        function test_the_card_tab_reads_through_the_callers_action_and_is_remembered() {
            const s = opened()
            mouseClick(findChild(s, "captureTab_card"))
            verify(findChild(s, "captureCard").visible)
            verify(!findChild(s, "captureUpload").visible)
            mouseClick(findChild(s, "captureReadCard"))
            compare(root.cardReads, 1)
            // The next scanner starts where the last one was left.
            const again = opened()
            compare(findChild(again, "patientScannerTabs").source, "card")
        }

        function test_a_capture_is_shown_analysed_and_handed_on_once() {
            const s = opened()
            const bytes = photo()
            verify(bytes.byteLength > 1000)
            s.controller.capture(bytes)
            verify(s.controller.analysing)
            compare(findChild(s, "patientScannerInstruction").text, "Ausweis oder Visitenkarte wird analysiert.")
            verify(findChild(s, "patientScannerAnalysing").visible)
            verify(!findChild(s, "patientScannerTabs").visible)
            const image = findChild(s, "patientScannerImage")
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
            const image = findChild(s, "patientScannerImage")
            const mirror = findChild(s, "patientScannerMirror")
            verify(mirror.visible)
            mouseClick(mirror)
            verify(s.controller.mirroredDisplay)
            compare(image.transform[0].xScale, -1)
            mouseClick(mirror)
            verify(!s.controller.mirroredDisplay)
            compare(image.transform[0].xScale, 1)
            compare(root.delivered.length, 1)
            const row = findChild(s, "patientScannerAnimations")
            const animations = []
            for (let i = 0; i < row.children.length; ++i)
                if (row.children[i].status !== undefined) animations.push(row.children[i])
            compare(animations.length, 2)
            for (const a of animations) tryCompare(a, "status", LottieAnimation.Ready)
        }
    }
}
