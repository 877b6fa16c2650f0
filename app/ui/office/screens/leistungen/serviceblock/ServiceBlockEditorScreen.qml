import QtQuick
import Halvex

// "Leistungsblock erstellen" / "Leistungsblock bearbeiten": the block's name and its positions (code,
// wording from 700, fee range from 900, price, analogue switch, remove). "Positionen hinzufügen" opens
// the fee catalogue; "Speichern" stores block and positions and closes the page. Nothing is stored
// before that.
StackedDetailScreen {
    id: screen
    objectName: "serviceBlockEditorScreen"
    property string routeName: "ServiceBlockEditorRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Built from the router's page arguments; tests and pictures give their own.
    property ServiceBlockEditorViewModel model: ServiceBlockEditorViewModel {}
    readonly property var s: model ? model.state : ({})
    property real screenWidth: Window.width > 0 ? Window.width : width

    viewModel: model
    Component.onCompleted: {
        if (!model) return
        model.attachContext(screen)
        if (router) model.openRoute(router, entryId)
    }
    onModelChanged: if (model) model.attachContext(screen)
    Component.onDestruction: if (model) model.dispose()

    Connections {
        target: screen.model
        function onCloseRequested() { screen.popPage() }
    }

    detailBuilder: Component {
        DetailScreen {
            heroTag: screen.model ? screen.model.heroTag : ""
            title: screen.model ? screen.model.title : ""
            breadcrumbId: screen.s.breadcrumbId || ""
            breadcrumbLabel: screen.s.blockName || ""
            primaryActionLabel: "Speichern"
            primaryActionIcon: Icons.Save
            primaryAction: () => screen.model.save()
            action1Label: screen.s.isLoadingCatalog ? "Lade Katalog…" : "Positionen hinzufügen"
            action1Icon: Icons.Plus
            action1: screen.s.isLoadingCatalog ? null : () => screen.model.openCatalog()
            body: Component {
                Column {
                    width: parent ? parent.width : 0
                    spacing: 16
                    Section {
                        objectName: "serviceBlockNameSection"
                        width: parent.width
                        padding: 16
                        FieldText {
                            objectName: "serviceBlockName"
                            width: parent.width
                            label: "Name (z. B. Erstbehandlung Akupunktur)"
                            required: true
                            autofocus: true
                            textColor: ThemeHelpers.onPrimary
                            controller: screen.model ? screen.model.name : null
                        }
                    }
                    Section {
                        objectName: "serviceBlockItemsSection"
                        width: parent.width
                        padding: 8
                        TextEmptyList {
                            objectName: "serviceBlockItemsEmpty"
                            visible: !screen.s.hasItems
                            width: parent.width
                            message: "Noch keine Positionen. Füge über „Positionen hinzufügen“ GebüH/GOÄ-Ziffern hinzu."
                            icon: 0xEB4C
                            color: ThemeHelpers.onPrimary
                        }
                        Column {
                            objectName: "serviceBlockItemsTable"
                            visible: !!screen.s.hasItems
                            width: parent.width
                            spacing: 4
                            TableHeader {
                                objectName: "serviceBlockItemsHeader"
                                width: parent.width
                                screenWidth: screen.screenWidth
                                columns: [
                                    { title: "Ziffer", weight: 2 },
                                    { title: "Bezeichnung", weight: 3, minScreenWidth: 700 },
                                    { title: "Rahmen", width: 120, minScreenWidth: 900 },
                                    { title: "Preis", width: 120 },
                                    { title: "Analog", width: 70 },
                                    { title: "", width: 40 }
                                ]
                            }
                            Repeater {
                                model: screen.model ? screen.model.itemRows : null
                                delegate: TableBodyRow {
                                    id: row
                                    required property int index
                                    required property string key
                                    required property string ziffer
                                    required property string name
                                    required property string range
                                    required property int priceCents
                                    required property bool isAnalog
                                    required property string priceError
                                    objectName: "serviceBlockItem_" + key
                                    width: parent.width
                                    screenWidth: screen.screenWidth
                                    textColor: ThemeHelpers.onPrimary
                                    cells: [
                                        { text: row.ziffer, weight: 2 },
                                        { text: row.name, weight: 3, minScreenWidth: 700, maxLines: 2 },
                                        { text: row.range, width: 120, minScreenWidth: 900 },
                                        { width: 120, child: priceCell },
                                        { width: 70, child: analogCell },
                                        { width: 40, deleteAction: true, onAction: () => screen.model.removeItem(row.index) }
                                    ]
                                    Component {
                                        id: priceCell
                                        ServiceBlockPriceField {
                                            objectName: "price_" + row.key
                                            width: 120
                                            initialCents: row.priceCents
                                            errorText: row.priceError
                                            changedAction: text => screen.model.updateItemPriceText(row.index, text)
                                        }
                                    }
                                    Component {
                                        id: analogCell
                                        SwitchDefault {
                                            objectName: "analog_" + row.key
                                            value: row.isAnalog
                                            onDark: true
                                            changedAction: v => screen.model.updateItemAnalog(row.index, v)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
