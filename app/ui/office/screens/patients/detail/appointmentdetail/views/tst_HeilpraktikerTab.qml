import QtQuick
import QtTest
import Halvex
import HalvexTest

// The Heilpraktiker tab of the sample appointment: the table, the item dialog with its price reading,
// the catalogue and the block picker.
Item {
    id: root
    width: 1200
    height: 900

    TestAppointmentDetail { id: samples }
    TestClock { id: clock }
    Item {
        id: stack
        anchors.fill: parent
        function back() {}
    }
    Component {
        id: screenComponent
        AppointmentDetailScreen {
            anchors.fill: parent
            prepare: (model, appointment) => samples.fill(model, "heilpraktiker", switcher.current.id)
        }
    }
    Component {
        id: itemDialog
        HeilpraktikerItemDialog { width: 560; height: 520 }
    }
    DialogLayer {}

    TestCase {
        name: "HeilpraktikerTab"
        when: windowShown

        function init() { clock.setNow(new Date(2026, 2, 11, 9, 20)) }
        function cleanup() {
            DialogHost.dismissAll()
            tryCompare(DialogHost, "openCount", 0)
            clock.reset()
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
        function topDialog() {
            const layer = findChild(root, "dialogLayer")
            const scrim = layer.children[layer.children.length - 1]
            return scrim.contentHolder.children[0]
        }
        function openTab() {
            const screen = createTemporaryObject(screenComponent, stack, { target: samples.target("heilpraktiker") })
            const content = screen.switcher.content
            const tabs = content.tabItems
            for (let i = 0; i < tabs.length; ++i)
                if (tabs[i].kind === "heilpraktiker") {
                    content.detailItem.selection.select(i)
                    content.model.setActiveTab(i)
                }
            tryVerify(() => find(content, "heilpraktikerTab") !== null)
            return content
        }

        function test_theTableShowsCodeWithAnalogMarkNameAndPrice() {
            const content = openTab()
            const tab = find(content, "heilpraktikerTab")
            tryCompare(all(tab, "heilpraktikerRow"), "length", 3)
            const items = content.model.page.heilpraktiker.items
            compare(items.map(i => i.ziffer), ["GebüH 1", "GOÄ 5a", "GebüH 9.1"])
            compare(all(tab, "heilpraktikerPrice").map(p => p.text), ["20,50 €", "12,50 €", "0,00 €"])
            compare(find(tab, "heilpraktikerMessage"), null)
            const d = content.detailItem
            compare([d.primaryActionLabel, d.action4Label], ["Block übernehmen", "Einzelposition"])
            verify(typeof d.primaryAction === "function")
        }

        function test_aRowOpensTheItemDialogWithItsValues() {
            const content = openTab()
            content.model.editHeilpraktikerItem(1)
            tryCompare(DialogHost, "openCount", 1)
            const dialog = topDialog()
            compare(dialog.objectName, "heilpraktikerItemDialog")
            compare(dialog.title, "Position bearbeiten")
            compare(find(dialog, "heilpraktikerItemCode").text, "GOÄ 5")
            compare(dialog.price.text, "12,50")
            compare(dialog.analog, true)
            // The last item costs nothing: an empty field.
            dialog.cancelAction()
            tryCompare(DialogHost, "openCount", 0)
            content.model.editHeilpraktikerItem(2)
            tryCompare(DialogHost, "openCount", 1)
            compare(topDialog().price.text, "")
        }

        function test_theDialogReadsThePrice_data() {
            return [
                { tag: "decimal comma", typed: "12,5", cents: 1250 },
                { tag: "thousands and decimals", typed: "1.234,56", cents: 123456 },
                { tag: "three digits after the last separator", typed: "1.234", cents: 123400 },
                { tag: "decimal point", typed: "7.5", cents: 750 },
                { tag: "empty", typed: "", cents: 0 },
                { tag: "only separators", typed: ".,", cents: 0 },
            ]
        }
        function test_theDialogReadsThePrice(data) {
            const dialog = createTemporaryObject(itemDialog, root, {
                item: { type: "GOÄ", code: "5", name: "Untersuchung", priceCents: 466, isAnalog: false } })
            compare(dialog.price.text, "4,66")
            dialog.price.text = data.typed
            compare(dialog.result(), { priceCents: data.cents, isAnalog: false })
        }

        function test_theFieldKeepsOnlyDigitsAndSeparatorsAndTheTextTogglesAnalog() {
            const dialog = createTemporaryObject(itemDialog, root, {
                item: { type: "GebüH", code: "9.1", name: "Injektion", priceCents: 0, isAnalog: false } })
            waitForRendering(dialog)
            const field = find(dialog, "heilpraktikerItemPrice")
            field.input.forceActiveFocus()
            keySequence("1")
            keySequence("2")
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Comma)
            keySequence("5")
            compare(dialog.price.text, "12,5")
            compare(dialog.result().priceCents, 1250)
            mouseClick(find(dialog, "heilpraktikerItemAnalogText"))
            compare(dialog.analog, true)
            mouseClick(find(dialog, "heilpraktikerItemAnalogText"))
            compare(dialog.analog, false)
        }

        function test_theCatalogueTicksPresentPositionsAndReturnsTheNewOnes() {
            const content = openTab()
            content.model.trigger("serviceItem")
            tryCompare(DialogHost, "openCount", 1)
            const dialog = topDialog()
            compare(dialog.objectName, "serviceBlockCatalogDialog")
            compare(dialog.positions.keys(), ["GebüH|1", "GebüH|4", "GOÄ|5", "GOÄ|269"])
            tryVerify(() => all(dialog, "catalogEntrySubtitle").length === 4)
            compare(all(dialog, "catalogEntrySubtitle").map(t => t.text).filter(t => t === "Bereits im Block").length, 2)
            dialog.search.text = "akup"
            compare(dialog.positions.keys(), ["GOÄ|269"])
            dialog.search.text = ""
            dialog.typeFilters = ["GOÄ"]
            compare(dialog.positions.keys(), ["GOÄ|5", "GOÄ|269"])
        }

        function test_theBlockPickerListsTheBlocks() {
            const content = openTab()
            content.model.trigger("serviceBlock")
            tryCompare(DialogHost, "openCount", 1)
            const dialog = topDialog()
            compare(dialog.objectName, "serviceBlockPickerDialog")
            compare(dialog.shown.map(b => b.name), ["Akupunktur-Sitzung", "Erstbehandlung"])
            tryVerify(() => all(dialog, "serviceBlockOption").length === 2)
        }
    }
}
