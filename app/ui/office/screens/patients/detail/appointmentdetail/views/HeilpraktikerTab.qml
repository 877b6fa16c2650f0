import QtQuick
import Halvex

// "Heilpraktiker": the appointment's fee items in one table (Ziffer, Bezeichnung, Preis, delete). A
// row opens the item dialog; the delete icon removes the item at once. After a failed load it only
// says so and offers no edits.
Item {
    id: root
    objectName: "heilpraktikerTab"
    property AppointmentDetailPage model: null
    // {loaded, failed, items [{ziffer, name, price}]}
    readonly property var hp: model && model.page.heilpraktiker ? model.page.heilpraktiker : ({ items: [] })
    readonly property var items: hp.items || []

    TextBodyLarge {
        objectName: "heilpraktikerMessage"
        visible: root.hp.failed === true || (root.items.length === 0 && root.hp.loaded !== false)
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: ThemeHelpers.onPrimary
        text: root.hp.failed === true ? "Positionen konnten nicht geladen werden."
              : "Noch keine Positionen. Füge über die Aktionen Blöcke oder einzelne GebüH/GOÄ-Ziffern hinzu."
    }
    Flickable {
        visible: root.hp.failed !== true && root.items.length > 0
        anchors.fill: parent
        contentWidth: width
        contentHeight: card.height + 16 + 80
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Section {
            id: card
            objectName: "heilpraktikerCard"
            x: 16
            y: 16
            width: parent.width - 32
            padding: 8
            Column {
                width: parent.width
                TableHeader {
                    width: parent.width
                    columns: [
                        { title: "Ziffer", weight: 2 },
                        { title: "Bezeichnung", weight: 3 },
                        { title: "Preis", width: 90 },
                        { title: "", width: 40 }
                    ]
                }
                Repeater {
                    model: root.items
                    delegate: Column {
                        id: row
                        required property var modelData
                        required property int index
                        objectName: "heilpraktikerRow"
                        width: parent.width
                        TableRowDivider {
                            visible: row.index > 0
                            width: parent.width
                        }
                        TableBodyRow {
                            width: parent.width
                            textColor: card.foreground
                            tapAction: () => root.model.editHeilpraktikerItem(row.index)
                            cells: [
                                { text: row.modelData.ziffer, weight: 2 },
                                { text: row.modelData.name, weight: 3 },
                                { width: 90, child: priceCell },
                                { deleteAction: true, onAction: () => root.model.removeHeilpraktikerItem(row.index) }
                            ]
                            Component {
                                id: priceCell
                                ThemedText {
                                    objectName: "heilpraktikerPrice"
                                    width: 90
                                    horizontalAlignment: Text.AlignRight
                                    color: card.foreground
                                    text: row.modelData.price
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
