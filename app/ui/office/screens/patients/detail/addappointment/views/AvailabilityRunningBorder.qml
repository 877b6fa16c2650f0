import QtQuick
import Halvex

// A three-colour gradient that runs around a rounded border, one turn every 3 s, while `running`;
// transparent otherwise.
Canvas {
    id: root
    objectName: "availabilityRunningBorder"
    property bool running: false
    property real radius: height / 2
    property real lineWidth: 2
    property real angle: 0
    readonly property var colors: [ThemeHelpers.primaryColor, ThemeHelpers.secondaryColor, ThemeHelpers.tertiary]

    visible: running
    onAngleChanged: requestPaint()
    onRunningChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    NumberAnimation on angle {
        running: root.running && root.visible
        from: 0
        to: 2 * Math.PI
        duration: 3000
        loops: Animation.Infinite
    }

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        if (!running || width <= 0 || height <= 0) return
        const g = ctx.createConicalGradient(width / 2, height / 2, angle)
        g.addColorStop(0, colors[0])
        g.addColorStop(1 / 3, colors[1])
        g.addColorStop(2 / 3, colors[2])
        g.addColorStop(1, colors[0])
        ctx.strokeStyle = g
        ctx.lineWidth = lineWidth
        const r = Math.min(radius, height / 2, width / 2)
        const i = lineWidth / 2
        ctx.beginPath()
        ctx.roundedRect(i, i, width - 2 * i, height - 2 * i, r, r)
        ctx.stroke()
    }
}
