import QtQuick
import Halvex

// One proposed change of a record: icon and label, the current value ("nicht hinterlegt" when there
// is none) and the proposed one, with a reject and an accept button.
Item {
    id: root
    property int icon: 0
    property string label: ""
    property string currentValue: ""
    property string proposedValue: ""
    property var acceptAction: null
    property var rejectAction: null

    readonly property string shownCurrent: currentValue.trim() === "" || currentValue === "–"
                                           ? "nicht hinterlegt" : currentValue
    readonly property alias currentText: current

    implicitWidth: 320
    implicitHeight: Math.max(texts.implicitHeight, 40) + 12

    Icon {
        id: symbol
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        codePoint: root.icon
        size: 22
        color: ThemeHelpers.onPrimary
    }
    Column {
        id: texts
        anchors.left: symbol.right
        anchors.leftMargin: 12
        anchors.right: buttons.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        TextBodySmall {
            width: parent.width
            text: root.label
            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.7)
            elide: Text.ElideRight
        }
        Flow {
            width: parent.width
            spacing: 6
            TextBodyMedium {
                id: current
                objectName: "proposalCurrent"
                text: root.shownCurrent
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.6)
                font.strikeout: root.shownCurrent !== "nicht hinterlegt"
            }
            Icon {
                codePoint: 0xE5C8  // arrow_forward
                size: 16
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.7)
                height: current.implicitHeight
            }
            TextBodyMedium {
                objectName: "proposalNew"
                text: root.proposedValue
                color: ThemeHelpers.onPrimary
                font.bold: true
            }
        }
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0
        ButtonIcon {
            objectName: "proposalReject"
            icon: Icons.Close
            color: ThemeHelpers.onPrimary
            pressAction: root.rejectAction
        }
        ButtonIcon {
            objectName: "proposalAccept"
            icon: Icons.Check
            color: ThemeHelpers.onPrimary
            pressAction: root.acceptAction
        }
    }
}
