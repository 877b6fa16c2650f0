import QtQuick
import Halvex
import Qt5Compat.GraphicalEffects

// A large dialog that fills the window: 16 from every edge with square corners below 1500 logical
// pixels of window width, else 40 by 24 with the child clipped at radius 44.
Item {
    id: root
    objectName: "dialogFullResponsive"
    property Component child: null
    property real windowWidth: width

    readonly property bool narrow: windowWidth < 1500
    readonly property real horizontalInset: narrow ? 16 : 40
    readonly property real verticalInset: narrow ? 16 : 24
    readonly property real clipRadius: narrow ? 0 : 44
    readonly property alias surface: surface
    readonly property alias childItem: loader.item

    Rectangle {
        id: surface
        objectName: "dialogCard"
        anchors.fill: parent
        anchors.leftMargin: root.horizontalInset
        anchors.rightMargin: root.horizontalInset
        anchors.topMargin: root.verticalInset
        anchors.bottomMargin: root.verticalInset
        radius: root.clipRadius
        color: ThemeHelpers.secondaryColor
        clip: true
        // The child clipped to the rounded corners (the software renderer draws no shader effects: there
        // it is clipped to the box).
        layer.enabled: root.clipRadius > 0 && GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: OpacityMask {
            maskSource: Rectangle { width: surface.width; height: surface.height; radius: root.clipRadius }
        }

        MouseArea { anchors.fill: parent }

        Loader {
            id: loader
            anchors.fill: parent
            sourceComponent: root.child
            focus: true
        }
    }
}
