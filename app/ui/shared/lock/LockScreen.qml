import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The tiles of everyone who may unlock the device, over the blurred application, with the sign-out
// below them. Built from the overlay's model; keeps no state of its own.
Item {
    id: root
    objectName: "lockScreen"
    required property AppLockOverlayModel model
    property real windowWidth: width

    readonly property var tiles: model.tiles
    readonly property int perRow: LockLayout.tilesPerRow(windowWidth)
    readonly property var rows: LockLayout.rowCounts(tiles.length, perRow)
    readonly property real availableWidth: Math.min(1200, width - 32)
    readonly property real tileWidth: (availableWidth - (perRow - 1) * 16) / perRow
    readonly property real tileHeight: tileWidth / LockLayout.tileRatio(windowWidth)

    function tilesOfRow(row) {
        let start = 0
        for (let i = 0; i < row; ++i) start += rows[i]
        return tiles.slice(start, start + rows[row])
    }
    function tap(tile) { root.model.openPrompt(tile.key) }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.35)
    }

    LockClockOverlay {
        anchors.fill: parent

        Flickable {
            id: scroller
            anchors.fill: parent
            contentWidth: width
            contentHeight: column.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            // On a short window the rows below and the sign-out are scrolled to; the bar shows that.
            ScrollBar.vertical: ScrollBar {
                objectName: "lockScrollBar"
                policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            Column {
                id: column
                y: Math.max(16, (scroller.height - implicitHeight) / 2)
                x: (scroller.width - width) / 2
                width: root.availableWidth
                spacing: 0

                TextTitleLarge {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Praxisgerät gesperrt"
                    color: ThemeHelpers.onPrimary
                }
                Item { width: 1; height: 8 }
                TextBodyMedium {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Bitte Benutzer oder Therapeut auswählen und mit PIN entsperren."
                    color: Qt.rgba(1, 1, 1, 0.9)
                }
                Item { width: 1; height: 24 }
                Column {
                    objectName: "lockTileGrid"
                    width: parent.width
                    spacing: 16
                    Repeater {
                        model: root.rows.length
                        delegate: Row {
                            required property int index
                            anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                            spacing: 16
                            Repeater {
                                model: root.tilesOfRow(parent.index)
                                delegate: LockTile {
                                    required property var modelData
                                    objectName: "lockTile_" + modelData.key
                                    width: root.tileWidth
                                    height: root.tileHeight
                                    entityKey: modelData.key
                                    name: modelData.name
                                    subtitle: modelData.subtitle
                                    imageUrl: modelData.imageUrl
                                    active: modelData.active
                                    ringColor: modelData.hasRingColor ? modelData.ringColor : ThemeHelpers.primaryColor
                                    avatarColor: modelData.hasRingColor ? modelData.avatarColor : ThemeHelpers.primaryColor
                                    failedCount: modelData.failedCount
                                    cooldownUntilMs: modelData.cooldownUntilMs
                                    lockedOut: modelData.lockedOut
                                    tapAction: function() { root.tap(modelData) }
                                }
                            }
                        }
                    }
                }
                Item { width: 1; height: 24 }
                ButtonOutlined {
                    objectName: "lockSignOut"
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: "Stattdessen ausloggen"
                    icon: 0xE9BA
                    pressAction: function() { root.model.signOut() }
                }
            }
        }
    }
}
