import QtQuick
import QtQuick.Controls.Basic
import Halvex

// A bar at the top of the main content while a newer optional version exists; a tap opens the
// downloads page and shows for 30 s that the download started.
Rectangle {
    id: root
    objectName: "updateAvailableBanner"
    property UpdateNoticeModel model: UpdateNoticeModel {}
    property bool downloadStarted: false
    readonly property bool shown: model.registered && model.updateAvailable && !model.updateRequired

    visible: shown
    implicitHeight: shown ? 44 : 0
    height: implicitHeight
    color: ThemeHelpers.primaryColor

    Row {
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 12
        ProgressRing {
            visible: root.downloadStarted
            width: 16
            height: 16
            strokeWidth: 2
            color: ThemeHelpers.onPrimary
            anchors.verticalCenter: parent.verticalCenter
        }
        Icon {
            visible: !root.downloadStarted
            codePoint: 0xF090
            size: 20
            color: ThemeHelpers.onPrimary
            anchors.verticalCenter: parent.verticalCenter
        }
        TextTitleMedium {
            objectName: "updateBannerText"
            text: root.model.bannerTextFor(root.downloadStarted)
            color: ThemeHelpers.onPrimary
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Timer {
        id: reset
        interval: 30000
        onTriggered: root.downloadStarted = false
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            if (root.downloadStarted) return
            root.downloadStarted = true
            reset.restart()
            root.model.openDownloads()
        }
    }
}
