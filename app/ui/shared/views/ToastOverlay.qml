import QtQuick
import Halvex

// The one toast overlay: the toasts of ToastOverlayModel stacked at the bottom centre of the
// window, the oldest at the bottom. Place it last in the window's content so it lies above all.
Item {
    id: root
    property var model: ToastOverlayModel
    anchors.fill: parent
    z: 1000

    // Behind a toast: its accent colour, else the primary colour for information and the error
    // colour for warnings, errors and refusals.
    function backgroundOf(role, accentColor) {
        if (accentColor !== undefined && accentColor !== null) return accentColor
        return role === "info" ? ThemeHelpers.primaryColor : ThemeHelpers.error
    }

    ListView {
        id: list
        objectName: "toastList"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: 24
        anchors.bottomMargin: 24
        width: Math.min(560, root.width - 32)
        interactive: false
        spacing: 8
        model: root.model
        verticalLayoutDirection: ListView.BottomToTop

        delegate: ToastCard {
            required property var model
            width: ListView.view.width
            title: model.title
            titleMaxLines: model.titleMaxLines
            color: root.backgroundOf(model.role, model.accentColor)
            foreground: ThemeHelpers.onPrimary
            iconGlyph: model.icon
            actionLabels: model.actionLabels
            closeButton: model.closeButton
            onActionPressed: index => root.model.triggerAction(model.handle, index)
            onClosePressed: root.model.dismiss(model.handle)
        }
        add: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 180 }
            NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 180 }
        }
        remove: Transition {
            NumberAnimation { property: "opacity"; to: 0; duration: 160 }
        }
        displaced: Transition {
            NumberAnimation { property: "y"; duration: 160 }
        }
    }
}
