import QtQuick
import Halvex

// The appointments of the quick view's prescription ({rows} of the quick view's content): the shown one
// marked, cancelled ones struck through, with therapist and status pills. A tap on a row closes and
// opens it; a tap on its status pill runs the status action and leaves the quick view open.
Column {
    id: root
    objectName: "quickViewList"
    property var rows: []
    property var openAction: null
    property var statusAction: null
    property var closeAction: null
    property bool onDark: true

    spacing: 0

    TextBodyMedium {
        objectName: "quickViewListEmpty"
        visible: root.rows.length === 0
        text: "Keine Termine zu diesem Rezept."
        color: root.onDark ? ThemeHelpers.onPrimary : ThemeHelpers.onPrimaryContainer
    }

    Repeater {
        model: root.rows
        delegate: Rectangle {
            id: row
            objectName: "quickViewRow_" + modelData.appointmentId
            required property var modelData
            width: root.width
            height: flow.implicitHeight + 8
            radius: 8
            color: rowMouse.containsMouse ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.08) : "transparent"

            MouseArea {
                id: rowMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    if (typeof root.closeAction === "function") root.closeAction()
                    if (typeof root.openAction === "function") root.openAction(row.modelData.details)
                }
            }
            Item {
                id: marker
                x: 4
                width: 18
                height: flow.implicitHeight
                y: 4
                Icon {
                    objectName: "quickViewCurrentMarker"
                    visible: row.modelData.current
                    anchors.verticalCenter: parent.verticalCenter
                    codePoint: 0xE5DF
                    size: 18
                    color: root.onDark ? ThemeHelpers.onPrimary : ThemeHelpers.onPrimaryContainer
                }
            }
            Flow {
                id: flow
                anchors { left: marker.right; right: parent.right; top: parent.top; margins: 4 }
                spacing: 8
                TextBodyMedium {
                    objectName: "quickViewRowStart"
                    height: 28
                    verticalAlignment: Text.AlignVCenter
                    text: row.modelData.startText
                    fontWeight: row.modelData.current ? 800 : -1
                    strikeThrough: row.modelData.struck
                    color: root.onDark ? ThemeHelpers.onPrimary : ThemeHelpers.onPrimaryContainer
                }
                StatusPill {
                    visible: row.modelData.therapistName !== ""
                    label: row.modelData.therapistName
                    color: row.modelData.therapistColor !== "" ? row.modelData.therapistColor : "transparent"
                }
                AppointmentStatusPill {
                    objectName: "quickViewStatusPill"
                    appointment: row.modelData.details
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: if (typeof root.statusAction === "function") root.statusAction(row.modelData.details)
                    }
                }
            }
        }
    }
}
