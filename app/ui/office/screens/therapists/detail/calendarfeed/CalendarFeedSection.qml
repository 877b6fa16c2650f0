import QtQuick
import Halvex

// "Kalender-Feed": the explanation and, without a link, the button that creates one; with a link the
// link as selectable text and the buttons to copy, regenerate and switch it off, none of them asking.
Section {
    id: root
    property string url: ""
    property var createAction: null
    property var copyAction: null
    property var disableAction: null
    property color tint: ThemeHelpers.primaryColor
    readonly property bool hasLink: url !== ""

    title: "Kalender-Feed"
    subtitle: "Termine im privaten Kalender abonnieren"
    icon: 0xE0E5
    padding: 16

    Column {
        width: parent.width
        spacing: 16
        TextBodyMedium {
            width: parent.width
            color: ThemeHelpers.onPrimary
            text: "Abonniere deine Termine in deinem privaten Kalender (Apple, Google, Outlook) – ohne Login. Der Link ist persönlich und geheim. Termine werden anonymisiert angezeigt (Initialen + Behandlung). Änderungen können im abonnierten Kalender 1–2 Stunden verzögert erscheinen."
        }
        Item {
            visible: !root.hasLink
            width: parent.width
            height: create.height
            ButtonOutlined {
                id: create
                objectName: "feedCreate"
                anchors.horizontalCenter: parent.horizontalCenter
                label: "Feed-Link erstellen"
                icon: 0xE178
                pressAction: () => { if (typeof root.createAction === "function") root.createAction() }
            }
        }
        Column {
            visible: root.hasLink
            width: parent.width
            spacing: 8
            Rectangle {
                width: parent.width
                height: link.implicitHeight + 16
                radius: 8
                color: root.tint
                TextEdit {
                    id: link
                    objectName: "feedUrl"
                    x: 8
                    y: 8
                    width: parent.width - 16
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    text: root.url
                    font: ThemeHelpers.styledFont(ThemeHelpers.bodySmall)
                    color: ThemeHelpers.onPrimary
                    selectionColor: ThemeHelpers.secondaryColor
                }
            }
            Flow {
                width: parent.width
                spacing: 8
                ButtonSecondary {
                    objectName: "feedCopy"
                    label: "Link kopieren"
                    icon: 0xE14D
                    pressAction: () => { if (typeof root.copyAction === "function") root.copyAction() }
                }
                ButtonOutlined {
                    objectName: "feedRegenerate"
                    label: "Neu generieren"
                    icon: 0xE5D5
                    pressAction: () => { if (typeof root.createAction === "function") root.createAction() }
                }
                ButtonOutlined {
                    objectName: "feedDisable"
                    label: "Deaktivieren"
                    icon: 0xE16F
                    pressAction: () => { if (typeof root.disableAction === "function") root.disableAction() }
                }
            }
        }
    }
}
