import QtQuick
import Halvex

// One row of the portrait patient list: the 40 px picture with the proposal badge, the name above the
// birth date (with the birthday icon on the birthday) and, unless the practice has a single therapist,
// the therapist pill at the right end; 8 px inset; a tap opens the patient.
Item {
    id: root
    // patientListRow of the shown row.
    property var row: ({})
    property int index: 0
    property bool singleTherapist: false
    property var tapAction: null

    objectName: "patient_" + (row.id || 0)
    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(40, texts.implicitHeight) + 16
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        radius: 16
        color: area.containsMouse ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.05) : "transparent"
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: if (typeof root.tapAction === "function") root.tapAction(root.index)
    }
    NavigationBadge {
        id: avatar
        objectName: "patientAvatarBadge"
        x: 16
        width: 40
        height: 40
        anchors.verticalCenter: parent.verticalCenter
        badge: root.row.pending ? { tone: MainNavBadgeTone.Warning } : null
        PatientAvatar { size: 40; patient: root.row }
    }
    Column {
        id: texts
        anchors.left: avatar.right
        anchors.leftMargin: 16
        anchors.right: pill.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        TextBodyMedium {
            objectName: "patientRowName"
            width: parent.width
            text: root.row.name || ""
            maxLines: 1
            color: ThemeHelpers.onPrimary
        }
        Row {
            spacing: 4
            visible: (root.row.birthDate || "") !== ""
            TextBodySmall {
                text: root.row.birthDate || ""
                color: ThemeHelpers.onPrimary
                anchors.verticalCenter: parent.verticalCenter
            }
            IconBirthday {
                objectName: "patientBirthdayIcon"
                visible: root.row.birthdayToday === true
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    Item {
        id: pill
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: pillLabel.visible ? pillLabel.width : 0
        height: pillLabel.height
        StatusPill {
            id: pillLabel
            objectName: "patientTherapistPill"
            visible: !root.singleTherapist && (root.row.therapistName || "") !== ""
            label: root.row.therapistName || ""
            color: root.row.therapistColor || ThemeHelpers.primaryColor
        }
    }
}
