import QtQuick
import Qt5Compat.GraphicalEffects
import Halvex

// The translucent bar all bars are made of: as wide as its parent, the colour (primary when none,
// mixed 10 % toward black when darkened) at the given alpha over a blur of what lies behind, clipped
// to the corner radius; transparent draws no colour and no blur. Its height is the given one, else
// the content's with the padding.
Item {
    id: root
    property color color: ThemeHelpers.primaryColor
    property bool transparent: false
    property bool darken: false
    property int alpha: 230
    property real blurRadius: 4
    property real cornerRadius: 0
    property real topLeftRadius: cornerRadius
    property real topRightRadius: cornerRadius
    property real bottomLeftRadius: cornerRadius
    property real bottomRightRadius: cornerRadius
    property real padding: 0
    property real topPadding: padding
    property real leftPadding: padding
    property real rightPadding: padding
    property real bottomPadding: padding
    property real barHeight: -1
    // What the bar lies over: an item behind it that does not contain it (a page's content). Renderers
    // without the surface's own blur blur that item under the bar.
    property Item backdrop: null
    // The opaque ground the backdrop is drawn on (the page colour); the blurred copy lies on it.
    property color backdropColor: ThemeHelpers.secondaryColor
    readonly property color resolvedColor: transparent ? "transparent" : LayoutRules.barColor(color, alpha, darken)
    default property alias content: inner.data
    readonly property alias contentItem: inner

    width: parent ? parent.width : implicitWidth
    implicitHeight: barHeight >= 0 ? barHeight : inner.childrenRect.height + topPadding + bottomPadding
    height: implicitHeight

    // Renderers without the surface's own blur blur the backdrop item under the bar, inside its corners.
    BackdropBlur {
        objectName: "barBlurBehind"
        anchors.fill: parent
        backdrop: root.transparent ? null : root.backdrop
        ground: root.backdropColor
        blurRadius: root.blurRadius
        // As SurfaceBox reduces it for a bar nearly opaque (alpha 0.85 and more).
        reduction: root.alpha >= 217 ? Math.max(1, Math.floor(root.blurRadius)) : 1
        topLeftRadius: root.topLeftRadius
        topRightRadius: root.topRightRadius
        bottomLeftRadius: root.bottomLeftRadius
        bottomRightRadius: root.bottomRightRadius
    }
    SurfaceBox {
        id: surface
        objectName: "barSurface"
        anchors.fill: parent
        color: root.resolvedColor
        blurRadius: root.transparent ? 0 : root.blurRadius
        topLeftRadius: root.topLeftRadius
        topRightRadius: root.topRightRadius
        bottomLeftRadius: root.bottomLeftRadius
        bottomRightRadius: root.bottomRightRadius
    }
    Item {
        id: inner
        x: root.leftPadding
        y: root.topPadding
        width: Math.max(0, root.width - root.leftPadding - root.rightPadding)
        height: root.barHeight >= 0 ? Math.max(0, root.height - root.topPadding - root.bottomPadding) : childrenRect.height
    }
}
