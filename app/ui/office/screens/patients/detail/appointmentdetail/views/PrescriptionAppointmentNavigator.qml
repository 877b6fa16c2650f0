import QtQuick
import Halvex

// The buttons through the appointments of the same prescription: the neighbours' dates ("dd.MM.") or
// "Vorheriger"/"Nächster", disabled with a hint at either end; the sequence label between them.
Item {
    id: root
    objectName: "prescriptionNavigator"
    // {label, hasPrevious, hasNext, previousLabel, nextLabel}.
    property var sequence: ({})
    // function(forward).
    property var navigateAction: null

    implicitHeight: Math.max(previous.height, next.height, middle.implicitHeight)
    width: parent ? parent.width : implicitWidth

    ButtonOutlined {
        id: previous
        objectName: "prescriptionPrevious"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        compact: true
        icon: 0xE5CB
        label: root.sequence.previousLabel || "Vorheriger"
        disabledHint: root.sequence.hasPrevious ? "" : "Erster Termin des Rezepts"
        pressAction: root.sequence.hasPrevious ? () => root.navigateAction(false) : null
    }
    TextBodyMedium {
        id: middle
        objectName: "prescriptionSequenceLabel"
        anchors.left: previous.right
        anchors.right: next.left
        anchors.margins: 8
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: root.sequence.label || ""
        color: ThemeHelpers.onPrimary
    }
    ButtonOutlined {
        id: next
        objectName: "prescriptionNext"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        compact: true
        icon: 0xE5CC
        label: root.sequence.nextLabel || "Nächster"
        disabledHint: root.sequence.hasNext ? "" : "Letzter Termin des Rezepts"
        pressAction: root.sequence.hasNext ? () => root.navigateAction(true) : null
    }
}
