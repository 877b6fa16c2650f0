import QtQuick
import Halvex

// The page of one bank receipt: the toolbar with the status pill, a progress ring until the receipt
// is known, then the sections in one or two columns (from 700 px); "Rechnung zuweisen" opens the
// assignment dialog, "Als sonstige Einnahme" asks and then marks the receipt and closes the page.
StackedDetailScreen {
    id: screen
    objectName: "bankTransactionDetailScreen"
    property string routeName: "BankTransactionDetailRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Built from the router's page arguments; tests and pictures fill it themselves.
    property BankTransactionDetailPage model: BankTransactionDetailPage {}
    readonly property var pageValues: model.page
    readonly property bool loaded: !!pageValues.loaded
    readonly property string assignDialogUrl: Qt.resolvedUrl("AssignInvoiceDialog.qml")

    Component.onCompleted: {
        if (router) model.openRoute(router, entryId)
        model.attach(screen)
    }
    Component.onDestruction: model.dispose()

    function openAssignDialog() {
        return DialogHost.showDialog(assignDialogUrl, {
            title: "Rechnung zuweisen",
            viewModel: screen.model,
            searchController: screen.model.searchController,
            table: assignTable
        })
    }
    function confirmOtherIncome() {
        return DialogHost.showDialog("DialogAlert", {
            title: "Als sonstige Einnahme markieren?",
            message: "Der Kontoeingang wird dauerhaft als sonstige Einnahme eingeordnet und keiner Rechnung zugewiesen.",
            confirmLabel: "Markieren",
            cancelLabel: "Abbrechen",
            confirmAction: () => screen.markOtherIncome()
        })
    }
    function markOtherIncome() {
        screen.model.markAsOtherOutput().then(ok => { if (ok && screen.visible) screen.popPage() })
    }

    Component {
        id: assignTable
        OpenInvoiceAssignTable {
            model: screen.model
            assignedAction: () => { if (screen.visible) DialogHost.dismissTop() }
        }
    }

    detailBuilder: Component {
        DetailScreen {
            id: detail
            title: "Kontoeingang"
            breadcrumbId: screen.pageValues.breadcrumbId || ""
            backgroundImage: "assets/images/background/money_incoming.webp"
            titleWidget: Component {
                Row {
                    spacing: 12
                    TextTitleLarge {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Kontoeingang"
                        color: ThemeHelpers.onPrimary
                    }
                    StatusPill {
                        objectName: "bankTransactionStatusPill"
                        visible: screen.loaded
                        anchors.verticalCenter: parent.verticalCenter
                        label: screen.pageValues.statusLabel || ""
                        color: screen.pageValues.statusColor || "transparent"
                        tooltip: screen.pageValues.statusExplanation || ""
                    }
                }
            }
            primaryActionLabel: screen.loaded ? "Rechnung zuweisen" : "Schließen"
            primaryAction: screen.loaded ? (() => screen.openAssignDialog()) : (() => screen.popPage())
            action1Label: screen.loaded && screen.pageValues.canMarkOtherIncome
                          ? (screen.pageValues.isSaving ? "Speichert..." : "Als sonstige Einnahme") : ""
            action1Icon: Icons.Euro
            action1: screen.pageValues.isSaving ? null : (() => screen.confirmOtherIncome())
            body: Component {
                BankTransactionDetailBody { page: screen.model }
            }
        }
    }
}
