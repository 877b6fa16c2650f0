import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Halvex

// "Block übernehmen": the practice's service blocks to tick, searchable by name and listed by name
// (blocks without an id never). "Übernehmen" closes with the ids of the ticked blocks in the given
// order, "Abbrechen" without a result.
DialogAlertContent {
    id: root
    objectName: "serviceBlockPickerDialog"
    // [{id, name}] in the caller's order.
    property var blocks: []
    property var chosen: []
    readonly property TextController search: TextController {}
    readonly property var shown: {
        const q = root.search.text.trim().toLowerCase()
        const list = root.blocks.filter(b => b.id !== null && b.id !== undefined
                                             && (q === "" || String(b.name).toLowerCase().indexOf(q) >= 0))
        return list.sort((a, b) => {
            const x = String(a.name).toLowerCase(), y = String(b.name).toLowerCase()
            return x < y ? -1 : x > y ? 1 : 0
        })
    }

    function toggle(id, on) {
        const next = chosen.filter(x => x !== id)
        if (on) next.push(id)
        chosen = next
    }
    function result() {
        return root.blocks.filter(b => b.id !== null && b.id !== undefined && root.chosen.indexOf(b.id) >= 0).map(b => b.id)
    }

    title: "Block übernehmen"
    maxContentWidth: 560
    confirmLabel: "Übernehmen"
    cancelLabel: "Abbrechen"
    closeOnAction: false
    confirmAction: function() { DialogHost.closeDialogOf(root, root.result(), true) }
    cancelAction: function() { root.close() }

    // The content area: 560 × 500 where the window allows it.
    content: Item {
        implicitHeight: Math.max(240, Math.min(500, root.windowHeight - 190))
        ColumnLayout {
            anchors.fill: parent
            spacing: 8
            FieldOutlinedSearch {
                objectName: "pickerSearch"
                Layout.fillWidth: true
                controller: root.search
                autofocus: true
            }
            Section {
                id: listArea
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: 100
                blurred: false
                Item {
                    width: listArea.width
                    height: listArea.height
                    ListView {
                        objectName: "pickerList"
                        anchors.fill: parent
                        visible: root.shown.length > 0
                        model: root.shown
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: ScrollBar {}
                        delegate: Item {
                            id: block
                            required property var modelData
                            required property int index
                            readonly property bool checked: root.chosen.indexOf(modelData.id) >= 0
                            objectName: "serviceBlockOption"
                            width: ListView.view.width
                            height: 48
                            TableRowDivider {
                                visible: block.index > 0
                                width: parent.width
                                height: 1
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.toggle(block.modelData.id, !block.checked)
                            }
                            CheckboxDefault {
                                id: box
                                objectName: "serviceBlockOptionCheck"
                                x: 12
                                anchors.verticalCenter: parent.verticalCenter
                                value: block.checked
                                changedAction: v => root.toggle(block.modelData.id, v)
                            }
                            TextBodyLarge {
                                objectName: "serviceBlockOptionName"
                                x: box.x + box.width + 12
                                width: parent.width - x - 12
                                anchors.verticalCenter: parent.verticalCenter
                                maxLines: 1
                                color: ThemeHelpers.onPrimary
                                text: block.modelData.name
                            }
                        }
                    }
                    TextEmptyList {
                        objectName: "pickerEmpty"
                        visible: root.shown.length === 0
                        anchors.centerIn: parent
                        width: parent.width
                        message: "Keine passenden Leistungsblöcke"
                        icon: Icons.Search
                        color: ThemeHelpers.onPrimary
                    }
                }
            }
        }
    }
}
