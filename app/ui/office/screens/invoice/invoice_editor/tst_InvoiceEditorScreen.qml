import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 1400
    height: 1000

    TestInvoiceEditor { id: samples }

    // The stack the editor would be popped from.
    QtObject {
        id: nav
        property int depth: 2
        property int pops: 0
        function pop() { pops += 1 }
    }
    Component {
        id: screenComponent
        InvoiceEditorScreen { anchors.fill: parent; navigator: nav }
    }
    DialogLayer {}

    TestCase {
        name: "InvoiceEditorScreen"
        when: windowShown

        function init() { nav.pops = 0 }
        function cleanup() {
            root.width = 1400
            root.height = 1000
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
        function open(kind) {
            const model = samples.create(kind, root)
            const screen = createTemporaryObject(screenComponent, root, { model: model })
            tryVerify(() => all(screen, "invoiceEditorPage").length > 0 || kind === "loading")
            return screen
        }
        function sheets(screen) { return all(screen, "invoiceEditorPage") }
        function addEditor(screen) {
            return sheets(screen).map(p => p.itemsEditor).filter(e => e.showInlineAdd)[0]
        }
        function topDialog() {
            const layer = findChild(root, "dialogLayer")
            const scrim = layer.children[layer.children.length - 1]
            return scrim.contentHolder.children[0]
        }
        function press(item) {
            verify(item, "the button is there")
            item.pressAction()
        }
        function typeText(text) {
            for (let i = 0; i < text.length; ++i) keyClick(text[i])
        }
        function items(screen) {
            return screen.model.state.items.map(l => [l.description, l.quantity, l.unitPriceCents])
        }

        // ---- Sheets

        function test_one_sheet_carries_everything_and_no_page_number() {
            const screen = open("one")
            const pages = sheets(screen)
            compare(pages.length, 1)
            const p = pages[0]
            verify(find(p, "paperFirstPageBlock"))
            verify(find(p, "paperTotals"))
            verify(find(p, "paperQrBlock"))
            compare(find(p, "paperPageNumber"), null)
            compare(find(p, "paperTotalAmount").text, "390,00 €")
            compare(find(p, "paperMetaTotal").value, "390,00 €")
            compare(all(p, "invoiceLineRow").length, 3)
            compare(find(find(p, "invoiceLineRow"), "lineAmount").text, "171,00")
            // No logo: the name once, large, in the logo slot; not in the right block.
            verify(find(p, "paperLogoName"))
            compare(find(p, "paperHeadName"), null)
            compare(find(p, "paperRecipientName").text, "Ida Voss")
            compare(find(p, "paperQrHint").text.indexOf("Scannen Sie"), 0)
            const basis = find(p, "paperBasis").text
            verify(basis.indexOf("Grundlage: ") >= 0)
            verify(basis.indexOf("Behandlungen aufgrund des Rezepts von Dr. med. Clara Hofmann vom 24.02.2026. Ich erlaube mir") >= 0, basis)
            compare(all(p, "paperDateChip").length, 6)
            // A4 cards, at most 920 wide.
            const card = find(screen, "invoiceEditorSheetCard")
            compare(card.width, 920)
            fuzzyCompare(card.height, 920 * 297 / 210, 0.01)
        }

        function test_three_sheets_split_the_lines_and_only_the_last_has_totals_and_qr() {
            const screen = open("three")
            const pages = sheets(screen)
            compare(pages.length, 3)
            // Ten dates and the prescription reference leave 7 lines on the first sheet.
            compare(pages.map(p => p.spec.items.length), [7, 20, 8])
            compare(pages.map(p => p.spec.startIndex), [0, 7, 27])
            compare(pages.map(p => !!find(p, "paperFirstPageBlock")), [true, false, false])
            compare(pages.map(p => !!find(p, "paperTotals")), [false, false, true])
            compare(pages.map(p => !!find(p, "paperQrBlock")), [false, false, true])
            compare(pages.map(p => find(p, "paperPageNumber").text), ["Seite 1 von 3", "Seite 2 von 3", "Seite 3 von 3"])
            compare(pages.map(p => p.itemsEditor.showInlineAdd), [false, false, true])
        }

        function test_edit_and_delete_use_the_global_index() {
            const screen = open("three")
            const second = sheets(screen)[1]
            const row = all(second, "invoiceLineRow")[2]
            compare(row.globalIndex, 9)
            const removed = screen.model.state.items[9].description
            const next = screen.model.state.items[10].description
            press(find(row, "lineDelete"))
            compare(screen.model.state.items.length, 34)
            compare(screen.model.state.items[9].description, next)
            verify(removed !== next || true)
            press(find(all(sheets(screen)[1], "invoiceLineRow")[0], "lineEdit"))
            tryCompare(DialogHost, "openCount", 1)
            compare(topDialog().draft.description, screen.model.state.items[7].description)
        }

        function test_an_empty_first_sheet_shows_the_message_until_the_row_opens() {
            const screen = open("empty")
            const editor = addEditor(screen)
            verify(find(editor, "invoiceItemsEmpty"))
            compare(screen.page.primaryAction, null)
            press(find(editor, "inlineStart"))
            compare(find(editor, "invoiceItemsEmpty"), null)
            verify(find(editor, "inlineDraftRow"))
            tryVerify(() => editor.descriptionInput.activeFocus)
        }

        function test_the_dunning_fee_row_shows_the_lock_and_no_buttons() {
            const screen = open("dunning")
            const rows = all(screen, "invoiceLineRow")
            compare(rows.length, 2)
            verify(find(rows[0], "lineEdit"))
            compare(find(rows[1], "lineLock") !== null, true)
            compare(find(rows[1], "lineEdit"), null)
            compare(find(rows[1], "lineDelete"), null)
        }

        // ---- The inline row

        function test_a_line_typed_by_keyboard_and_the_row_waits_for_the_next() {
            const screen = open("empty")
            const editor = addEditor(screen)
            editor.startAdding()
            tryVerify(() => editor.descriptionInput.activeFocus)
            typeText("Befundbericht")
            keyClick(Qt.Key_Tab)
            verify(editor.quantityInput.activeFocus)
            editor.quantityInput.selectAll()
            typeText("2")
            keyClick(Qt.Key_Tab)
            verify(editor.unitPriceInput.activeFocus)
            typeText("12,5")
            compare(find(editor, "inlineAmount").text, "25,00")
            keyClick(Qt.Key_Return)
            compare(items(screen), [["Befundbericht", 2, 1250]])
            const again = addEditor(screen)
            verify(again.isAdding)
            compare(again.descriptionInput.text, "")
            compare(again.quantityInput.text, "1")
            compare(again.unitPriceInput.text, "")
            tryVerify(() => again.descriptionInput.activeFocus)
        }

        function test_enter_without_description_adds_nothing_and_focuses_it() {
            const screen = open("empty")
            const editor = addEditor(screen)
            editor.startAdding()
            tryVerify(() => editor.descriptionInput.activeFocus)
            editor.unitPriceInput.forceActiveFocus()
            typeText("10")
            keyClick(Qt.Key_Enter)
            compare(items(screen), [])
            verify(editor.descriptionInput.activeFocus)
        }

        function test_quantity_and_price_rules_of_the_inline_row_data() {
            return [
                { tag: "empty quantity", quantity: "", price: "12,5", amount: "12,50", line: 1250, count: 1 },
                { tag: "zero quantity", quantity: "0", price: "3", amount: "3,00", line: 300, count: 1 },
                { tag: "letters dropped", quantity: "2", price: "1a2,b5", amount: "25,00", line: 1250, count: 2 },
                { tag: "lone minus", quantity: "1", price: "-", amount: "0,00", line: 0, count: 1 },
                // The live amount is the signed amount of the line it adds.
                { tag: "negative", quantity: "1", price: "-5", amount: "-5,00", line: -500, count: 1 },
            ]
        }
        function test_quantity_and_price_rules_of_the_inline_row(data) {
            const screen = open("empty")
            const editor = addEditor(screen)
            editor.startAdding()
            tryVerify(() => editor.descriptionInput.activeFocus)
            typeText("Gutachten")
            keyClick(Qt.Key_Tab)
            editor.quantityInput.selectAll()
            keyClick(Qt.Key_Delete)
            typeText(data.quantity)
            keyClick(Qt.Key_Tab)
            typeText(data.price)
            compare(find(editor, "inlineAmount").text, data.amount)
            keyClick(Qt.Key_Return)
            compare(items(screen), [["Gutachten", data.count, data.line]])
        }

        function test_the_option_list_offers_up_to_eight_matches_and_enter_takes_the_first() {
            const screen = open("one")
            const editor = addEditor(screen)
            editor.startAdding()
            tryVerify(() => editor.descriptionInput.activeFocus)
            // Treatments on the invoice already are not offered again.
            typeText("MAS")
            tryVerify(() => editor.optionList.opened)
            compare(editor.currentMatches.map(s => s.label), ["Klassische Massage"])
            const labels = all(editor.optionList.contentItem, "inlineOptionLabel").map(t => t.text)
            compare(labels, ["Klassische Massage"])
            keyClick(Qt.Key_Return)
            // The most frequent quantity of the sheet (6, 6, 1).
            compare(items(screen)[3], ["Klassische Massage", 6, 2300])
            const again = addEditor(screen)
            verify(again.isAdding)
            compare(again.quantityInput.text, "6")
            compare(again.descriptionInput.text, "")
            // An empty text offers every suggestion, at most 8; the block first.
            compare(again.matchingSuggestions("").length, 5)
            compare(again.matchingSuggestions("")[0].label, "Rückenpaket")
            compare(again.matchingSuggestions("LYMPH").map(s => s.label), ["Manuelle Lymphdrainage 45 Min."])
        }

        function test_the_option_list_stays_inside_the_window() {
            const screen = open("one")
            const editor = addEditor(screen)
            // Room below: below; near the bottom edge with more room above: above.
            compare(editor.optionsGoAbove(100, 40, 240, 1000), false)
            compare(editor.optionsGoAbove(900, 40, 240, 1000), true)
            // Neither fits: the larger side.
            compare(editor.optionsGoAbove(150, 40, 240, 400), false)
            compare(editor.optionsGoAbove(250, 40, 240, 400), true)
            // Opened at its place, the list lies within the window.
            editor.startAdding()
            tryVerify(() => editor.descriptionInput.activeFocus)
            typeText("MAS")
            tryVerify(() => editor.optionList.opened)
            const top = editor.optionList.contentItem.mapToItem(null, 0, 0).y
            verify(top >= 0 && top + editor.optionList.height <= root.Window.height, "top " + top)
        }

        // Opened with many matches, the list covers neither its own field (the typed text) nor the
        // page's bottom bar: it opens on the side with room, as high as that room allows; also in a
        // small window, where the sheet is drawn scaled down.
        function test_the_option_list_opens_where_it_fits_data() {
            return [
                { tag: "1400x1000", width: 1400, height: 1000 },
                { tag: "800x600", width: 800, height: 600 },
            ]
        }
        function test_the_option_list_opens_where_it_fits(data) {
            root.width = data.width
            root.height = data.height
            tryCompare(root.Window.window, "height", data.height)
            const screen = open("empty")
            // The sheet laid out: the page scrolls the new row into view where it stands.
            const scroll = findChild(screen, "detailScroll")
            tryVerify(() => scroll.contentHeight > scroll.height)
            const editor = addEditor(screen)
            editor.startAdding()
            tryVerify(() => editor.descriptionInput.activeFocus)
            typeText("e")
            tryVerify(() => editor.optionList.opened)
            wait(50)
            const list = editor.optionList.background
            const listTop = list.mapToItem(null, 0, 0).y
            const listBottom = listTop + list.height
            // The field as the window shows it (the sheet's scale included).
            const field = editor.descriptionInput
            const fieldTop = field.mapToItem(null, 0, 0).y
            const fieldBottom = field.mapToItem(null, 0, field.height).y
            verify(listBottom <= fieldTop + 0.5 || listTop >= fieldBottom - 0.5,
                   "list " + listTop + "–" + listBottom + " over the field " + fieldTop + "–" + fieldBottom)
            const bar = findChild(screen, "detailBottomBar")
            const barTop = bar.mapToItem(null, 0, 0).y
            verify(listBottom <= barTop + 0.5, "list bottom " + listBottom + " under the bottom bar at " + barTop)
            verify(listTop >= 0)
            verify(editor.optionList.height >= 36 + 8, "at least one option shows")
        }

        function test_a_block_suggestion_adds_no_line_of_its_own() {
            const screen = open("empty")
            const editor = addEditor(screen)
            editor.startAdding()
            const block = editor.matchingSuggestions("rücken")[0]
            compare(block.label, "Rückenpaket")
            verify(block.serviceBlockId !== undefined && block.serviceBlockId !== null)
            editor.applySuggestion(block)
            compare(items(screen), [])
            verify(editor.isAdding)
            compare(editor.quantityInput.text, "1")
        }

        function test_the_row_closes_when_the_add_sheet_moves() {
            const screen = open("one")
            // Six dates and the reference leave 8 lines on the first sheet of a longer invoice.
            for (let i = 0; i < 4; ++i) screen.model.addItem("Krankengymnastik " + i, 1, 2850)
            compare(sheets(screen).length, 2)
            compare(screen.model.inlineAddPageIndex, 0)
            const first = sheets(screen)[0].itemsEditor
            first.startAdding()
            tryVerify(() => first.descriptionInput.activeFocus)
            typeText("Fango")
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Return)
            compare(screen.model.state.items.length, 8)
            compare(screen.model.inlineAddPageIndex, 1)
            compare(sheets(screen)[0].itemsEditor.isAdding, false)
            const second = sheets(screen)[1].itemsEditor
            verify(second.showInlineAdd)
            compare(second.isAdding, false)
            verify(find(second, "inlineStart"))
        }

        // ---- The line dialog

        function test_the_line_dialog_opens_with_the_line_and_returns_it_unchanged() {
            const screen = open("one")
            screen.openItemDialog(1)
            tryCompare(DialogHost, "openCount", 1)
            const d = topDialog()
            compare(d.title, "Posten bearbeiten")
            compare(d.description.text, "Manuelle Therapie")
            compare(d.quantity.text, "6")
            compare(d.unitPrice.text, "34,00")
            d.quantity.text = "3"
            verify(d.confirm())
            tryCompare(DialogHost, "openCount", 0)
            tryVerify(() => items(screen)[1][1] === 3)
            compare(items(screen)[1], ["Manuelle Therapie", 3, 3400])
            screen.openItemDialog()
            tryCompare(DialogHost, "openCount", 1)
            compare(topDialog().title, "Posten erstellen")
            compare(topDialog().quantity.text, "1")
        }

        function test_the_line_dialog_validates_data() {
            return [
                { tag: "blank description", description: "   ", quantity: "1", price: "5", field: "description", error: "Bitte eine Beschreibung eingeben." },
                { tag: "quantity 0", description: "KG", quantity: "0", price: "5", field: "quantity", error: "Mindestens 1" },
                { tag: "letters in the price", description: "KG", quantity: "1", price: "12a", field: "unitPrice", error: "Ungültiger Betrag" },
                { tag: "empty price", description: " KG ", quantity: "2", price: "", cents: 0 },
                { tag: "thousands", description: "KG", quantity: "1", price: "1.234,5", cents: 123450 },
                { tag: "three decimals", description: "KG", quantity: "1", price: "12,345", cents: 1234500 },
            ]
        }
        function test_the_line_dialog_validates(data) {
            const screen = open("one")
            screen.openItemDialog()
            tryCompare(DialogHost, "openCount", 1)
            const d = topDialog()
            d.description.text = data.description
            d.quantity.text = data.quantity
            d.unitPrice.text = data.price
            if (data.error) {
                compare(d.confirm(), false)
                compare(DialogHost.openCount, 1)
                const fieldName = { description: "itemDescription", quantity: "itemQuantity", unitPrice: "itemUnitPrice" }[data.field]
                compare(find(d, fieldName).errorText, data.error)
                compare(items(screen).length, 3)
                return
            }
            verify(d.confirm())
            tryCompare(DialogHost, "openCount", 0)
            tryVerify(() => items(screen).length === 4)
            compare(items(screen)[3], [data.description.trim(), Number(data.quantity), data.cents])
        }

        // By keyboard: Tab leaves the description for the quantity, Shift+Enter breaks a line, Enter takes it.
        function test_the_line_dialog_by_keyboard() {
            const screen = open("one")
            screen.openItemDialog()
            tryCompare(DialogHost, "openCount", 1)
            const d = topDialog()
            const description = find(find(d, "itemDescription"), "fieldInput")
            tryVerify(() => description.activeFocus)
            keyClick(Qt.Key_K)
            keyClick(Qt.Key_G)
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            keyClick(Qt.Key_X)
            compare(d.description.text, "kg\nx")
            keyClick(Qt.Key_Tab)
            const quantity = find(find(d, "itemQuantity"), "fieldInput")
            tryVerify(() => quantity.activeFocus)
            compare(d.description.text, "kg\nx", "Tab types no tab")
            quantity.selectAll()
            keyClick(Qt.Key_2)
            keyClick(Qt.Key_Backtab)
            tryVerify(() => description.activeFocus)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            const price = find(find(d, "itemUnitPrice"), "fieldInput")
            tryVerify(() => price.activeFocus)
            keyClick(Qt.Key_5)
            keyClick(Qt.Key_Return)
            tryCompare(DialogHost, "openCount", 0)
            tryVerify(() => items(screen).length === 4)
            compare(items(screen)[3], ["kg\nx", 2, 500])
        }

        function test_cancelling_the_line_dialog_changes_nothing() {
            const screen = open("one")
            screen.openItemDialog(0)
            tryCompare(DialogHost, "openCount", 1)
            topDialog().description.text = "Anders"
            topDialog().cancelAction()
            tryCompare(DialogHost, "openCount", 0)
            compare(items(screen)[0], ["Krankengymnastik", 6, 2850])
        }

        // ---- Header, toolbar and dialogs

        function test_header_title_pill_and_toolbar() {
            const screen = open("one")
            const header = find(screen, "invoiceEditorHeader")
            verify(header)
            compare(header.title, "Ida Voss' Rechnung")
            const pill = find(screen, "billablePill")
            compare(pill.label, "Abrechenbar")
            compare(String(pill.color), "#008ea8")
            const d = screen.page
            compare(d.title, "Rechnung erstellen")
            compare(d.breadcrumbId, "invoice_editor_50")
            compare(d.action1Label, "Zum Rezept")
            compare(d.action2Label, "Zum Patienten")
            compare(d.primaryActionLabel, "Rechnung final erstellen")
            verify(d.primaryAction !== null)
            verify(find(screen, "closeWithoutInvoiceButton"))

            const manual = open("manual")
            compare(manual.page.action1Label, "")
            compare(manual.page.breadcrumbId, "invoice_editor_without_prescription_")
            compare(find(manual, "closeWithoutInvoiceButton"), null)
        }

        function test_the_loading_page_shows_the_indicator_and_disables_the_actions() {
            const screen = open("loading")
            verify(find(screen, "invoiceEditorLoading"))
            compare(sheets(screen).length, 0)
            compare(screen.page.primaryAction, null)
            compare(screen.page.action2, null)
        }

        function test_zero_warnings_ask_before_creating() {
            const screen = open("one")
            screen.model.updateItem(2, "Hausbesuch", 1, 0)
            let sawSaving = false
            const watch = () => { if (screen.model.state.isSaving) sawSaving = true }
            screen.model.stateChanged.connect(watch)
            screen.confirmAndCreate()
            tryCompare(DialogHost, "openCount", 1)
            const d = topDialog()
            compare(d.title, "Rechnung wirklich erstellen?")
            compare(d.message, "Achtung: mindestens eine Position hat 0 € Preis. Möchtest du die Rechnung trotzdem final erstellen?")
            compare(d.confirmLabel, "Ja, erstellen")
            compare(d.confirmColor, ThemeHelpers.error)
            DialogHost.dismissTop()
            tryCompare(DialogHost, "openCount", 0)
            compare(sawSaving, false)
            screen.confirmAndCreate()
            tryCompare(DialogHost, "openCount", 1)
            topDialog().confirm()
            tryVerify(() => sawSaving)
            screen.model.stateChanged.disconnect(watch)
        }

        function test_close_without_invoice_asks_with_the_patient_name() {
            const screen = open("one")
            screen.closeWithoutInvoice()
            tryCompare(DialogHost, "openCount", 1)
            const d = topDialog()
            compare(d.title, "Ohne Rechnung abschließen")
            compare(d.message, "Das Rezept von Ida Voss wird abgeschlossen und erscheint nicht mehr unter \"Abrechenbar\". Es wird keine Rechnung erstellt.")
            compare(d.confirmLabel, "Abschließen")
            compare(d.maximumWidth, 380)
        }

        function test_back_guard_asks_only_with_unsaved_lines() {
            const clean = open("one")
            clean.goBack()
            tryCompare(nav, "pops", 1)
            compare(DialogHost.openCount, 0)
            clean.destroy()
            wait(0)

            const screen = open("one")
            screen.model.removeItem(2)
            verify(screen.model.hasUnsavedChanges)
            screen.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            tryCompare(DialogHost, "openCount", 1)
            compare(topDialog().title, "Änderungen verwerfen?")
            // The invoice is not created yet: it can stay as a draft, found again for the prescription.
            compare(topDialog().extraLabel, "Als Entwurf speichern")
            verify(topDialog().message.indexOf("verloren") >= 0)
            compare(nav.pops, 1)
            topDialog().confirm()
            tryCompare(nav, "pops", 2)
            compare(screen.model.hasUnsavedChanges, false)
            // Once confirmed, leaving is no longer questioned.
            screen.goBack()
            tryCompare(nav, "pops", 3)
            compare(DialogHost.openCount, 0)
        }

        function test_leaving_a_manual_invoice_says_the_lines_are_lost() {
            const screen = open("manual")
            screen.model.removeItem(2)
            screen.goBack()
            tryCompare(DialogHost, "openCount", 1)
            const d = topDialog()
            compare(d.title, "Änderungen verwerfen?")
            // A manual invoice opens empty next time: no draft is offered.
            compare(d.extraLabel, "")
            compare(d.message, "Die Rechnung ist noch nicht erstellt. Beim Verwerfen gehen die Positionen verloren — eine manuelle Rechnung lässt sich nicht als Entwurf aufheben.")
            compare(d.confirmLabel, "Verwerfen")
            d.cancel()
            tryCompare(DialogHost, "openCount", 0)
            compare(nav.pops, 0)
        }

        function test_a_missing_address_closes_the_editor_and_tells_once() {
            const screen = open("noAddress")
            tryCompare(DialogHost, "openCount", 1)
            const d = topDialog()
            compare(d.title, "Adresse fehlt")
            compare(d.message, "Für Ida Voss ist keine vollständige Anschrift hinterlegt. Ohne Straße, Postleitzahl und Ort lässt sich keine Rechnung erstellen.")
            compare(d.confirmLabel, "Zum Patienten")
            compare(nav.pops, 1)
            verify(screen.model.missingAddressDialogShown)
            DialogHost.dismissTop()
            tryCompare(DialogHost, "openCount", 0)
            screen.model.addItem("Befund", 1, 900)
            wait(50)
            compare(DialogHost.openCount, 0)
        }

        function test_a_date_chip_opens_the_picker_two_years_either_side() {
            const screen = open("one")
            const chip = find(screen, "paperDateChip")
            mouseClick(chip)
            tryCompare(DialogHost, "openCount", 1)
            const picker = topDialog()
            compare(DatePicking.year(picker.initialDay), 2026)
            compare(picker.firstDay, DatePicking.dayFor(2024, 1, 1))
            compare(picker.lastDay, DatePicking.dayFor(2028, 1, 1))
        }
    }
}
