import QtQuick
import QtQuick.Layouts
import Halvex

// A dialog without buttons listing options ({value, label, selected, hint, enabled}): the selected one
// is highlighted, one with a hint is dimmed with the hint under its label and cannot be tapped. A tap
// closes with the option's value; without options the message stands alone.
DialogAlertContent {
    id: root
    objectName: "appointmentChoiceDialog"
    property var options: []
    property string message: ""
    property real maxListHeight: 480

    contentOnly: true
    closeOnAction: false

    content: ColumnLayout {
        spacing: 8
        TextBodyLarge {
            objectName: "choiceMessage"
            visible: root.options.length === 0
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            color: ThemeHelpers.onPrimary
            text: root.message
        }
        Flickable {
            visible: root.options.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(list.implicitHeight, root.maxListHeight)
            contentWidth: width
            contentHeight: list.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: list
                width: parent.width
                spacing: 4
                Repeater {
                    model: root.options
                    delegate: Rectangle {
                        id: option
                        required property var modelData
                        readonly property bool tappable: modelData.enabled !== false
                        objectName: "choiceOption"
                        width: list.width
                        height: texts.implicitHeight + 20
                        radius: 16
                        color: modelData.selected ? ThemeHelpers.primaryContainer
                               : optionArea.containsMouse && tappable ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.08)
                                                                      : "transparent"
                        opacity: tappable ? 1 : 0.5
                        Column {
                            id: texts
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 32 - (check.visible ? 28 : 0)
                            TextTitleMedium {
                                width: parent.width
                                elide: Text.ElideRight
                                text: option.modelData.label
                                color: option.modelData.selected ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onPrimary
                            }
                            TextBodySmall {
                                objectName: "choiceHint"
                                visible: (option.modelData.hint || "") !== ""
                                width: parent.width
                                wrapMode: Text.WordWrap
                                text: option.modelData.hint || ""
                                color: ThemeHelpers.onPrimary
                            }
                        }
                        VamorIcon {
                            id: check
                            visible: !!option.modelData.selected
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            codePoint: 0xE5CA
                            size: 20
                            color: ThemeHelpers.onPrimaryContainer
                        }
                        MouseArea {
                            id: optionArea
                            anchors.fill: parent
                            enabled: option.tappable
                            hoverEnabled: true
                            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                            onClicked: {
                                if (option.modelData.selected) DialogHost.closeDialogOf(root)
                                else DialogHost.closeDialogOf(root, option.modelData.value, true)
                            }
                        }
                    }
                }
            }
        }
    }
}
