import QtQuick
import Halvex

// "Leistungen": the practice's treatments, sport therapies and Heilpraktiker service blocks in up to
// three tabs by the therapists' roles. Landscape shows a toolbar (search, create, import), the
// "Erstgespräch" filter on the first tab and the catalogue table; portrait a list with a floating
// search-and-add toolbar. Creating, opening, importing and deleting are for those who may change the
// practice's settings; to everyone else the catalogue is read-only.
Item {
    id: screen
    objectName: "leistungenScreen"
    property string routeName: "LeistungenRoute"
    property string argsText: ""
    property AppRouter router: null
    property LeistungenViewModel model: LeistungenViewModel {}
    property bool portrait: Window.height > Window.width

    // Counts every state change and every change of the search text; the derived lists re-read on it.
    property int revision: 0
    readonly property var tabList: revision >= 0 && model ? model.tabs() : []

    Connections {
        target: screen.model
        function onStateChanged() { screen.revision++ }
        function onQueryChanged() { screen.revision++ }
    }
    Component.onCompleted: if (model) model.attachContext(screen)
    onModelChanged: {
        if (model) model.attachContext(screen)
        revision++
    }
    Component.onDestruction: if (model) model.dispose()

    readonly property var parts: ({
        behandlungen: {
            createLabel: "Behandlung erstellen", heroTag: "treatment_null", icon: 0xE3F3,
            emptyNarrowed: "Keine passenden Behandlungen", emptyText: "Noch keine Behandlungen",
            importLabel: "Standardbehandlungen importieren", therapyType: "physiotherapie",
            header: [{ title: "Behandlung", weight: 2 }, { title: "Preis", weight: 1 }, { title: "", weight: 1 }]
        },
        sporttherapie: {
            createLabel: "Sporttherapie erstellen", heroTag: "sport_treatment_null", icon: 0xEB43,
            emptyNarrowed: "Keine passenden Sporttherapie-Behandlungen", emptyText: "Noch keine Sporttherapie-Behandlungen",
            importLabel: "Standard-Sporttherapien hinzufügen", therapyType: "sporttherapie",
            header: [{ title: "Sporttherapie", weight: 2 }, { title: "Preis", weight: 1 }, { title: "", weight: 1 }]
        },
        heilpraktiker: {
            createLabel: "Leistungsblock erstellen", heroTag: "service_block_null", icon: 0xEB4C,
            emptyNarrowed: "Keine passenden Leistungsblöcke", emptyText: "Noch keine Leistungsblöcke",
            importLabel: "", therapyType: "",
            header: [{ title: "Leistungsblöcke", weight: 2 }, { title: "Gesamtpreis", weight: 1 }, { title: "", weight: 1 }]
        }
    })

    TabBarBlurredLayout {
        id: layout
        objectName: "leistungenTabs"
        anchors.fill: parent
        tabs: screen.tabList
        tabViews: screen.tabList.map(() => tabPage)
        selectionKey: "leistungen-tabs-" + screen.tabList.length
        backgroundImage: "assets/images/background/therapist_male.webp"
        helpScreenKey: "leistungen"
        helpTabKeys: screen.tabList.map(t => t.id)
        tabBarCornerRadius: 44
    }

    Component {
        id: tabPage
        Item {
            id: page
            // The tab's place among the pages, set by TabPages.
            readonly property int tabIndex: parent && parent.parent && parent.parent.index !== undefined ? parent.parent.index : 0
            readonly property var tab: screen.tabList[Math.min(Math.max(0, tabIndex), screen.tabList.length - 1)] || ({ id: "" })
            readonly property string tabId: tab.id
            readonly property var part: screen.parts[tabId] || screen.parts.behandlungen
            readonly property var rows: screen.revision >= 0 ? screen.model.rows(tabId) : []
            readonly property string emptyText: screen.revision >= 0 && screen.model.narrowed(tabId) ? part.emptyNarrowed : part.emptyText
            readonly property bool toolbarImport: screen.revision >= 0 && screen.model.toolbarImport(tabId)
            readonly property bool hasImport: tabId !== "heilpraktiker"
            readonly property bool canEdit: screen.revision >= 0 && screen.model.state.canEdit
            objectName: "leistungenTab_" + tabId

            SectionFilterEntry {
                id: initialConsultationChip
                label: "Erstgespräch"
                selected: screen.revision >= 0 && screen.model.state.filteredInitialConsultation
                selectedAction: value => screen.model.setInitialConsultationFilter(value)
            }

            function create() { screen.model.create(tabId) }
            function runImport() { screen.model.importDefaults(tabId) }

            Loader {
                anchors.fill: parent
                sourceComponent: screen.portrait ? portraitBody : landscapeBody
            }

            Component {
                id: landscapeBody
                Flickable {
                    contentHeight: body.height + 40
                    clip: true
                    Column {
                        id: body
                        x: 16
                        y: 8
                        width: parent.width - 32
                        spacing: 8
                        Row {
                            id: toolbar
                            objectName: "leistungenToolbar"
                            width: parent.width
                            spacing: 16
                            FieldOutlinedSearch {
                                objectName: "leistungenSearch"
                                width: Math.max(0, toolbar.width - (createButton.visible ? createButton.width + 16 : 0)
                                                - (importButton.visible ? importButton.width + 16 : 0))
                                controller: screen.model.search
                                hint: "Suchen"
                                showFilterButton: page.tabId === "behandlungen"
                                filterAction: page.tabId === "behandlungen" ? () => screen.model.toggleFilter() : null
                            }
                            ButtonPrimary {
                                id: createButton
                                objectName: page.part.heroTag
                                visible: page.canEdit
                                anchors.verticalCenter: parent.verticalCenter
                                icon: Icons.Plus
                                // Icon only where the toolbar also holds the import and would squeeze the search.
                                label: importButton.visible && toolbar.width < 1000 ? "" : page.part.createLabel
                                pressAction: () => page.create()
                            }
                            ButtonPrimary {
                                id: importButton
                                objectName: "leistungenToolbarImport"
                                visible: page.hasImport && page.toolbarImport
                                anchors.verticalCenter: parent.verticalCenter
                                icon: Icons.Download
                                label: page.part.importLabel
                                backgroundColor: ThemeHelpers.primaryContainer
                                foregroundColor: ThemeHelpers.onPrimaryContainer
                                pressAction: () => page.runImport()
                            }
                        }
                        SectionFilterRow {
                            objectName: "leistungenFilterBar"
                            visible: page.tabId === "behandlungen"
                            width: parent.width
                            open: screen.revision >= 0 && screen.model.state.showFilter
                            title: "Filtern:"
                            entries: [initialConsultationChip]
                            closeAction: () => screen.model.toggleFilter()
                        }
                        Loader {
                            width: parent.width
                            sourceComponent: page.tabId === "heilpraktiker" ? blocksTable : treatmentsTable
                        }
                        Component {
                            id: treatmentsTable
                            TreatmentsSection {
                                therapyType: page.part.therapyType
                                rows: page.rows
                                showRoomColumn: page.tabId === "behandlungen" && screen.model.state.roomManagementEnabled
                                emptyText: page.emptyText
                                openAction: page.canEdit ? id => screen.model.openEntry(page.tabId, id) : null
                                deleteAction: page.canEdit ? id => screen.model.remove(page.tabId, id) : null
                                importAction: page.canEdit ? () => page.runImport() : null
                            }
                        }
                        Component {
                            id: blocksTable
                            ServiceBlocksSection {
                                rows: page.rows
                                emptyText: page.emptyText
                                openAction: page.canEdit ? id => screen.model.openEntry(page.tabId, id) : null
                                deleteAction: page.canEdit ? id => screen.model.remove(page.tabId, id) : null
                            }
                        }
                    }
                }
            }

            Component {
                id: portraitBody
                LeistungenPortraitList {
                    controller: screen.model.search
                    heroTag: page.part.heroTag
                    createAction: page.canEdit ? () => page.create() : null
                    emptyText: page.emptyText
                    emptyIcon: page.part.icon
                    emptyActionLabel: page.part.importLabel
                    emptyAction: page.hasImport && page.canEdit ? () => page.runImport() : null
                    headerColumns: page.part.header
                    itemCount: page.rows.length
                    itemBuilder: Component {
                        LeistungenPortraitListItem {
                            readonly property var entry: page.rows[parent.index] || ({})
                            width: parent.width
                            heroTag: entry.tag || ""
                            title: entry.title || ""
                            subtitle: entry.subtitle || ""
                            priceText: entry.priceText || ""
                            dialogTitle: entry.dialogTitle || ""
                            dialogMessage: entry.dialogMessage || ""
                            tapAction: page.canEdit ? () => screen.model.openEntry(page.tabId, entry.id) : null
                            deleteAction: page.canEdit ? () => screen.model.remove(page.tabId, entry.id) : null
                        }
                    }
                }
            }
        }
    }
}
