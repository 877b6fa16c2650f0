import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The routed application with the sync card above it while a load of the local cache runs. The child
// is never rebuilt; while the load runs a layer takes every pointer event.
Item {
    id: root
    default property alias content: holder.data
    // The sync progress service (its `state` is a SyncProgressState).
    property var progressService: null
    readonly property var progress: progressService ? progressService.state : null
    readonly property bool active: progress !== null && progress.isActive

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        objectName: "syncLayer"
        anchors.fill: parent
        visible: root.active
        color: ThemeHelpers.withAlpha(ThemeHelpers.primaryColor, 0.4)
        MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons; onWheel: wheel => wheel.accepted = true }

        Rectangle {
            id: card
            objectName: "syncCard"
            anchors.centerIn: parent
            width: Math.min(520, parent.width - 64)
            height: column.implicitHeight + 56
            radius: 24
            color: ThemeHelpers.primaryColor

            Column {
                id: column
                x: 28
                y: 28
                width: card.width - 56
                spacing: 0
                TextTitleLarge {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Synchronisiere Daten"
                    color: ThemeHelpers.onPrimary
                }
                Item { width: 1; height: 16 }
                TextBodyMedium {
                    objectName: "syncMessage"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.progress && root.progress.message !== "" ? root.progress.message : "Daten werden synchronisiert..."
                    color: ThemeHelpers.onPrimary
                }
                Item { width: 1; height: 24 }
                ProgressBar {
                    id: bar
                    objectName: "syncProgressBar"
                    width: parent.width
                    height: 10
                    from: 0
                    to: 1
                    indeterminate: !root.progress || root.progress.progress === undefined || root.progress.progress === null
                    value: indeterminate ? 0 : root.progress.progress
                    background: Rectangle {
                        radius: 5
                        color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.12)
                    }
                    contentItem: Item {
                        clip: true
                        Rectangle {
                            id: fill
                            radius: 5
                            height: parent.height
                            color: ThemeHelpers.onPrimary
                            width: bar.indeterminate ? parent.width * 0.3 : parent.width * bar.visualPosition
                            x: bar.indeterminate ? sweep.x : 0
                        }
                        Item {
                            id: sweep
                            NumberAnimation on x {
                                running: bar.indeterminate && root.active
                                from: -bar.width * 0.3
                                to: bar.width
                                duration: 1200
                                loops: Animation.Infinite
                            }
                        }
                    }
                }
                Item { width: 1; height: 8 }
                TextBodyMedium {
                    objectName: "syncCounter"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.progress ? root.progress.counterLabel : ""
                    color: ThemeHelpers.onPrimary
                }
            }
        }
    }
}
