import QtQuick
import Halvex

// The Heilpraktiker service blocks the therapist offers: one row per block with its check box, active only
// in assignment edit mode. Without blocks the empty text and the way to the practice screen, where the
// blocks are kept.
Column {
    id: root
    // [{id, name, assigned}]
    property var blocks: []
    property bool active: false
    // function(block id, selected)
    property var toggleAction: null

    spacing: 0
    Item { width: 1; height: 16 }
    Section {
        width: parent.width
        padding: 0
        bottomPadding: 8
        Column {
            width: parent.width
            TableHeader {
                columns: [{ title: "Heilpraktiker-Leistungen", weight: 1 }]
                blurredBackground: false
            }
            Column {
                objectName: "emptyServiceBlocks"
                visible: root.blocks.length === 0
                width: parent.width
                topPadding: 16
                spacing: 12
                TextEmptyList {
                    width: parent.width
                    message: "Es wurden noch keine Leistungsblöcke erstellt"
                    color: ThemeHelpers.onPrimary
                }
                ButtonPrimary {
                    objectName: "toPractice"
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: "Zur Praxis"
                    icon: 0xE7EE
                    pressAction: () => Navigation.navigate(root, "OfficeRoute")
                }
            }
            Repeater {
                model: root.blocks
                delegate: Column {
                    required property var modelData
                    required property int index
                    width: parent.width
                    TableRowDivider { visible: parent.index > 0 }
                    OfferCheckRow {
                        objectName: "serviceBlockRow_" + parent.modelData.id
                        name: parent.modelData.name
                        checked: !!parent.modelData.assigned
                        active: root.active
                        toggleAction: on => root.toggleAction(parent.modelData.id, on)
                    }
                }
            }
        }
    }
}
