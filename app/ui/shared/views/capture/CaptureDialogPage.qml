import QtQuick
import Qt5Compat.GraphicalEffects
import Halvex

// The page of a capture dialog: back button and title, the hint, and in a rounded frame the capture
// tabs until an image was captured, then that image while it is analysed.
Item {
    id: root
    property string title: ""
    property string captureHint: ""
    property string analysingHint: ""
    property bool analysing: false
    property string imageUrl: ""
    property bool mirrored: false
    property var capturedAction: null
    property var cardReadAction: null
    property bool cardBusy: false
    property var closeAction: null
    property color foreground: ThemeHelpers.onSecondary
    signal mirrorToggled()

    Item {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        height: 48
        ButtonIconBack {
            id: back
            objectName: "captureDialogBack"
            anchors.verticalCenter: parent.verticalCenter
            color: root.foreground
            pressAction: () => { if (typeof root.closeAction === "function") root.closeAction() }
        }
        TextTitleLarge {
            objectName: "captureDialogTitle"
            anchors { left: back.right; leftMargin: 8; right: parent.right; verticalCenter: parent.verticalCenter }
            elide: Text.ElideRight
            color: root.foreground
            text: root.title
        }
    }

    TextBodyMedium {
        id: instruction
        objectName: "captureDialogHint"
        anchors { left: parent.left; right: parent.right; top: header.bottom; leftMargin: 24; rightMargin: 24; topMargin: 4 }
        wrapMode: Text.WordWrap
        color: root.foreground
        text: root.analysing ? root.analysingHint : root.captureHint
    }

    Rectangle {
        id: frame
        objectName: "captureDialogFrame"
        anchors { left: parent.left; right: parent.right; top: instruction.bottom; bottom: parent.bottom
                  leftMargin: 16; rightMargin: 16; topMargin: 16; bottomMargin: 16 }
        radius: 32
        color: ThemeHelpers.primaryContainer
        clip: true
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: OpacityMask {
            maskSource: Rectangle { width: frame.width; height: frame.height; radius: frame.radius }
        }

        CaptureTabs {
            objectName: "captureDialogTabs"
            visible: !root.analysing
            enabled: visible
            anchors.fill: parent
            anchors.margins: 16
            capturedAction: root.capturedAction
            cardReadAction: root.cardReadAction
            cardBusy: root.cardBusy
            showPrivacyNotice: true
            showUploadButton: true
        }

        CaptureAnalysingView {
            objectName: "captureDialogAnalysing"
            visible: root.analysing
            anchors.fill: parent
            imageUrl: root.imageUrl
            mirrored: root.mirrored
            onMirrorToggled: root.mirrorToggled()
        }
    }
}
