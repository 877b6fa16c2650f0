import QtQuick
import Halvex

// "Positionen": description, quantity, unit price and total of each line, then "Gesamt" with the sum
// of the lines; "Noch keine Rechnungsposten" without lines.
Section {
    id: root
    objectName: "positionsSection"
    property InvoiceDetailPage page: null
    readonly property var lines: page && page.page.lines ? page.page.lines : []

    title: "Positionen"
    subtitle: "Rechnungsposten"
    icon: 0xE241
    padding: 8

    Column {
        width: parent.width
        TableHeader {
            objectName: "positionsHeader"
            width: parent.width
            blurredBackground: false
            transparentBackground: true
            titleColor: ThemeHelpers.onPrimary
            columns: [
                { title: "Beschreibung", weight: 3 },
                { title: "Anzahl", weight: 1 },
                { title: "Preis", weight: 1 },
                { title: "Total", weight: 1 }
            ]
        }
        TextEmptyList {
            objectName: "positionsEmpty"
            visible: root.lines.length === 0
            width: parent.width
            message: "Noch keine Rechnungsposten"
            icon: 0xE241
            color: ThemeHelpers.onPrimary
        }
        Repeater {
            model: root.lines
            delegate: Column {
                id: line
                required property var modelData
                required property int index
                width: parent.width
                TableBodyRow {
                    objectName: "positionRow" + line.index
                    width: parent.width
                    textColor: ThemeHelpers.onPrimary
                    cells: [
                        { weight: 3, text: line.modelData.description },
                        { weight: 1, text: line.modelData.quantity },
                        { weight: 1, text: line.modelData.unitPrice },
                        { weight: 1, text: line.modelData.total }
                    ]
                }
                TableRowDivider { visible: line.index < root.lines.length - 1 }
            }
        }
        Rectangle {
            visible: root.lines.length > 0
            width: parent.width
            height: 1
            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.4)
        }
        Item {
            objectName: "positionsTotalRow"
            visible: root.lines.length > 0
            width: parent.width
            height: 52
            // The columns of the rows: 3 : 1 : 1 : 1 inside the row's paddings.
            readonly property real inner: width - 32
            TextBodyMedium {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                fontWeight: Font.Bold
                color: ThemeHelpers.onPrimary
                text: "Gesamt"
            }
            TextBodyMedium {
                objectName: "positionsTotal"
                x: 16 + (parent.inner - 24) * 5 / 6 + 24
                anchors.verticalCenter: parent.verticalCenter
                fontWeight: Font.Bold
                color: ThemeHelpers.onPrimary
                text: root.page ? root.page.page.subtotal || "" : ""
            }
        }
    }
}
