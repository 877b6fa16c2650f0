import QtQuick
import Halvex

// "Räume": the practice's rooms by name in one card; a row opens its rename dialog and its delete
// button asks first, "Raum erstellen" adds one. Without the practice-settings right it only lists.
Item {
    id: screen
    objectName: "roomsScreen"
    property RoomsViewModel viewModel: RoomsViewModel {}
    readonly property var rows: viewModel ? viewModel.rows : []
    readonly property bool canEdit: viewModel !== null && viewModel.state.canEdit

    Component.onCompleted: if (viewModel) viewModel.attachContext(screen)
    onViewModelChanged: if (viewModel) viewModel.attachContext(screen)
    Component.onDestruction: if (viewModel) viewModel.dispose()

    readonly property string dialogUrl: Qt.resolvedUrl("RoomNameDialog.qml")
    function openDialog(row) {
        if (!canEdit) return
        const vm = viewModel
        DialogHost.showDialog(dialogUrl, {
            currentName: row ? row.name : null,
            checkAction: text => vm.nameError(row ? row.id : null, text),
            saveAction: text => vm.saveName(row ? row.id : null, text)
        })
    }
    function confirmDelete(row) {
        const vm = viewModel
        DialogHost.showDialog("DialogAlert", {
            title: "Raum löschen",
            message: row.deleteMessage,
            maximumWidth: 380,
            confirmLabel: "Löschen",
            destructive: true,
            confirmAction: () => vm.remove(row.id)
        })
    }

    FloatingActionOverlay {
        anchors.fill: parent
        label: "Raum erstellen"
        icon: Icons.Plus
        pressAction: () => screen.openDialog(null)
        button.visible: screen.canEdit
        button.objectName: "roomsCreate"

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
                // Room below the last row for the floating button.
                bottomPadding: 96
                Section {
                    objectName: "roomsSection"
                    width: content.width - 32
                    padding: 8
                    Column {
                        width: parent.width
                        TableHeader {
                            width: parent.width
                            visible: screen.rows.length > 0
                            columns: [{ title: "Name", weight: 1 }, { title: "", width: 40 }]
                        }
                        Repeater {
                            model: screen.rows
                            delegate: Column {
                                id: row
                                required property var modelData
                                required property int index
                                objectName: "roomRow_" + modelData.name
                                width: parent.width
                                TableRowDivider { visible: row.index > 0; width: parent.width }
                                TableBodyRow {
                                    width: parent.width
                                    textColor: ThemeHelpers.onPrimary
                                    tapAction: screen.canEdit ? () => screen.openDialog(row.modelData) : null
                                    cells: [
                                        { text: row.modelData.name, weight: 1 },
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
                                objectName: "roomsEmpty"
                                y: 24
                                width: parent.width
                                message: "Noch keine Räume vorhanden."
                                icon: 0xEB4F
                                color: ThemeHelpers.onPrimary
                            }
                        }
                    }
                }
            }
        }
    }
}
