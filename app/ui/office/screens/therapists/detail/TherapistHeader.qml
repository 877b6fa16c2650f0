import QtQuick
import Halvex

// The therapist in the page's toolbar: the picture (58 px, a 3 px border in the therapist's colour; the
// initials while it loads, when it fails and without one), the name and a scrollable row of role pills.
// With any picture action the picture opens the picture dialog.
Item {
    id: root
    objectName: "therapistHeader"
    // {name, person {firstName, lastName, imageUrl}, imageUrl, borderColor, pills [{label, icon, rounded}],
    // pillTooltip}
    property var header: ({})
    property var takePhotoAction: null
    property var uploadAction: null
    property var deleteAction: null
    property var generateAction: null
    property color fallbackColor: ThemeHelpers.secondaryColor
    property color pillColor: ThemeHelpers.primaryColor

    readonly property bool hasImage: (header.imageUrl || "") !== ""
    readonly property bool reacts: takePhotoAction !== null || uploadAction !== null || deleteAction !== null

    implicitWidth: 58 + 16 + Math.max(nameText.implicitWidth, pillRow.width)
    implicitHeight: 64
    width: implicitWidth
    height: implicitHeight

    function openImageDialog() {
        const dialog = dialogComponent.createObject(Window.contentItem || root, {})
        dialog.closed.connect(() => dialog.destroy())
        dialog.open()
        return dialog
    }
    Component {
        id: dialogComponent
        AvatarActionDialog {
            objectName: "therapistImageDialog"
            title: root.header.name || ""
            hasPicture: root.hasImage
            takePhotoAction: root.takePhotoAction
            uploadAction: root.uploadAction
            deleteAction: root.deleteAction
            generateAction: root.generateAction
            avatar: PatientAvatar {
                objectName: "therapistDialogPicture"
                size: 220
                patient: root.header.person || null
                backgroundColor: root.fallbackColor
            }
        }
    }

    Item {
        id: picture
        objectName: "therapistHeaderAvatar"
        width: 58
        height: 58
        anchors.verticalCenter: parent.verticalCenter
        PatientAvatar {
            objectName: "therapistHeaderPicture"
            anchors.centerIn: parent
            size: 58
            patient: root.header.person || null
            backgroundColor: root.fallbackColor
        }
        Rectangle {
            objectName: "therapistHeaderBorder"
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 3
            border.color: root.header.borderColor || ThemeHelpers.secondaryColor
        }
        MouseArea {
            objectName: "therapistHeaderAvatarArea"
            anchors.fill: parent
            enabled: root.reacts
            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: root.openImageDialog()
        }
    }
    Column {
        x: 58 + 16
        width: Math.max(0, root.width - x)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        TextTitleLarge {
            id: nameText
            objectName: "therapistHeaderName"
            width: Math.min(implicitWidth, parent.width)
            color: ThemeHelpers.onPrimary
            maxLines: 1
            elide: Text.ElideRight
            text: root.header.name || ""
        }
        Flickable {
            objectName: "therapistHeaderPills"
            width: parent.width
            height: pillRow.height
            contentWidth: pillRow.width
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentWidth > width
            clip: true
            Row {
                id: pillRow
                spacing: 8
                Repeater {
                    model: root.header.pills || []
                    delegate: StatusPill {
                        required property var modelData
                        objectName: "therapistRolePill"
                        label: modelData.label
                        icon: modelData.icon
                        iconRounded: !!modelData.rounded
                        color: root.pillColor
                        tooltip: root.header.pillTooltip || ""
                    }
                }
            }
        }
    }
}
