import QtQuick
import Qt5Compat.GraphicalEffects
import Halvex

// The bubble of a one-time hint: icon and title, the text and "Verstanden", with a pointer towards
// the target on the side given (0 right of, 1 left of, 2 below, 3 above, 4 centre of the target).
Item {
    id: root
    property string title: ""
    property string text: ""
    property int icon: 0xE65F
    property int side: 0
    property var dismissAction: null
    property color color: ThemeHelpers.primaryColor
    // How far the pointer lies from the middle of its side (when the bubble was moved to stay inside
    // the window), kept clear of the rounded corners.
    property real pointerShift: 0

    readonly property bool horizontalPointer: side === 0 || side === 1
    readonly property real pointerDepth: side === 4 ? 0 : 10
    readonly property real boxWidth: Math.min(280, Math.max(titleRow.implicitWidth, body.implicitWidth) + 32)

    width: boxWidth + (horizontalPointer ? pointerDepth : 0)
    height: box.height + (horizontalPointer ? 0 : pointerDepth)

    // The shadow where shader effects are not drawn (the software renderer).
    Rectangle {
        visible: !box.layer.enabled
        x: box.x
        y: box.y + 4
        width: box.width
        height: box.height
        radius: box.radius
        color: Qt.rgba(0, 0, 0, 0.2)
    }

    Rectangle {
        id: box
        objectName: "hintBox"
        x: side === 0 ? root.pointerDepth : 0
        y: side === 2 ? root.pointerDepth : 0
        width: root.boxWidth
        height: column.implicitHeight + 32
        radius: 14
        color: root.color
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: DropShadow {
            horizontalOffset: 0
            verticalOffset: 6
            radius: 16
            samples: 33
            color: Qt.rgba(0, 0, 0, 0.25)
        }

        Column {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 0
            Row {
                id: titleRow
                spacing: 8
                width: parent.width
                Icon { codePoint: root.icon; size: 20; color: ThemeHelpers.onPrimary }
                TextTitleSmall {
                    objectName: "hintTitle"
                    width: parent.width - 28
                    wrapMode: Text.WordWrap
                    text: root.title
                    font.weight: 700
                    color: ThemeHelpers.onPrimary
                }
            }
            Item { width: 1; height: 8 }
            TextBodyMedium {
                id: body
                objectName: "hintText"
                width: parent.width
                wrapMode: Text.WordWrap
                text: root.text
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.9)
            }
            Item { width: 1; height: 16 }
            Item {
                width: parent.width
                height: 36
                Rectangle {
                    objectName: "hintUnderstood"
                    anchors.right: parent.right
                    width: ok.implicitWidth + 24
                    height: 36
                    radius: 18
                    color: okArea.pressed ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.12) : "transparent"
                    TextTitleSmall { id: ok; anchors.centerIn: parent; text: "Verstanden"; color: ThemeHelpers.onPrimary }
                    MouseArea {
                        id: okArea
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: if (typeof root.dismissAction === "function") root.dismissAction()
                    }
                }
            }
        }
        // Taps on the bubble body do not reach the dimmed layer.
        MouseArea { anchors.fill: parent; z: -1 }
    }

    Canvas {
        id: pointer
        objectName: "hintPointer"
        visible: root.side !== 4
        width: root.horizontalPointer ? 10 : 18
        height: root.horizontalPointer ? 18 : 10
        function along(centre, size, length) {
            return Math.max(box.radius, Math.min(centre + root.pointerShift - size / 2, length - box.radius - size))
        }
        x: root.side === 0 ? 0 : root.side === 1 ? box.width : box.x + along(box.width / 2, width, box.width)
        y: root.side === 2 ? 0 : root.side === 3 ? box.height : box.y + along(box.height / 2, height, box.height)
        property color fill: root.color
        property int pointing: root.side
        onFillChanged: requestPaint()
        onPointingChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = fill
            ctx.beginPath()
            if (pointing === 0) { ctx.moveTo(width, 0); ctx.lineTo(0, height / 2); ctx.lineTo(width, height) }
            else if (pointing === 1) { ctx.moveTo(0, 0); ctx.lineTo(width, height / 2); ctx.lineTo(0, height) }
            else if (pointing === 2) { ctx.moveTo(0, height); ctx.lineTo(width / 2, 0); ctx.lineTo(width, height) }
            else { ctx.moveTo(0, 0); ctx.lineTo(width / 2, height); ctx.lineTo(width, 0) }
            ctx.closePath()
            ctx.fill()
        }
    }
}
