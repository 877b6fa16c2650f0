import QtQuick
import Halvex

// One open request: the patient, start and therapist; below on the right the note for a past request,
// "Ablehnen" and "Bestätigen" (both off while the row's action runs, "Bestätigen" also for the past).
// A tap beside the buttons opens the request.
Item {
    id: root
    property string name: ""
    property string subline: ""
    property bool past: false
    property bool busy: false
    property var openAction: null
    property var confirmAction: null
    property var declineAction: null

    width: parent ? parent.width : 400
    implicitHeight: content.height + 16
    height: implicitHeight

    MouseArea {
        objectName: "requestOpenArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: if (root.openAction) root.openAction()
    }
    Column {
        id: content
        y: 8
        width: parent.width
        spacing: 8
        Row {
            width: parent.width
            spacing: 12
            Icon {
                codePoint: 0xF238
                size: 20
                color: ThemeHelpers.onPrimary
                anchors.verticalCenter: parent.verticalCenter
            }
            Column {
                width: parent.width - 32
                TextBodyLarge {
                    objectName: "requestName"
                    width: parent.width
                    text: root.name
                    color: ThemeHelpers.onPrimary
                }
                TextBodySmall {
                    objectName: "requestSubline"
                    width: parent.width
                    text: root.subline
                    color: ThemeHelpers.onPrimary
                }
            }
        }
        Flow {
            id: actions
            width: parent.width
            spacing: 8
            layoutDirection: Qt.RightToLeft
            ButtonPrimary {
                objectName: "confirmButton"
                label: "Bestätigen"
                icon: 0xE614
                pressAction: root.busy || root.past ? null : () => root.confirmAction()
            }
            ButtonOutlined {
                objectName: "declineButton"
                label: "Ablehnen"
                icon: 0xE615
                pressAction: root.busy ? null : () => root.declineAction()
            }
            TextBodySmall {
                objectName: "pastNote"
                visible: root.past
                height: 40
                verticalAlignment: Text.AlignVCenter
                text: "Termin liegt in der Vergangenheit — nur Ablehnen möglich."
                color: ThemeHelpers.onPrimary
            }
        }
    }
}
