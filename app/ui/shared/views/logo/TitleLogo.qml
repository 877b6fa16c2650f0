import QtQuick
import Halvex

// The product's word mark and logo, centred. onPrimaryContainer: it stands on a light container.
Item {
    id: root
    property bool onPrimaryContainer: false
    readonly property color tint: onPrimaryContainer ? ThemeHelpers.primaryColor : ThemeHelpers.onPrimary
    implicitWidth: column.implicitWidth + 32
    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 8
        BrandWordmark {
            anchors.horizontalCenter: parent.horizontalCenter
            onPrimaryContainer: root.onPrimaryContainer
            lineColor: root.onPrimaryContainer ? "transparent" : ThemeHelpers.onPrimary
            TextTitleLarge {
                objectName: "productWord"
                text: "halvex"
                color: root.onPrimaryContainer ? ThemeHelpers.onPrimaryContainer : ThemeHelpers.onPrimary
            }
        }
        PictureView {
            objectName: "logo"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 40
            address: "asset://assets/images/halvexlogo.webp"
            fillMode: PictureView.Contain
            tint: root.tint
        }
    }
}
