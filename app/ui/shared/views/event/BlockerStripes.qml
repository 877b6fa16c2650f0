import QtQuick

// Parallel lines rising at 45 degrees over the whole area, 1.5 px wide, 8 px apart, clipped to the
// rounded corners.
Canvas {
    id: root
    property color stripeColor: "black"
    property real radius: 16

    onStripeColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.beginPath()
        ctx.roundedRect(0, 0, width, height, radius, radius)
        ctx.clip()
        ctx.strokeStyle = stripeColor
        ctx.lineWidth = 1.5
        ctx.beginPath()
        for (let x = -height; x < width; x += 8) {
            ctx.moveTo(x, height)
            ctx.lineTo(x + height, 0)
        }
        ctx.stroke()
    }
}
