import QtQuick
import Qt5Compat.GraphicalEffects
import Halvex

// What a page draws behind its cards, blurred once for all of them, under renderers without the
// surface's own blur (the GPU ones): `picture` (an item behind the cards that contains none of them,
// drawn at its own opacity) on the opaque `ground`, blurred, as a texture over this item's rect. Put
// it beside the picture, filling the part of the page the cards lie on, and name it as the cards'
// PageBackdrop.source; each card draws its part of it under its fill (SurfaceBox). The software
// renderer blurs in SurfaceBox itself; then, as without a picture, this makes nothing.
//
// The blur is computed `reduction` times smaller and drawn scaled up smoothly: under a translucent
// card that looks the same as the full size and costs a fraction of the passes. It is computed again
// only when the picture changes (a fade between pictures), never while the cards scroll over it.
Item {
    id: root
    objectName: "backdropBlurSource"
    property Item picture: null
    property color ground: ThemeHelpers.secondaryColor
    property real blurRadius: 6
    property int reduction: 4
    // The blurred picture on its ground (a texture provider), or none.
    readonly property Item texture: loader.item ? loader.item.texture : null

    readonly property size reducedSize: Qt.size(Math.max(1, Math.ceil(width / reduction)),
                                                Math.max(1, Math.ceil(height / reduction)))

    Loader {
        id: loader
        active: root.picture !== null && root.picture.visible && root.width > 0 && root.height > 0
                && GraphicsInfo.api !== GraphicsInfo.Software && GraphicsInfo.api !== GraphicsInfo.Unknown
        sourceComponent: Item {
            readonly property alias texture: blurred
            // The picture where this item lies, at the reduced size.
            ShaderEffectSource {
                id: copy
                sourceItem: root.picture
                sourceRect: {
                    void (root.x + root.y + root.picture.x + root.picture.y)
                    const at = root.mapToItem(root.picture, 0, 0)
                    return Qt.rect(at.x, at.y, root.width, root.height)
                }
                textureSize: root.reducedSize
                width: root.reducedSize.width
                height: root.reducedSize.height
                smooth: true
                visible: false
            }
            Item {
                id: composed
                width: root.reducedSize.width
                height: root.reducedSize.height
                Rectangle {
                    anchors.fill: parent
                    color: root.ground
                }
                GaussianBlur {
                    anchors.fill: parent
                    source: copy
                    // A Gaussian of the cards' sigma, sampled three sigmas out, at the reduced size.
                    deviation: root.blurRadius / root.reduction
                    radius: Math.ceil(root.blurRadius * 3 / root.reduction)
                    samples: 2 * radius + 1
                    opacity: root.picture ? root.picture.opacity : 1
                }
            }
            // What the cards sample: drawn nowhere else.
            ShaderEffectSource {
                id: blurred
                objectName: "backdropBlurTexture"
                sourceItem: composed
                hideSource: true
                width: root.reducedSize.width
                height: root.reducedSize.height
                smooth: true
                visible: false
            }
        }
    }
}
