import QtQuick
import Halvex

// "Hinweise": the status with its explanation (not while over- or underpaid), the bank warning with
// "Kontodaten abrufen" when the bank data are stale or their import failed, and "Anwalts-Akte" for an
// overdue invoice. Each warning counts in the header badge; with one the card turns light.
Section {
    id: root
    objectName: "hintsSection"
    property InvoiceDetailPage page: null
    readonly property var v: page ? page.page : ({})
    readonly property bool statusWarning: !!v.statusWarning
    readonly property bool bankWarning: !!v.bankWarning
    readonly property int warningCount: (statusWarning ? 1 : 0) + (bankWarning ? 1 : 0)
    readonly property color statusColor: statusWarning ? ThemeHelpers.error : (v.statusColor || "transparent")
    readonly property color textColor: warningCount > 0 ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onPrimary

    title: "Hinweise"
    subtitle: "Status & Hinweise"
    icon: Icons.Info
    counter: warningCount
    color: warningCount > 0 ? ThemeHelpers.primaryContainer : "transparent"
    padding: 16

    Column {
        width: parent.width
        spacing: 8
        Row {
            objectName: "statusHintRow"
            visible: !root.v.isOverpaid && !root.v.isUnderpaid
            width: parent.width
            spacing: 12
            Rectangle {
                objectName: "statusHintDot"
                width: 32
                height: 32
                radius: 16
                color: root.statusColor
                VamorIcon { anchors.centerIn: parent; codePoint: Icons.Info; size: 18; color: "white" }
            }
            TextBodyLarge {
                objectName: "statusHintText"
                width: parent.width - 44
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.WordWrap
                color: root.textColor
                text: root.v.statusExplanation || ""
            }
        }
        Row {
            objectName: "bankHintRow"
            visible: root.bankWarning
            width: parent.width
            spacing: 12
            Rectangle {
                width: 32
                height: 32
                radius: 16
                color: ThemeHelpers.error
                VamorIcon { anchors.centerIn: parent; codePoint: 0xE002; size: 18; color: "white" }
            }
            TextBodyLarge {
                objectName: "bankHintText"
                width: parent.width - 44
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.WordWrap
                color: root.textColor
                text: root.v.bankText || ""
            }
        }
        Item {
            visible: root.bankWarning
            width: parent.width
            height: fetchButton.implicitHeight
            ButtonOutlined {
                id: fetchButton
                objectName: "fetchBankDataButton"
                anchors.horizontalCenter: parent.horizontalCenter
                label: root.v.isFetchingBankData ? "Wird abgerufen..." : "Kontodaten abrufen"
                icon: 0xE863
                textColor: root.textColor
                pressAction: root.v.isFetchingBankData ? null : (() => root.page.fetchBankData())
            }
        }
        Item {
            visible: !root.v.readOnly && !!root.v.loaded && !!root.v.isOverdue
            width: parent.width
            height: lawyerButton.implicitHeight
            ButtonOutlined {
                id: lawyerButton
                objectName: "lawyerFileButton"
                anchors.right: parent.right
                label: root.v.isExportingLawyerPdf ? "Exportiert..." : "Anwalts-Akte"
                icon: 0xE90E
                textColor: root.textColor
                pressAction: root.v.isExportingLawyerPdf ? null : (() => root.page.exportLawyerPdf())
            }
        }
    }
}
