import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The line table of one invoice sheet: the sheet's lines read-only with edit and delete (a dunning fee
// booked by the dunning notice shows a lock instead), and on the sheet a new line lands on, the add button
// and the inline row: description with completion, quantity, price and the live amount. Typed as
// description, Tab, quantity, Tab, price, Enter; the row then waits for the next line. Every change goes
// out through the callbacks; the sheet is rebuilt from the editor's new state.
Item {
    id: root
    objectName: "invoiceItemsEditor"
    // The sheet's lines: maps of lineValues() ({description, quantity, unitPriceText, amountText,
    // isServerBooked}).
    property var items: []
    // InvoiceItemSuggestion values ({label, unitPriceCents, serviceBlockId}) in the view model's order.
    property var suggestions: []
    // The height at the window's bottom that the option list keeps clear of (the page's bottom bar).
    property real bottomReserve: 0
    property int startIndex: 0
    property bool showInlineAdd: false
    property bool isFirstPage: false
    // cents → text without " €"; (quantity text, price text) → live amount text.
    property var formatUnitPrice: cents => ""
    property var inlineAmount: (quantity, price) => ""
    // text → cents (0 for no amount).
    property var parseEuroToCents: text => 0
    // The quantity a picked suggestion gets on this sheet.
    property var defaultQuantity: () => 1
    property var onEditItem: index => {}
    property var onRemoveItem: index => {}
    property var onAddItem: (description, quantity, unitPriceCents) => {}
    property var onInsertServiceBlock: blockId => {}

    property bool isAdding: false
    readonly property alias descriptionInput: descriptionInput
    readonly property alias quantityInput: quantityInput
    readonly property alias unitPriceInput: unitPriceInput
    readonly property alias optionList: optionPopup
    readonly property var currentMatches: matchingSuggestions(descriptionInput.text).slice(0, 8)

    readonly property real actionsWidth: 80
    readonly property real share: Math.max(0, width - actionsWidth) / 6
    readonly property color ink: ThemeHelpers.onPrimaryContainer

    implicitHeight: column.implicitHeight

    // The add sheet moved away: the row closes here.
    onShowInlineAddChanged: if (!showInlineAdd && isAdding) cancelAdding()

    function resetFields(quantity) {
        descriptionInput.text = ""
        unitPriceInput.text = ""
        quantityInput.text = String(quantity === undefined ? 1 : quantity)
    }
    function focusDescriptionLater() { Qt.callLater(() => descriptionInput.forceActiveFocus()) }
    function startAdding() {
        isAdding = true
        resetFields(1)
        focusDescriptionLater()
    }
    function cancelAdding() {
        isAdding = false
        resetFields(1)
    }
    function matchingSuggestions(text) {
        const query = (text || "").trim().toLowerCase()
        const out = []
        for (let i = 0; i < suggestions.length; ++i) {
            const label = (suggestions[i].label || "").trim()
            if (label === "") continue
            if (query === "" || label.toLowerCase().indexOf(query) >= 0) out.push(suggestions[i])
        }
        return out
    }
    function quantityValue() {
        const text = quantityInput.text.trim()
        const n = /^[0-9]+$/.test(text) ? parseInt(text, 10) : NaN
        return isNaN(n) || n < 1 ? 1 : n
    }
    // Adds the typed line; false (the description takes the focus) without a description.
    function addDraft(keepAdding) {
        const description = descriptionInput.text.trim()
        if (description === "") {
            descriptionInput.forceActiveFocus()
            return false
        }
        root.onAddItem(description, quantityValue(), root.parseEuroToCents(unitPriceInput.text.trim()))
        if (keepAdding) {
            resetFields(1)
            focusDescriptionLater()
        } else {
            cancelAdding()
        }
        return true
    }
    function submit() { return addDraft(false) }
    function submitAndContinue() { return addDraft(true) }
    // Whether the option list opens above a field whose top lies at `top` in a window `windowHeight`
    // high: only when it does not fit below and there is more room above.
    function optionsGoAbove(top, fieldHeight, listHeight, windowHeight) {
        const below = windowHeight - (top + fieldHeight) - 8
        return below < listHeight && top - 8 > below
    }
    // The list's height on the side it opens: its own, or the room there, so that it never covers
    // its field.
    function optionsHeight(top, fieldHeight, listHeight, windowHeight, above) {
        const room = above ? top - 8 : windowHeight - (top + fieldHeight) - 8
        return Math.max(0, Math.min(listHeight, room))
    }

    function applySuggestion(suggestion) {
        optionPopup.close()
        if (suggestion.serviceBlockId !== undefined && suggestion.serviceBlockId !== null) {
            root.onInsertServiceBlock(suggestion.serviceBlockId)
            resetFields(1)
        } else {
            const quantity = root.defaultQuantity()
            root.onAddItem((suggestion.label || "").trim(), quantity, suggestion.unitPriceCents)
            resetFields(quantity)
        }
        focusDescriptionLater()
    }

    component Cell: Item {
        property alias text: label.text
        property int align: Text.AlignLeft
        height: Math.max(36, label.implicitHeight + 12)
        TextBodyMedium {
            id: label
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: parent.align
            wrapMode: Text.Wrap
            color: root.ink
        }
    }
    component InlineInput: TextInput {
        property string hint: ""
        color: root.ink
        font: ThemeHelpers.bodyMedium.font
        selectByMouse: true
        clip: true
        verticalAlignment: TextInput.AlignVCenter
        Text {
            anchors.fill: parent
            visible: parent.text === ""
            text: parent.hint
            font: parent.font
            color: ThemeHelpers.withAlpha(root.ink, 0.45)
            horizontalAlignment: parent.horizontalAlignment
            verticalAlignment: Text.AlignVCenter
        }
    }

    Column {
        id: column
        width: root.width

        TextEmptyList {
            objectName: "invoiceItemsEmpty"
            visible: root.items.length === 0 && root.isFirstPage && !root.isAdding
            width: parent.width
            icon: 0xEF6E
            message: "Noch keine Rechnungsposten"
        }

        Repeater {
            model: root.items
            delegate: Row {
                id: line
                objectName: "invoiceLineRow"
                required property var modelData
                required property int index
                readonly property int globalIndex: root.startIndex + index
                width: column.width
                Cell { objectName: "lineDescription"; width: root.share * 3; text: line.modelData.description }
                Cell { width: root.share; align: Text.AlignHCenter; text: String(line.modelData.quantity) }
                Cell { width: root.share; align: Text.AlignRight; text: line.modelData.unitPriceText }
                Cell { objectName: "lineAmount"; width: root.share; align: Text.AlignRight; text: line.modelData.amountText }
                Item {
                    objectName: "lineLock"
                    visible: line.modelData.isServerBooked
                    width: root.actionsWidth
                    height: 36
                    Icon {
                        anchors.centerIn: parent
                        codePoint: 0xE899
                        size: 18
                        color: root.ink
                    }
                    MouseArea { id: lockHover; anchors.fill: parent; hoverEnabled: true }
                    TooltipDefault {
                        message: "Beim Mahnversand gebucht — nicht änderbar"
                        visible: lockHover.containsMouse
                    }
                }
                ButtonIcon {
                    objectName: "lineEdit"
                    visible: !line.modelData.isServerBooked
                    icon: 0xF097
                    color: ThemeHelpers.secondaryColor
                    pressAction: () => root.onEditItem(line.globalIndex)
                }
                ButtonIcon {
                    objectName: "lineDelete"
                    visible: !line.modelData.isServerBooked
                    icon: 0xE92E
                    color: ThemeHelpers.error
                    pressAction: () => root.onRemoveItem(line.globalIndex)
                }
            }
        }

        Row {
            id: draftRow
            objectName: "inlineDraftRow"
            visible: root.showInlineAdd && root.isAdding
            width: column.width
            height: 40
            Item {
                width: root.share * 3
                height: parent.height
                InlineInput {
                    id: descriptionInput
                    objectName: "inlineDescription"
                    anchors.fill: parent
                    anchors.rightMargin: 8
                    hint: "Beschreibung"
                    inputMethodHints: Qt.ImhNone
                    onActiveFocusChanged: {
                        if (activeFocus && root.currentMatches.length > 0) optionPopup.open()
                        else if (!activeFocus) optionPopup.close()
                    }
                    onTextChanged: {
                        if (activeFocus && root.currentMatches.length > 0) optionPopup.open()
                        else if (root.currentMatches.length === 0) optionPopup.close()
                        // The row may move as the sheet lays the typed text out.
                        if (optionPopup.opened) Qt.callLater(optionPopup.place)
                    }
                    Keys.onPressed: event => {
                        if (event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier)) {
                            event.accepted = true
                            quantityInput.forceActiveFocus()
                        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                            event.accepted = true
                            if (root.currentMatches.length > 0) root.applySuggestion(root.currentMatches[0])
                            else quantityInput.forceActiveFocus()
                        }
                    }
                }
                Popup {
                    id: optionPopup
                    objectName: "inlineOptions"
                    // Below the field, or above it when the window has no room below (above the
                    // page's bottom bar); never over the field.
                    property bool above: false
                    property real room: 240
                    // How many window pixels one of the field's is: the sheet is drawn scaled to its card,
                    // the list (in the window's overlay) is not.
                    property real fieldScale: 1
                    // Its rows are made only while it is shown: the height it asks for is counted.
                    readonly property real wanted: Math.min(240, root.currentMatches.length * 36 + 8)
                    // Above: its bottom at the field's top, in the field's (scaled) units.
                    y: above ? -height / fieldScale : parent.height
                    width: 320
                    height: Math.min(wanted, room)
                    // Never past the window's edges.
                    margins: 8
                    function place() {
                        const top = parent.mapToItem(null, 0, 0).y
                        const bottom = parent.mapToItem(null, 0, parent.height).y
                        fieldScale = parent.height > 0 && bottom > top ? (bottom - top) / parent.height : 1
                        const windowHeight = Math.max(0, (parent.Window.height || 0) - root.bottomReserve)
                        above = root.optionsGoAbove(top, bottom - top, 240, windowHeight)
                        room = root.optionsHeight(top, bottom - top, 240, windowHeight, above)
                    }
                    // Placed again once open: the page may have scrolled the new row into view meanwhile.
                    onAboutToShow: place()
                    onOpened: place()
                    padding: 4
                    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                    background: Rectangle {
                        radius: 12
                        color: ThemeHelpers.primaryColor
                        border.color: ThemeHelpers.outline
                        Rectangle {
                            z: -1
                            anchors.fill: parent
                            anchors.topMargin: 3
                            radius: parent.radius
                            color: ThemeHelpers.withAlpha("black", 0.18)
                        }
                    }
                    contentItem: Flickable {
                        clip: true
                        contentHeight: optionColumn.implicitHeight
                        boundsBehavior: Flickable.StopAtBounds
                        Column {
                            id: optionColumn
                            width: parent.width
                            Repeater {
                                model: optionPopup.visible ? root.currentMatches : []
                                delegate: Rectangle {
                                    id: option
                                    objectName: "inlineOption"
                                    required property var modelData
                                    readonly property bool isBlock: modelData.serviceBlockId !== undefined
                                                                    && modelData.serviceBlockId !== null
                                    width: optionColumn.width
                                    height: 36
                                    radius: 8
                                    color: optionMouse.containsMouse ? ThemeHelpers.withAlpha("white", 0.12) : "transparent"
                                    Row {
                                        anchors.left: parent.left
                                        anchors.leftMargin: 10
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 6
                                        width: parent.width - 20 - trailing.width
                                        Icon {
                                            visible: option.isBlock
                                            anchors.verticalCenter: parent.verticalCenter
                                            codePoint: 0xE03C
                                            size: 18
                                            color: "white"
                                        }
                                        Text {
                                            objectName: "inlineOptionLabel"
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: parent.width - (option.isBlock ? 24 : 0)
                                            elide: Text.ElideRight
                                            text: option.modelData.label
                                            color: "white"
                                            font: ThemeHelpers.bodyMedium.font
                                        }
                                    }
                                    Text {
                                        id: trailing
                                        anchors.right: parent.right
                                        anchors.rightMargin: 10
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: option.isBlock ? "Block" : root.formatUnitPrice(option.modelData.unitPriceCents)
                                        color: "white"
                                        font: ThemeHelpers.bodySmall.font
                                    }
                                    MouseArea {
                                        id: optionMouse
                                        anchors.fill: parent
                                        hoverEnabled: true
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: root.applySuggestion(option.modelData)
                                    }
                                }
                            }
                        }
                    }
                }
            }
            InlineInput {
                id: quantityInput
                objectName: "inlineQuantity"
                width: root.share
                height: parent.height
                horizontalAlignment: TextInput.AlignHCenter
                hint: "1"
                text: "1"
                inputMethodHints: Qt.ImhDigitsOnly
                validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
                Keys.onPressed: event => {
                    if ((event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier))
                            || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                        event.accepted = true
                        unitPriceInput.forceActiveFocus()
                    }
                }
            }
            InlineInput {
                id: unitPriceInput
                objectName: "inlineUnitPrice"
                width: root.share
                height: parent.height
                horizontalAlignment: TextInput.AlignRight
                hint: "0,00"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                validator: RegularExpressionValidator { regularExpression: /[0-9,.\-]*/ }
                Keys.onPressed: event => {
                    if ((event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier))
                            || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                        event.accepted = true
                        root.submitAndContinue()
                    }
                }
            }
            Cell {
                objectName: "inlineAmount"
                width: root.share
                align: Text.AlignRight
                text: root.inlineAmount(quantityInput.text, unitPriceInput.text)
            }
            ButtonIcon {
                objectName: "inlineConfirm"
                icon: 0xE668
                color: ThemeHelpers.secondaryColor
                pressAction: () => root.submit()
            }
            ButtonIcon {
                objectName: "inlineCancel"
                icon: 0xE5CD
                color: ThemeHelpers.error
                pressAction: () => root.cancelAdding()
            }
        }

        Item {
            visible: root.showInlineAdd
            width: column.width
            height: 44
            ButtonIcon {
                objectName: root.isAdding ? "inlineSubmit" : "inlineStart"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                icon: root.isAdding ? 0xE668 : 0xE145
                color: ThemeHelpers.secondaryColor
                pressAction: () => root.isAdding ? root.submit() : root.startAdding()
            }
        }
    }
}
