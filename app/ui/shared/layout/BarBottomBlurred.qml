import QtQuick
import Halvex

// The bottom action bar of detail pages: back button (portrait), help button, a leading view, up to
// four further actions and the primary action; labelled buttons turn into icon buttons when the
// screen is narrower than the compact threshold or the labels would not fit. Without anything to show
// only the floating help button is left at the bottom left.
Item {
    id: root
    property string primaryActionLabel: ""
    property var primaryAction: null
    property int primaryActionIcon: 0
    property string primaryActionHint: ""
    property string action1Label: ""
    property var action1: null
    property int action1Icon: 0
    property string action2Label: ""
    property var action2: null
    property int action2Icon: 0
    property string action2Hint: ""
    property string action3Label: ""
    property var action3: null
    property int action3Icon: 0
    property string action4Label: ""
    property var action4: null
    property int action4Icon: 0
    property color barColor: ThemeHelpers.primaryColor
    property color accentColor: "transparent"
    property bool hideBackButton: false
    property var backAction: null
    property Component bottomLeading: null
    // The help button of the bars (given by the help views); none leaves its place empty.
    property Component helpButton: null
    property bool portrait: Window.height > Window.width
    property real screenWidth: Window.width > 0 ? Window.width : width

    readonly property bool hasPrimary: primaryActionLabel !== "" || primaryActionIcon > 0
    function shown(label, icon) { return label !== "" && icon > 0 }
    // The secondary action at place 1–4: {key, label, action, icon, hint}.
    function secondaryAction(key) {
        switch (key) {
        case 1: return { key: 1, label: action1Label, action: action1, icon: action1Icon, hint: "" }
        case 2: return { key: 2, label: action2Label, action: action2, icon: action2Icon, hint: action2Hint }
        case 3: return { key: 3, label: action3Label, action: action3, icon: action3Icon, hint: "" }
        default: return { key: 4, label: action4Label, action: action4, icon: action4Icon, hint: "" }
        }
    }
    readonly property bool showsBackButton: portrait && !hideBackButton
    readonly property bool barShown: hasPrimary || shown(action4Label, action4Icon) || shown(action3Label, action3Icon)
                                     || showsBackButton || bottomLeading !== null
    readonly property int compactThreshold: LayoutRules.compactThreshold(action4Label !== "", action3Label !== "")
    readonly property var shownActionLabels: {
        const out = []
        if (shown(action1Label, action1Icon)) out.push(action1Label)
        if (shown(action2Label, action2Icon)) out.push(action2Label)
        if (shown(action3Label, action3Icon)) out.push(action3Label)
        if (shown(action4Label, action4Icon)) out.push(action4Label)
        return out
    }
    readonly property real neededWidth: LayoutRules.bottomBarWidth(showsBackButton, bottomLeading !== null, shownActionLabels,
                                                                   hasPrimary, primaryActionLabel,
                                                                   ThemeHelpers.styledFont(ThemeHelpers.titleMedium))
    readonly property bool compact: screenWidth < compactThreshold || width < neededWidth
    readonly property color lineColor: ThemeHelpers.withAlpha(LayoutRules.foregroundOn(barColor), 0.18)

    width: parent ? parent.width : implicitWidth
    implicitHeight: barShown ? bar.height : 0
    height: implicitHeight

    Loader {
        objectName: "floatingHelpButton"
        active: !root.barShown && root.helpButton !== null
        x: 12
        y: -12 - (item ? item.height : 0)
        sourceComponent: root.helpButton
    }

    BarBlurred {
        id: bar
        objectName: "bottomBar"
        visible: root.barShown
        color: root.barColor
        alpha: 230
        blurRadius: 4
        padding: 0
        Row {
            id: row
            objectName: "bottomBarRow"
            x: 16
            width: bar.width - 32
            topPadding: 16
            bottomPadding: 16
            spacing: 8
            layoutDirection: Qt.LeftToRight
            ButtonIconBack {
                objectName: "bottomBackButton"
                visible: root.showsBackButton
                anchors.verticalCenter: parent.verticalCenter
                pressAction: root.backAction ? root.backAction : goBack
            }
            Loader {
                visible: root.helpButton !== null
                active: root.helpButton !== null
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: root.helpButton
            }
            Item {
                id: leadingSlot
                height: Math.max(48, leadingLoader.height)
                width: Math.max(0, row.width - trailing.width - (root.showsBackButton ? 56 : 0)
                                - (root.helpButton !== null ? 52 : 0) - 8)
                Loader {
                    id: leadingLoader
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    sourceComponent: root.bottomLeading
                }
            }
            Row {
                id: trailing
                spacing: 8
                anchors.verticalCenter: parent.verticalCenter
                // Four places whose buttons stay while their actions change.
                Repeater {
                    model: 4
                    delegate: Item {
                        required property int index
                        readonly property var modelData: root.secondaryAction(index + 1)
                        visible: root.shown(modelData.label, modelData.icon)
                        width: visible ? (root.compact ? iconButton.width : outlined.width) : 0
                        height: visible ? (root.compact ? iconButton.height : outlined.height) : 0
                        ButtonDisabledHint {
                            id: iconButton
                            objectName: "actionIcon" + modelData.key
                            visible: root.compact
                            hint: modelData.hint
                            active: modelData.hint !== ""
                            ButtonIcon {
                                icon: modelData.icon
                                color: ThemeHelpers.onPrimary
                                pressAction: modelData.hint !== "" ? null : modelData.action
                            }
                        }
                        ButtonOutlined {
                            id: outlined
                            objectName: "actionButton" + modelData.key
                            visible: !root.compact
                            label: modelData.label
                            icon: modelData.icon
                            pressAction: modelData.action
                            disabledHint: modelData.hint
                            accentColor: root.accentColor
                        }
                    }
                }
                Item {
                    objectName: "primaryActionSlot"
                    visible: root.hasPrimary
                    readonly property bool asIcon: root.compact && root.primaryActionIcon > 0
                    width: visible ? (asIcon ? primaryIcon.width + 8 + 48 : primaryButton.width) : 0
                    height: visible ? (asIcon ? primaryIcon.height : primaryButton.height) : 0
                    ButtonDisabledHint {
                        id: primaryIcon
                        objectName: "primaryActionIcon"
                        visible: parent.asIcon
                        hint: root.primaryActionHint
                        active: root.primaryActionHint !== ""
                        ButtonIcon {
                            icon: root.primaryActionIcon
                            color: ThemeHelpers.onPrimary
                            pressAction: root.primaryActionHint !== "" ? null : root.primaryAction
                        }
                    }
                    // The empty box after a compact primary action.
                    Item {
                        objectName: "primaryActionGap"
                        visible: parent.asIcon
                        x: primaryIcon.width + 8
                        width: 48
                        height: 1
                    }
                    ButtonPrimary {
                        id: primaryButton
                        objectName: "primaryActionButton"
                        visible: !parent.asIcon
                        label: root.primaryActionLabel
                        icon: root.primaryActionIcon
                        pressAction: root.primaryAction
                        disabledHint: root.primaryActionHint
                        backgroundColor: ThemeHelpers.primaryContainer
                        foregroundColor: ThemeHelpers.onPrimaryContainer
                    }
                }
            }
        }
        Rectangle {
            objectName: "bottomBarTopLine"
            width: parent.width
            height: 1
            color: root.lineColor
        }
    }
}
