import QtQuick
import Halvex

// The question for a chart in words: the "Beta" pill, the field, "Feedback" and "Erstellen" (a progress
// circle while the request runs). From 560 wide in one line, else the field above the rest.
Item {
    id: root
    objectName: "customChartPromptRow"
    property StatisticsViewModel viewModel: null
    property int revision: 0

    readonly property bool oneLine: width >= 560
    readonly property bool busy: revision >= 0 && viewModel ? viewModel.isGeneratingCustomChart : false
    readonly property real controlsWidth: pill.width + 8 + feedback.width + 8 + createBox.width

    height: implicitHeight
    implicitHeight: oneLine ? Math.max(field.implicitHeight, 48) : field.implicitHeight + 8 + Math.max(48, feedback.implicitHeight)

    TooltipDefault {
        id: pill
        objectName: "customChartBetaPill"
        message: "Neue Funktion. Die KI liegt manchmal daneben — sag uns über „Feedback\", was du erwartet hättest."
        x: 0
        y: root.oneLine ? (root.height - height) / 2 : field.height + 8 + (48 - height) / 2
        width: betaPill.implicitWidth
        height: betaPill.implicitHeight
        StatusPill {
            id: betaPill
            label: "Beta"
            color: "#008EA8"
        }
    }

    FieldOutlinedText {
        id: field
        objectName: "customChartPromptField"
        controller: root.viewModel ? root.viewModel.customChartPrompt : null
        x: root.oneLine ? pill.width + 8 : 0
        y: root.oneLine ? (root.height - height) / 2 : 0
        width: root.oneLine ? root.width - root.controlsWidth - 16 : root.width
        prefixIcon: 0xE65F
        keyboardType: Qt.ImhNone
        hint: "KI-Chart: z. B. \"Wie viele Patienten sind über 30?\""
        onSubmitted: if (root.viewModel) root.viewModel.generateCustomChart()
    }

    ButtonOutlined {
        id: feedback
        objectName: "customChartFeedbackButton"
        label: "Feedback"
        x: root.oneLine ? field.x + field.width + 8 : pill.width + 8
        y: root.oneLine ? (root.height - height) / 2 : field.height + 8 + (48 - height) / 2
        pressAction: () => HelpChat.open(root, true)
    }

    Item {
        id: createBox
        x: feedback.x + feedback.width + 8
        y: root.oneLine ? (root.height - height) / 2 : field.height + 8 + (48 - height) / 2
        width: root.busy ? 48 : create.implicitWidth
        height: root.busy ? 24 : create.implicitHeight
        ProgressRing {
            objectName: "customChartProgress"
            visible: root.busy
            color: ThemeHelpers.onPrimary
            x: 12
            width: 24
            height: 24
        }
        ButtonSecondary {
            id: create
            objectName: "customChartCreateButton"
            visible: !root.busy
            label: "Erstellen"
            icon: 0xE65F
            pressAction: () => root.viewModel.generateCustomChart()
        }
    }
}
