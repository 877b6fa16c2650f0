import QtQuick
import Halvex

// The header band of every page about one patient: the picture (64 px; the bytes just uploaded, else
// the stored picture or the initials), the name line, and one scrollable row of pills: the therapists
// (each in its palette colour) unless hidden, then the trailing view or the insurance pill. A tap on
// the picture runs avatarAction; without one, the picture dialog opens when a picture action is given.
Item {
    id: root
    objectName: "patientHeader"
    // {firstName, lastName, imageUrl}
    property var patient: null
    property string title: ""
    // Each {id, name, tooltip, color}.
    property var therapists: []
    property bool hideTherapists: false
    property string insuranceLabel: ""
    property var avatarAction: null
    property var therapistAction: null
    property Component trailing: null
    // A data address of picture bytes shown instead of the stored picture.
    property string avatarImage: ""
    property var takePhotoAction: null
    property var uploadPhotoAction: null
    property var deletePhotoAction: null
    property color avatarColor: ThemeHelpers.secondaryColor

    readonly property bool hasPictureActions: takePhotoAction !== null || uploadPhotoAction !== null
                                              || deletePhotoAction !== null
    readonly property bool avatarReacts: avatarAction !== null || hasPictureActions
    readonly property string displayName: title !== "" ? title
        : patient ? ((patient.firstName || "") + " " + (patient.lastName || "")).trim() : ""

    implicitWidth: 64 + 12 + Math.max(titleText.implicitWidth, pills.contentWidth)
    implicitHeight: 64
    width: implicitWidth
    height: 64

    function openPictureDialog() {
        const dialog = dialogComponent.createObject(Window.contentItem || root, {
            patient: root.patient, avatarImage: root.avatarImage,
            takePhotoAction: root.takePhotoAction, uploadAction: root.uploadPhotoAction,
            deleteAction: root.deletePhotoAction })
        dialog.closed.connect(() => dialog.destroy())
        dialog.open()
        return dialog
    }
    Component { id: dialogComponent; PatientImageDialog {} }

    Item {
        id: picture
        objectName: "patientHeaderAvatar"
        width: 64
        height: 64
        anchors.verticalCenter: parent.verticalCenter
        PatientAvatar {
            objectName: "patientHeaderStoredPicture"
            visible: root.avatarImage === ""
            size: 64
            patient: root.patient
            backgroundColor: root.avatarColor
        }
        RoundPicture {
            objectName: "patientHeaderUploadedPicture"
            visible: root.avatarImage !== ""
            size: 64
            source: root.avatarImage
        }
        MouseArea {
            objectName: "patientHeaderAvatarArea"
            anchors.fill: parent
            enabled: root.avatarReacts
            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: {
                if (root.avatarAction) root.avatarAction()
                else if (root.hasPictureActions) root.openPictureDialog()
            }
        }
    }
    Column {
        x: 64 + 12
        width: Math.max(0, root.width - x)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        // A name cut for lack of room shows in full in a tooltip.
        TooltipDefault {
            objectName: "patientHeaderTitleTooltip"
            width: Math.min(implicitWidth, parent.width)
            height: implicitHeight
            message: root.displayName
            tooltipVisible: titleText.truncated
            TextTitleLarge {
                id: titleText
                objectName: "patientHeaderTitle"
                color: ThemeHelpers.onPrimary
                maxLines: 1
                elide: Text.ElideRight
                text: root.displayName
            }
        }
        Flickable {
            id: pills
            objectName: "patientHeaderPills"
            width: parent.width
            height: pillRow.height
            contentWidth: pillRow.width
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentWidth > width
            clip: true
            Row {
                id: pillRow
                spacing: 0
                Repeater {
                    model: root.hideTherapists ? [] : root.therapists
                    delegate: Row {
                        required property var modelData
                        StatusPill {
                            objectName: "patientHeaderTherapist"
                            label: parent.modelData.name
                            color: parent.modelData.color ? parent.modelData.color : ThemeHelpers.secondaryColor
                            icon: 0xE7FD
                            tooltip: parent.modelData.tooltip || ""
                            MouseArea {
                                anchors.fill: parent
                                enabled: root.therapistAction !== null && !!parent.parent.modelData.id
                                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                                onClicked: root.therapistAction(parent.parent.modelData.id)
                            }
                        }
                        Item { width: 8; height: 1 }
                    }
                }
                Loader {
                    active: root.trailing !== null
                    sourceComponent: root.trailing
                }
                StatusPill {
                    objectName: "patientHeaderInsurance"
                    visible: root.trailing === null && root.insuranceLabel !== ""
                    label: root.insuranceLabel
                    color: ThemeHelpers.primaryColor
                    icon: 0xE9E0
                    tooltip: "Versicherungsart des Patienten"
                }
            }
        }
    }
}
