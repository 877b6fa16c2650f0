import QtQuick
import QtMultimedia
import Halvex

// One video of the viewer: a progress ring until the player is ready, the error icon when it cannot
// play, else the video centred in a square box with the play glyph while paused, and along the bottom
// the progress bar, play/pause, sound on/off (back at volume 1) and the speed chips "Zeitlupe (25%)"
// and "Normal". A tap outside the controls plays or pauses.
Item {
    id: root
    objectName: "videoPlayerItem"
    property string url: ""
    // The player the item drives: ready, failed, playing, position, duration, volume, bufferedFraction,
    // play(), pause(), seek(ms), setVolume(v), setPlaybackRate(r). The platform's player unless a test
    // gives another.
    property var player: platform
    property real speed: 1.0

    readonly property bool initialized: !!player && player.ready
    readonly property bool error: !!player && player.failed

    function setSpeed(value) {
        if (player) player.setPlaybackRate(value)
        speed = value
    }
    function togglePlayPause() {
        if (!player) return
        if (player.playing) player.pause()
        else player.play()
    }
    function toggleSound() {
        if (player) player.setVolume(player.volume === 0 ? 1 : 0)
    }

    VideoSource {
        id: address
        fresh: true
        url: root.url
    }

    // The platform's player over the backend's signed address.
    QtObject {
        id: platform
        readonly property bool failed: address.status === "blocked" || media.error !== MediaPlayer.NoError
        readonly property bool ready: !failed && (media.mediaStatus === MediaPlayer.LoadedMedia
                                                  || media.mediaStatus === MediaPlayer.BufferingMedia
                                                  || media.mediaStatus === MediaPlayer.BufferedMedia
                                                  || media.mediaStatus === MediaPlayer.EndOfMedia)
        readonly property bool playing: media.playbackState === MediaPlayer.PlayingState
        readonly property real position: media.position
        readonly property real duration: media.duration
        readonly property real volume: sound.volume
        // Qt reports only how full its buffer is; the played part is always buffered.
        readonly property real bufferedFraction: media.mediaStatus === MediaPlayer.BufferedMedia
                                                 || media.mediaStatus === MediaPlayer.EndOfMedia
                                                 ? 1 : Math.max(duration > 0 ? position / duration : 0, media.bufferProgress)
        property real resumeAt: -1
        function play() {
            // The signed address expires: a fresh one before playback resumes after a long pause.
            if (address.stale()) {
                resumeAt = media.position
                address.refresh()
                return
            }
            if (media.mediaStatus === MediaPlayer.EndOfMedia || (duration > 0 && position >= duration - 50)) media.setPosition(0)
            media.play()
        }
        function pause() { media.pause() }
        function seek(ms) { media.setPosition(ms) }
        function setVolume(v) { sound.volume = v }
        function setPlaybackRate(r) { media.playbackRate = r }
    }
    MediaPlayer {
        id: media
        source: root.player === platform ? address.source : ""
        loops: 1
        audioOutput: AudioOutput { id: sound; volume: 1 }
        videoOutput: output
        onSourceChanged: {
            if (platform.resumeAt < 0 || source.toString() === "") return
            const at = platform.resumeAt
            platform.resumeAt = -1
            media.setPosition(at)
            media.play()
        }
    }

    Item {
        objectName: "videoBox"
        visible: root.initialized && !root.error
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height)
        height: width
        VideoOutput {
            id: output
            anchors.fill: parent
            fillMode: VideoOutput.PreserveAspectFit
        }
    }
    MouseArea {
        objectName: "videoTapArea"
        anchors.fill: parent
        enabled: root.initialized && !root.error
        onClicked: root.togglePlayPause()
    }
    Rectangle {
        objectName: "videoPlayGlyph"
        visible: root.initialized && !root.error && !root.player.playing
        anchors.centerIn: parent
        width: 72
        height: 72
        radius: 36
        color: Qt.rgba(0, 0, 0, 0.45)
        VamorIcon {
            anchors.centerIn: parent
            codePoint: 0xE037
            size: 48
            color: "white"
        }
    }
    ProgressRing {
        objectName: "videoLoading"
        visible: !root.initialized && !root.error
        anchors.centerIn: parent
    }
    VamorIcon {
        objectName: "videoError"
        visible: root.error
        anchors.centerIn: parent
        codePoint: 0xE000
        size: 48
        color: Qt.rgba(1, 1, 1, 0.87)
    }

    // The control panel; taps on it outside its buttons do nothing.
    Rectangle {
        objectName: "videoControls"
        visible: root.initialized && !root.error
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: controls.implicitHeight + 16
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: "#B3000000" }
        }
        MouseArea { anchors.fill: parent }
        Column {
            id: controls
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            RoundedVideoProgress {
                width: parent.width
                player: root.player
                playedColor: ThemeHelpers.primaryColor
                bufferedColor: Qt.rgba(1, 1, 1, 0.38)
                trackColor: Qt.rgba(1, 1, 1, 0.24)
                barHeight: 6
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                ButtonIcon {
                    objectName: "videoPlayPause"
                    icon: root.player && root.player.playing ? 0xE034 : 0xE037
                    color: "white"
                    pressAction: () => root.togglePlayPause()
                }
                ButtonIcon {
                    objectName: "videoSound"
                    icon: root.player && root.player.volume === 0 ? 0xE04F : 0xE050
                    color: "white"
                    pressAction: () => root.toggleSound()
                }
                Repeater {
                    model: [{ label: "Zeitlupe (25%)", speed: 0.25 }, { label: "Normal", speed: 1.0 }]
                    delegate: Rectangle {
                        id: chip
                        required property var modelData
                        readonly property bool chosen: root.speed === modelData.speed
                        objectName: "videoSpeed_" + modelData.speed
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: chipText.implicitWidth + 20
                        implicitHeight: 30
                        radius: 15
                        color: chosen ? Qt.rgba(1, 1, 1, 0.24) : "transparent"
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.54)
                        Text {
                            id: chipText
                            anchors.centerIn: parent
                            text: chip.modelData.label
                            color: "white"
                            font.pixelSize: 13
                            font.bold: chip.chosen
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.setSpeed(chip.modelData.speed)
                        }
                    }
                }
            }
        }
    }
}
