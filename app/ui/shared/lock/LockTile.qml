import QtQuick
import QtQuick.Controls.Basic
import Halvex

// One person who may unlock the device: avatar with ring, name, and the role or the failed attempts
// and the remaining wait. Taps reach the action only while no wait runs.
Item {
    id: root
    property string entityKey: ""
    property string name: ""
    property string subtitle: ""
    property string imageUrl: ""
    property bool active: false
    property color ringColor: ThemeHelpers.primaryColor
    property color avatarColor: ThemeHelpers.primaryColor
    property int failedCount: 0
    property real cooldownUntilMs: 0
    property bool lockedOut: false
    property var tapAction: null

    readonly property int remainingSeconds: cooldown.remainingSeconds
    readonly property bool waiting: cooldown.remainingMs > 0 || lockedOut
    readonly property string statusText: lockedOut ? "Gesperrt"
        : cooldown.remainingMs > 0 ? "Warte " + Math.floor(cooldown.remainingMs / 1000) + "s"
        : failedCount < 1 ? subtitle
        : failedCount === 1 ? "1 Fehlgeschlagener Login" : failedCount + " Fehlgeschlagene Logins"

    CooldownBuilder {
        id: cooldown
        endTime: root.cooldownUntilMs > 0 ? new Date(root.cooldownUntilMs) : new Date(NaN)
    }

    // The lock screen's own dimmed ground under the card: the card's alpha tints that, and the page
    // behind the lock (blurred or not, depending on the renderer) never shows through a tile.
    Rectangle {
        objectName: "lockTileBackdrop"
        anchors.fill: parent
        radius: card.radius
        color: Qt.tint(ThemeHelpers.primaryColor, Qt.rgba(0, 0, 0, 0.35))
    }

    Rectangle {
        id: card
        objectName: "lockTileCard"
        anchors.fill: parent
        radius: 24
        color: Qt.rgba(0.024, 0.404, 0.373, (root.waiting ? 133 : 215) / 255)
        border.width: root.active ? 2 : 1
        border.color: root.active ? ThemeHelpers.secondaryColor : Qt.rgba(1, 1, 1, 0.18)

        Column {
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 0

            Item {
                width: 112
                height: 112
                anchors.horizontalCenter: parent.horizontalCenter
                Rectangle {
                    anchors.fill: parent
                    radius: 56
                    color: root.avatarColor
                    visible: root.imageUrl === "" || picture.status === "error"
                    Icon {
                        anchors.centerIn: parent
                        codePoint: Icons.Person
                        size: 56
                    }
                }
                SupabaseImage {
                    id: picture
                    anchors.fill: parent
                    radius: 56
                    url: root.imageUrl
                    visible: root.imageUrl !== "" && status !== "error"
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 56
                    color: "transparent"
                    border.width: 5
                    border.color: root.ringColor
                }
            }
            Item { width: 1; height: 16 }
            TextTitleMedium {
                objectName: "lockTileName"
                width: parent.width
                text: root.name
                horizontalAlignment: Text.AlignHCenter
                maxLines: 1
                color: ThemeHelpers.onPrimary
            }
            Item { width: 1; height: root.waiting ? 6 : 4 }
            TextBodyMedium {
                objectName: "lockTileStatus"
                visible: !root.waiting && root.failedCount < 1
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.statusText
                maxLines: 1
                color: Qt.rgba(1, 1, 1, 0.78)
            }
            // The failures and the wait: red text on the dark tile would be too faint, so white on red.
            StatusPill {
                objectName: "lockTileFailures"
                visible: root.waiting || root.failedCount >= 1
                anchors.horizontalCenter: parent.horizontalCenter
                label: root.statusText
                color: "#C34A36"
            }
        }
    }

    MouseArea {
        objectName: "lockTileArea"
        anchors.fill: parent
        cursorShape: root.waiting ? Qt.ForbiddenCursor : Qt.PointingHandCursor
        onClicked: if (!root.waiting && typeof root.tapAction === "function") root.tapAction()
    }
}
