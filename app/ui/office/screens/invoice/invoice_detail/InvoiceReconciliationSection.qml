import QtQuick
import Halvex

// "Betragsabweichung": the receipts do not add up to the invoice. Over-paid: the refund callout, the
// table with the over-payment in red and "Rücküberweisung bestätigen", which asks before it records
// the refund; under-paid: waiting for the rest, the table with what is still open in teal.
Section {
    id: root
    objectName: "reconciliationSection"
    property InvoiceDetailPage page: null
    readonly property var v: page ? page.page : ({})
    readonly property var r: v.reconciliation || ({})
    readonly property bool over: !!r.over
    readonly property color calloutColor: over ? ThemeHelpers.error : "#008EA8"
    readonly property color textColor: over ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onPrimary
    readonly property color lineColor: ThemeHelpers.withAlpha(textColor, 0.18)

    title: "Betragsabweichung"
    subtitle: "Zahlungsabgleich"
    icon: 0xE8A1
    counter: over ? 1 : 0
    color: over ? ThemeHelpers.primaryContainer : "transparent"
    padding: 16

    // Asks with the amount at the moment of the press; only "Ja, zurücküberwiesen" records it.
    function confirmRefund() {
        const amount = root.r.refundAmount || ""
        const page = root.page
        return DialogHost.showDialog("DialogAlert", {
            title: "Rücküberweisung bestätigen",
            message: "Wurde der überzahlte Betrag von " + amount + " sicher bereits an den Patienten zurücküberwiesen? "
                     + "Es wird dann eine Rücküberweisung erfasst, sodass der Betrag der Rechnung genau aufgeht.",
            maximumWidth: 380,
            cancelLabel: "Abbrechen",
            confirmLabel: "Ja, zurücküberwiesen"
        }).then(answer => { if (answer === true && page) page.confirmRefund() })
    }

    Column {
        width: parent.width
        spacing: 16
        Rectangle {
            objectName: "reconciliationCallout"
            width: parent.width
            height: calloutRow.implicitHeight + 24
            radius: 16
            color: ThemeHelpers.withAlpha(root.calloutColor, 0.18)
            border.width: 1
            border.color: root.calloutColor
            Row {
                id: calloutRow
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 12
                Rectangle {
                    width: 32
                    height: 32
                    radius: 16
                    color: root.calloutColor
                    VamorIcon { anchors.centerIn: parent; codePoint: root.over ? 0xE002 : 0xE88B; size: 18; color: "white" }
                }
                Column {
                    width: parent.width - 44
                    spacing: 4
                    TextTitleMedium {
                        objectName: "calloutTitle"
                        width: parent.width
                        wrapMode: Text.WordWrap
                        color: root.textColor
                        text: root.r.title || ""
                    }
                    TextBodyMedium {
                        objectName: "calloutText"
                        width: parent.width
                        wrapMode: Text.WordWrap
                        color: root.textColor
                        text: root.r.text || ""
                    }
                }
            }
        }
        Column {
            objectName: "reconciliationTable"
            width: parent.width
            Repeater {
                model: [
                    { label: "Position", value: "Betrag", header: true },
                    { label: "Rechnungsbetrag", value: root.r.invoiceAmount || "" },
                    { label: "Gezahlt", value: root.r.paidAmount || "" },
                    { label: root.r.rowLabel || "", pill: true, bold: true }
                ]
                delegate: Column {
                    id: line
                    required property var modelData
                    required property int index
                    width: parent.width
                    Item {
                        width: parent.width
                        height: Math.max(line.modelData.header ? 32 : 44, pill.visible ? pill.height + 12 : 0)
                        TextBodyMedium {
                            objectName: "reconciliationLabel" + line.index
                            x: 8
                            width: (parent.width - 16) * 2 / 3
                            anchors.verticalCenter: parent.verticalCenter
                            color: line.modelData.header ? ThemeHelpers.withAlpha(root.textColor, 0.7) : root.textColor
                            fontWeight: line.modelData.bold ? Font.Bold : -1
                            text: line.modelData.label
                        }
                        TextBodyMedium {
                            objectName: "reconciliationValue" + line.index
                            visible: !line.modelData.pill
                            x: 8 + (parent.width - 16) * 2 / 3
                            width: (parent.width - 16) / 3
                            anchors.verticalCenter: parent.verticalCenter
                            color: line.modelData.header ? ThemeHelpers.withAlpha(root.textColor, 0.7) : root.textColor
                            text: line.modelData.value || ""
                        }
                        StatusPill {
                            id: pill
                            objectName: "reconciliationPill"
                            visible: !!line.modelData.pill
                            x: 8 + (parent.width - 16) * 2 / 3
                            anchors.verticalCenter: parent.verticalCenter
                            label: root.r.pillLabel || ""
                            color: root.r.pillColor || "transparent"
                            tooltip: root.r.pillTooltip || ""
                            onLightBackground: root.over
                        }
                    }
                    Rectangle { visible: line.index < 3; width: parent.width; height: 1; color: root.lineColor }
                }
            }
        }
        Item {
            visible: root.over
            width: parent.width
            height: refundButton.implicitHeight
            ButtonPrimary {
                id: refundButton
                objectName: "refundButton"
                anchors.horizontalCenter: parent.horizontalCenter
                label: root.v.isSaving ? "Wird erfasst..." : "Rücküberweisung bestätigen"
                icon: 0xE5D5
                pressAction: root.v.isSaving ? null : (() => root.confirmRefund())
            }
        }
    }
}
