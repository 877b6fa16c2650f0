import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls
import QtQuick.Layouts
import Halvex

// The avatar of a person with its actions. Each action is optional (a function or null); a button
// closes the dialog first and then runs its action. "Löschen" needs a picture.
Popup {
    id: root
    property string title: ""
    property Component avatar: null
    property bool hasPicture: false
    property var takePhotoAction: null
    property var uploadAction: null
    property var deleteAction: null
    property var generateAction: null
    property color backgroundColor: ThemeHelpers.secondaryColor
    property color buttonColor: "transparent"

    readonly property bool lightBackground: relativeLuminance(backgroundColor) > 0.5

    function relativeLuminance(c) {
        const lin = v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b)
    }

    modal: true
    anchors.centerIn: Overlay.overlay
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function run(action) {
        close()
        if (typeof action === "function") action()
    }

    background: Rectangle { radius: 24; color: root.backgroundColor }

    contentItem: ColumnLayout {
        spacing: 0
        TextTitleLarge {
            objectName: "avatarDialogTitle"
            Layout.alignment: Qt.AlignHCenter
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            fontWeight: 700
            color: root.lightBackground ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onPrimary
        }
        Item { implicitHeight: 24 }
        Loader {
            Layout.alignment: Qt.AlignHCenter
            sourceComponent: root.avatar
        }
        Item { implicitHeight: 24 }
        Flow {
            id: buttons
            objectName: "avatarDialogButtons"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 420
            spacing: 8
            ButtonOutlined {
                objectName: "deleteButton"
                visible: root.hasPicture && typeof root.deleteAction === "function"
                label: "Löschen"
                accentColor: root.buttonColor
                pressAction: () => root.run(root.deleteAction)
            }
            ButtonPrimary {
                objectName: "takePhotoButton"
                visible: typeof root.takePhotoAction === "function"
                label: "Fotografieren"
                backgroundColor: root.buttonColor.a > 0 ? root.buttonColor : ThemeHelpers.primaryColor
                pressAction: () => root.run(root.takePhotoAction)
            }
            ButtonPrimary {
                objectName: "uploadButton"
                visible: typeof root.uploadAction === "function"
                label: "Hochladen"
                backgroundColor: root.buttonColor.a > 0 ? root.buttonColor : ThemeHelpers.primaryColor
                pressAction: () => root.run(root.uploadAction)
            }
            ButtonPrimary {
                objectName: "generateButton"
                visible: typeof root.generateAction === "function"
                label: "Avatar erstellen"
                backgroundColor: root.buttonColor.a > 0 ? root.buttonColor : ThemeHelpers.primaryColor
                pressAction: () => root.run(root.generateAction)
            }
        }
    }
}
