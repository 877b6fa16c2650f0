import QtQuick
import Halvex

// "Berufsgenossenschaften": the search over name, IK and city with "Katalog nachladen", the table of the
// found insurers (a row opens the editor, its delete button asks first) and "Berufsgenossenschaft
// erstellen". Without the practice-settings right it only lists.
Item {
    id: screen
    objectName: "accidentInsurersScreen"
    property AccidentInsurersViewModel viewModel: AccidentInsurersViewModel {}
    readonly property var rows: viewModel ? viewModel.rows : []
    readonly property bool canEdit: viewModel !== null && viewModel.state.canEdit

    Component.onCompleted: if (viewModel) viewModel.attachContext(screen)
    onViewModelChanged: if (viewModel) viewModel.attachContext(screen)
    Component.onDestruction: if (viewModel) viewModel.dispose()

    readonly property string dialogUrl: Qt.resolvedUrl("AccidentInsurerDialog.qml")
    function openEditor(row) {
        if (!canEdit) return
        DialogHost.showDialog(dialogUrl, { insurer: row ? row.fields : null, insurerId: row ? row.id : null,
                                           viewModel: viewModel }, false)
    }
    function confirmDelete(row) {
        const vm = viewModel
        DialogHost.showDialog("DialogAlert", {
            title: "Berufsgenossenschaft löschen",
            message: row.deleteMessage,
            maximumWidth: 380,
            confirmLabel: "Löschen",
            destructive: true,
            confirmAction: () => vm.remove(row.id)
        })
    }

    FloatingActionOverlay {
        anchors.fill: parent
        label: "Berufsgenossenschaft erstellen"
        icon: Icons.Plus
        pressAction: () => screen.openEditor(null)
        button.visible: screen.canEdit
        button.objectName: "insurersCreate"

        Flickable {
            id: scroller
            anchors.fill: parent
            contentHeight: content.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: content
                width: scroller.width
                padding: 16
                bottomPadding: 96
                spacing: 16
                Row {
                    width: content.width - 32
                    spacing: 8
                    FieldOutlinedSearch {
                        objectName: "insurerSearch"
                        width: parent.width - (importButton.visible ? importButton.width + 8 : 0)
                        controller: screen.viewModel ? screen.viewModel.search : null
                        showFilterButton: false
                    }
                    ButtonOutlined {
                        id: importButton
                        objectName: "insurerImport"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: screen.canEdit
                        label: "Katalog nachladen"
                        icon: Icons.Download
                        pressAction: () => screen.viewModel.importCatalogue()
                    }
                }
                Section {
                    objectName: "insurersSection"
                    width: content.width - 32
                    padding: 8
                    Column {
                        width: parent.width
                        TableHeader {
                            objectName: "insurersHeader"
                            width: parent.width
                            visible: screen.rows.length > 0
                            columns: [{ title: "Name", weight: 3 }, { title: "IK", weight: 1 },
                                      { title: "Ort", weight: 1 }, { title: "", width: 40 }]
                        }
                        Repeater {
                            model: screen.rows
                            delegate: Column {
                                id: row
                                required property var modelData
                                required property int index
                                objectName: "insurerRow_" + modelData.name
                                width: parent.width
                                TableRowDivider { visible: row.index > 0; width: parent.width }
                                TableBodyRow {
                                    width: parent.width
                                    textColor: ThemeHelpers.onPrimary
                                    tapAction: screen.canEdit ? () => screen.openEditor(row.modelData) : null
                                    cells: [
                                        { text: row.modelData.name, weight: 3 },
                                        { text: row.modelData.ik, weight: 1 },
                                        { text: row.modelData.city, weight: 1 },
                                        screen.canEdit ? { width: 40, deleteAction: true,
                                                           onAction: () => screen.confirmDelete(row.modelData) }
                                                       : { width: 40, text: "" }
                                    ]
                                }
                            }
                        }
                        Item {
                            visible: screen.rows.length === 0
                            width: parent.width
                            implicitHeight: empty.implicitHeight + 48
                            TextEmptyList {
                                id: empty
                                objectName: "insurersEmpty"
                                y: 24
                                width: parent.width
                                message: "Keine Berufsgenossenschaften vorhanden."
                                icon: 0xE1D5
                                color: ThemeHelpers.onPrimary
                            }
                        }
                    }
                }
            }
        }
    }
}
