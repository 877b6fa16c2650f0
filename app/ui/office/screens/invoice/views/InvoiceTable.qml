import QtQuick
import Halvex

// The rows of the waiting or the closed invoices, in this order: the number (with the green "new"
// dot; on narrow screens "…" and its last three characters), the patient, the appointments (from 1150
// wide) and the latest appointment (from 900) unless left out, the total, the creation date (from
// 900), the reminder and dunning dates (from 900) and the next action (from 1150) where shown, the
// status pill and the mark-as-paid button (from 500) where given; or the empty text. The header
// (InvoiceTableHeader) lies over the list's top margin.
Item {
    id: root
    objectName: "invoiceTable"
    // An InvoiceListModel of the list "open" or "closed".
    property var model: null
    property string emptyText: ""
    property color textColor: ThemeHelpers.onPrimary
    property bool shrinkWrap: false
    property real bottomPadding: 8
    property real screenWidth: Window.width > 0 ? Window.width : width
    property bool hideAppointments: false
    property bool hideLatestDate: false
    // The reminder, dunning and next-action columns.
    property bool showEscalation: false
    // function(invoiceId) each; without onMarkPaid the mark-as-paid column is left out.
    property var onTap: null
    property var onMarkPaid: null
    readonly property bool narrow: screenWidth < 600
    readonly property int count: model ? model.count : 0
    readonly property var listPadding: LayoutRules.tableListPadding(bottomPadding, 0)
    readonly property alias list: list

    implicitHeight: count === 0 ? listPadding.top + empty.implicitHeight + listPadding.bottom
                                : listPadding.top + list.contentHeight + listPadding.bottom

    ListView {
        id: list
        objectName: "invoiceList"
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
                id: statusCell
                InvoiceStatusCell {
                    label: rowItem.row.statusLabel || ""
                    pillColor: rowItem.row.statusColor || "transparent"
                    tooltip: rowItem.row.statusTooltip || ""
                }
            }
            Component {
                id: markPaidCell
                TooltipDefault {
                    objectName: "markPaidTooltip"
                    width: 40
                    height: 40
                    message: "Als bezahlt markieren"
                    ButtonIcon {
                        objectName: "markPaid"
                        anchors.centerIn: parent
                        icon: 0xE2E6
                        color: root.textColor
                        pressAction: rowItem.hasId && typeof root.onMarkPaid === "function" ? () => root.onMarkPaid(rowItem.row.id) : null
                    }
                }
            }
            TableBodyRow {
                objectName: rowItem.row.heroTag || "invoiceRow"
                width: parent.width
                screenWidth: root.screenWidth
                textColor: root.textColor
                cells: {
                    const r = rowItem.row
                    const out = [
                        { weight: root.narrow ? 0.6 : 1, text: (root.narrow ? r.shortNumber : r.number) || "", maxLines: 1,
                          badge: r.isNew ? { tone: MainNavBadgeTone.Success } : null },
                        { weight: 1, text: r.patient || "", avatar: true, avatarImagePath: r.imageUrl || "", maxLines: 1 }
                    ]
                    if (!root.hideAppointments) out.push({ weight: 1, minScreenWidth: 1150, text: r.appointments || "", maxLines: 1 })
                    if (!root.hideLatestDate) out.push({ weight: 1, minScreenWidth: 900, text: r.latestDate || "", maxLines: 1 })
                    out.push({ weight: 1, text: r.total || "", maxLines: 1 })
                    out.push({ weight: 1, minScreenWidth: 900, text: r.created || "", maxLines: 1 })
                    if (root.showEscalation) {
                        out.push({ weight: 1, minScreenWidth: 900, text: r.reminder || "", maxLines: 1 })
                        out.push({ weight: 1, minScreenWidth: 900, text: r.dunning || "", maxLines: 1 })
                        out.push({ weight: 1, minScreenWidth: 1150, text: r.nextAction || "", maxLines: 1 })
                    }
                    out.push({ weight: root.narrow ? 1.4 : 1, child: statusCell })
                    if (typeof root.onMarkPaid === "function") out.push({ width: 40, minScreenWidth: 500, child: markPaidCell })
                    return out
                }
                tapAction: rowItem.hasId && typeof root.onTap === "function" ? () => root.onTap(rowItem.row.id) : null
            }
            TableRowDivider { visible: rowItem.index < root.count - 1 }
        }
    }
    TextEmptyList {
        id: empty
        objectName: "invoiceEmpty"
        visible: root.count === 0
        y: root.listPadding.top + Math.max(0, (root.height - root.listPadding.top - root.listPadding.bottom - height) / 2)
        width: parent.width
        message: root.emptyText
        color: root.textColor
        icon: 0xEF6E
    }
}
