import QtQuick
import Halvex

// A therapist's filter chip in the therapist's colour. A tap runs the deselect action when the chip
// is shown selected, else the select action. Full width: the name with the role icons.
Item {
    id: root
    objectName: "selectableTherapist"
    // A therapist of the calendar state: {id, name, paletteColor, roleBadges}.
    property var therapist: ({})
    property bool selected: false
    property var selectAction: null
    property var deselectAction: null
    property bool fullWidth: false
    readonly property color therapistColor: therapist.paletteColor !== undefined ? therapist.paletteColor : ThemeHelpers.primaryColor
    readonly property var roleBadges: fullWidth && therapist.roleBadges ? therapist.roleBadges : []
    readonly property var roleIcons: ({ physiotherapist: 0xF2C2, sportTherapist: 0xF6E6, heilpraktiker: 0xF7FE })

    function tap() {
        if (selected) { if (typeof deselectAction === "function") deselectAction() }
        else if (typeof selectAction === "function") selectAction()
    }

    implicitWidth: fullWidth ? (parent ? parent.width : 240) : content.implicitWidth + 24
    implicitHeight: 32

    Rectangle {
        anchors.fill: parent
        radius: 24
        color: root.selected ? root.therapistColor : "transparent"
        border.width: 1
        border.color: ThemeHelpers.statusBorderColor(root.therapistColor)
    }
    Row {
        id: content
        x: 12
        width: root.fullWidth ? root.width - 24 : implicitWidth
        height: parent.height
        spacing: 8
        Icon {
            objectName: "chipCheck"
            visible: root.selected
            codePoint: 0xE5CA
            size: 18
            color: ThemeHelpers.onPrimary
            anchors.verticalCenter: parent.verticalCenter
        }
        ThemedText {
            id: name
            objectName: "chipName"
            textStyle: ThemeHelpers.titleSmall
            color: ThemeHelpers.onPrimary
            text: root.therapist.name || ""
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            width: root.fullWidth ? Math.max(0, content.width - (root.selected ? 26 : 0) - roles.width - 8) : implicitWidth
            anchors.verticalCenter: parent.verticalCenter
        }
        Row {
            id: roles
            objectName: "chipRoles"
            anchors.verticalCenter: parent.verticalCenter
            Repeater {
                model: root.roleBadges
                delegate: TooltipDefault {
                    required property var modelData
                    objectName: "roleIcon_" + modelData.role
                    message: modelData.tooltip
                    backgroundColor: root.therapistColor
                    width: 20
                    height: 16
                    Item {
                        Text {
                            x: 4
                            width: 16
                            height: 16
                            text: ThemeHelpers.glyph(root.roleIcons[modelData.role])
                            font.family: modelData.role === "physiotherapist" ? ThemeHelpers.roundedIconFontFamily
                                                                               : ThemeHelpers.iconFontFamily
                            font.pixelSize: 16
                            color: ThemeHelpers.onPrimary
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }
        }
    }
    MouseArea {
        objectName: "chipTap"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tap()
    }
    // A name cut for lack of room shows in full in a tooltip (hover only; taps reach the chip).
    TooltipDefault {
        objectName: "chipNameTooltip"
        anchors.fill: parent
        message: root.therapist.name || ""
        tooltipVisible: name.truncated
        backgroundColor: root.therapistColor
        Item {}
    }
}
