import QtQuick
import QtTest
import Halvex
import HalvexTest

// The block editor over the sample practice: its positions table by screen width, the price fields, the
// analogue switch, the catalogue action and saving.
Item {
    id: root
    width: 1200
    height: 900
    property int saveCalls: 0
    property int popped: 0

    TestLeistungen { id: samples }
    Item {
        id: stack
        anchors.fill: parent
        function back() { root.popped++ }
    }
    Component { id: screenComponent; ServiceBlockEditorScreen { anchors.fill: parent } }
    DialogLayer {}

    TestCase {
        name: "ServiceBlockEditorScreen"
        when: windowShown

        function init() {
            root.saveCalls = 0
            root.popped = 0
            ToastOverlayModel.clear()
        }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
        }
        function all(item, name) {
            const out = []
            const walk = it => {
                if (it.objectName === name && it.visible) out.push(it)
                for (let i = 0; i < it.children.length; ++i) walk(it.children[i])
            }
            walk(item)
            return out
        }
        function find(item, name) { return all(item, name)[0] || null }
        function toastTitles() {
            const out = []
            for (let i = 0; i < ToastOverlayModel.count; ++i)
                out.push(ToastOverlayModel.data(ToastOverlayModel.index(i, 0), Qt.UserRole + 2))
            return out
        }
        function open(kind) {
            const screen = createTemporaryObject(screenComponent, stack, { model: samples.blockEditor(kind, root) })
            waitForRendering(screen)
            return screen
        }
        function rowKeys(screen) {
            const out = []
            const walk = it => {
                if (it.objectName.startsWith("serviceBlockItem_") && it.visible) out.push(it.objectName.substring(17))
                for (let i = 0; i < it.children.length; ++i) walk(it.children[i])
            }
            walk(screen)
            return out
        }

        function test_anExistingBlockShowsItsPositionsInTheirOrderWithTheirRanges() {
            const screen = open("existing")
            tryCompare(screen.s, "isLoadingCatalog", false)
            const detail = screen.page
            compare(detail.title, "Leistungsblock bearbeiten")
            compare(detail.heroTag, "service_block_11")
            compare(detail.breadcrumbId, "service_block_11")
            compare(detail.breadcrumbLabel, "Erstbehandlung Naturheilkunde")
            compare(detail.action1Label, "Positionen hinzufügen")
            compare(find(screen, "serviceBlockName").text, "Erstbehandlung Naturheilkunde")
            tryVerify(() => rowKeys(screen).length === 3)
            compare(rowKeys(screen), ["GebüH|1", "GebüH|4", "GebüH|99.9"])
            const rows = [0, 1, 2].map(i => find(screen, "serviceBlockItem_" + rowKeys(screen)[i]))
            verify(rows[0].range.indexOf(" € – ") > 0)
            compare(rows[2].range, "–")
            compare(find(screen, "price_GebüH|1").text, "16,40")
            compare(find(screen, "analog_GebüH|99.9").value, true)
        }

        function test_theColumnsFollowTheScreenWidth_data() {
            return [
                { tag: "1200", width: 1200, titles: ["Ziffer", "Bezeichnung", "Rahmen", "Preis", "Analog", ""] },
                { tag: "900", width: 900, titles: ["Ziffer", "Bezeichnung", "Rahmen", "Preis", "Analog", ""] },
                { tag: "899", width: 899, titles: ["Ziffer", "Bezeichnung", "Preis", "Analog", ""] },
                { tag: "699", width: 699, titles: ["Ziffer", "Preis", "Analog", ""] },
            ]
        }
        function test_theColumnsFollowTheScreenWidth(data) {
            const screen = open("existing")
            screen.screenWidth = data.width
            tryVerify(() => find(screen, "serviceBlockItemsHeader") !== null)
            compare(find(screen, "serviceBlockItemsHeader").shownColumns.map(c => c.title), data.titles)
            tryVerify(() => rowKeys(screen).length === 3)
            compare(find(screen, "serviceBlockItem_GebüH|1").shownCells.length, data.titles.length)
        }

        function test_pricesAndTheAnalogSwitchEditThePositions() {
            const screen = open("existing")
            tryVerify(() => rowKeys(screen).length === 3)
            const field = find(screen, "price_GebüH|4")
            field.input.forceActiveFocus()
            field.input.selectAll()
            keySequence("1")
            keySequence("2")
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Comma)
            keySequence("5")
            // The field keeps its text while its row changes.
            compare(field.text, "12,5")
            compare(find(screen, "price_GebüH|4"), field)
            compare(find(screen, "serviceBlockItem_GebüH|4").priceCents, 1250)
            // Text that cannot be read: the validator's message, and no save.
            keyClick(Qt.Key_Comma)
            keyClick(Qt.Key_Period)
            field.input.selectAll()
            keyClick(Qt.Key_Period)
            keyClick(Qt.Key_Comma)
            tryCompare(field, "errorText", "Ungültiger Betrag")
            screen.page.primaryAction()
            wait(50)
            compare(root.saveCalls, 0)
            mouseClick(find(screen, "analog_GebüH|4"))
            tryCompare(find(screen, "serviceBlockItem_GebüH|4"), "isAnalog", true)
            field.input.selectAll()
            keySequence("9")
            tryCompare(field, "errorText", "")
            screen.page.primaryAction()
            tryCompare(root, "popped", 1)
            compare(root.saveCalls, 1)
        }

        function test_aNewBlockWaitsForItsCatalogueAndItsPositions() {
            const loading = open("loading")
            compare(loading.page.title, "Leistungsblock erstellen")
            compare(loading.page.heroTag, "service_block_null")
            compare(loading.page.breadcrumbId, "")
            compare(loading.page.action1Label, "Lade Katalog…")
            compare(loading.page.action1, null)
            const screen = open("new")
            tryCompare(screen.page, "action1Label", "Positionen hinzufügen")
            compare(find(screen, "emptyListMessage").text,
                    "Noch keine Positionen. Füge über „Positionen hinzufügen“ GebüH/GOÄ-Ziffern hinzu.")
            // The catalogue opens over the editor; what is ticked there is added at its maximum rate.
            screen.page.action1()
            tryCompare(DialogHost, "openCount", 1)
            const layer = findChild(root, "dialogLayer")
            const dialog = layer.children[layer.children.length - 1].contentHolder.children[0]
            dialog.catalog.setChecked("GOÄ|5", true)
            dialog.catalog.setChecked("GebüH|1", true)
            dialog.confirmAction()
            tryVerify(() => rowKeys(screen).length === 2)
            compare(rowKeys(screen), ["GebüH|1", "GOÄ|5"])
            screen.page.primaryAction()
            tryVerify(() => toastTitles().indexOf("Bitte einen Namen für den Block eingeben.") >= 0)
            compare(root.popped, 0)
        }
    }
}
