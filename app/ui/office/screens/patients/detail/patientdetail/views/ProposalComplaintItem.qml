import QtQuick
import Halvex

// One proposed complaint: its description (or "Beschwerde N"), the duration, pain level and pain
// characters as small grey lines, and the decision buttons.
Item {
    id: root
    property string title: ""
    property var details: []
    property var acceptAction: null
    property var rejectAction: null
    property color textColor: ThemeHelpers.onPrimary

    implicitWidth: 320
    implicitHeight: Math.max(texts.implicitHeight, 40) + 8

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: buttons.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        ThemedText {
            objectName: "complaintTitle"
            width: parent.width
            textStyle: ThemeHelpers.bodyMedium
            fontWeight: Font.Medium
            maxLines: 2
            text: root.title
            color: root.textColor
        }
        Repeater {
            model: root.details
            delegate: ThemedText {
                required property var modelData
                width: texts.width
                textStyle: ThemeHelpers.bodySmall
                maxLines: 1
                text: modelData
                color: ThemeHelpers.withAlpha(root.textColor, 0.6)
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
