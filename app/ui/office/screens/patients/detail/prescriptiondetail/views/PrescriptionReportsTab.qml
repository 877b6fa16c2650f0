import QtQuick
import Halvex

// "Berichte": the appointments that still need a report, then one card per written report, earliest
// first; without either the empty state offers the appointment to write one at. The model is the
// prescription page or the patient page (each gives "reports" and openAppointment).
Item {
    id: root
    objectName: "prescriptionReportsTab"
    property var model: null
    readonly property var r: model ? model.reports : ({})
    readonly property var missing: r.missing || []
    readonly property var cards: r.cards || []
    readonly property bool empty: missing.length === 0 && cards.length === 0
    // Set on the appointment page: the empty state offers this appointment's own report.
    readonly property real currentAppointmentId: model && model.markedAppointmentId !== undefined
                                                 ? model.markedAppointmentId : 0

    Column {
        objectName: "reportsEmpty"
        visible: root.empty
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        spacing: 12
        Icon { anchors.horizontalCenter: parent.horizontalCenter; codePoint: 0xE873; size: 40; color: ThemeHelpers.onPrimary }
        TextTitleMedium { anchors.horizontalCenter: parent.horizontalCenter; text: "Noch keine Berichte"; color: ThemeHelpers.onPrimary }
        TextBodyMedium {
            objectName: "reportsEmptyHint"
            visible: root.currentAppointmentId === 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: ThemeHelpers.onPrimary
            text: "Berichte werden am Termin erfasst — dort auf „Bericht erstellen\"."
        }
        ButtonOutlined {
            objectName: "createCurrentReportButton"
            visible: root.currentAppointmentId !== 0
            anchors.horizontalCenter: parent.horizontalCenter
            label: "Bericht für diesen Termin erstellen"
            icon: 0xE89C
            pressAction: () => root.model.openReport(root.currentAppointmentId)
        }
        ButtonOutlined {
            objectName: "openAppointmentButton"
            visible: root.currentAppointmentId === 0 && root.r.openId !== undefined && root.r.openId !== null
            anchors.horizontalCenter: parent.horizontalCenter
            label: "Termin öffnen"
            icon: Icons.Event
            pressAction: () => root.model.openAppointment(root.r.openId)
        }
    }

    Flickable {
        visible: !root.empty
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 32 + 80
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 16
            Section {
                objectName: "missingReports"
                visible: root.missing.length > 0
                width: parent.width
                title: "Hinweise"
                subtitle: "Fehlende Berichte"
                icon: Icons.Info
                counter: root.missing.length
                padding: 16
                Column {
                    width: parent.width
                    spacing: 8
                    TextBodyMedium {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        color: ThemeHelpers.onPrimary
                        text: "Für folgende stattgefundene Termine fehlt noch ein Bericht:"
                    }
                    Repeater {
                        model: root.missing
                        delegate: Item {
                            id: line
                            required property var modelData
                            objectName: "missingReportLine"
                            width: parent.width
                            height: 48
                            Rectangle {
                                id: dot
                                width: 28; height: 28; radius: 14
                                anchors.verticalCenter: parent.verticalCenter
                                color: ThemeHelpers.error
                                Icon { anchors.centerIn: parent; codePoint: 0xE26C; size: 16; color: "white" }
                            }
                            Column {
                                anchors.left: dot.right
                                anchors.leftMargin: 12
                                anchors.right: chevron.left
                                anchors.verticalCenter: parent.verticalCenter
                                TextBodyLarge { text: line.modelData.start; color: ThemeHelpers.onPrimary }
                                TextBodySmall {
                                    visible: line.modelData.detail !== ""
                                    text: line.modelData.detail
                                    color: ThemeHelpers.onPrimary
                                    opacity: 0.8
                                }
                            }
                            Icon {
                                id: chevron
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                codePoint: Icons.ChevronRight
                                size: 22
                                color: ThemeHelpers.onPrimary
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.model.openAppointment(line.modelData.id)
                            }
                        }
                    }
                }
            }
            Repeater {
                model: root.cards
                delegate: Section {
                    required property var modelData
                    objectName: "reportCard"
                    width: column.width
                    title: modelData.start
                    subtitle: modelData.subtitle
                    icon: 0xE873
                    padding: 16
                    TextBodyLarge {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        color: ThemeHelpers.onPrimary
                        text: modelData.report
                    }
                }
            }
        }
    }
}
