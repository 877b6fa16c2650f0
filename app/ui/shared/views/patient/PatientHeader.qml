import QtQuick
import Halvex

// The header of one patient: avatar (tap action), the title (the formatted name unless given), the pills
// of the given therapists (each tappable) unless hidden, then the trailing view or, without one, the
// patient's insurance pill.
Row {
    id: root
    objectName: "patientHeader"
    // {firstName, lastName, imageUrl}
    property var patient: null
    property string title: ""
    // Each {id, name, tooltip}.
    property var therapists: []
    property bool hideTherapists: false
    property string insuranceLabel: ""
    property var avatarAction: null
    property var therapistAction: null
    property Component trailing: null

    spacing: 8
    height: Math.max(40, titleText.implicitHeight)

    PatientAvatar {
        objectName: "patientHeaderAvatar"
        anchors.verticalCenter: parent.verticalCenter
        size: 36
        patient: root.patient
        MouseArea {
            anchors.fill: parent
            enabled: root.avatarAction !== null
            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: root.avatarAction()
        }
    }
    TextTitleLarge {
        id: titleText
        objectName: "patientHeaderTitle"
        anchors.verticalCenter: parent.verticalCenter
        color: ThemeHelpers.onPrimary
        maxLines: 1
        text: root.title !== "" ? root.title
              : root.patient ? ((root.patient.firstName || "") + " " + (root.patient.lastName || "")).trim() : ""
    }
    Repeater {
        model: root.hideTherapists ? [] : root.therapists
        delegate: StatusPill {
            objectName: "patientHeaderTherapist"
            required property var modelData
            anchors.verticalCenter: parent.verticalCenter
            label: modelData.name
            color: ThemeHelpers.secondaryColor
            tooltip: modelData.tooltip
            MouseArea {
                anchors.fill: parent
                enabled: root.therapistAction !== null && !!parent.modelData.id
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: root.therapistAction(parent.modelData.id)
            }
        }
    }
    Loader {
        anchors.verticalCenter: parent.verticalCenter
        active: root.trailing !== null
        sourceComponent: root.trailing
    }
    StatusPill {
        objectName: "patientHeaderInsurance"
        visible: root.trailing === null && root.insuranceLabel !== ""
        anchors.verticalCenter: parent.verticalCenter
        label: root.insuranceLabel
        color: "#008EA8"
        tooltip: "Versicherungsart des Patienten"
    }
}
