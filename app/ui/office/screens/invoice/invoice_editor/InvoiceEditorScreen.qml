import QtQuick
import Halvex

// "Rechnung erstellen": the invoice being written as sheets of paper (at most 920 wide, A4 proportions),
// the prescription's scan and "Ohne Rechnung abschließen"; the patient header with the "Abrechenbar"
// pill; "Zum Rezept", "Zum Patienten" and "Rechnung final erstellen". Leaving (close, Escape, after
// closing without invoice) asks first while lines are unsaved; after the invoice went out the screen
// closes at once. A patient without a complete address closes the editor and is told so, once.
StackedDetailScreen {
    id: screen
    objectName: "invoiceEditorScreen"
    property string routeName: "InvoiceEditorRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Built from the router's page arguments; tests and pictures give their own.
    property InvoiceEditorViewModel model: null
    readonly property var s: model ? model.state : ({})
    readonly property var pages: model ? model.pages : []
    readonly property var header: model ? model.header : ({})
    readonly property var paper: model ? model.paper : ({})
    readonly property bool loading: !model || !!s.isLoading
    readonly property bool saving: !!s.isSaving
    property bool leaving: false

    viewModel: model
    Component.onCompleted: {
        if (!model && router) model = InvoiceEditorOpener.open(router, entryId, screen)
        if (model) model.attachContext(screen)
        syncPages()
        Qt.callLater(checkAddress)
    }
    onModelChanged: if (model) model.attachContext(screen)
    Component.onDestruction: if (model) model.dispose()

    Connections {
        target: screen.model
        function onCloseRequested() { screen.popPage() }
        function onClosedWithoutInvoice() { screen.goBack() }
        function onStateChanged() {
            screen.syncPages()
            Qt.callLater(screen.checkAddress)
        }
    }

    // One entry per sheet position: a sheet keeps its inline row while the split only grows or shrinks
    // at the end.
    ListModel { id: pageSlots }
    function syncPages() {
        const count = loading ? 0 : pages.length
        while (pageSlots.count < count) pageSlots.append({})
        while (pageSlots.count > count) pageSlots.remove(pageSlots.count - 1)
    }

    function escapeHandled() {
        goBack()
        return true
    }
    // Through the back guard: at once without unsaved lines, else after the discard dialog.
    function goBack() {
        if (leaving) return
        leaving = true
        Navigation.whenLeavingAllowed(() => screen.popPage())
        Qt.callLater(() => { screen.leaving = false })
    }

    function checkAddress() {
        if (!model || !model.addressMissing || model.missingAddressDialogShown) return
        model.markMissingAddressDialogShown()
        Qt.callLater(showMissingAddressDialog)
    }
    // The dialog is opened first, on the application's dialog host, so that it stays when the editor
    // closes below it and is shown over the screen the editor was opened from.
    function showMissingAddressDialog() {
        if (!model) return
        model.showMissingAddressDialog()
        screen.popPage()
    }

    // The dialogs' properties: the screen opens them, the pictures show them.
    readonly property string itemDialogView: "qrc:/qt/qml/Halvex/ui/office/screens/invoice/invoice_editor/InvoiceItemDialog.qml"
    function zeroWarningDialog(warnings) {
        return {
            title: "Rechnung wirklich erstellen?",
            message: "Achtung: " + warnings.join(", ") + ". Möchtest du die Rechnung trotzdem final erstellen?",
            confirmLabel: "Ja, erstellen",
            confirmColor: ThemeHelpers.error,
            maximumWidth: 380
        }
    }
    function closeWithoutInvoiceDialog() {
        return {
            title: "Ohne Rechnung abschließen",
            message: "Das Rezept von " + (screen.paper.closeMessageName || "diesen Patienten")
                     + " wird abgeschlossen und erscheint nicht mehr unter \"Abrechenbar\". Es wird keine Rechnung erstellt.",
            confirmLabel: "Abschließen",
            maximumWidth: 380
        }
    }
    // The line at the index, or a new one for -1.
    function itemDialog(index) {
        return {
            draft: model ? model.dialogValues(index) : ({}),
            parseEuroToCents: text => screen.model ? screen.model.parseEuroToCents(text) : 0,
            euroInputError: text => screen.model ? screen.model.euroInputError(text) : ""
        }
    }

    function confirmAndCreate() {
        if (!model) return
        const warnings = model.zeroWarnings()
        if (warnings.length === 0) {
            model.startCreateAndSend()
            return
        }
        DialogHost.showDialog("DialogAlert", zeroWarningDialog(warnings))
            .then(confirmed => { if (confirmed === true && screen.model) screen.model.startCreateAndSend() })
    }
    function closeWithoutInvoice() {
        DialogHost.showDialog("DialogAlert", closeWithoutInvoiceDialog())
            .then(confirmed => { if (confirmed === true && screen.model) screen.model.startCloseWithoutInvoice() })
    }
    function openItemDialog(index) {
        if (!model) return
        const at = index === undefined ? -1 : index
        DialogHost.showDialog(itemDialogView, itemDialog(at)).then(result => {
            if (!result || !screen.model) return
            if (at >= 0) screen.model.updateItem(at, result.description, result.quantity, result.unitPriceCents)
            else screen.model.addItem(result.description, result.quantity, result.unitPriceCents)
        })
    }

    detailBuilder: Component {
        DetailScreen {
            id: detail
            heroTag: screen.model ? screen.model.pageKey : ""
            breadcrumbId: screen.model ? screen.model.pageKey : ""
            title: "Rechnung erstellen"
            backAction: () => screen.goBack()
            titleWidget: (screen.header.title || "") !== "" ? headerComponent : null

            action1Label: screen.s.hasPrescription ? "Zum Rezept" : ""
            action1Icon: screen.s.hasPrescription ? 0xF1F5 : 0
            action1: screen.s.hasPrescription && !screen.loading && !screen.saving ? () => screen.model.openPrescription() : null
            action2Label: "Zum Patienten"
            action2Icon: 0xE7FD
            action2: !screen.loading && !screen.saving ? () => screen.model.openPatient() : null
            primaryActionLabel: screen.saving ? "Speichert..." : "Rechnung final erstellen"
            primaryActionIcon: 0xE163
            primaryAction: screen.model && screen.model.canCreate ? () => screen.confirmAndCreate() : null

            Component {
                id: headerComponent
                PatientHeader {
                    objectName: "invoiceEditorHeader"
                    patient: screen.header.patient || null
                    title: screen.header.title || ""
                    therapists: screen.header.therapistId !== undefined
                                ? [{ id: screen.header.therapistId, name: screen.header.therapistName,
                                     tooltip: screen.header.therapistTooltip }] : []
                    hideTherapists: screen.model ? screen.model.isSingleTherapistPractice : false
                    avatarAction: screen.saving ? null : () => screen.model.openPatient()
                    therapistAction: id => screen.model.openTherapist()
                    trailing: billablePill
                }
            }
            Component {
                id: billablePill
                StatusPill {
                    objectName: "billablePill"
                    label: "Abrechenbar"
                    color: "#008EA8"
                    tooltip: "Diese Leistungen können abgerechnet werden — hier entsteht die Rechnung dazu."
                }
            }

            body: Component {
                Item {
                    width: parent ? parent.width : 0
                    height: screen.loading ? 240 : content.height + 32
                    ProgressRing {
                        objectName: "invoiceEditorLoading"
                        visible: screen.loading
                        anchors.centerIn: parent
                        width: 40
                        height: 40
                    }
                    Column {
                        id: content
                        objectName: "invoiceEditorContent"
                        visible: !screen.loading
                        y: 16
                        width: Math.min(920, parent.width - 32)
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 16
                        Repeater {
                            model: pageSlots
                            delegate: Rectangle {
                                id: card
                                objectName: "invoiceEditorSheetCard"
                                required property int index
                                width: content.width
                                height: width * 297 / 210
                                radius: 14
                                color: "white"
                                border.color: ThemeHelpers.withAlpha("black", 0.08)
                                InvoiceEditorPage {
                                    anchors.fill: parent
                                    viewModel: screen.model
                                    spec: screen.pages[card.index] || ({ startIndex: 0, items: [] })
                                    pageNumber: card.index + 1
                                    pageCount: screen.pages.length
                                    inlineAddPageIndex: screen.model ? screen.model.inlineAddPageIndex : 0
                                    bottomReserve: detail.bottomBarHeight
                                    onEditItem: index => screen.openItemDialog(index)
                                    onRemoveItem: index => screen.model.removeItem(index)
                                    onAddItem: (description, quantity, cents) => screen.model.addItem(description, quantity, cents)
                                    onInsertServiceBlock: blockId => screen.model.startInsertServiceBlock(blockId)
                                }
                            }
                        }
                        Section {
                            objectName: "prescriptionScanCard"
                            visible: (screen.paper.scanImageUrl || "") !== ""
                            width: content.width
                            title: "Rezeptbild"
                            padding: 16
                            SupabaseImage {
                                width: parent.width
                                height: status === "error" ? 220 : Math.max(220, width * 1.41)
                                url: screen.paper.scanImageUrl || ""
                                fit: PictureView.Contain
                                radius: 24
                                errorView: Component {
                                    Rectangle {
                                        objectName: "prescriptionScanMissing"
                                        radius: 24
                                        color: ThemeHelpers.withAlpha("white", 0.08)
                                        Icon {
                                            anchors.centerIn: parent
                                            codePoint: 0xE3F4
                                            size: 48
                                            color: ThemeHelpers.onPrimary
                                        }
                                    }
                                }
                            }
                        }
                        ButtonOutlined {
                            objectName: "closeWithoutInvoiceButton"
                            visible: !!screen.paper.offersCloseWithoutInvoice
                            anchors.horizontalCenter: parent.horizontalCenter
                            label: "Ohne Rechnung abschließen"
                            icon: 0xE5C9
                            pressAction: screen.saving ? null : () => screen.closeWithoutInvoice()
                        }
                    }
                }
            }
        }
    }
}
