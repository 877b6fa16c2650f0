import QtQuick
import Qt5Compat.GraphicalEffects
import Halvex

// The blurred backdrop of a translucent surface under renderers without the surface's own blur (the
// GPU ones): `backdrop`, an item that lies behind the surface and does not contain it, is copied where
// the surface covers it, laid on its opaque ground and blurred, inside the surface's corners. Put it
// first in the surface, filling it. The software renderer blurs in SurfaceBox itself; then this draws
// nothing.
//
// As in SurfaceBox, the copy can be taken `reduction` times smaller, blurred at that size and drawn
// scaled up smoothly: under a nearly opaque surface that looks the same and costs a fraction of the
// passes. The blur is kept as a picture while its copy is unchanged, and a square surface needs no mask
// for its corners, and so no layer of its own.
Loader {
    id: root
    objectName: "backdropBlur"
    property Item backdrop: null
    // The opaque ground the backdrop is drawn on (the page colour).
    property color ground: ThemeHelpers.secondaryColor
    property real blurRadius: 6
    property real topLeftRadius: 0
    property real topRightRadius: 0
    property real bottomLeftRadius: 0
    property real bottomRightRadius: 0
    // How many times smaller the blurred copy is (1: the surface's size). A surface that lets little of
    // its backdrop through shows no difference from a smaller copy.
    property int reduction: 1
    readonly property bool square: topLeftRadius <= 0 && topRightRadius <= 0 && bottomLeftRadius <= 0
                                   && bottomRightRadius <= 0

    // Where the surface lies in the backdrop; re-read whenever the surface or its parents move.
    readonly property point offset: {
        if (!backdrop || !parent) return Qt.point(0, 0)
        void (parent.x + parent.y + parent.width + parent.height)
        void (parent.parent ? parent.parent.x + parent.parent.y + parent.parent.width : 0)
        void (backdrop.x + backdrop.y + backdrop.width + backdrop.height)
        return parent.mapToItem(backdrop, 0, 0)
    }

    active: backdrop !== null && blurRadius > 0
            && GraphicsInfo.api !== GraphicsInfo.Software && GraphicsInfo.api !== GraphicsInfo.Unknown
    sourceComponent: square ? blurredBackdrop : roundedBlur

    // The ground and the blurred copy over it, the surface's size.
    Component {
        id: blurredBackdrop
        Item {
            width: root.width
            height: root.height
            Rectangle {
                anchors.fill: parent
                color: root.ground
            }
            ShaderEffectSource {
                id: behind
                sourceItem: root.backdrop
                sourceRect: Qt.rect(root.offset.x, root.offset.y, root.width, root.height)
                width: small.width
                height: small.height
                smooth: true
                visible: false
            }
            GaussianBlur {
                id: small
                width: Math.max(1, Math.ceil(root.width / root.reduction))
                height: Math.max(1, Math.ceil(root.height / root.reduction))
                source: behind
                // The surface's blur: a Gaussian of that sigma, sampled three sigmas out, at the copy's size.
                deviation: root.blurRadius / root.reduction
                radius: Math.ceil(root.blurRadius * 3 / root.reduction)
                samples: 2 * radius + 1
                // Kept as a picture of the copy's size, which is drawn scaled up.
                cached: true
                transform: Scale {
                    xScale: root.width / small.width
                    yScale: root.height / small.height
                }
            }
        }
    }
    Component {
        id: roundedBlur
        Item {
            id: blurred
            width: root.width
            height: root.height
            layer.enabled: true
            layer.effect: OpacityMask {
                maskSource: Item {
                    width: blurred.width
                    height: blurred.height
                    readonly property real r: Math.min(Math.max(root.topLeftRadius, root.topRightRadius, root.bottomLeftRadius,
                                                                root.bottomRightRadius), Math.min(width, height) / 2)
                    Rectangle { anchors.fill: parent; radius: parent.r }
                    // Square corners where the surface has none.
                    Rectangle { visible: root.topLeftRadius === 0; width: parent.r; height: parent.r }
                    Rectangle { visible: root.topRightRadius === 0; x: parent.width - width; width: parent.r; height: parent.r }
                    Rectangle { visible: root.bottomLeftRadius === 0; y: parent.height - height; width: parent.r; height: parent.r }
                    Rectangle {
                        visible: root.bottomRightRadius === 0
                        x: parent.width - width
                        y: parent.height - height
                        width: parent.r
                        height: parent.r
                    }
                }
            }
            Loader { sourceComponent: blurredBackdrop }
        }
    }
}
