import QtQuick
import Halvex

// One proposed change of a record: icon and label, the current value as a red pill ("nicht
// hinterlegt" in grey italics when there is none), an arrow, the proposed value as a green pill, and
// the reject and accept buttons.
Item {
    id: root
    property int icon: 0
    property bool iconRounded: false
    property string label: ""
    property string currentValue: ""
    property string proposedValue: ""
    property var acceptAction: null
    property var rejectAction: null
    property color textColor: ThemeHelpers.onPrimary

    readonly property bool currentEmpty: currentValue.trim() === "" || currentValue.trim() === "–"
    readonly property string shownCurrent: currentEmpty ? "nicht hinterlegt" : currentValue
    readonly property alias currentText: currentLabel
    // Room left for the two values beside icon, label, arrow and buttons.
    readonly property real valuesWidth: Math.max(60, width - 20 - 8 - 120 - 8 - 20 - 16 - buttons.width - 8)

    implicitWidth: 420
    implicitHeight: Math.max(values.height, 40) + 8

    Icon {
        id: symbol
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        codePoint: root.icon
        rounded: root.iconRounded
        size: 20
        color: ThemeHelpers.primaryColor
    }
    ThemedText {
        id: labelText
        objectName: "proposalLabel"
        anchors.left: symbol.right
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 120
        textStyle: ThemeHelpers.bodyMedium
        maxLines: 1
        text: root.label
        color: root.textColor
    }
    Flow {
        id: values
        anchors.left: labelText.right
        anchors.leftMargin: 8
        anchors.right: buttons.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        TooltipDefault {
            id: currentPill
            objectName: "proposalCurrentPill"
            visible: !root.currentEmpty
            message: "Bisheriger Wert in den Stammdaten"
            backgroundColor: "#C34A36"
            Rectangle {
                implicitWidth: Math.min(currentValueText.implicitWidth + 20, root.valuesWidth / 2)
                implicitHeight: currentValueText.implicitHeight + 8
                radius: height / 2
                color: "#C34A36"
                Text {
                    id: currentValueText
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 20)
                    text: root.currentValue
                    color: "white"
                    font: ThemeHelpers.styledFont(ThemeHelpers.bodySmall, Font.DemiBold, false)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
        Text {
            id: currentLabel
            objectName: "proposalCurrent"
            // The shown current value; the pill carries it when there is one.
            visible: root.currentEmpty
            height: 26
            verticalAlignment: Text.AlignVCenter
            text: root.shownCurrent
            color: ThemeHelpers.withAlpha(root.textColor, 0.55)
            font: ThemeHelpers.styledFont(ThemeHelpers.bodySmall, -1, true)
        }
        Icon {
            codePoint: 0xE5C8  // arrow_forward
            size: 16
            height: 26
            color: ThemeHelpers.withAlpha(root.textColor, 0.7)
        }
        TooltipDefault {
            objectName: "proposalNewPill"
            message: "Vom Patienten vorgeschlagener neuer Wert"
            backgroundColor: "#318843"
            Rectangle {
                implicitWidth: Math.min(newValueText.implicitWidth + 20, root.valuesWidth)
                implicitHeight: newValueText.implicitHeight + 8
                radius: height / 2
                color: "#318843"
                Text {
                    id: newValueText
                    objectName: "proposalNew"
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 20)
                    text: root.proposedValue
                    color: "white"
                    font: ThemeHelpers.styledFont(ThemeHelpers.bodySmall, Font.DemiBold, false)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
    ProposalDecisionButtons {
        id: buttons
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        acceptAction: root.acceptAction
        rejectAction: root.rejectAction
    }
}
