import QtQuick
import Halvex

// The progress bar of a video: inside an 8 px margin the track over the full width, the buffered part
// and the played part, all with rounded ends. Pressing and dragging seek.
Item {
    id: root
    objectName: "roundedVideoProgress"
    // The player of the item: position, duration (ms), bufferedFraction (0..1), seek(ms).
    property var player: null
    property color playedColor: ThemeHelpers.primaryColor
    property color bufferedColor: Qt.rgba(1, 1, 1, 0.38)
    property color trackColor: Qt.rgba(1, 1, 1, 0.24)
    property real barHeight: 6

    readonly property real duration: player ? player.duration : 0
    readonly property real played: duration > 0 ? Math.max(0, Math.min(1, player.position / duration)) : 0
    readonly property real buffered: player ? Math.max(0, Math.min(1, player.bufferedFraction)) : 0
    readonly property real barWidth: Math.max(0, width - 16)

    implicitHeight: barHeight + 16

    // A position in the whole view (margin included) to a place in the video.
    function seekAt(x) {
        if (!player || duration <= 0 || barWidth <= 0) return
        const fraction = Math.max(0, Math.min(1, (x - 8) / barWidth))
        player.seek(Math.round(fraction * duration))
    }

    Rectangle {
        objectName: "progressTrack"
        x: 8
        y: 8
        width: root.barWidth
        height: root.barHeight
        radius: 6
        color: root.trackColor
    }
    Rectangle {
        objectName: "progressBuffered"
        x: 8
        y: 8
        width: root.barWidth * root.buffered
        height: root.barHeight
        radius: 6
        color: root.bufferedColor
    }
    Rectangle {
        objectName: "progressPlayed"
        x: 8
        y: 8
        width: root.barWidth * root.played
        height: root.barHeight
        radius: 6
        color: root.playedColor
    }
    MouseArea {
        objectName: "progressSeek"
        anchors.fill: parent
        preventStealing: true
        onPressed: mouse => root.seekAt(mouse.x)
        onPositionChanged: mouse => { if (pressed) root.seekAt(mouse.x) }
    }
}
