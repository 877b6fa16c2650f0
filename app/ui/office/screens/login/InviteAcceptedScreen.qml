import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The landing page after an accepted invitation: the application for each platform and the way on to
// the sign-in. While it is on top the session handling does not navigate away.
Rectangle {
    id: screen
    objectName: "inviteAcceptedScreen"
    property string routeName: ""
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    property string email: ""
    readonly property InviteAcceptedModel model: m

    color: "#06675F"

    InviteAcceptedModel {
        id: m
        router: screen.router
        entryId: screen.entryId
        email: screen.email
    }

    component PlatformTile: Rectangle {
        id: tile
        property int iconCode: 0
        property string title: ""
        property string subtitle: ""
        property bool current: false
        property var action: null
        readonly property bool hasAction: typeof action === "function"
        readonly property color fg: current ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onPrimary

        width: parent.width
        height: row.implicitHeight + 32
        radius: 24
        color: current ? ThemeHelpers.withAlpha(ThemeHelpers.primaryContainer, 0.85) : ThemeHelpers.withAlpha("#06675F", 0.6)
        border.width: 1
        border.color: ThemeHelpers.withAlpha(tile.fg, 0.18)
        opacity: hasAction ? 1 : 0.55

        Row {
            id: row
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 16
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                codePoint: tile.iconCode
                size: 30
                color: tile.fg
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: row.width - 30 - 16 - (tile.hasAction ? 24 + 16 : 0)
                spacing: 2
                Row {
                    spacing: 8
                    TextTitleMedium {
                        text: tile.title
                        color: tile.fg
                    }
                    Rectangle {
                        objectName: "currentSystemBadge"
                        visible: tile.current
                        anchors.verticalCenter: parent.verticalCenter
                        radius: height / 2
                        color: ThemeHelpers.secondaryColor
                        width: badgeText.implicitWidth + 16
                        height: badgeText.implicitHeight + 6
                        TextBodySmall {
                            id: badgeText
                            anchors.centerIn: parent
                            text: "Dein System"
                            font.bold: true
                            color: ThemeHelpers.onSecondary
                        }
                    }
                }
                TextBodySmall {
                    text: tile.subtitle
                    color: ThemeHelpers.withAlpha(tile.fg, 0.6)
                }
            }
            Icon {
                visible: tile.hasAction
                anchors.verticalCenter: parent.verticalCenter
                codePoint: 0xE89E
                size: 24
                color: tile.fg
            }
        }
        MouseArea {
            anchors.fill: parent
            enabled: tile.hasAction
            cursorShape: tile.hasAction ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: tile.action()
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            x: (flick.width - width) / 2
            y: 24
            width: Math.min(flick.width - 48, 520)
            spacing: 0

            Item { width: 1; height: 32 }
            PictureView {
                objectName: "logo"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 56
                height: 56
                address: "asset://assets/images/halvexlogo.webp"
                fillMode: PictureView.Contain
                tint: ThemeHelpers.onPrimary
            }
            Item { width: 1; height: 16 }
            TextTitleLarge {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                color: ThemeHelpers.onPrimary
                text: "Willkommen bei halvex"
            }
            Item { width: 1; height: 8 }
            TextBodyMedium {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.8)
                text: "Lade die App für dein System herunter."
            }
            Item { width: 1; height: 32 }
            Column {
                width: parent.width
                spacing: 8
                PlatformTile {
                    objectName: "macTile"
                    iconCode: 0xE31E
                    title: "macOS"
                    subtitle: "Desktop-App laden"
                    action: () => LoginSupport.openExternal(m.macOsUrl)
                }
                PlatformTile {
                    objectName: "windowsTile"
                    iconCode: 0xE30C
                    current: true
                    title: "Windows"
                    subtitle: m.windowsUrl !== "" ? "Desktop-App laden" : "Bald verfügbar"
                    action: m.windowsUrl !== "" ? () => LoginSupport.openExternal(m.windowsUrl) : null
                }
                PlatformTile {
                    objectName: "iosTile"
                    iconCode: 0xE325
                    title: "iPhone / iPad"
                    subtitle: "Im App Store laden"
                    action: () => LoginSupport.openExternal(m.appStoreUrl)
                }
                PlatformTile {
                    objectName: "androidTile"
                    iconCode: 0xE859
                    title: "Android"
                    subtitle: "Im Play Store laden"
                    action: () => LoginSupport.openExternal(m.playStoreUrl)
                }
            }
            Item { width: 1; height: 32 }
            ButtonPrimary {
                objectName: "continueInWebButton"
                width: parent.width
                label: "Im Web fortfahren"
                pressAction: () => m.continueInWeb()
            }
            Item { width: 1; height: 16 }
            TextBodySmall {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.6)
                text: "Bei der Anmeldung entscheidest du selbst: Login-Link ohne Passwort oder Registrierung mit eigenem Passwort."
            }
            Item { width: 1; height: 32 }
        }
    }
}
