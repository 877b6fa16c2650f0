import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 1200
    height: 860

    TestCamera { id: camera }
    Component {
        id: screenComponent
        AiScannerScreen { anchors.fill: parent }
    }

    TestCase {
        name: "AiScannerScreen"
        when: windowShown

        function init() { CaptureSourceMemory.remember("") }
        function cleanup() { camera.reset() }
        function opened(withCamera) {
            camera.setPresent(withCamera)
            const s = createTemporaryObject(screenComponent, root)
            verify(s)
            tryVerify(() => findChild(s, "aiScannerTabs") !== null && findChild(s, "aiScannerTabs").detected)
            return s
        }

        function test_the_screen_captures_with_camera_scanner_and_card_and_the_upload_button() {
            const s = opened(true)
            compare(s.title, "KI-Scanner")
            compare(findChild(s, "aiScannerHint").text,
                    "Rezept, Ausweis oder Visitenkarte einlesen — fotografieren, Bild oder PDF hochladen, scannen oder Karte ins Lesegerät stecken.")
            const tabs = findChild(s, "aiScannerTabs")
            compare(tabs.sources, ["camera", "scanner", "card", "upload"])
            verify(tabs.showPrivacyNotice)
            tryVerify(() => findChild(s, "cameraImageUploadButton") !== null)
            verify(!findChild(s, "aiScannerAnalysing").visible)
            // Without a camera the scanner, the card and the upload remain.
            const without = opened(false)
            compare(findChild(without, "aiScannerTabs").sources, ["scanner", "card", "upload"])
        }

        function test_a_capture_shows_the_image_being_analysed() {
            const s = opened(false)
            const bytes = CapturedFile.read(Qt.resolvedUrl("../../../../assets/images/background/prescription.webp").toString())
            findChild(s, "aiScannerTabs").deliver(bytes)
            verify(s.model.analysing)
            compare(findChild(s, "aiScannerHint").text, "Dokument wird analysiert …")
            verify(findChild(s, "aiScannerAnalysing").visible)
            tryVerify(() => findChild(s, "aiScannerTabs") === null)
            tryCompare(findChild(s, "captureAnalysingImage"), "status", Image.Ready)
            mouseClick(findChild(s, "captureMirrorButton"))
            verify(s.model.mirrored)
        }
    }
}
