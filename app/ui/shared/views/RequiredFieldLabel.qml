import QtQuick
import Halvex

// The label of a form field: the text in the caller's style and, for a required field, a space
// and a bold asterisk in the error colour, centred on the line, with the tooltip "Pflichtfeld".
Row {
    id: root
    property string label: ""
    property bool required: false
    property var textStyle: ThemeHelpers.bodyLarge
    property color color: textStyle.color
    // 0 keeps the style's size.
    property real pixelSize: 0
    // The widest the label may be, asterisk included; a longer text is elided. Below 0: no limit.
    property real maxWidth: -1
    readonly property alias labelItem: labelText
    // The asterisk's tooltip; null for a field that is not required.
    readonly property Item asteriskTooltip: tip.item

    function sized(f) {
        return Qt.font({ family: f.family, styleName: f.styleName, weight: f.weight, italic: f.italic,
                         pixelSize: root.pixelSize > 0 ? root.pixelSize : f.pixelSize })
    }

    spacing: 0

    Text {
        id: labelText
        text: root.label + (root.required ? " " : "")
        font: root.sized(ThemeHelpers.styledFont(root.textStyle))
        color: root.color
        width: root.maxWidth < 0 ? implicitWidth
               : Math.max(0, Math.min(implicitWidth, root.maxWidth - (root.required ? tip.width : 0)))
        elide: Text.ElideRight
        anchors.verticalCenter: parent.verticalCenter
    }
    // Made only for a required field.
    Loader {
        id: tip
        visible: root.required
        active: root.required
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: TooltipDefault {
            message: "Pflichtfeld"
            waitMs: 300
            backgroundColor: ThemeHelpers.secondaryColor
            textStyle: ThemeHelpers.bodyLargeOnPrimary
            Text {
                text: "*"
                font: root.sized(ThemeHelpers.styledFont(root.textStyle, 700))
                color: ThemeHelpers.error
            }
        }
    }
}
