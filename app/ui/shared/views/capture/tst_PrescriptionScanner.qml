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
    TestCamera { id: camera }
    Component {
        id: scannerComponent
        PrescriptionScanner { anchors.fill: parent; captureAction: bytes => root.delivered = root.delivered.concat([bytes]) }
    }

    TestCase {
        name: "PrescriptionScanner"
        when: windowShown

        function init() {
            root.delivered = []
            CaptureSourceMemory.remember("")
        }
        function cleanup() { camera.reset() }
        function photo() {
            return CapturedFile.read(Qt.resolvedUrl("../../../../assets/images/background/prescription.webp").toString())
        }
        function opened(withCamera) {
            camera.setPresent(withCamera)
            const s = createTemporaryObject(scannerComponent, root)
            verify(s)
            tryVerify(() => findChild(s, "captureDialogTabs") !== null && findChild(s, "captureDialogTabs").detected)
            return s
        }

        function test_the_capture_tabs_offer_camera_scanner_and_upload_without_card() {
            const s = opened(true)
            compare(findChild(s, "captureDialogTitle").text, "Rezept scannen")
            compare(findChild(s, "captureDialogHint").text,
                    "Halte das Rezept vor die Kamera und klicke den Button zum Fotografieren — oder lade ein vorhandenes Bild oder PDF hoch.")
            const tabs = findChild(s, "captureDialogTabs")
            compare(tabs.sources, ["camera", "scanner", "upload"])
            verify(tabs.showPrivacyNotice)
            verify(tabs.showUploadButton)
            // Without a camera the scanner and the upload remain: an image or PDF can still be read.
            const without = opened(false)
            compare(findChild(without, "captureDialogTabs").sources, ["scanner", "upload"])
            verify(findChild(without, "captureTabBar").visible)
        }

        function test_a_capture_is_handed_over_once_and_then_analysed() {
            const s = opened(true)
            const tabs = findChild(s, "captureDialogTabs")
            const bytes = photo()
            tabs.deliver(bytes)
            compare(root.delivered.length, 1)
            compare(root.delivered[0].byteLength, bytes.byteLength)
            verify(s.analysing)
            compare(findChild(s, "captureDialogHint").text, "Rezept wird analysiert.")
            verify(findChild(s, "captureDialogAnalysing").visible)
            verify(!tabs.visible)
            const image = findChild(s, "captureAnalysingImage")
            tryCompare(image, "status", Image.Ready)
            compare(image.fillMode, Image.PreserveAspectCrop)
            // A second capture while analysing is ignored.
            s.deliver(bytes)
            compare(root.delivered.length, 1)
        }

        function test_spiegeln_flips_only_the_preview_and_the_animations_play() {
            const s = opened(false)
            s.deliver(photo())
            const image = findChild(s, "captureAnalysingImage")
            const mirror = findChild(s, "captureMirrorButton")
            verify(mirror.visible)
            mouseClick(mirror)
            verify(s.mirrored)
            compare(image.transform[0].xScale, -1)
            mouseClick(mirror)
            verify(!s.mirrored)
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
