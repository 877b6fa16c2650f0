import QtQuick
import Halvex

// The page of one invoice: the toolbar with its title and status pill, the sections, and the bottom bar
// with print, resend, PDF, manual payment and either the assignment of a bank receipt or closing the
// page. The flows here ask first; after every dialog they go on only while the page still stands.
StackedDetailScreen {
    id: screen
    objectName: "invoiceDetailScreen"
    property string routeName: "InvoiceDetailRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Built from the router's page arguments; tests and pictures fill it themselves.
    property InvoiceDetailPage model: InvoiceDetailPage {}
    // The window's width, which picks the manual payment's label.
    property real windowWidth: Window.width > 0 ? Window.width : width
    readonly property var v: model.page
    readonly property bool loaded: !!v.loaded
    readonly property bool paid: !!v.paid
    readonly property bool voided: !!v.voided
    readonly property bool readOnly: !!v.readOnly
    readonly property bool messagingOn: model.messagingOn
    readonly property bool canAssign: !readOnly && loaded && !paid && !voided && !!v.bankConnected && !v.isFullyCovered
    readonly property string assignDialogUrl: Qt.resolvedUrl("../bank_transaction_detail/AssignInvoiceDialog.qml")
    readonly property string messagingOffHint: "Der Nachrichtenversand ist deaktiviert — es würde nichts zugestellt. "
                                               + "Wieder einschalten unter Nachrichten → Einstellungen."
    // Cleared when the page goes: flows waiting on a dialog stop there.
    property bool alive: true

    Component.onCompleted: {
        if (router) model.openRoute(router, entryId)
        model.attach(screen)
    }
    Component.onDestruction: {
        alive = false
        model.dispose()
    }

    // ---- Bar labels and rules
    readonly property string printLabel: !loaded ? "" : (v.isPrinting ? "Druckt..." : "Drucken")
    readonly property string resendLabel: !loaded || readOnly || voided ? "" : (v.isSendingInvoice ? "Sendet..." : "Erneut senden")
    readonly property string pdfLabel: !loaded ? "" : (v.isDownloadingPdf ? "Wird heruntergeladen" : "PDF herunterladen")
    readonly property string manualPaymentLabel: readOnly || v.isOverpaid || voided ? ""
        : paid ? "Bereits bezahlt"
        : v.isSaving ? "Speichert..."
        : windowWidth < 1250 ? "Manuell bezahlt" : "Manuell als bezahlt markieren"
    readonly property bool manualPaymentEnabled: manualPaymentLabel !== "" && loaded && !paid && !v.isOverpaid && !v.isSaving
    readonly property string primaryLabel: canAssign ? "Transaktion zuweisen" : "Schließen"

    // ---- Flows
    function confirmSendInvoice() {
        return DialogHost.showDialog("DialogAlert", {
            title: "Rechnung erneut senden",
            message: "Soll dem Patienten die Rechnung jetzt (erneut) per E-Mail gesendet werden?",
            maximumWidth: 380,
            cancelLabel: "Abbrechen",
            confirmLabel: "Senden",
            confirmIcon: 0xE163
        }).then(answer => { if (answer === true && screen.alive) screen.model.sendInvoice() })
    }
    function markAsPaidManually() {
        return DialogHost.showDialog(Qt.resolvedUrl("../views/ManualPaymentReasonDialog.qml"), {}).then(reason => {
            if (typeof reason !== "string" || reason === "" || !screen.alive) return
            screen.model.markAsPaid(reason).then(ok => { if (ok && screen.alive) screen.popPage() })
        })
    }
    function openAssignTransaction() {
        return DialogHost.showDialog(assignDialogUrl, {
            title: "Transaktion zuweisen",
            viewModel: screen.model,
            searchController: screen.model.searchController,
            table: assignTable,
            notice: () => screen.v.assignNotice || ""
        })
    }
    // A covering receipt closes the assign dialog; a partial one asks first and keeps it open.
    function assignBankTransaction(row) {
        if (!row.partial) {
            screen.model.assignReceipt(row.id).then(ok => { if (ok && screen.alive) DialogHost.dismissTop() })
            return
        }
        const missing = row.missing
        let choice = ""
        DialogHost.showDialog("DialogAlert", {
            title: "Beträge stimmen nicht überein",
            message: "Der Kontoeingang (" + row.amountText + ") deckt die Rechnung nicht vollständig. Es fehlen noch "
                     + row.missingText + ". Die Rechnung bleibt offen — du kannst weitere Kontoeingänge zuordnen, bis der Betrag stimmt.",
            maximumWidth: 380,
            cancelLabel: "Abbrechen",
            cancelAction: () => { choice = "cancel" },
            extraLabel: "Nur zuweisen",
            extraIcon: 0xE157,
            extraAction: () => { choice = "assignOnly" },
            confirmLabel: "Zuweisen + Patient benachrichtigen",
            confirmIcon: 0xE163,
            confirmAction: () => { choice = "assignAndNotify" }
        }).then(() => {
            if (choice === "" || choice === "cancel" || !screen.alive) return
            if (choice === "assignAndNotify") screen.model.assignReceiptAndNotify(row.id, missing)
            else screen.model.assignReceipt(row.id)
        })
    }

    Component {
        id: assignTable
        InvoiceReceiptTable {
            page: screen.model
            rows: screen.model.bankRows
            textColor: ThemeHelpers.onPrimary
            rowAction: row => screen.assignBankTransaction(row)
        }
    }

    detailBuilder: Component {
        DetailScreen {
            id: detail
            title: screen.v.title || "Rechnung"
            heroTag: screen.v.breadcrumbId || ""
            breadcrumbId: screen.v.breadcrumbId || ""
            navigator: screen.navigator
            backgroundImage: screen.v.backgroundImage || "assets/images/background/waiting_for_money.webp"
            titleWidget: screen.loaded ? titleBlock : null
            action1Label: screen.printLabel
            action1Icon: 0xE8AD
            action1: screen.v.isPrinting ? null : (() => screen.model.printPdf())
            action2Label: screen.resendLabel
            action2Icon: 0xE163
            action2: screen.v.isSendingInvoice || !screen.messagingOn ? null : (() => screen.confirmSendInvoice())
            action2Hint: screen.messagingOn ? "" : screen.messagingOffHint
            action3Label: screen.pdfLabel
            action3Icon: 0xF090
            action3: screen.v.isDownloadingPdf ? null : (() => screen.model.downloadPdf())
            action4Label: screen.manualPaymentLabel
            action4Icon: 0xEF63
            action4: screen.manualPaymentEnabled ? (() => screen.markAsPaidManually()) : null
            primaryActionLabel: screen.primaryLabel
            primaryActionIcon: screen.canAssign ? 0xE157 : 0xE5CD
            primaryAction: screen.canAssign ? (() => screen.openAssignTransaction()) : (() => screen.popPage())
            body: Component {
                InvoiceDetailBody { page: screen.model }
            }
            Component {
                id: titleBlock
                Column {
                    objectName: "invoiceTitleBlock"
                    width: Math.max(0, detail.width - 200)
                    spacing: 4
                    TextTitleLarge {
                        objectName: "invoiceTitle"
                        width: parent.width
                        text: screen.v.title || ""
                        color: ThemeHelpers.onPrimary
                        maxLines: 1
                        elide: Text.ElideRight
                    }
                    StatusPill {
                        objectName: "invoiceStatusPill"
                        label: screen.v.statusLabel || ""
                        color: screen.v.statusIsRed ? ThemeHelpers.error : (screen.v.statusColor || "transparent")
                        tooltip: screen.v.statusTooltip || ""
                    }
                }
            }
        }
    }
}
