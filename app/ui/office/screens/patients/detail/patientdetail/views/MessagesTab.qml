import QtQuick
import Halvex

// The tab "Nachrichten": the mails sent (or meant) to the patient, newest first, with their status.
// Columns "E-Mail", "Betreff", "Vorlage" (from 1200), "Versendet" (from 900) and "Status". A mail that
// needs attention carries a red dot and opens the correction dialog (send again or ignore); any other
// opens the sent-mail detail.
Item {
    id: root
    objectName: "messagesTab"
    property PatientDetailPage model: null
    readonly property var rows: model ? model.messages : []
    property real screenWidth: Window.width > 0 ? Window.width : width

    readonly property var headerColumns: [
        { title: "E-Mail", weight: 2 },
        { title: "Betreff", weight: 2 },
        { title: "Vorlage", weight: 1, minScreenWidth: 1200 },
        { title: "Versendet", weight: 1, minScreenWidth: 900 },
        { title: "Status", weight: 1 }
    ]

    // The correction dialog of a mail that needs attention.
    function openMail(index) {
        const mail = rows[index]
        if (!mail || !mail.needsAction || !model) return null
        const page = model
        return DialogHost.showDialog("EmailCorrectionDialog", {
            statusLabel: mail.statusLabel,
            subject: mail.subject,
            address: mail.email === "(keine E-Mail)" ? "" : mail.email,
            resendAction: address => page.retryEmail(index, address),
            ignoreAction: () => page.ignoreEmail(index)
        })
    }

    Item {
        x: 16
        y: 16
        width: root.width - 32
        height: root.height - 16
        ShrinkableTableSection {
            id: section
            objectName: "messagesTableSection"
            anchors.fill: parent
            sidePadding: 0
            screenWidth: root.screenWidth
            table: Component {
                Item {
                    implicitHeight: root.rows.length > 0 ? header.height + list.contentHeight + 16 : header.height + 120
                    ListView {
                        id: list
                        objectName: "messagesList"
                        anchors.fill: parent
                        visible: root.rows.length > 0
                        clip: true
                        topMargin: 66
                        bottomMargin: 8
                        model: root.rows
                        delegate: Column {
                            id: rowItem
                            required property var modelData
                            required property int index
                            width: ListView.view.width
                            Component {
                                id: mailCell
                                Row {
                                    spacing: 8
                                    Rectangle {
                                        objectName: "emailAvatar"
                                        width: 32
                                        height: 32
                                        radius: 16
                                        color: ThemeHelpers.primaryColor
                                        anchors.verticalCenter: parent.verticalCenter
                                        VamorIcon {
                                            anchors.centerIn: parent
                                            codePoint: Icons.Mail
                                            size: 18
                                            color: ThemeHelpers.onPrimary
                                        }
                                        DotBadge {
                                            objectName: "emailAttentionDot"
                                            visible: rowItem.modelData.needsAction
                                            tone: MainNavBadgeTone.Error
                                            x: 24
                                            y: 0
                                        }
                                    }
                                    TextBodyMedium {
                                        width: parent.parent ? parent.parent.width - 40 : 0
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: rowItem.modelData.email
                                        maxLines: 1
                                        onPrimaryContainer: true
                                        color: ThemeHelpers.onPrimary
                                    }
                                }
                            }
                            Component {
                                id: statusCell
                                Item {
                                    implicitHeight: Math.max(20, pill.height)
                                    height: implicitHeight
                                    StatusPill {
                                        id: pill
                                        objectName: "emailStatusPill"
                                        anchors.verticalCenter: parent.verticalCenter
                                        label: rowItem.modelData.statusLabel
                                        color: rowItem.modelData.statusColor
                                        tooltip: rowItem.modelData.statusTooltip
                                    }
                                }
                            }
                            TableBodyRow {
                                objectName: "messageRow"
                                width: parent.width
                                screenWidth: root.screenWidth
                                textColor: ThemeHelpers.onPrimary
                                cells: [
                                    { weight: 2, child: mailCell },
                                    { weight: 2, text: rowItem.modelData.subject || "\u200b" },
                                    { weight: 1, minScreenWidth: 1200, text: rowItem.modelData.template || "\u200b", maxLines: 1 },
                                    { weight: 1, minScreenWidth: 900, text: rowItem.modelData.sent, maxLines: 1 },
                                    { weight: 1, child: statusCell }
                                ]
                                tapAction: rowItem.modelData.needsAction ? function() { root.openMail(rowItem.index) }
                                                                         : function() { if (root.model) root.model.openEmail(rowItem.index) }
                            }
                            TableRowDivider { visible: rowItem.index < root.rows.length - 1 }
                        }
                    }
                    TextEmptyList {
                        objectName: "messagesEmptyMessage"
                        visible: root.rows.length === 0
                        y: 66 + 24
                        width: parent.width
                        message: "Noch keine Nachrichten an diesen Patienten gesendet."
                        color: ThemeHelpers.onPrimary
                        icon: Icons.Mail
                    }
                    TableHeader {
                        id: header
                        objectName: "messagesTableHeader"
                        width: parent.width
                        screenWidth: root.screenWidth
                        columns: root.headerColumns
                    }
                }
            }
        }
    }
}
