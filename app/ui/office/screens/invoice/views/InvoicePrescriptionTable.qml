import QtQuick
import Halvex

// The rows of the billable prescriptions: "Rezept vom" (with the "new" dot), the patient, "Termine"
// (from 1150 wide), "Letzter Termin" (from 900), the reason pill and "Ohne Rechnung abschließen"
// (from 500); or the empty text. The header (InvoicePrescriptionHeader) lies over the list's top margin.
Item {
    id: root
    objectName: "invoicePrescriptionTable"
    // An InvoiceListModel of the list "billable".
    property var model: null
    property string emptyText: ""
    property color textColor: ThemeHelpers.onPrimary
    // True: as high as its rows (short lists); false: fills its height.
    property bool shrinkWrap: false
    property real bottomPadding: 8
    property real screenWidth: Window.width > 0 ? Window.width : width
    // function(prescriptionId) each.
    property var openAction: null
    property var closeWithoutInvoiceAction: null
    readonly property int count: model ? model.count : 0
    readonly property var listPadding: LayoutRules.tableListPadding(bottomPadding, 0)
    readonly property alias list: list

    implicitHeight: count === 0 ? listPadding.top + empty.implicitHeight + listPadding.bottom
                                : listPadding.top + list.contentHeight + listPadding.bottom

    ListView {
        id: list
        objectName: "billableList"
        visible: root.count > 0
        width: parent.width
        height: root.shrinkWrap ? Math.min(root.height, root.implicitHeight) : root.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        topMargin: root.listPadding.top
        bottomMargin: root.listPadding.bottom
        model: root.model
        delegate: Column {
            id: rowItem
            required property int index
            required property var row
            readonly property bool hasId: row.id !== undefined && row.id !== null
            width: ListView.view.width

            Component {
                id: reasonCell
                InvoiceStatusCell {
                    label: rowItem.row.reasonLabel || ""
                    pillColor: rowItem.row.reasonColor || "transparent"
                    tooltip: rowItem.row.reasonTooltip || ""
                }
            }
            Component {
                id: closeCell
                TooltipDefault {
                    objectName: "closeWithoutInvoiceTooltip"
                    width: 40
                    height: 40
                    message: "Ohne Rechnung abschließen"
                    ButtonIcon {
                        objectName: "closeWithoutInvoice"
                        anchors.centerIn: parent
                        icon: 0xE149
                        rounded: true
                        color: root.textColor
                        pressAction: rowItem.hasId && typeof root.closeWithoutInvoiceAction === "function"
                                     ? () => root.closeWithoutInvoiceAction(rowItem.row.id) : null
                    }
                }
            }
            TableBodyRow {
                objectName: rowItem.row.heroTag || "billableRow"
                width: parent.width
                screenWidth: root.screenWidth
                textColor: root.textColor
                cells: [
                    { weight: 1, text: rowItem.row.date || "", maxLines: 1,
                      badge: rowItem.row.newTone >= 0 ? { tone: rowItem.row.newTone } : null },
                    { weight: 1, text: rowItem.row.patient || "", avatar: true, avatarImagePath: rowItem.row.imageUrl || "", maxLines: 1 },
                    { weight: 1, minScreenWidth: 1150, text: rowItem.row.appointments || "", maxLines: 1 },
                    { weight: 1, minScreenWidth: 900, text: rowItem.row.latestDate || "", maxLines: 1 },
                    { weight: 1, child: reasonCell },
                    { width: 40, minScreenWidth: 500, child: closeCell }
                ]
                tapAction: rowItem.hasId && typeof root.openAction === "function" ? () => root.openAction(rowItem.row.id) : null
            }
            TableRowDivider { visible: rowItem.index < root.count - 1 }
        }
    }
    TextEmptyList {
        id: empty
        objectName: "billableEmpty"
        visible: root.count === 0
        y: root.listPadding.top + Math.max(0, (root.height - root.listPadding.top - root.listPadding.bottom - height) / 2)
        width: parent.width
        message: root.emptyText
        color: root.textColor
        icon: 0xEF6E
    }
}
