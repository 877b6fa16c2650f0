import QtQuick
import Halvex

// One body row of a list table: the visible cells (same rule as the header) at least 52 high on a
// rounded ink area; with a tap action the row is a tap target. Icon cells show while the row is
// hovered; a tap on an icon cell's place acts as its button, hovered or not. Each cell: {text,
// weight, width, minScreenWidth, deleteAction, editAction, spacer, therapistCell, therapist {name,
// color}, onAction, maxLines, child (Component), badge {tone, fillColor}, avatar, avatarImagePath,
// color, strikeThrough, icon, tooltip}.
//
// The texts, badge dots and avatar circles are faces drawn by the row's one canvas: a list draws its
// rows anew on every frame it scrolls, and one picture per row costs a fraction of an item per part.
// A cell makes items only for what a face cannot draw (its child, pill or avatar picture, and its
// button while the row is hovered).
Item {
    id: root
    property var cells: []
    property var tapAction: null
    property color accentColor: "transparent"
    property color textColor: "transparent"
    property real outerPadding: 8
    property real innerPadding: 8
    property real screenWidth: Window.width > 0 ? Window.width : width
    property bool hovered: false

    readonly property var shownCells: cells.filter(c => (c.minScreenWidth || 0) <= screenWidth)
    readonly property var widths: LayoutRules.flexWidths(shownCells.map(c => ({ width: c.width, weight: c.weight, spacer: c.spacer,
                                                                                editAction: c.editAction, deleteAction: c.deleteAction,
                                                                                icon: c.icon || 0 })),
                                                         Math.max(0, width - 2 * outerPadding - 2 * innerPadding), 8)
    readonly property color iconColorFallback: textColor.a > 0 ? textColor : (accentColor.a > 0 ? accentColor : ThemeHelpers.primaryColor)
    readonly property font initialsFont: ThemeHelpers.styledFont(ThemeHelpers.bodySmall)

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(52, cellRow.implicitHeight)
    height: implicitHeight

    function setHovered(h) { if (hovered !== h) hovered = h }
    // The action of the button cell at `p` (in the row), when it has one: its button is made only
    // while the row is hovered, and a touch tap reaches the row without hovering it first.
    function buttonActionAt(p) {
        for (let i = 0; i < cellRow.children.length; ++i) {
            const c = cellRow.children[i]
            if (!(c.isIcon || c.isEditOrDelete) || typeof c.cellData.onAction !== "function") continue
            const q = c.mapToItem(root, 0, c.buttonTop)
            if (p.x >= q.x && p.x < q.x + 40 && p.y >= q.y && p.y < q.y + 40) return c.cellData.onAction
        }
        return null
    }

    Rectangle {
        objectName: "rowInk"
        // Out of the scene while it shows nothing (most rows, most of the time).
        visible: color.a > 0
        x: root.outerPadding
        width: root.width - 2 * root.outerPadding
        height: root.height
        radius: 16
        color: area.pressed && root.tapAction ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.10)
               : root.hovered ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimaryContainer, 0.05) : "transparent"
        Behavior on color { ColorAnimation { duration: 200 } }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        anchors.leftMargin: root.outerPadding
        anchors.rightMargin: root.outerPadding
        hoverEnabled: true
        cursorShape: root.tapAction ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: mouse => {
            const action = root.buttonActionAt(mapToItem(root, mouse.x, mouse.y))
            if (action) action()
            else if (root.tapAction) root.tapAction()
        }
    }
    // The row stays hovered while the pointer is over a button of its own (an item above the row's area
    // that takes the hover from it).
    HoverHandler {
        onHoveredChanged: root.setHovered(hovered)
    }
    TileCanvas {
        id: faces
        objectName: "rowPicture"
    }
    Row {
        id: cellRow
        objectName: "rowCells"
        x: root.outerPadding + root.innerPadding
        spacing: 8
        anchors.verticalCenter: parent.verticalCenter
        // The canvas draws its faces where they lie in the row.
        onYChanged: faces.faceChanged()
        Repeater {
            // A count, not the cells: a row that gets new cells (a recycled list delegate) keeps its cell
            // items and only their bindings change.
            model: root.shownCells.length
            // Its cells lie in the row beside it; the repeater itself has nothing to show.
            visible: false
            delegate: Item {
                id: cell
                required property int index
                readonly property var cellData: root.shownCells[index] || ({})
                readonly property bool isIcon: (cellData.icon || 0) > 0
                readonly property bool isEditOrDelete: !isIcon && (cellData.editAction === true || cellData.deleteAction === true)
                readonly property bool hasChild: cellData.child !== undefined && cellData.child !== null
                readonly property bool isAvatar: cellData.avatar === true && !hasChild && !isIcon && !isEditOrDelete
                readonly property bool isText: !isIcon && !isEditOrDelete && !cellData.spacer && !cellData.therapistCell
                                               && !(cellData.avatar && !hasChild)
                readonly property bool hasBadge: isText && cellData.badge !== undefined && cellData.badge !== null
                readonly property bool showsText: (isText && !hasChild) || isAvatar
                readonly property bool isTherapist: cellData.therapistCell === true && !!cellData.therapist
                readonly property color cellColor: cellData.color !== undefined ? cellData.color : "transparent"
                readonly property color resolvedTextColor: cellColor.a > 0 ? cellColor
                                                          : (root.textColor.a > 0 ? root.textColor : ThemeHelpers.onPrimaryContainer)
                readonly property real childHeight: childLoader.item ? childLoader.item.height : 0
                // A text cell is as high as its text (or child) and its dot; an avatar 32.
                readonly property real contentHeight: isText ? Math.max(hasBadge ? 8 : 0, hasChild ? childHeight : cellText.implicitHeight)
                                                             : (isAvatar ? 32 : childHeight)
                readonly property real contentTop: (height - contentHeight) / 2
                readonly property real buttonTop: contentTop - 20 + contentHeight / 2
                objectName: "cell" + index
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                width: root.widths[index] || 0
                height: Math.max(contentHeight, isIcon || isEditOrDelete || cellData.spacer ? 40 : 0)
                implicitHeight: height
                onXChanged: faces.faceChanged()
                onYChanged: faces.faceChanged()

                // The avatar's circle with the initials, or the badge's dot before the text.
                TileFace {
                    objectName: cell.isAvatar ? "avatarInitials" : "cellDot"
                    canvas: faces
                    visible: cell.isAvatar || cell.hasBadge
                    width: cell.isAvatar ? 32 : 8
                    height: width
                    y: cell.isAvatar ? cell.contentTop : cell.contentTop + (cell.contentHeight - 8) / 2
                    radius: width / 2
                    color: cell.isAvatar ? (root.accentColor.a > 0 ? root.accentColor : ThemeHelpers.primaryColor)
                           : cell.hasBadge && cell.cellData.badge.tone !== undefined && cell.cellData.badge.tone >= 0
                             ? ThemeHelpers.colorForTone(cell.cellData.badge.tone) : ThemeHelpers.error
                    text: cell.isAvatar ? LayoutRules.initials(cell.cellData.text || "") : ""
                    font: root.initialsFont
                    textColor: ThemeHelpers.onPrimary
                    maximumLineCount: 1
                }
                // The cell's text, or the avatar's name beside its circle.
                TileFace {
                    id: cellText
                    objectName: "cellText"
                    canvas: faces
                    visible: cell.showsText
                    x: cell.isAvatar ? 42 : (cell.hasBadge ? 16 : 0)
                    y: cell.contentTop
                    width: Math.max(0, cell.width - x)
                    // The name is centred on the circle.
                    height: cell.isAvatar ? Math.max(32, implicitHeight) : implicitHeight
                    text: cell.showsText ? cell.cellData.text || "" : ""
                    font: {
                        const f = ThemeHelpers.styledFont(ThemeHelpers.bodyMedium)
                        f.strikeout = cell.isText && cell.cellData.strikeThrough === true
                        return f
                    }
                    maximumLineCount: cell.cellData.maxLines || 0
                    textColor: cell.resolvedTextColor
                    horizontalAlignment: Qt.AlignLeft
                }
                Loader {
                    id: childLoader
                    active: cell.hasChild
                    // Left out of the scene while empty: the list visits each of its rows' items per frame.
                    visible: active && cell.isText
                    x: cell.hasBadge ? 16 : 0
                    y: cell.contentTop
                    width: Math.max(0, cell.width - x)
                    sourceComponent: active ? cell.cellData.child : null
                }
                // Only the cells that show them make the pill and the avatar's picture, and the button
                // while the row is hovered (it shows nothing otherwise).
                Loader {
                    active: ((cell.isIcon || cell.isEditOrDelete) && root.hovered) || cell.isTherapist
                            || (cell.isAvatar && !!cell.cellData.avatarImagePath)
                    visible: active
                    y: cell.isIcon || cell.isEditOrDelete ? cell.buttonTop : cell.contentTop
                    sourceComponent: cell.isIcon || cell.isEditOrDelete ? iconButton : (cell.isTherapist ? therapistPill : avatarPicture)
                }

                Component {
                    id: iconButton
                    TooltipDefault {
                        objectName: "cellIconButton"
                        width: 40
                        height: 40
                        message: cell.cellData.tooltip || ""
                        tooltipVisible: (cell.cellData.tooltip || "") !== ""
                        ButtonIcon {
                            anchors.centerIn: parent
                            icon: cell.isIcon ? cell.cellData.icon : (cell.cellData.editAction === true ? Icons.Edit : Icons.Delete)
                            color: cell.cellColor.a > 0 ? cell.cellColor : root.iconColorFallback
                            pressAction: cell.cellData.onAction || null
                        }
                    }
                }
                Component {
                    id: therapistPill
                    StatusPill {
                        label: cell.cellData.therapist.name || ""
                        color: cell.cellData.therapist.color || ThemeHelpers.primaryColor
                    }
                }
                // Covers the initials once loaded; they stay while it loads and when it fails.
                Component {
                    id: avatarPicture
                    SupabaseImage {
                        width: 32
                        height: 32
                        url: cell.cellData.avatarImagePath || ""
                        radius: 16
                        placeholder: Item {}
                        errorView: Item {}
                    }
                }
            }
        }
    }
}
