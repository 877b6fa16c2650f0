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
            model: root.shownCells
            delegate: Item {
                id: cell
                required property var modelData
                required property int index
                readonly property bool isIcon: (modelData.icon || 0) > 0
                readonly property bool isEditOrDelete: !isIcon && (modelData.editAction === true || modelData.deleteAction === true)
                readonly property color cellColor: modelData.color !== undefined ? modelData.color : "transparent"
                readonly property color resolvedTextColor: cellColor.a > 0 ? cellColor
                                                          : (root.textColor.a > 0 ? root.textColor : ThemeHelpers.onPrimaryContainer)
                objectName: "cell" + index
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                width: root.widths[index] || 0
                height: Math.max(content.implicitHeight, isIcon || isEditOrDelete || modelData.spacer ? 40 : 0)
                implicitHeight: height

                Item {
                    id: content
                    width: parent.width
                    height: implicitHeight
                    implicitHeight: textCell.visible ? textCell.height : (avatarCell.visible ? 32 : (childLoader.item ? childLoader.item.height : 0))
                    anchors.verticalCenter: parent.verticalCenter

                    TooltipDefault {
                        objectName: "cellIconButton"
                        visible: cell.isIcon || cell.isEditOrDelete
                        message: cell.modelData.tooltip || ""
                        tooltipVisible: (cell.modelData.tooltip || "") !== ""
                        width: 40
                        height: 40
                        y: -20 + content.height / 2
                        ButtonIcon {
                            anchors.centerIn: parent
                            icon: cell.isIcon ? cell.modelData.icon : (cell.modelData.editAction === true ? Icons.Edit : Icons.Delete)
                            color: root.hovered ? (cell.cellColor.a > 0 ? cell.cellColor : root.iconColorFallback) : "transparent"
                            pressAction: cell.modelData.onAction || null
                        }
                    }
                    Row {
                        id: textCell
                        visible: !cell.isIcon && !cell.isEditOrDelete && !cell.modelData.spacer && !cell.modelData.therapistCell
                                 && !(cell.modelData.avatar && !cell.modelData.child)
                        width: parent.width
                        spacing: 8
                        DotBadge {
                            id: dot
                            visible: cell.modelData.badge !== undefined && cell.modelData.badge !== null
                            tone: visible && cell.modelData.badge.tone !== undefined ? cell.modelData.badge.tone : -1
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Loader {
                            id: childLoader
                            active: cell.modelData.child !== undefined && cell.modelData.child !== null
                            sourceComponent: active ? cell.modelData.child : null
                            width: textCell.width - (dot.visible ? dot.width + 8 : 0)
                        }
                        TextBodyMedium {
                            objectName: "cellText"
                            visible: !childLoader.active
                            width: textCell.width - (dot.visible ? dot.width + 8 : 0)
                            text: cell.modelData.text || ""
                            onPrimaryContainer: true
                            maxLines: cell.modelData.maxLines || 0
                            color: cell.resolvedTextColor
                            strikeThrough: cell.modelData.strikeThrough === true
                        }
                    }
                    Row {
                        id: avatarCell
                        visible: cell.modelData.avatar === true && !cell.modelData.child && !cell.isIcon && !cell.isEditOrDelete
                        width: parent.width
                        spacing: 10
                        AvatarCircle {
                            name: cell.modelData.text || ""
                            imagePath: cell.modelData.avatarImagePath || ""
                            accentColor: root.accentColor.a > 0 ? root.accentColor : ThemeHelpers.primaryColor
                        }
                        TextBodyMedium {
                            width: avatarCell.width - 42
                            anchors.verticalCenter: parent.verticalCenter
                            text: cell.modelData.text || ""
                            onPrimaryContainer: true
                            maxLines: cell.modelData.maxLines || 0
                            color: cell.resolvedTextColor
                        }
                    }
                    Loader {
                        active: cell.modelData.therapistCell === true && !!cell.modelData.therapist
                        anchors.left: parent.left
                        sourceComponent: StatusPill {
                            label: cell.modelData.therapist.name || ""
                            color: cell.modelData.therapist.color || ThemeHelpers.primaryColor
                        }
                    }
                }
            }
        }
    }
}
