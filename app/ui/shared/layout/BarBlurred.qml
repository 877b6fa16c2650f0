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
    // What the bar lies over: a sibling in the bar's parent (a page's content). Renderers without the
    // surface's own blur blur that item under a square bar instead.
    property Item backdrop: null
    // The opaque ground the backdrop is drawn on (the page colour); the blurred copy lies on it.
    property color backdropColor: ThemeHelpers.secondaryColor
    readonly property color resolvedColor: transparent ? "transparent" : LayoutRules.barColor(color, alpha, darken)
    default property alias content: inner.data
    readonly property alias contentItem: inner

    width: parent ? parent.width : implicitWidth
    implicitHeight: barHeight >= 0 ? barHeight : inner.childrenRect.height + topPadding + bottomPadding
    height: implicitHeight

    // Built only where it draws, once the window's renderer is known: the software renderer has the
    // surface's own blur, and the effect compiles its shaders when it is made.
    Loader {
        id: blurBehind
        objectName: "barBlurBehind"
        anchors.fill: parent
        active: root.backdrop !== null && !root.transparent && root.blurRadius > 0
                && GraphicsInfo.api !== GraphicsInfo.Software && GraphicsInfo.api !== GraphicsInfo.Unknown
                && root.topLeftRadius === 0 && root.topRightRadius === 0 && root.bottomLeftRadius === 0 && root.bottomRightRadius === 0
        sourceComponent: Item {
            ShaderEffectSource {
                id: behind
                sourceItem: root.backdrop
                sourceRect: root.backdrop ? Qt.rect(root.x - root.backdrop.x, root.y - root.backdrop.y, root.width, root.height)
                                          : Qt.rect(0, 0, 0, 0)
                width: root.width
                height: root.height
                visible: false
            }
            Rectangle {
                anchors.fill: parent
                color: root.backdropColor
            }
            GaussianBlur {
                anchors.fill: parent
                source: behind
                // The surface's blur: a Gaussian of that sigma, sampled three sigmas out.
                deviation: root.blurRadius
                radius: Math.ceil(root.blurRadius * 3)
                samples: 2 * radius + 1
            }
        }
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
