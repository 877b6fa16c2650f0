import QtQuick
import Halvex

// The card of the application: a translucent rounded card (by default dark teal with white text)
// over a blur of what lies behind, optionally with a header (icon, title, counter, subtitle, a view at
// the right), a border and a tap action.
Item {
    id: root
    property string title: ""
    property real padding: 0
    property real leftPadding: padding
    property real topPadding: padding
    property real rightPadding: padding
    property real bottomPadding: padding
    // Unset (transparent with alpha 0) means none.
    property color color: "transparent"
    readonly property bool hasColor: color.a > 0
    property bool darkSurface: true
    property bool roundTop: true
    property bool roundBottom: true
    property bool roundRight: true
    property var tapAction: null
    property bool blurred: true
    property int cornerSize: 1
    // −1 for none.
    property int alpha: -1
    property int icon: 0
    property string subtitle: ""
    property bool showBorder: true
    property color borderColor: defaultBorderColor
    property int counter: 0
    property color counterColor: ThemeHelpers.error
    property Component trailing: null
    // What the card lies over, when that is not one of its parents (a panel over a calendar): renderers
    // without the surface's own blur blur it under the card. backdropColor is the ground it lies on.
    // Without it they draw the card over the blurred picture of its page (PageBackdrop), blurred once
    // for all of the page's cards.
    property Item backdrop: null
    property color backdropColor: ThemeHelpers.secondaryColor
    readonly property Item pageBackdrop: blurred && !backdrop ? PageBackdrop.source : null
    default property alias content: body.data

    // On-primary at alpha 0.18: the section border and the base of the table-row divider.
    readonly property color defaultBorderColor: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.18)

    readonly property real cornerRadius: cornerSize === 1 ? 32 : 16
    readonly property color foreground: hasColor ? LayoutRules.foregroundOn(color)
                                                 : (darkSurface ? ThemeHelpers.onPrimary : ThemeHelpers.onPrimaryContainer)
    readonly property bool foregroundIsOnPrimaryContainer: Qt.colorEqual(foreground, ThemeHelpers.onPrimaryContainer)
                                                           && !Qt.colorEqual(foreground, ThemeHelpers.onPrimary)
    readonly property color baseColor: hasColor ? color : (darkSurface ? "#06675F" : ThemeHelpers.primaryContainer)
    readonly property int resolvedAlpha: alpha >= 0 ? alpha : (!hasColor && darkSurface ? 150 : 215)
    readonly property color backgroundColor: blurred ? LayoutRules.barColor(baseColor, resolvedAlpha, false) : baseColor

    implicitWidth: column.implicitWidth
    implicitHeight: column.height
    // Content without a colour of its own takes the card's text colour (dark on a light card).
    Surface.contentColor: root.foreground

    BackdropBlur {
        anchors.fill: parent
        backdrop: root.blurred ? root.backdrop : null
        ground: root.backdropColor
        blurRadius: surface.blurRadius
        topLeftRadius: surface.topLeftRadius
        topRightRadius: surface.topRightRadius
        bottomLeftRadius: surface.bottomLeftRadius
        bottomRightRadius: surface.bottomRightRadius
    }
    SurfaceBox {
        id: surface
        objectName: "sectionSurface"
        anchors.fill: parent
        color: root.backgroundColor
        blurRadius: root.blurred ? 6 : 0
        backdropTexture: root.pageBackdrop
        backdropArea: root.pageBackdrop
        topLeftRadius: root.roundTop ? root.cornerRadius : 0
        topRightRadius: root.roundTop && root.roundRight ? root.cornerRadius : 0
        bottomLeftRadius: root.roundBottom ? root.cornerRadius : 0
        bottomRightRadius: root.roundBottom && root.roundRight ? root.cornerRadius : 0
        borderWidth: root.showBorder ? 1 : 0
        borderColor: root.borderColor
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    // Made only for a card with a tap action.
    Loader {
        width: root.width
        height: root.height
        active: root.tapAction !== null
        sourceComponent: MouseArea {
            cursorShape: Qt.PointingHandCursor
            onClicked: if (root.tapAction) root.tapAction()
        }
    }

    Column {
        id: column
        width: root.width
        Item {
            objectName: "sectionHeader"
            visible: root.title !== ""
            width: parent.width
            height: visible ? header.height + 16 : 0
            Row {
                id: header
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 8
                Column {
                    id: headerColumn
                    width: root.trailing ? header.width - trailingLoader.width - 8 : header.width
                    spacing: 2
                    Row {
                        id: titleRow
                        spacing: 8
                        width: Math.min(parent.width, implicitWidth)
                        VamorIcon {
                            visible: root.icon > 0
                            codePoint: root.icon
                            size: 22
                            color: root.foreground
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        TextTitleMedium {
                            id: titleText
                            objectName: "sectionTitle"
                            text: root.title
                            color: root.foreground
                            fontWeight: root.foregroundIsOnPrimaryContainer ? Font.Normal : Font.Medium
                            maxLines: 1
                            width: Math.min(implicitWidth, headerColumn.width - (root.icon > 0 ? 30 : 0)
                                            - (badge.visible ? badge.width + 8 : 0))
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Rectangle {
                            id: badge
                            objectName: "sectionCounter"
                            visible: root.counter > 0
                            height: 20
                            width: Math.max(20, counterText.implicitWidth + 12)
                            radius: 10
                            color: root.counterColor
                            anchors.verticalCenter: parent.verticalCenter
                            TextBodySmall {
                                id: counterText
                                anchors.centerIn: parent
                                text: String(root.counter)
                                color: "white"
                                fontWeight: Font.Bold
                            }
                        }
                    }
                    TextBodyMedium {
                        objectName: "sectionSubtitle"
                        visible: root.subtitle !== ""
                        width: parent.width
                        text: root.subtitle
                        color: root.foregroundIsOnPrimaryContainer ? root.foreground
                                                                    : ThemeHelpers.withAlpha(root.foreground, 0.85)
                    }
                }
                Loader {
                    id: trailingLoader
                    active: root.trailing !== null
                    sourceComponent: root.trailing
                }
            }
        }
        Item {
            width: parent.width
            height: body.childrenRect.height + root.topPadding + root.bottomPadding
            Item {
                id: body
                objectName: "sectionBody"
                // A card inside lies over this one, not over the page's picture.
                PageBackdrop.source: null
                x: root.leftPadding
                y: root.topPadding
                width: Math.max(0, parent.width - root.leftPadding - root.rightPadding)
                height: childrenRect.height
            }
        }
    }
}
