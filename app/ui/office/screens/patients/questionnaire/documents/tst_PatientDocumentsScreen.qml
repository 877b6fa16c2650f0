import QtQuick
import QtTest
import Halvex
import HalvexTest

// The documents page over the samples: the cards of what is left to sign, the signature field locked
// until the list is read to its end, the hints, signing with synthetic pointer input and going on; a
// page with nothing left goes on by itself once; "Abbrechen" asks, Escape closes without a value.
Item {
    id: root
    width: 1200
    height: 900

    TestQuestionnaire { id: samples }
    Component { id: screenComponent; PatientDocumentsScreen { anchors.fill: parent; model: null } }
    DialogLayer {}

    property var closed: []
    // Stands in for the router's stack.
    QtObject {
        id: stack
        property int depth: 2
        property int pops: 0
        function pop() { pops++ }
    }

    TestCase {
        name: "PatientDocumentsScreen"
        when: windowShown

        function init() {
            root.closed = []
            stack.pops = 0
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }
        function open(variant) {
            const screen = createTemporaryObject(screenComponent, root, { navigator: stack })
            const vm = samples.documents(variant, screen)
            vm.closeRequested.connect(result => root.closed.push(result))
            screen.model = vm
            waitForRendering(screen)
            return screen
        }
        function shown(screen, name) {
            const item = findChild(screen, name)
            return item !== null && item.visible
        }
        function readToEnd(screen) {
            const list = findChild(screen, "documentsList")
            tryVerify(() => list.contentHeight > list.height)
            list.contentY = list.contentHeight - list.height
        }

        function test_readPlaceSignAndGoOn() {
            const screen = open("three")
            const vm = screen.model
            compare(vm.title, "2/4  Dokumente (3)")
            verify(shown(screen, "documentCard_datenschutz"))
            verify(shown(screen, "documentCard_einwilligung"))
            verify(shown(screen, "documentCard_honorarvereinbarung"))
            verify(shown(screen, "signatureLockHint"))
            compare(findChild(screen, "documentsHint").text, "Bitte lies erst alle Dokumente bis zum Ende durch.")
            verify(!vm.mainEnabled)
            compare(vm.mainLabel, "Weiter")

            readToEnd(screen)
            tryVerify(() => vm.state.documentsRead)
            verify(shown(screen, "signatureArea"))
            compare(findChild(screen, "documentsHint").text, "Bitte trage zuerst deinen Ort ein.")

            findChild(screen, "signaturePlace").edited("Freiburg")
            compare(vm.state.place, "Freiburg")
            compare(findChild(screen, "documentsHint").text, "Bitte unterschreibe zuerst.")

            const input = findChild(screen, "signatureInput")
            mousePress(input, 60, 80)
            for (let x = 60; x <= 420; x += 12) mouseMove(input, x, 80 + 30 * Math.sin(x / 17))
            mouseRelease(input, 420, 80)
            tryVerify(() => vm.isSigned && vm.fieldStatus === "accepted")
            compare(findChild(screen, "signatureStatusText").text, "Unterschrift erkannt.")
            verify(vm.signatureDataUrl.startsWith("data:image/png;base64,"))
            verify(vm.mainEnabled)
            compare(findChild(screen, "documentsHint").text, "")

            vm.pressMain()
            tryVerify(() => root.closed.length === 1)
            compare(root.closed[0], true, "the value of the next page")
        }

        // Scrolled to its end, the last line of the documents stands above the floating signature card,
        // locked or not, and unlocking it does not make the documents unread again.
        function test_theEndOfTheDocumentsIsClearOfTheSignatureCard() {
            const screen = open("three")
            const vm = screen.model
            const list = findChild(screen, "documentsList")
            const card = findChild(screen, "signatureSection")
            const last = findChild(screen, "documentCard_honorarvereinbarung")
            // Where the last line ends, and where the card begins, with the list at its end.
            const endOfText = () => last.mapToItem(list.contentItem, 0, last.height).y - (list.contentHeight - list.height)
            const cardTop = () => card.mapToItem(list, 0, 0).y
            tryVerify(() => list.contentHeight > list.height)
            verify(findChild(screen, "signatureLockHint").visible)
            verify(endOfText() <= cardTop(), "locked: text ends at " + endOfText() + ", the card begins at " + cardTop())
            readToEnd(screen)
            tryVerify(() => vm.state.documentsRead)
            waitForRendering(screen)
            verify(findChild(screen, "signatureArea").visible)
            verify(endOfText() <= cardTop(), "open: text ends at " + endOfText() + ", the card begins at " + cardTop())
            wait(50)
            verify(vm.state.documentsRead)
        }

        function test_aScribbleBlocksAndTheTextsFollowTheFormOfAddress() {
            const screen = open("formal")
            const vm = screen.model
            compare(findChild(screen, "documentsHint").text, "Bitte lesen Sie erst alle Dokumente bis zum Ende durch.")
            readToEnd(screen)
            tryVerify(() => vm.state.documentsRead)
            vm.setPlace("Kiel")
            mouseClick(findChild(screen, "signatureInput"), 100, 70)
            tryVerify(() => vm.fieldStatus === "rejected")
            compare(findChild(screen, "signatureStatusText").text,
                    "Das sieht nicht nach einer Unterschrift aus. Bitte unterschreiben Sie mit Ihrem Namen.")
            compare(findChild(screen, "documentsHint").text, "Bitte unterschreiben Sie zuerst.")
            verify(!vm.mainEnabled)
        }

        function test_onlyTheChangedDocumentIsShown() {
            const screen = open("consent")
            compare(screen.model.title, "2/4  Dokumente (1)")
            verify(shown(screen, "documentCard_einwilligung"))
            verify(findChild(screen, "documentCard_datenschutz") === null)
        }

        function test_nothingLeftToSignGoesOnByItselfOnce() {
            const screen = open("signed")
            verify(shown(screen, "documentsProgress"))
            verify(!shown(screen, "documentsList"))
            tryVerify(() => root.closed.length === 1)
            wait(0)
            waitForRendering(screen)
            compare(root.closed.length, 1)
            verify(screen.model.autoContinueScheduled)
        }

        function test_cancelAsksAndEscapeClosesWithoutAValue() {
            const screen = open("three")
            screen.model.pressCancel()
            tryVerify(() => DialogHost.openCount === 1)
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
            compare(root.closed.length, 0)

            screen.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            compare(stack.pops, 1)
            compare(root.closed.length, 0)
        }
    }
}
