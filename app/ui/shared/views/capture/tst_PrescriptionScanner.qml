import QtQuick
import QtTest
import Halvex

Item {
    id: root
    width: 900
    height: 700

    property var delivered: []
    Component {
        id: scannerComponent
        PrescriptionScanner { anchors.fill: parent; captureAction: bytes => root.delivered = root.delivered.concat([bytes]) }
    }

    TestCase {
        name: "PrescriptionScanner"
        when: windowShown

        function init() { root.delivered = [] }

        function test_an_uploaded_file_is_handed_over_once_and_then_analysed() {
            const s = createTemporaryObject(scannerComponent, root)
            verify(s)
            compare(s.tab, 0)
            mouseClick(findChild(s, "scannerTabUpload"))
            compare(s.tab, 1)
            verify(findChild(s, "scannerPickFile").visible)
            const file = Qt.resolvedUrl("../../../../assets/images/background/prescription.webp")
            s.deliverFile(file.toString())
            compare(root.delivered.length, 1)
            verify(root.delivered[0].byteLength > 1000)
            verify(s.analysing)
            verify(findChild(s, "scannerAnalysing").visible)
            compare(findChild(s, "scannerAnalysingText").text, "Rezept wird analysiert.")
            verify(!findChild(s, "scannerPickFile").visible)
            // A second capture while analysing is ignored.
            s.deliverFile(file.toString())
            compare(root.delivered.length, 1)
        }

        function test_a_file_that_cannot_be_read_hands_nothing_over() {
            const s = createTemporaryObject(scannerComponent, root)
            s.deliverFile("file:///nonexistent/rezept.jpg")
            compare(root.delivered.length, 0)
            verify(!s.analysing)
        }
    }
}
