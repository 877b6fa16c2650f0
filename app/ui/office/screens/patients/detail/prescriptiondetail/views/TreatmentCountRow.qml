import QtQuick
import Halvex

// One treatment's count: "×6" while read; minus (above 1), the number field, plus and remove while
// edited. The buttons hold the count within 1 and 999; a typed value is raised to 1 when the field
// loses the focus and has no upper limit. A new count from outside shows unless the field has focus.
Item {
    id: root
    property string treatmentName: ""
    property string treatmentShortName: ""
    property int rowCount: 1
    property bool editing: false
    property color textColor: ThemeHelpers.onPrimary
    property var countAction: null
    property var removeAction: null
    readonly property alias field: countInput

    implicitHeight: Math.max(names.height, 44)
    height: implicitHeight

    function parsed() {
        const text = String(countInput.text).trim()
        const n = Number(text)
        return text !== "" && Number.isInteger(n) ? n : rowCount
    }
    function bump(step) {
        const next = Math.min(999, Math.max(1, parsed() + step))
        countInput.text = String(next)
        if (countAction) countAction(next)
    }
    function commit() {
        let n = parsed()
        if (n < 1) n = 1
        if (n !== rowCount && countAction) countAction(n)
        countInput.text = String(n)
    }
    onRowCountChanged: if (!countInput.activeFocus) countInput.text = String(rowCount)

    Column {
        id: names
        anchors.left: parent.left
        anchors.right: controls.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        TextBodyLarge { width: parent.width; text: root.treatmentName; color: root.textColor; maxLines: 2 }
        TextBodySmall {
            visible: root.treatmentShortName !== ""
            width: parent.width
            text: root.treatmentShortName
            color: root.textColor
            opacity: 0.8
        }
    }
    Row {
        id: controls
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        TextTitleMedium {
            objectName: "countRead"
            visible: !root.editing
            anchors.verticalCenter: parent.verticalCenter
            text: "×" + root.rowCount
            fontWeight: Font.Bold
            color: root.textColor
        }
        TooltipDefault {
            visible: root.editing
            message: "Verringern"
            ButtonIcon {
                objectName: "countMinus"
                visible: root.editing
                icon: 0xE15B
                color: root.textColor
                pressAction: root.rowCount > 1 ? () => root.bump(-1) : null
            }
        }
        Rectangle {
            visible: root.editing
            width: 56
            height: 36
            radius: 8
            color: "transparent"
            border.color: ThemeHelpers.withAlpha(root.textColor, 0.4)
            anchors.verticalCenter: parent.verticalCenter
            TextInput {
                id: countInput
                objectName: "countInput"
                anchors.fill: parent
                anchors.margins: 4
                horizontalAlignment: TextInput.AlignHCenter
                verticalAlignment: TextInput.AlignVCenter
                inputMethodHints: Qt.ImhDigitsOnly
                validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
                color: root.textColor
                font: ThemeHelpers.styledFont(ThemeHelpers.bodyLarge)
                text: String(root.rowCount)
                onActiveFocusChanged: if (!activeFocus) root.commit()
            }
        }
        TooltipDefault {
            visible: root.editing
            message: "Erhöhen"
            ButtonIcon {
                objectName: "countPlus"
                visible: root.editing
                icon: 0xE145
                color: root.textColor
                pressAction: () => root.bump(1)
            }
        }
        TooltipDefault {
            visible: root.editing
            message: "Löschen"
            ButtonIcon {
                objectName: "countRemove"
                visible: root.editing
                icon: 0xE5CD
                color: root.textColor
                pressAction: () => { if (root.removeAction) root.removeAction() }
            }
        }
    }
}
