import QtQuick
import Halvex

// One body row of a list table: the visible cells (same rule as the header) at least 52 high on a
// rounded ink area; with a tap action the row is a tap target. Icon cells show while the row is
// hovered. Each cell: {text, weight, width, minScreenWidth, deleteAction, editAction, spacer,
// therapistCell, therapist {name, color}, onAction, maxLines, child (Component), badge {tone, fillColor},
// avatar, avatarImagePath, color, strikeThrough, icon, tooltip}.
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

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(52, cellRow.implicitHeight)
    height: implicitHeight

    function setHovered(h) { if (hovered !== h) hovered = h }

    Rectangle {
        objectName: "rowInk"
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
        onContainsMouseChanged: root.setHovered(containsMouse)
        onClicked: if (root.tapAction) root.tapAction()
    }
    Row {
        id: cellRow
        objectName: "rowCells"
        x: root.outerPadding + root.innerPadding
        spacing: 8
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            // A count, not the cells: a row that gets new cells (a recycled list delegate) keeps its cell
            // items and only their bindings change.
            model: root.shownCells.length
            delegate: Item {
                id: cell
                required property int index
                readonly property var cellData: root.shownCells[index] || ({})
                readonly property bool isIcon: (cellData.icon || 0) > 0
                readonly property bool isEditOrDelete: !isIcon && (cellData.editAction === true || cellData.deleteAction === true)
                readonly property bool isAvatar: cellData.avatar === true && !cellData.child && !isIcon && !isEditOrDelete
                readonly property color cellColor: cellData.color !== undefined ? cellData.color : "transparent"
                readonly property color resolvedTextColor: cellColor.a > 0 ? cellColor
                                                          : (root.textColor.a > 0 ? root.textColor : ThemeHelpers.onPrimaryContainer)
                objectName: "cell" + index
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                width: root.widths[index] || 0
                height: Math.max(content.implicitHeight, isIcon || isEditOrDelete || cellData.spacer ? 40 : 0)
                implicitHeight: height

                Item {
                    id: content
                    width: parent.width
                    height: implicitHeight
                    implicitHeight: textCell.visible ? textCell.height : (cell.isAvatar ? 32 : (childLoader.item ? childLoader.item.height : 0))
                    anchors.verticalCenter: parent.verticalCenter

                    // Only the cells that show them make the button, the avatar and the pill.
                    Loader {
                        active: cell.isIcon || cell.isEditOrDelete
                        // Drawn only while the row is hovered (the button is transparent otherwise); it still
                        // takes taps.
                        opacity: root.hovered ? 1 : 0
                        width: 40
                        height: 40
                        y: -20 + content.height / 2
                        sourceComponent: TooltipDefault {
                            objectName: "cellIconButton"
                            message: cell.cellData.tooltip || ""
                            tooltipVisible: (cell.cellData.tooltip || "") !== ""
                            ButtonIcon {
                                anchors.centerIn: parent
                                icon: cell.isIcon ? cell.cellData.icon : (cell.cellData.editAction === true ? Icons.Edit : Icons.Delete)
                                color: root.hovered ? (cell.cellColor.a > 0 ? cell.cellColor : root.iconColorFallback) : "transparent"
                                pressAction: cell.cellData.onAction || null
                            }
                        }
                    }
                    Row {
                        id: textCell
                        visible: !cell.isIcon && !cell.isEditOrDelete && !cell.cellData.spacer && !cell.cellData.therapistCell
                                 && !(cell.cellData.avatar && !cell.cellData.child)
                        width: parent.width
                        spacing: 8
                        DotBadge {
                            id: dot
                            visible: cell.cellData.badge !== undefined && cell.cellData.badge !== null
                            tone: visible && cell.cellData.badge.tone !== undefined ? cell.cellData.badge.tone : -1
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Loader {
                            id: childLoader
                            active: cell.cellData.child !== undefined && cell.cellData.child !== null
                            sourceComponent: active ? cell.cellData.child : null
                            width: textCell.width - (dot.visible ? dot.width + 8 : 0)
                        }
                        // Drawn as one picture: a list shows its rows' texts anew on every frame it scrolls.
                        TileFace {
                            objectName: "cellText"
                            visible: !childLoader.active
                            width: textCell.width - (dot.visible ? dot.width + 8 : 0)
                            height: implicitHeight
                            text: textCell.visible ? cell.cellData.text || "" : ""
                            font: {
                                const f = ThemeHelpers.styledFont(ThemeHelpers.bodyMedium)
                                f.strikeout = cell.cellData.strikeThrough === true
                                return f
                            }
                            maximumLineCount: cell.cellData.maxLines || 0
                            textColor: cell.resolvedTextColor
                            horizontalAlignment: Qt.AlignLeft
                        }
                    }
                    Loader {
                        active: cell.isAvatar
                        width: parent.width
                        sourceComponent: Row {
                            spacing: 10
                            AvatarCircle {
                                name: cell.cellData.text || ""
                                imagePath: cell.cellData.avatarImagePath || ""
                                accentColor: root.accentColor.a > 0 ? root.accentColor : ThemeHelpers.primaryColor
                            }
                            TextBodyMedium {
                                width: parent.width - 42
                                anchors.verticalCenter: parent.verticalCenter
                                text: cell.cellData.text || ""
                                onPrimaryContainer: true
                                maxLines: cell.cellData.maxLines || 0
                                color: cell.resolvedTextColor
                            }
                        }
                    }
                    Loader {
                        active: cell.cellData.therapistCell === true && !!cell.cellData.therapist
                        anchors.left: parent.left
                        sourceComponent: StatusPill {
                            label: cell.cellData.therapist.name || ""
                            color: cell.cellData.therapist.color || ThemeHelpers.primaryColor
                        }
                    }
                }
            }
        }
    }
}
