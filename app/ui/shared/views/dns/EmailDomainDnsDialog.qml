import QtQuick
import Halvex

// "DNS-Einträge für die eigene Domain": the records to enter, closed by "Schließen".
DialogAlertContent {
    id: root
    objectName: "emailDomainDnsDialog"
    property var records: []

    title: "DNS-Einträge für die eigene Domain"
    showConfirm: false
    cancelLabel: "Schließen"
    maxContentWidth: 520
    content: EmailDomainDnsRecordsView {
        records: root.records
        maxHeight: Math.max(160, root.windowHeight - 260)
    }
}
