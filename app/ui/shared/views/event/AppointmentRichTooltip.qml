import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The tooltip of tiles and their badges: rows of an optional icon and a text, in white on a
// coloured bubble. Shown while `shown` holds and there are rows; the tile values close it.
Item {
    id: root
    // {icon, rounded, text, bold}
    property var rows: []
    property color backgroundColor: "black"
    property real radius: 24
    property bool shown: false
    property bool forceOpen: false
    readonly property bool open: bubble.visible
    readonly property Item bubbleBackground: bubble.background
    // Only the bubble is drawn, in the window's overlay: the item itself stays out of the scene.
    visible: false

    Connections {
        target: AppointmentTileValues
        function onTooltipsDismissed() { root.forceOpen = false; root.dismissed = true }
    }
    property bool dismissed: false
    onShownChanged: if (!shown) dismissed = false

    ToolTip {
        id: bubble
        parent: root
        visible: root.rows.length > 0 && (root.forceOpen || (root.shown && !root.dismissed))
        delay: 0
        timeout: -1
        closePolicy: Popup.NoAutoClose
        x: Math.round((root.width - width) / 2)
        y: root.height + 6
        leftPadding: 16
        rightPadding: 16
        topPadding: 8
        bottomPadding: 8
        contentItem: Column {
            spacing: 8
            Repeater {
                model: root.rows
                delegate: Row {
                    required property var modelData
                    spacing: 6
                    Text {
                        visible: modelData.icon > 0
                        text: modelData.icon > 0 ? ThemeHelpers.glyph(modelData.icon) : ""
                        font.family: modelData.rounded ? ThemeHelpers.roundedIconFontFamily : ThemeHelpers.iconFontFamily
                        font.pixelSize: 14
                        color: "white"
                        height: label.height
                        verticalAlignment: Text.AlignVCenter
                    }
                    ThemedText {
                        id: label
                        textStyle: ThemeHelpers.bodyMediumOnPrimary
                        fontWeight: modelData.bold ? 700 : -1
                        text: modelData.text
                        color: "white"
                        width: Math.min(implicitWidth, 340)
                    }
                }
            }
        }
        background: Rectangle {
            radius: root.radius
            color: root.backgroundColor
        }
    }
}
