import QtQuick
import Halvex

// The body of the bank receipt page: a progress ring until the receipt is known, then "Hinweise",
// "Transaktion", "Zeitraum" and, with an assignment, "Zugewiesene Rechnung", in two columns from
// 700 px.
Item {
    id: root
    objectName: "bankTransactionDetailBody"
    property BankTransactionDetailPage page: null
    readonly property var v: page ? page.page : ({})
    readonly property bool loaded: !!v.loaded
    readonly property alias grid: grid

    width: parent ? parent.width : implicitWidth
    implicitHeight: loaded ? grid.implicitHeight : 120

    function orDash(text) { return text && String(text).trim() !== "" ? String(text) : "-" }

    ProgressRing {
        objectName: "bankTransactionLoading"
        visible: !root.loaded
        anchors.centerIn: parent
        width: 40
        height: 40
        color: ThemeHelpers.onPrimary
    }

    SectionMasonry {
        id: grid
        objectName: "bankTransactionGrid"
        visible: root.loaded
        width: root.width
        columns: root.width >= 700 ? 2 : 1

        Section {
            id: hints
            objectName: "hintsSection"
            title: "Hinweise"
            subtitle: "Status & Hinweise"
            icon: Icons.Info
            counter: root.v.needsAttention ? 1 : 0
            color: root.v.needsAttention ? ThemeHelpers.primaryContainer : "transparent"
            readonly property color textColor: root.v.needsAttention ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onPrimary
            padding: 16
            Column {
                width: parent.width
                spacing: 12
                Repeater {
                    model: root.v.hints || []
                    delegate: Row {
                        id: hintRow
                        required property var modelData
                        objectName: "hintRow_" + modelData.kind
                        width: parent.width
                        spacing: 12
                        Rectangle {
                            objectName: "hintMarker"
                            width: 32
                            height: 32
                            radius: 16
                            color: hintRow.modelData.color
                            VamorIcon {
                                anchors.centerIn: parent
                                visible: hintRow.modelData.icon > 0
                                codePoint: hintRow.modelData.icon || 0
                                size: 18
                                color: "white"
                            }
                        }
                        TextBodyLarge {
                            objectName: "hintText"
                            width: parent.width - 44
                            anchors.verticalCenter: parent.verticalCenter
                            wrapMode: Text.WordWrap
                            color: hints.textColor
                            text: hintRow.modelData.text || ""
                        }
                    }
                }
            }
        }

        Section {
            objectName: "transactionSection"
            title: "Transaktion"
            subtitle: "Kontoeingang"
            padding: 16
            Column {
                width: parent.width
                SectionReadField { objectName: "purposeField"; label: "Verwendungszweck"; value: root.orDash(root.v.purpose) }
                SectionReadField { objectName: "counterpartyField"; label: "Versender"; value: root.orDash(root.v.counterpartyName) }
                SectionReadField { objectName: "ibanField"; label: "IBAN"; value: root.orDash(root.v.counterpartyIban) }
                SectionReadField { objectName: "amountField"; label: "Betrag"; value: root.orDash(root.v.amount) }
            }
        }

        Section {
            objectName: "datesSection"
            title: "Zeitraum"
            subtitle: "Datumsangaben"
            padding: 16
            Column {
                width: parent.width
                SectionReadField { objectName: "bookingDateField"; label: "Buchungsdatum"; value: root.orDash(root.v.bookingDate) }
                SectionReadField { objectName: "valueDateField"; label: "Wertstellungsdatum"; value: root.orDash(root.v.valueDate) }
            }
        }

        Section {
            objectName: "assignedInvoiceSection"
            visible: !!root.v.hasAssignedInvoice
            title: "Zugewiesene Rechnung"
            subtitle: "Verknüpfung"
            padding: 16
            tapAction: () => root.page.openAssignedInvoice()
            Column {
                width: parent.width
                spacing: 4
                TextTitleMedium {
                    objectName: "assignedInvoiceTitle"
                    width: parent.width
                    text: root.v.assignedTitle || ""
                    color: ThemeHelpers.onPrimary
                }
                TextBodyMedium {
                    objectName: "assignedInvoiceLine"
                    visible: text !== ""
                    width: parent.width
                    text: root.v.assignedLine || ""
                    color: ThemeHelpers.onPrimary
                }
            }
        }
    }
}
