import QtQuick
import QtTest
import Halvex
import HalvexTest

Item {
    id: root
    width: 1000
    height: 800

    property var sorts: []
    Component {
        id: header
        TableHeader {
            width: 900
            columns: [
                { title: "Name", sortable: true, onSort: asc => root.sorts.push("name:" + asc) },
                { title: "Datum", sortable: true, onSort: asc => root.sorts.push("date:" + asc) },
                { title: "Status" },
                { title: "Betrag", minScreenWidth: 950 },
                { title: "Notiz", minScreenWidth: 1150, badgeCount: 3, badgeTooltip: "   " },
                { title: "", width: 40 },
                { title: "", width: 40 }
            ]
        }
    }
    Component {
        id: row
        TableBodyRow {
            width: 900
            cells: [
                { text: "Lena Wagner", avatar: true },
                { text: "02.03.2026" },
                { text: "Offen", strikeThrough: true },
                { text: "124,50 €", minScreenWidth: 950 },
                { text: "Rückruf", minScreenWidth: 1150 },
                { editAction: true, deleteAction: true, onAction: () => {} },
                { deleteAction: true, onAction: () => {} }
            ]
        }
    }
    // A row on black with light texts, so that the grab tells ink from ground.
    Component {
        id: drawnRow
        Rectangle {
            readonly property alias row: drawn
            width: 900
            height: 60
            color: "black"
            TableBodyRow {
                id: drawn
                screenWidth: 900
                textColor: "white"
                accentColor: "#3366cc"
                cells: [
                    { text: "Lena Wagner", avatar: true, weight: 2 },
                    { text: "124,50 €", strikeThrough: true },
                    { text: "Offen", badge: { tone: 1 } },
                    { text: "02.03.2026" },
                    { editAction: true, onAction: () => {} }
                ]
            }
        }
    }
    // Rows of a clipped list scrolled by half a row: the cut rows are drawn inside the list only.
    Component {
        id: scrolledList
        Rectangle {
            readonly property alias list: list
            width: 900
            height: 400
            color: "black"
            ListView {
                id: list
                y: 100
                width: 900
                height: 200
                clip: true
                reuseItems: true
                model: 40
                delegate: TableBodyRow {
                    required property int index
                    screenWidth: 900
                    textColor: "white"
                    accentColor: "#3366cc"
                    cells: [
                        { text: "Patientin " + index, avatar: true, weight: 2 },
                        { text: "124,50 €" },
                        { text: "Offen", badge: { tone: 1 } }
                    ]
                }
            }
        }
    }
    Component {
        id: card
        ShrinkableTableSection {
            id: c
            width: 900
            height: 800
            property real tableHeight: 100
            table: Component { Item { implicitHeight: c.tableHeight } }
            action: Component { Rectangle { width: 120; height: 48 } }
        }
    }

    TestCase {
        name: "ListTable"
        when: windowShown

        function init() { root.sorts = [] }

        function test_columnsFollowTheScreenWidth_data() {
            return [
                { tag: "900", screen: 900, shown: 5 },
                { tag: "950", screen: 950, shown: 6 },
                { tag: "1150", screen: 1150, shown: 7 },
            ]
        }
        function test_columnsFollowTheScreenWidth(data) {
            const h = createTemporaryObject(header, root, { screenWidth: data.screen })
            compare(h.shownColumns.length, data.shown)
            const r = createTemporaryObject(row, root, { screenWidth: data.screen })
            compare(r.shownCells.length, data.shown)
            // Cells stay under their titles.
            const titleX = findChild(h, "headerColumn1").mapToItem(root, 0, 0).x
            const cellX = findChild(r, "cell1").mapToItem(root, 0, 0).x
            verify(Math.abs(titleX - cellX) <= 8, titleX + " vs " + cellX)
        }

        function test_sortCycle() {
            const h = createTemporaryObject(header, root, { screenWidth: 1200 })
            const name = findChild(h, "headerColumn0")
            const date = findChild(h, "headerColumn1")
            mouseClick(name, 10, name.height / 2)
            mouseClick(name, 10, name.height / 2)
            mouseClick(date, 10, date.height / 2)
            compare(root.sorts, ["name:false", "name:true", "date:false"])
            compare(h.sortedIndex, 1)
            tryCompare(findChild(name, "sortArrow"), "opacity", 0)
            tryCompare(findChild(date, "sortArrow"), "opacity", 1)
            // A title that is not sortable keeps the choice.
            const status = findChild(h, "headerColumn2")
            mouseClick(status, 10, status.height / 2)
            compare(h.sortedIndex, 1)
            compare(root.sorts.length, 3)
        }

        function test_badges() {
            const h = createTemporaryObject(header, root, { screenWidth: 1200 })
            verify(!findChild(findChild(h, "headerColumn0"), "columnBadge").visible)
            const badge = findChild(findChild(h, "headerColumn4"), "columnBadge")
            verify(badge.visible)
            verify(!badge.tooltipVisible)
            // A red pill of its own after the title, not the number over the title.
            const pill = findChild(badge, "columnBadgePill")
            verify(pill.width >= 18 && pill.height === 18, pill.width + " × " + pill.height)
            const title = findChild(findChild(h, "headerColumn4"), "columnTitleText")
            verify(badge.mapToItem(h, 0, 0).x >= title.mapToItem(h, 0, 0).x + title.width, "after the title")
            waitForRendering(h)
            const centre = pill.mapToItem(root, 2, pill.height / 2)
            compare(grabImage(root).pixel(centre.x, centre.y), ThemeHelpers.error)
        }

        function test_aCutTitleCarriesItsFullTextInATooltip() {
            const h = createTemporaryObject(header, root, { screenWidth: 800 })
            const tip = () => findChild(findChild(h, "headerColumn1"), "columnTitleTooltip")
            verify(!tip().tooltipVisible)
            h.columns = [{ title: "Nächster Termin", width: 60 }, { title: "Rezept vom", width: 50 }, { title: "Status" }]
            tryVerify(() => tip() !== null && tip().tooltipVisible)
            compare(tip().message, "Rezept vom")
            verify(!findChild(findChild(h, "headerColumn2"), "columnTitleTooltip").tooltipVisible)
        }

        function test_aSlightlyCutTitleIsSetSmallerToFit() {
            const h = createTemporaryObject(header, root, { screenWidth: 800 })
            h.columns = [{ title: "Nächster Termin", sortable: true, width: 400 }]
            const text = () => findChild(findChild(h, "headerColumn0"), "columnTitleText")
            tryVerify(() => text() !== null && text().width > 0)
            const full = text().implicitWidth
            h.columns = [{ title: "Nächster Termin", sortable: true, width: Math.floor(full * 0.9) + 18 }]
            tryVerify(() => text().width < full)
            verify(!text().truncated)
            verify(text().contentWidth <= text().width + 0.5, text().contentWidth + " in " + text().width)
        }

        function test_hoverShowsIconCellsWithoutATapAction() {
            const r = createTemporaryObject(row, root, { screenWidth: 900 })
            const editCell = findChild(r, "cell3")
            compare(findChild(editCell, "cellIconButton"), null)
            mouseMove(r, 50, r.height / 2)
            tryCompare(r, "hovered", true)
            const button = findChild(editCell, "cellIconButton").child
            compare(button.icon, Icons.Edit)
            compare(button.color, ThemeHelpers.primaryColor)
            verify(r.height >= 52)
            mouseMove(root, 5, root.height - 5)
            tryCompare(r, "hovered", false)
            tryVerify(() => findChild(editCell, "cellIconButton") === null)
        }

        // A button made under the pointer takes the hover from the row's area; the row stays hovered and
        // the button stays.
        function test_theRowStaysHoveredOverItsButton() {
            const r = createTemporaryObject(row, root, { screenWidth: 900 })
            const cell = findChild(r, "cell4")
            const at = cell.mapToItem(r, 20, cell.height / 2)
            mouseMove(r, at.x, at.y)
            tryVerify(() => findChild(cell, "cellIconButton") !== null)
            mouseMove(r, at.x + 1, at.y + 1)
            mouseMove(r, at.x + 2, at.y)
            verify(r.hovered)
            verify(findChild(cell, "cellIconButton") !== null)
            verify(findChild(cell, "cellIconButton").child.hovered)
        }

        // A click on a shown button and a touch tap on a button's place (the row not hovered) act as
        // the button, not as the row; elsewhere the row takes the tap.
        function test_buttonCellsAct_data() {
            return [
                { tag: "click on the edit button", cell: 1, touch: false, acted: "edit" },
                { tag: "click on the delete button", cell: 2, touch: false, acted: "delete" },
                { tag: "touch on the edit button's place", cell: 1, touch: true, acted: "edit" },
                { tag: "touch on the delete button's place", cell: 2, touch: true, acted: "delete" },
                { tag: "click on a text", cell: 0, touch: false, acted: "row" },
                { tag: "touch on a text", cell: 0, touch: true, acted: "row" },
            ]
        }
        function test_buttonCellsAct(data) {
            const acted = []
            const r = createTemporaryObject(row, root, {
                screenWidth: 900,
                tapAction: () => acted.push("row"),
                cells: [{ text: "02.03.2026" },
                        { editAction: true, onAction: () => acted.push("edit") },
                        { deleteAction: true, onAction: () => acted.push("delete") }]
            })
            const cell = findChild(r, "cell" + data.cell)
            const at = cell.mapToItem(r, 20, cell.height / 2)
            if (data.touch) {
                verify(!r.hovered)
                const touch = touchEvent(r)
                touch.press(0, r, at.x, at.y).commit()
                touch.release(0, r, at.x, at.y).commit()
            } else {
                mouseMove(r, at.x, at.y)
                tryCompare(r, "hovered", true)
                if (data.cell > 0) verify(findChild(cell, "cellIconButton"))
                mouseClick(r, at.x, at.y)
            }
            compare(acted, [data.acted])
        }

        function test_avatarAndStrikeThrough() {
            const r = createTemporaryObject(row, root, { screenWidth: 900 })
            compare(findChild(r, "avatarInitials").text, "LW")
            verify(findChild(findChild(r, "cell2"), "cellText").font.strikeout)
        }

        // A recycled row gets new cells: its cell items stay and show the new values.
        function test_newCellsKeepTheCellItems() {
            const r = createTemporaryObject(row, root, { screenWidth: 900 })
            // The buttons are made while the row is hovered.
            mouseMove(r, 50, r.height / 2)
            tryCompare(r, "hovered", true)
            const dateCell = findChild(r, "cell1")
            const editButton = findChild(findChild(r, "cell3"), "cellIconButton")
            r.cells = [
                { text: "Max Weber", avatar: true },
                { text: "05.03.2026" },
                { text: "Bezahlt" },
                { text: "1,00 €", minScreenWidth: 950 },
                { text: "Notiz", minScreenWidth: 1150 },
                { editAction: true, onAction: () => {} },
                { icon: Icons.Delete, onAction: () => {} }
            ]
            compare(findChild(r, "cell1"), dateCell)
            compare(findChild(dateCell, "cellText").text, "05.03.2026")
            compare(findChild(r, "avatarInitials").text, "MW")
            verify(!findChild(findChild(r, "cell2"), "cellText").font.strikeout)
            compare(findChild(findChild(r, "cell3"), "cellIconButton"), editButton)
            compare(findChild(findChild(r, "cell4"), "cellIconButton").child.icon, Icons.Delete)
            // A cell that turns from text into a button makes its button then.
            r.cells = [{ text: "A" }, { editAction: true, onAction: () => {} }]
            compare(r.shownCells.length, 2)
            compare(findChild(findChild(r, "cell1"), "cellIconButton").child.icon, Icons.Edit)
        }

        // Light pixels of the grab within `rect` (in the row), per pixel row.
        function inkRows(image, row, rect) {
            const out = []
            for (let y = Math.floor(rect.y); y < rect.y + rect.height; ++y) {
                let n = 0
                for (let x = Math.floor(rect.x); x < rect.x + rect.width; ++x) {
                    const p = row.mapToItem(root, x, y)
                    if (image.pixel(p.x, p.y).r > 0.5) ++n
                }
                out.push(n)
            }
            return out
        }

        // The circle, the dot and the texts are one picture of the row, drawn where the cells lie, also
        // after the cells moved.
        function test_drawnRowShowsItsCells_data() {
            return [
                { tag: "as made", width: 900 },
                { tag: "narrowed", width: 640 },
            ]
        }
        function test_drawnRowShowsItsCells(data) {
            const holder = createTemporaryObject(drawnRow, root)
            const r = holder.row
            r.width = data.width
            compare(findChild(r, "rowPicture").faceCount, 10)
            waitForRendering(holder)
            const image = grabImage(root)
            const at = (item, x, y) => { const p = item.mapToItem(root, x, y); return image.pixel(p.x, p.y) }
            // Above the initials and within the circle; the dot's centre.
            const circle = findChild(r, "avatarInitials")
            compare(circle.text, "LW")
            compare(at(circle, 16, 3), Qt.color("#3366cc"))
            const dot = findChild(findChild(r, "cell2"), "cellDot")
            verify(dot.visible)
            compare(at(dot, 4, 4), ThemeHelpers.colorForTone(1))
            verify(!findChild(findChild(r, "cell1"), "cellDot").visible)
            // Each text inked over its own width only; a line runs through the struck one alone.
            for (const c of [{ cell: 0, struck: false }, { cell: 1, struck: true }, { cell: 2, struck: false }, { cell: 3, struck: false }]) {
                const face = findChild(findChild(r, "cell" + c.cell), "cellText")
                const box = face.mapToItem(r, 0, 0)
                const text = Qt.rect(box.x, box.y, face.implicitWidth, face.height)
                const rows = inkRows(image, r, text)
                verify(rows.some(n => n > 0), "cell " + c.cell + " shows its text")
                verify(inkRows(image, r, Qt.rect(text.x + text.width + 2, text.y, 40, text.height)).every(n => n === 0),
                       "cell " + c.cell + " ends with its text")
                compare(rows.some(n => n >= face.implicitWidth - 2), c.struck, "cell " + c.cell + " struck through")
            }
        }

        // A list scrolled through draws the rows in view where they lie, those cut at its edges up to
        // its edges and nothing outside it.
        function test_scrolledListDrawsItsRowsWithinItself() {
            const holder = createTemporaryObject(scrolledList, root)
            const list = holder.list
            list.contentY = 26 + 52 * 5
            waitForRendering(holder)
            let image = grabImage(holder)
            const light = (x, y) => image.red(x, y) > 128 || image.blue(x, y) > 128
            const inkIn = (y0, y1) => {
                let n = 0
                for (let y = y0; y < y1; ++y)
                    for (let x = 0; x < 900; x += 1) if (light(x, y)) ++n
                return n
            }
            compare(inkIn(0, 100), 0)
            compare(inkIn(300, 400), 0)
            // The first row shown is cut through its circle; the row below it shows whole.
            const first = list.itemAt(20, list.contentY)
            verify(first && first.index === 5, first ? first.index : "none")
            verify(inkIn(100, 104) > 0, "the cut circle")
            const next = list.itemAt(20, list.contentY + 52)
            const circle = findChild(next, "avatarInitials")
            const c = circle.mapToItem(holder, 16, 3)
            compare(image.pixel(c.x, c.y), Qt.color("#3366cc"))
            compare(findChild(next, "cellText").text, "Patientin 6")
            // Scrolled on, the reused rows show their new texts at their new places.
            list.contentY += 52 * 12
            waitForRendering(holder)
            image = grabImage(holder)
            compare(inkIn(0, 100), 0)
            compare(inkIn(300, 400), 0)
            const later = list.itemAt(20, list.contentY + 52)
            compare(later.index, 18)
            const d = findChild(later, "avatarInitials").mapToItem(holder, 16, 3)
            compare(image.pixel(d.x, d.y), Qt.color("#3366cc"))
            const text = findChild(later, "cellText")
            const t = text.mapToItem(holder, 0, 0)
            let n = 0
            for (let y = Math.floor(t.y); y < t.y + text.height; ++y)
                for (let x = Math.floor(t.x); x < t.x + text.implicitWidth; ++x) if (light(x, y)) ++n
            verify(n > 20, "the name: " + n)
        }

        function test_tableCardFloatsWithHysteresis() {
            const c = createTemporaryObject(card, root)
            const action = findChild(c, "tableAction")
            tryVerify(() => action.item)
            c.tableHeight = 700
            tryCompare(c, "measuredHeight", 764)
            verify(!c.floating)
            compare(c.card.height, 764)
            c.tableHeight = 740
            tryCompare(c, "floating", true)
            compare(c.card.height, 800)
            // The action floats over the list, 16 from the right and the bottom.
            compare(action.x, c.card.width - 120 - 16)
            compare(action.y, 800 - 48 - 16)
            c.tableHeight = 690
            tryCompare(c, "measuredHeight", 690)
            verify(c.floating)
            c.tableHeight = 687
            tryCompare(c, "floating", false)
            compare(c.card.height, 687 + 64)
        }

        function test_listPadding() {
            compare(LayoutRules.tableListPadding(), { left: 0, top: 66, right: 0, bottom: 8 })
            compare(LayoutRules.tableListPadding(20, 12).bottom, 32)
        }
    }
}
