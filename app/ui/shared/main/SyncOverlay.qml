import QtQuick
import QtQuick.Layouts
import Halvex

// Shows its child and, while a load runs, a progress card "Synchronisiere Daten" over it.
Item {
    id: root
    default property alias content: holder.data
    property var progress: model.progress
    readonly property bool active: progress !== null && progress.state.isActive

    SyncOverlayModel { id: model }

    Item {
        id: holder
        anchors.fill: parent
    }

    // The page below stays visible but dimmed and out of reach while the load runs.
    Rectangle {
        anchors.fill: parent
        visible: root.active
        color: ThemeHelpers.withAlpha("black", 0.35)
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; hoverEnabled: true }
    }

    Rectangle {
        objectName: "syncCard"
        visible: root.active
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        height: card.implicitHeight + 40
        radius: 24
        color: ThemeHelpers.primaryColor
        border.color: ThemeHelpers.withAlpha("white", 0.2)
        ColumnLayout {
            id: card
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 20 }
            spacing: 10
            TextTitleMedium { text: root.active ? root.progress.state.title : "Synchronisiere Daten" }
            TextBodyMedium {
                Layout.fillWidth: true
                visible: text !== ""
                text: root.active ? root.progress.state.message : ""
            }
            LinearProgress {
                Layout.fillWidth: true
                indeterminate: !root.active || root.progress.state.progress === undefined
                value: root.active && root.progress.state.progress !== undefined ? root.progress.state.progress : 0
            }
            TextBodySmall { text: root.active ? root.progress.state.counterLabel : "" }
        }
    }
}
