import QtQuick
import Halvex

// One sheet of the invoice as it will be printed, laid out at 920 × 1301 (A4) and scaled to the card:
// letterhead on every sheet; on the first the sender line, recipient and meta box, title, the service
// date chips (a tap picks another day), and the basis sentence; the line table with its editor; totals
// and the payment QR block on the last; footer and, on longer invoices, "Seite n von m". Every text and
// amount comes from the editor's view model.
Item {
    id: root
    objectName: "invoiceEditorPage"
    property InvoiceEditorViewModel viewModel: null
    // {startIndex, items, showPaymentQr, showTotals}
    property var spec: ({ startIndex: 0, items: [], showPaymentQr: false, showTotals: false })
    property int pageNumber: 1
    property int pageCount: 1
    property int inlineAddPageIndex: 0
    property var onEditItem: index => {}
    property var onRemoveItem: index => {}
    property var onAddItem: (description, quantity, unitPriceCents) => {}
    property var onInsertServiceBlock: blockId => {}
    // The height at the window's bottom that the inline row's option list keeps clear of.
    property real bottomReserve: 0

    readonly property real paperWidth: 920
    readonly property real paperHeight: paperWidth * 297 / 210
    readonly property var vm: viewModel
    readonly property var paper: vm ? vm.paper : ({})
    readonly property var colors: vm ? vm.palette : ({})
    readonly property bool firstPage: pageNumber === 1
    readonly property alias itemsEditor: itemsEditor
    readonly property color dark: "#16302C"
    readonly property color body: "#4C635E"
    readonly property color muted: "#5F7A74"
    readonly property string family: ThemeHelpers.bodyMedium.font.family
    // The day picker of a chip is open.
    property bool pickerShowing: false

    implicitWidth: paperWidth
    implicitHeight: paperHeight

    // Opens the picker on the date at the chip's position (two years either side); a picked day goes
    // to setServiceDay.
    function pickServiceDate(index) {
        if (!vm || pickerShowing) return
        const range = vm.serviceDatePickerRange(index)
        if (range.initialDay === undefined) return
        pickerShowing = true
        DialogHost.showDialog("ThemedDatePickerDialog", {
            initialDay: range.initialDay, firstDay: range.firstDay, lastDay: range.lastDay
        }).then(result => {
            root.pickerShowing = false
            const day = (result === undefined || result === null) ? 0 : Number(result)
            if (day > 0 && root.vm) root.vm.setServiceDay(index, day)
        })
    }

    component PaperText: Text {
        property real size: 12
        property bool bold: false
        font.family: root.family
        font.pixelSize: size
        font.weight: bold ? Font.Bold : Font.Normal
        color: root.body
        wrapMode: Text.Wrap
    }
    component Rule: Rectangle {
        property real thickness: 1
        width: parent ? parent.width : 0
        height: thickness
    }
    component MetaRow: Item {
        id: metaRow
        property string label: ""
        property string value: ""
        property bool total: false
        width: parent ? parent.width : 0
        height: Math.max(labelText.implicitHeight, valueText.implicitHeight) + (total ? 10 : 6)
        Rule {
            visible: metaRow.total
            thickness: 1
            color: root.colors.accentLineStrong || "#999"
        }
        PaperText {
            id: labelText
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 2
            size: metaRow.total ? 13 : 12
            color: root.muted
            text: metaRow.label
        }
        PaperText {
            id: valueText
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 2
            width: Math.min(implicitWidth, metaRow.width - labelText.implicitWidth - 10)
            horizontalAlignment: Text.AlignRight
            size: metaRow.total ? 16 : 12.5
            bold: true
            color: metaRow.total ? (root.colors.accent || root.dark) : root.dark
            text: metaRow.value
        }
    }
    component FooterCol: Column {
        property string title: ""
        property var lines: []
        spacing: 2
        PaperText {
            width: parent.width
            size: 10
            bold: true
            font.capitalization: Font.AllUppercase
            text: parent.title
        }
        Repeater {
            model: parent.lines
            delegate: PaperText {
                required property string modelData
                width: parent ? parent.width : 0
                size: 11
                color: root.muted
                text: modelData
            }
        }
    }

    Rectangle {
        id: sheet
        width: root.paperWidth
        height: root.paperHeight
        scale: root.width / root.paperWidth
        transformOrigin: Item.TopLeft
        radius: 12
        color: "white"

        Column {
            id: top
            x: 56
            y: 48
            width: sheet.width - 112
            spacing: 14

            // ---- Letterhead
            Item {
                width: parent.width
                height: Math.max(logoSlot.height, rightBlock.implicitHeight)
                Item {
                    id: logoSlot
                    objectName: "paperLogoSlot"
                    width: root.paper.hasLogo ? 320 : logoName.implicitWidth
                    height: root.paper.hasLogo ? 64 : logoName.implicitHeight
                    SupabaseImage {
                        objectName: "paperLogo"
                        visible: !!root.paper.hasLogo
                        anchors.fill: parent
                        url: root.paper.logoUrl || ""
                        fit: PictureView.Contain
                        placeholder: Component { Item {} }
                        errorView: Component { Item {} }
                    }
                    PaperText {
                        id: logoName
                        objectName: "paperLogoName"
                        visible: !root.paper.hasLogo
                        width: Math.min(implicitWidth, top.width - rightBlock.width - 24)
                        size: 22
                        bold: true
                        color: root.dark
                        text: root.vm ? root.vm.officeName : ""
                    }
                }
                Column {
                    id: rightBlock
                    anchors.right: parent.right
                    width: Math.min(420, top.width - logoSlot.width - 24)
                    spacing: 2
                    PaperText {
                        objectName: "paperHeadName"
                        visible: !!root.paper.hasLogo
                        width: parent.width
                        horizontalAlignment: Text.AlignRight
                        size: 15
                        bold: true
                        color: root.dark
                        text: root.vm ? root.vm.officeName : ""
                    }
                    PaperText {
                        width: parent.width
                        horizontalAlignment: Text.AlignRight
                        size: 11
                        text: root.paper.addressLine || ""
                    }
                    PaperText {
                        objectName: "paperContactLine"
                        visible: (root.paper.contactLine || "") !== ""
                        width: parent.width
                        horizontalAlignment: Text.AlignRight
                        size: 11
                        text: root.paper.contactLine || ""
                    }
                }
            }
            Rule { thickness: 1.5; color: root.colors.accentLineStrong || "#999" }

            // ---- First sheet: sender, recipient and meta box, title, dates, basis
            Column {
                objectName: "paperFirstPageBlock"
                visible: root.firstPage
                width: parent.width
                spacing: 14
                Column {
                    width: parent.width
                    spacing: 3
                    PaperText {
                        objectName: "paperSenderLine"
                        width: parent.width
                        size: 10.5
                        text: root.paper.senderLine || ""
                    }
                    Rule { thickness: 1; color: root.colors.accentLine || "#ccc" }
                }
                Item {
                    width: parent.width
                    height: Math.max(recipient.implicitHeight, meta.height)
                    Column {
                        id: recipient
                        objectName: "paperRecipient"
                        width: parent.width - meta.width - 24
                        readonly property var r: root.vm ? root.vm.recipient : ({})
                        PaperText {
                            objectName: "paperSalutation"
                            visible: (recipient.r.salutation || "") !== ""
                            width: parent.width
                            size: 12.5
                            color: root.muted
                            text: recipient.r.salutation || ""
                        }
                        PaperText {
                            objectName: "paperRecipientName"
                            width: parent.width
                            size: 12.5
                            color: root.dark
                            text: recipient.r.name || ""
                        }
                        PaperText { width: parent.width; size: 12.5; text: recipient.r.streetLine || "" }
                        PaperText { width: parent.width; size: 12.5; text: recipient.r.cityLine || "" }
                    }
                    Rectangle {
                        id: meta
                        objectName: "paperMetaBox"
                        anchors.right: parent.right
                        width: 280
                        height: metaColumn.implicitHeight + 20
                        radius: 10
                        color: root.colors.accentSurface || "#eee"
                        border.color: root.colors.accentLine || "#ccc"
                        Column {
                            id: metaColumn
                            x: 14
                            y: 10
                            width: parent.width - 28
                            spacing: 2
                            MetaRow { label: "Rechnungsdatum"; value: root.vm ? root.vm.invoiceDateLabel : "" }
                            MetaRow { label: "Rechnungsnummer"; value: root.vm ? root.vm.invoiceNumberLabel : "" }
                            MetaRow { label: "Zahlungsziel"; value: root.vm ? root.vm.paymentTermLabel : "" }
                            MetaRow {
                                objectName: "paperMetaTotal"
                                label: "Zu zahlen"
                                total: true
                                value: root.vm ? root.vm.formatMoney(root.vm.subtotalCents) : ""
                            }
                        }
                    }
                }
                Row {
                    spacing: 12
                    PaperText {
                        id: titleText
                        size: 24
                        font.weight: Font.DemiBold
                        color: root.dark
                        text: "Rechnung"
                    }
                    PaperText {
                        objectName: "paperTitleNumber"
                        anchors.baseline: titleText.baseline
                        size: 13
                        color: root.muted
                        text: root.vm ? root.vm.invoiceNumberTitle : ""
                    }
                }
                Column {
                    width: parent.width
                    spacing: 8
                    PaperText {
                        size: 11
                        bold: true
                        font.capitalization: Font.AllUppercase
                        color: root.colors.accent || root.dark
                        text: "Behandlungstermine"
                    }
                    PaperText {
                        objectName: "paperNoDates"
                        visible: !root.vm || root.vm.appointmentDateLines.length === 0
                        size: 12.5
                        color: root.muted
                        text: "Keine abrechenbaren Termine vorhanden."
                    }
                    Flow {
                        width: parent.width
                        spacing: 6
                        Repeater {
                            model: root.vm ? root.vm.appointmentDateLines : []
                            delegate: Rectangle {
                                objectName: "paperDateChip"
                                required property string modelData
                                required property int index
                                width: chipText.implicitWidth + 20
                                height: chipText.implicitHeight + 10
                                radius: height / 2
                                color: root.colors.accentSurface || "#eee"
                                border.color: root.colors.accentLine || "#ccc"
                                PaperText {
                                    id: chipText
                                    anchors.centerIn: parent
                                    size: 12
                                    text: parent.modelData
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: root.pickServiceDate(parent.index)
                                }
                            }
                        }
                    }
                }
                PaperText {
                    objectName: "paperBasis"
                    width: parent.width
                    size: 12.5
                    textFormat: Text.StyledText
                    text: root.paper.basisHtml || ""
                }
            }
            Item { visible: !root.firstPage; width: 1; height: 10 }

            // ---- Table
            Column {
                width: parent.width
                spacing: 4
                Row {
                    id: tableHeader
                    width: parent.width
                    readonly property real share: (width - 80) / 6
                    component HeaderText: PaperText {
                        size: 10.5
                        bold: true
                        color: root.muted
                    }
                    HeaderText { width: tableHeader.share * 3; text: "LEISTUNG" }
                    HeaderText { width: tableHeader.share; horizontalAlignment: Text.AlignHCenter; text: "ANZAHL" }
                    HeaderText { width: tableHeader.share; horizontalAlignment: Text.AlignRight; text: "EINZELPREIS" }
                    HeaderText { width: tableHeader.share; horizontalAlignment: Text.AlignRight; text: "BETRAG" }
                }
                Rule { thickness: 1.2; color: root.colors.accentLineStrong || "#999" }
                InvoiceItemsEditor {
                    id: itemsEditor
                    width: parent.width
                    items: root.spec.items || []
                    startIndex: root.spec.startIndex || 0
                    suggestions: root.vm && root.showsInlineAdd ? root.vm.autocompleteSuggestionList() : []
                    showInlineAdd: root.showsInlineAdd
                    bottomReserve: root.bottomReserve
                    isFirstPage: root.firstPage
                    formatUnitPrice: cents => root.vm ? root.vm.unitPriceText(cents) : ""
                    inlineAmount: (quantity, price) => root.vm ? root.vm.inlineAmountText(quantity, price) : ""
                    parseEuroToCents: text => root.vm ? root.vm.parseEuroToCents(text) : 0
                    defaultQuantity: () => root.vm ? root.vm.defaultQuantityForSuggestion(root.spec.startIndex || 0,
                                                                                           (root.spec.items || []).length) : 1
                    onEditItem: root.onEditItem
                    onRemoveItem: root.onRemoveItem
                    onAddItem: root.onAddItem
                    onInsertServiceBlock: root.onInsertServiceBlock
                }
            }

            // ---- Totals
            Column {
                objectName: "paperTotals"
                visible: !!root.spec.showTotals
                width: parent.width
                spacing: 6
                Rectangle {
                    anchors.right: parent.right
                    width: 340
                    height: 44
                    radius: 10
                    color: root.colors.accent || root.dark
                    PaperText {
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        size: 13
                        bold: true
                        color: root.colors.onAccent || "white"
                        text: "Gesamtbetrag"
                    }
                    PaperText {
                        objectName: "paperTotalAmount"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        size: 15
                        bold: true
                        color: root.colors.onAccent || "white"
                        text: root.vm ? root.vm.subtotalLabel : ""
                    }
                }
                PaperText {
                    anchors.right: parent.right
                    size: 11
                    color: root.muted
                    text: "Die Umsatzsteuer ist befreit nach § 4 Nr. 14 Buchst. a UStG."
                }
            }
        }

        // ---- Foot of the sheet
        Column {
            id: foot
            x: 56
            width: sheet.width - 112
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 36
            spacing: 14

            Rectangle {
                objectName: "paperQrBlock"
                visible: !!root.spec.showPaymentQr && !!root.paper.showPaymentQr
                width: parent.width
                height: 96 + 28
                radius: 10
                color: root.colors.accentSurface || "#eee"
                border.color: root.colors.accentLine || "#ccc"
                Row {
                    x: 14
                    y: 14
                    spacing: 16
                    Rectangle {
                        width: 96
                        height: 96
                        color: "white"
                        border.color: root.colors.accentLineStrong || "#999"
                        FormQrCode {
                            objectName: "paperQrCode"
                            anchors.fill: parent
                            anchors.margins: 4
                            moduleColor: "black"
                            url: root.vm ? root.vm.paymentQrPayload : ""
                        }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: foot.width - 96 - 60
                        spacing: 4
                        PaperText { size: 13; bold: true; color: root.dark; text: "Bequem per QR-Code bezahlen" }
                        PaperText {
                            objectName: "paperQrHint"
                            width: parent.width
                            size: 11
                            text: root.paper.qrHint || ""
                        }
                    }
                }
            }

            Column {
                width: parent.width
                spacing: 8
                Rule { thickness: 1; color: root.colors.accentLine || "#ccc" }
                Row {
                    id: footerRow
                    width: parent.width
                    spacing: 16
                    readonly property real colWidth: (width - 32) / 3
                    FooterCol { width: footerRow.colWidth; title: "Praxis"; lines: root.paper.footerPractice || [] }
                    FooterCol { width: footerRow.colWidth; title: "Kontakt & Steuer"; lines: root.paper.footerContact || [] }
                    FooterCol { width: footerRow.colWidth; title: "Bankverbindung"; lines: root.paper.footerBank || [] }
                }
            }
            PaperText {
                objectName: "paperPageNumber"
                visible: root.pageCount > 1
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                size: 11
                color: root.muted
                text: "Seite " + root.pageNumber + " von " + root.pageCount
            }
        }
    }

    readonly property bool showsInlineAdd: pageNumber === inlineAddPageIndex + 1
}
