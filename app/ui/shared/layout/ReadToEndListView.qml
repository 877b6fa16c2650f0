import QtQuick

// A scrolling list that reports whether the user has read it to its end: true once scrolled to within
// 24 of the end (or 1.5 s after it is shown when it does not scroll), false again when the content
// later grows by more than 24 beyond the point where the end was reached. A value equal to the last
// reported one is not reported again.
Flickable {
    id: root
    property real padLeft: 0
    property real padTop: 0
    property real padRight: 0
    property real padBottom: 0
    default property alias content: column.data
    property bool lastReported: false
    property real endExtent: 0
    signal reported(bool read)

    readonly property real maxExtent: Math.max(0, contentHeight - height)
    contentWidth: width
    contentHeight: column.height + padTop + padBottom
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Column {
        id: column
        x: root.padLeft
        y: root.padTop
        width: Math.max(0, root.width - root.padLeft - root.padRight)
    }

    function report(value) {
        if (value === lastReported) return
        lastReported = value
        reported(value)
    }
    function evaluate() {
        if (!(height > 0)) return
        const max = Math.max(0, contentHeight - height)
        if (max <= 0) {
            fitTimer.restart()
            return
        }
        fitTimer.stop()
        if (contentY >= max - 24) {
            endExtent = max
            report(true)
        } else if (lastReported && max > endExtent + 24) {
            report(false)
        }
    }
    onContentYChanged: evaluate()
    onContentHeightChanged: evaluate()
    onHeightChanged: evaluate()
    // After the first frame.
    Timer {
        interval: 0
        running: true
        onTriggered: root.evaluate()
    }
    Timer {
        id: fitTimer
        objectName: "readToEndFitTimer"
        interval: 1500
        onTriggered: {
            if (root.contentHeight - root.height > 0) return
            root.endExtent = 0
            root.report(true)
        }
    }
}
