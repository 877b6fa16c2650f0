import QtQuick
import Halvex

// The completeness of the master data that invoices and reminders need: a ring, the count and one
// chip per empty field (a tap enters edit mode with the empty fields marked and focuses that field).
// Complete after having been incomplete, it turns green; when edit mode ends it stays 2 s, fades in
// 500 ms and closes its space in 400 ms. fadeDelay is the 2 s wait (tests shorten it).
Item {
    id: root
    property PatientDetailPage model: null
    property int fadeDelay: 2000
    readonly property var b: model ? model.banner : ({})
    // The page's edit mode (tests set it directly).
    property bool editing: model ? model.editing : false
    readonly property bool complete: !!b.complete
    readonly property int total: b.total || 0
    readonly property int missingCount: b.missingCount || 0
    readonly property real progress: complete ? 1 : total > 0 ? (total - missingCount) / total : 0
    readonly property color statusColor: complete ? "#318843" : ThemeHelpers.error
    readonly property bool showButton: !editing && !complete

    property bool wasIncomplete: false
    property bool fadeScheduled: false
    property bool fading: false
    property bool collapsed: false
    readonly property bool shown: wasIncomplete && !collapsed

    implicitHeight: shown ? card.height + 16 : 0
    height: implicitHeight
    clip: fading || collapsed
    Behavior on height {
        enabled: root.fading || root.collapsed
        NumberAnimation { duration: 400; easing.type: Easing.InOutQuad }
    }

    // Each change of the values runs the rules of the states.
    function update() {
        if (!model) return
        if (complete) {
            if (!wasIncomplete) return
            if (!editing && !fadeScheduled && !fading && !collapsed) {
                fadeScheduled = true
                Qt.callLater(() => { if (root.fadeScheduled && !root.fading) fadeTimer.restart() })
            } else if (editing && (fadeScheduled || fading)) {
                fadeScheduled = false
                fading = false
                fadeTimer.stop()
            }
        } else {
            wasIncomplete = true
            if (fadeScheduled || fading || collapsed) {
                fadeScheduled = false
                fading = false
                collapsed = false
                fadeTimer.stop()
            }
        }
    }
    onCompleteChanged: update()
    onEditingChanged: update()
    onModelChanged: update()
    Component.onCompleted: update()
    Connections {
        target: root.model
        function onChanged() { root.update() }
    }

    Timer {
        id: fadeTimer
        interval: root.fadeDelay
        onTriggered: root.fading = true
    }

    function go(focusName) {
        if (focusName) model.editAndFocus(focusName, true)
        else model.edit(true)
    }

    Section {
        id: card
        objectName: "bannerCard"
        visible: root.wasIncomplete
        width: parent.width
        padding: 16
        darkSurface: false
        blurred: true
        borderColor: "white"
        opacity: root.fading || root.collapsed ? 0 : 1
        Behavior on opacity {
            NumberAnimation {
                duration: 500
                easing.type: Easing.OutQuad
                onRunningChanged: if (!running && root.fading && !root.collapsed) root.collapsed = true
            }
        }

        Item {
            id: layout
            width: parent.width
            readonly property bool wide: width >= 700
            height: wide ? Math.max(ring.height, texts.height, button.visible ? button.height : 0)
                         : Math.max(ring.height, texts.height) + (button.visible ? 8 + button.height : 0)

            Item {
                id: ring
                objectName: "bannerRing"
                x: 4
                width: 48
                height: 48
                property real shown: root.progress
                Behavior on shown { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
                onShownChanged: canvas.requestPaint()
                Canvas {
                    id: canvas
                    anchors.fill: parent
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        ctx.lineWidth = 6
                        const r = (width - 6) / 2
                        ctx.strokeStyle = Qt.rgba(root.statusColor.r, root.statusColor.g, root.statusColor.b, 0.2)
                        ctx.beginPath(); ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI); ctx.stroke()
                        ctx.strokeStyle = root.statusColor
                        ctx.beginPath()
                        ctx.arc(width / 2, height / 2, r, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * ring.shown)
                        ctx.stroke()
                    }
                }
                Connections {
                    target: root
                    function onStatusColorChanged() { canvas.requestPaint() }
                }
                VamorIcon {
                    visible: root.complete
                    anchors.centerIn: parent
                    codePoint: 0xE668
                    size: 24
                    color: "#318843"
                }
                TextBodySmall {
                    objectName: "bannerPercent"
                    visible: !root.complete
                    anchors.centerIn: parent
                    text: Math.round(root.progress * 100) + "%"
                    fontWeight: Font.Bold
                    color: ThemeHelpers.onPrimaryContainer
                }
            }
            Column {
                id: texts
                x: ring.x + ring.width + 16
                width: Math.max(0, layout.width - x - (layout.wide && button.visible ? button.width + 16 : 0))
                spacing: 2
                Row {
                    spacing: 8
                    TextTitleMedium {
                        objectName: "bannerTitle"
                        text: root.complete ? "Daten vollständig" : "Daten unvollständig"
                        fontWeight: Font.Normal
                        color: ThemeHelpers.onPrimaryContainer
                    }
                    Rectangle {
                        objectName: "bannerCount"
                        visible: !root.complete
                        height: 20
                        width: Math.max(20, countText.implicitWidth + 12)
                        radius: 10
                        color: ThemeHelpers.error
                        anchors.verticalCenter: parent.verticalCenter
                        TextBodySmall {
                            id: countText
                            anchors.centerIn: parent
                            text: String(root.missingCount)
                            fontWeight: Font.Bold
                            color: "white"
                        }
                    }
                }
                TextBodyMedium {
                    width: parent.width
                    text: root.complete ? "Alle wichtigen Felder sind ausgefüllt."
                                        : "Vollständige Angaben werden für Rechnungen & Terminerinnerungen benötigt."
                    color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.7)
                }
                Item { width: 1; height: root.complete ? 0 : 6 }
                Flow {
                    objectName: "bannerChips"
                    visible: !root.complete
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: root.b.missing || []
                        delegate: TooltipDefault {
                            id: chip
                            required property var modelData
                            objectName: "bannerChip"
                            message: "„" + modelData.label + "“ fehlt noch — tippen, um das Feld auszufüllen."
                            StatusPill {
                                label: modelData.label
                                color: "#C34A36"
                                icon: modelData.icon
                                onLightBackground: true
                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: root.go(chip.modelData.focus)
                                }
                            }
                        }
                    }
                }
            }
            ButtonPrimary {
                id: button
                objectName: "bannerButton"
                visible: root.showButton
                label: "Jetzt vervollständigen"
                icon: 0xF097
                x: layout.width - width
                y: layout.wide ? (layout.height - height) / 2 : Math.max(ring.height, texts.height) + 8
                pressAction: () => {
                    const first = (root.b.missing || [])[0]
                    root.go(first ? first.focus : "")
                }
            }
        }
    }
}
