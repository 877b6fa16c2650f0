import QtQuick
import Halvex

// "Abrechnung": the practice's billing work in one row of tabs — billable prescriptions, the statutory
// billing (landscape, with GKV on), invoices waiting for payment, closed invoices with the DATEV
// export, bank receipts and the settings (landscape, with the permission). The state lives in the
// view model; the screen hands it its context, the visible tabs and the main tabs router.
SystemUiOverlayThemed {
    id: screen
    objectName: "invoiceScreen"
    property string routeName: "InvoiceRoute"
    property AppRouter router: null
    property InvoiceViewModel viewModel: InvoiceViewModel {}
    property real screenWidth: Window.width > 0 ? Window.width : width
    readonly property bool portrait: width > 0 && height > width
    readonly property bool narrow: screenWidth < 600

    // Counts the state changes (the search text's included); the derived values re-read on it.
    property int revision: 0
    readonly property var s: revision >= 0 && viewModel ? viewModel.state : ({})
    readonly property bool searching: revision >= 0 && viewModel !== null && viewModel.searchController.text.trim() !== ""
    readonly property bool gkvShown: revision >= 0 && viewModel !== null && viewModel.gkvEnabled && !portrait
    readonly property bool settingsShown: revision >= 0 && viewModel !== null && viewModel.canEditSettings && !portrait

    readonly property var kindInfo: ({
        abrechenbar: { title: "Abrechenbar", short: "Abrechenbar", icon: 0xEF6E,
                       background: "assets/images/background/invoice.webp" },
        gkv: { title: "GKV-Abrechnung", short: "GKV-Abrechnung", icon: 0xE1D5,
               background: "assets/images/background/invoice.webp" },
        warten: { title: "Warten auf Geldeingang", short: "Ausstehend", icon: 0xE84F,
                  background: "assets/images/background/waiting_for_money.webp" },
        abgeschlossen: { title: "Abgeschlossen", short: "Fertig", icon: 0xF0BE,
                         background: "assets/images/background/invoice_paid.webp" },
        kontoeingaenge: { title: "Kontoeingänge", short: "Eingänge", icon: 0xE850,
                          background: "assets/images/background/money_incoming.webp" },
        einstellungen: { title: "Einstellungen", short: "Einstellungen", icon: 0xE8B8,
                         background: "assets/images/background/invoice_settings.webp" }
    })
    // The visible kinds as one text: the tab pages are built anew only when it changes.
    readonly property string kindsKey: ["abrechenbar", gkvShown ? "gkv" : "", "warten", "abgeschlossen", "kontoeingaenge",
                                        settingsShown ? "einstellungen" : ""].filter(k => k !== "").join(",")
    readonly property var kinds: kindsKey.split(",")
    readonly property int selectedIndex: LayoutRules.clamp(s.selectedTabIndex || 0, kinds.length)
    readonly property int shownIndex: layout.tabSelection.index
    readonly property string shownKind: kinds[shownIndex] || "abrechenbar"
    readonly property var tabs: revision >= 0 ? kinds.map(k => {
        const badge = k === "einstellungen" || !viewModel ? null : viewModel.badgeForTabName(k)
        return { label: narrow ? kindInfo[k].short : kindInfo[k].title, icon: kindInfo[k].icon,
                 badge: badge ? { tone: badge.tone, count: badge.count > 0 ? badge.count : undefined, hint: badge.hint || "" } : null }
    }) : []
    readonly property var pages: ({ abrechenbar: billableTab, gkv: gkvTab, warten: openTab, abgeschlossen: closedTab,
                                    kontoeingaenge: bankTab, einstellungen: settingsTab })
    // Lists of more than this many entries fill their card and build only the rows in view.
    readonly property int shrinkLimit: 50
    readonly property real bottomInset: portrait ? 100 : 8

    Binding { target: screen.viewModel; property: "context"; value: screen; when: screen.viewModel !== null }
    Binding { target: screen.viewModel; property: "mainTabsRouter"; value: screen.router; when: screen.viewModel !== null }
    Binding { target: screen.viewModel; property: "tabKindNames"; value: screen.kinds; when: screen.viewModel !== null }
    Connections {
        target: screen.viewModel
        function onStateChanged() { screen.revision++ }
    }
    onViewModelChanged: revision++
    Component.onDestruction: if (viewModel) viewModel.dispose()

    function emptyOrSearching(text) { return searching ? "Keine passenden Einträge gefunden." : text }
    function closedEmptyText() {
        if (!searching) return "Keine abgeschlossenen Rechnungen gefunden."
        const hidden = viewModel ? viewModel.hiddenExportedCount : 0
        if (hidden === 1)
            return "Keine passenden Einträge gefunden. Eine bereits exportierte Rechnung passt zur Suche — über den Filter einblenden."
        if (hidden >= 2)
            return "Keine passenden Einträge gefunden. " + hidden + " bereits exportierte Rechnungen passen zur Suche — über den Filter einblenden."
        return "Keine passenden Einträge gefunden."
    }
    function isShown(kind) { return shownKind === kind }

    TabBarBlurredLayout {
        id: layout
        objectName: "invoiceTabs"
        anchors.fill: parent
        screenWidth: screen.screenWidth
        tabs: screen.tabs
        tabViews: screen.kinds.map(k => screen.pages[k])
        selectionKey: "invoice-" + screen.kindsKey
        initialTabIndex: screen.selectedIndex
        backgroundImage: screen.kindInfo[screen.kinds[screen.selectedIndex]].background
        onTabChanged: index => { if (screen.viewModel) screen.viewModel.setSelectedTabIndex(index) }
    }

    // ---- Filter rows

    // The "Sektionen:" row of a list: its chips ({key, label, color, selected}) and what a chip and
    // the close button call.
    component ChipRow: SectionFilterRow {
        id: chipRow
        property var chips: []
        property var toggle: null
        property var choose: null
        title: "Sektionen:"
        entries: chips.map(c => ({ label: c.label, selected: c.selected, color: c.color,
                                   selectedAction: on => chipRow.choose(c.key, on) }))
        closeAction: () => chipRow.toggle()
    }

    // ---- The tabs

    Component {
        id: billableTab
        InvoiceTabContent {
            id: tab
            objectName: "invoiceTab_abrechenbar"
            portrait: screen.portrait
            screenWidth: screen.screenWidth
            controller: screen.viewModel.searchController
            filterAction: () => screen.viewModel.toggleAbrechenbarSectionFilter()
            filterRow: ChipRow {
                objectName: "billableFilterRow"
                chips: screen.revision >= 0 ? screen.viewModel.sectionFilterChips("billable") : []
                open: screen.s.showAbrechenbarSectionFilter === true
                toggle: () => screen.viewModel.toggleAbrechenbarSectionFilter()
                choose: (key, on) => screen.viewModel.toggleBillableReasonFilter(key, on)
            }
            trailingAction: ButtonPrimary {
                objectName: "manualInvoiceButton"
                label: screen.narrow ? "Manuell" : "Manuelle Rechnung"
                icon: 0xE89C
                pressAction: () => screen.viewModel.openManualInvoice()
            }
            portraitActions: ButtonIcon {
                objectName: "manualInvoiceIcon"
                icon: 0xE89C
                color: ThemeHelpers.onPrimary
                pressAction: () => screen.viewModel.openManualInvoice()
            }
            table: Item {
                implicitHeight: billable.implicitHeight
                InvoiceListModel {
                    id: billableRows
                    viewModel: screen.viewModel
                    list: "billable"
                    live: screen.isShown("abrechenbar")
                }
                InvoicePrescriptionTable {
                    id: billable
                    // Sized by the card, also while it is 0: a table left at its natural height would build every row.
                    width: parent.width
                    height: parent.height
                    model: billableRows
                    screenWidth: screen.screenWidth
                    shrinkWrap: billableRows.count <= screen.shrinkLimit
                    bottomPadding: screen.bottomInset
                    emptyText: screen.emptyOrSearching("Keine abrechenbaren Rezepte gefunden.")
                    openAction: id => screen.viewModel.openBillablePrescription(id)
                    closeWithoutInvoiceAction: id => screen.viewModel.confirmCloseWithoutInvoiceById(id)
                }
                InvoicePrescriptionHeader {
                    width: parent.width
                    viewModel: screen.viewModel
                    screenWidth: screen.screenWidth
                }
            }
        }
    }
    Component {
        id: gkvTab
        InvoiceGkvTab {
            objectName: "invoiceTab_gkv"
            runsChangedCallback: () => screen.viewModel.refreshGkvBillable()
        }
    }
    Component {
        id: openTab
        InvoiceTabContent {
            objectName: "invoiceTab_warten"
            portrait: screen.portrait
            screenWidth: screen.screenWidth
            controller: screen.viewModel.searchController
            filterAction: () => screen.viewModel.toggleWaitingPaymentSectionFilter()
            filterRow: ChipRow {
                objectName: "openFilterRow"
                chips: screen.revision >= 0 ? screen.viewModel.sectionFilterChips("open") : []
                open: screen.s.showWaitingPaymentSectionFilter === true
                toggle: () => screen.viewModel.toggleWaitingPaymentSectionFilter()
                choose: (key, on) => screen.viewModel.toggleInvoiceStatusFilter(key, on)
            }
            table: Item {
                implicitHeight: openTable.implicitHeight
                InvoiceListModel {
                    id: openRows
                    viewModel: screen.viewModel
                    list: "open"
                    live: screen.isShown("warten")
                }
                InvoiceTable {
                    id: openTable
                    width: parent.width
                    height: parent.height
                    model: openRows
                    screenWidth: screen.screenWidth
                    shrinkWrap: openRows.count <= screen.shrinkLimit
                    bottomPadding: screen.bottomInset
                    emptyText: screen.emptyOrSearching("Keine offenen Rechnungen gefunden.")
                    hideAppointments: true
                    hideLatestDate: true
                    showEscalation: true
                    onTap: id => screen.viewModel.openInvoice(id, false)
                    onMarkPaid: id => screen.viewModel.startMarkPaid(id)
                }
                InvoiceTableHeader {
                    width: parent.width
                    viewModel: screen.viewModel
                    list: "open"
                    screenWidth: screen.screenWidth
                }
            }
        }
    }
    Component {
        id: closedTab
        InvoiceTabContent {
            objectName: "invoiceTab_abgeschlossen"
            readonly property bool exporting: screen.s.isExportingDatev === true
            portrait: screen.portrait
            screenWidth: screen.screenWidth
            controller: screen.viewModel.searchController
            filterAction: () => screen.viewModel.togglePaidSectionFilter()
            filterRow: ChipRow {
                objectName: "closedFilterRow"
                chips: screen.revision >= 0 ? screen.viewModel.sectionFilterChips("closed") : []
                open: screen.s.showPaidSectionFilter === true
                toggle: () => screen.viewModel.togglePaidSectionFilter()
                choose: (key, on) => screen.viewModel.toggleShowExportedInvoices(on)
            }
            trailingAction: ButtonPrimary {
                objectName: "datevExportButton"
                label: screen.s.isExportingDatev === true ? "Exportiert..." : "Datev-Export"
                icon: 0xF090
                pressAction: screen.s.isExportingDatev === true ? null : () => screen.viewModel.startDatevExport()
            }
            portraitActions: ButtonIcon {
                objectName: "datevExportIcon"
                icon: 0xF090
                color: ThemeHelpers.onPrimary
                pressAction: screen.s.isExportingDatev === true ? null : () => screen.viewModel.startDatevExport()
            }
            table: Item {
                implicitHeight: closedTable.implicitHeight
                InvoiceListModel {
                    id: closedRows
                    viewModel: screen.viewModel
                    list: "closed"
                    live: screen.isShown("abgeschlossen")
                }
                InvoiceTable {
                    id: closedTable
                    width: parent.width
                    height: parent.height
                    model: closedRows
                    screenWidth: screen.screenWidth
                    shrinkWrap: closedRows.count <= screen.shrinkLimit
                    bottomPadding: screen.bottomInset
                    emptyText: screen.revision >= 0 ? screen.closedEmptyText() : ""
                    onTap: id => screen.viewModel.openInvoice(id, true)
                }
                InvoiceTableHeader {
                    width: parent.width
                    viewModel: screen.viewModel
                    list: "closed"
                    screenWidth: screen.screenWidth
                }
            }
        }
    }
    Component {
        id: bankTab
        InvoiceTabContent {
            id: bankPage
            objectName: "invoiceTab_kontoeingaenge"
            // The receipts' filters and rows follow the view model while the tab is shown: hidden, a
            // keystroke does not filter them.
            readonly property InvoiceViewModel liveModel: screen.isShown("kontoeingaenge") ? screen.viewModel : null
            portrait: screen.portrait
            screenWidth: screen.screenWidth
            controller: screen.viewModel.searchController
            filterAction: () => screen.viewModel.toggleBankTransactionStatusFilter()
            filterRow: Column {
                BankChargebackHint { width: parent.width; viewModel: bankPage.liveModel }
                BankTransactionStatusFilterRow { width: parent.width; viewModel: bankPage.liveModel }
            }
            trailingAction: BankLastFetchedLabel {
                lastFetched: screen.revision >= 0 ? screen.viewModel.bankLastFetched : null
            }
            portraitFooter: Item {
                implicitHeight: footerLabel.implicitHeight + 8
                BankLastFetchedLabel {
                    id: footerLabel
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    lastFetched: screen.revision >= 0 ? screen.viewModel.bankLastFetched : null
                }
            }
            table: Item {
                readonly property int count: screen.revision >= 0 && bankPage.liveModel ? bankPage.liveModel.shownBankTransactionCount : 0
                implicitHeight: bank.implicitHeight
                InvoiceBankTransactionTable {
                    id: bank
                    width: parent.width
                    height: parent.height
                    viewModel: bankPage.liveModel
                    count: parent.count
                    screenWidth: screen.screenWidth
                    shrinkWrap: parent.count <= screen.shrinkLimit
                    bottomPadding: screen.bottomInset
                    emptyText: screen.emptyOrSearching("Keine Kontoeingänge gefunden.")
                }
                InvoiceBankTransactionHeader {
                    width: parent.width
                    viewModel: screen.viewModel
                    screenWidth: screen.screenWidth
                }
            }
        }
    }
    Component {
        id: settingsTab
        InvoiceAutoReminderSettingsTab {
            objectName: "invoiceTab_einstellungen"
            office: screen.revision >= 0 ? screen.viewModel.officeRecord : null
            saveCallback: values => screen.viewModel.saveAutoReminderSettingsFromView(values)
            invoiceNumberCallback: counter => screen.viewModel.saveInvoiceNumberNextFromView(counter)
        }
    }
}
