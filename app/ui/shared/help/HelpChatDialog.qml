import QtQuick
import QtQuick.Controls.Basic
import Halvex

// The help chat: in chat mode the conversation with the help assistant, in feedback mode a report
// about the current screen with an optional screenshot. Closes with the key of a pressed link.
Item {
    id: root
    objectName: "helpChatDialog"

    property string screenLabel: "unbekannt"
    property string roleWord: "admin"
    property string functionName: "help_assistant"
    property var screenshot: undefined
    property bool startInFeedbackMode: false
    property color backgroundColor: ThemeHelpers.primaryColor
    property color accentColor: ThemeHelpers.secondaryColor

    readonly property bool narrow: width < 600
    readonly property real inset: narrow ? 12 : 40
    readonly property alias session: session
    readonly property alias chatInput: input
    readonly property alias feedbackInput: feedbackText
    readonly property alias messageList: list

    HelpChatSession {
        id: session
        screenLabel: root.screenLabel
        roleWord: root.roleWord
        functionName: root.functionName
        feedbackMode: root.startInFeedbackMode
        onMessageAppended: root.scrollToEnd()
        onFeedbackFinished: (stored) => {
            if (stored) {
                Toasts.logInfo(root, "Danke! Dein Feedback wurde gesendet.")
                DialogHost.closeDialogOf(root)
            } else {
                Toasts.logError(root, "Feedback konnte nicht gesendet werden.")
            }
        }
    }
    Component.onCompleted: {
        if (screenshot !== undefined && screenshot !== null) session.screenshot = screenshot
        if (session.feedbackMode) feedbackText.forceActiveFocus()
        else input.forceActiveFocus()
    }

    function sendInput() {
        if (session.send(input.text)) input.text = ""
        input.forceActiveFocus()
    }
    function scrollToEnd() {
        Qt.callLater(() => {
            scrollAnimation.to = Math.max(0, list.contentHeight - list.height)
            scrollAnimation.restart()
            input.forceActiveFocus()
        })
    }
    function pressLink(key) { DialogHost.closeDialogOf(root, key, true) }

    Rectangle {
        id: card
        objectName: "helpChatCard"
        width: Math.min(440, root.width - 2 * root.inset)
        height: root.narrow ? root.height - 2 * root.inset : Math.min(640, root.height - 2 * root.inset)
        anchors.centerIn: parent
        radius: 44
        color: root.backgroundColor
        clip: true
        // Taps inside the card stay in it.
        MouseArea { anchors.fill: parent }

        Column {
            id: top
            width: parent.width

            // Header
            Item {
                width: parent.width
                height: 56
                Row {
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Icon {
                        visible: !session.feedbackMode
                        anchors.verticalCenter: parent.verticalCenter
                        codePoint: 0xF0E2
                        color: ThemeHelpers.onPrimary
                    }
                    ButtonIcon {
                        objectName: "backToChat"
                        visible: session.feedbackMode && !root.startInFeedbackMode
                        anchors.verticalCenter: parent.verticalCenter
                        icon: 0xE5C4
                        color: ThemeHelpers.onPrimary
                        pressAction: () => session.feedbackMode = false
                        ToolTip.visible: hovered
                        ToolTip.text: "Zurück zur Hilfe"
                    }
                    Item { visible: session.feedbackMode && root.startInFeedbackMode; width: 4; height: 1 }
                    TextTitleMedium {
                        objectName: "helpChatTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        text: session.feedbackMode ? "Feedback / Fehler melden" : "Hilfe"
                        color: ThemeHelpers.onPrimary
                    }
                }
                ButtonIcon {
                    objectName: "closeHelpChat"
                    anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    icon: 0xE5CD
                    color: ThemeHelpers.onPrimary
                    pressAction: () => DialogHost.closeDialogOf(root)
                }
            }

            // AI notice
            Row {
                visible: !session.feedbackMode
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 4
                bottomPadding: 8
                Icon {
                    codePoint: 0xE65F
                    size: 14
                    color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.75)
                    anchors.verticalCenter: parent.verticalCenter
                }
                TextBodySmall {
                    objectName: "aiNotice"
                    text: "Hier antwortet eine KI, kein Mensch."
                    color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.75)
                }
            }
        }

        // Chat mode: messages, input bar, feedback entry
        Item {
            visible: !session.feedbackMode
            anchors { left: parent.left; right: parent.right; top: top.bottom; bottom: parent.bottom }

            ListView {
                id: list
                objectName: "helpMessages"
                anchors { left: parent.left; right: parent.right; top: parent.top; bottom: inputBar.top; margins: 16 }
                clip: true
                model: session.messages.length + (session.sending ? 1 : 0)
                NumberAnimation { id: scrollAnimation; target: list; property: "contentY"; duration: 250; easing.type: Easing.OutCubic }
                delegate: Item {
                    id: row
                    required property int index
                    readonly property bool typing: index >= session.messages.length
                    readonly property var message: typing ? ({ isUser: false, richText: "", linkKey: "", linkLabel: "" })
                                                          : session.messages[index]
                    width: ListView.view.width
                    height: bubble.height + 8 + (linkButton.visible ? linkButton.height + 8 : 0)

                    Rectangle {
                        id: bubble
                        objectName: row.typing ? "typingIndicator" : (row.message.isUser ? "userBubble" : "assistantBubble")
                        y: 4
                        x: row.message.isUser ? row.width - width : 0
                        width: row.typing ? 96 + 32 : Math.min(bubbleText.implicitWidth + 32, root.width * 0.7, row.width)
                        height: row.typing ? 56 + 16 : bubbleText.implicitHeight + 16
                        radius: 24
                        color: row.message.isUser ? "transparent" : root.accentColor
                        border.width: row.message.isUser ? 1 : 0
                        border.color: root.accentColor
                        TextEdit {
                            id: bubbleText
                            objectName: "bubbleText"
                            visible: !row.typing
                            x: 16
                            y: 8
                            width: Math.min(implicitWidth, Math.min(root.width * 0.7, row.width) - 32)
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.RichText
                            text: row.message.richText
                            color: row.message.isUser ? ThemeHelpers.onPrimary : ThemeHelpers.onSecondary
                            font: ThemeHelpers.bodyMedium.font
                        }
                        TypingDots {
                            visible: row.typing
                            anchors.centerIn: parent
                            width: 96
                            height: 56
                        }
                    }
                    ButtonPrimary {
                        id: linkButton
                        objectName: "linkButton"
                        visible: !row.typing && !!row.message.linkKey
                        x: 4
                        y: bubble.y + bubble.height + 4
                        label: row.message.linkLabel || ""
                        icon: 0xE5C8
                        backgroundColor: root.accentColor
                        foregroundColor: ThemeHelpers.onSecondary
                        pressAction: () => root.pressLink(row.message.linkKey)
                    }
                }
            }

            Item {
                id: inputBar
                anchors { left: parent.left; right: parent.right; bottom: feedbackEntry.top; leftMargin: 16; rightMargin: 16; bottomMargin: 16 }
                height: 48
                TextField {
                    id: input
                    objectName: "helpInput"
                    anchors { left: parent.left; right: send.left; rightMargin: 8; top: parent.top; bottom: parent.bottom }
                    placeholderText: "Frage eingeben …"
                    placeholderTextColor: Qt.rgba(0, 0, 0, 0.54)
                    color: "black"
                    font: ThemeHelpers.styledFont(ThemeHelpers.bodyLarge)
                    leftPadding: 16
                    rightPadding: 16
                    verticalAlignment: TextInput.AlignVCenter
                    background: Rectangle { radius: 24; color: "white" }
                    onAccepted: root.sendInput()
                }
                ButtonPrimary {
                    id: send
                    objectName: "sendButton"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    label: "Senden"
                    icon: 0xE163
                    backgroundColor: root.accentColor
                    foregroundColor: ThemeHelpers.onSecondary
                    pressAction: session.sending ? null : () => root.sendInput()
                }
            }

            Item {
                id: feedbackEntry
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 8 }
                height: 40
                Row {
                    anchors.centerIn: parent
                    spacing: 6
                    Icon { codePoint: 0xE868; size: 18; color: ThemeHelpers.onPrimary; anchors.verticalCenter: parent.verticalCenter }
                    TextTitleSmall { text: "Feedback / Fehler melden"; color: ThemeHelpers.onPrimary }
                }
                MouseArea {
                    objectName: "feedbackEntry"
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        session.feedbackMode = true
                        feedbackText.forceActiveFocus()
                    }
                }
            }
        }

        // Feedback mode: the form
        Flickable {
            objectName: "feedbackForm"
            visible: session.feedbackMode
            anchors { left: parent.left; right: parent.right; top: top.bottom; bottom: parent.bottom; leftMargin: 16; rightMargin: 16; bottomMargin: 16 }
            contentHeight: form.implicitHeight
            clip: true
            Column {
                id: form
                width: parent.width
                spacing: 0
                TextBodyMedium {
                    objectName: "feedbackPrompt"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    color: ThemeHelpers.onPrimary
                    text: "Beschreibe kurz, was auf „" + root.screenLabel + "\" nicht stimmt oder besser sein könnte."
                }
                Item { width: 1; height: 8 }
                TextArea {
                    id: feedbackText
                    objectName: "feedbackText"
                    width: parent.width
                    height: Math.max(4 * 20 + 32, Math.min(8 * 20 + 32, implicitHeight))
                    placeholderText: "Feedback oder Fehlerbeschreibung …"
                    placeholderTextColor: Qt.rgba(0, 0, 0, 0.54)
                    color: "black"
                    font: ThemeHelpers.styledFont(ThemeHelpers.bodyLarge)
                    wrapMode: TextEdit.Wrap
                    padding: 16
                    background: Rectangle { radius: 24; color: "white" }
                }
                Item { visible: session.hasScreenshot; width: 1; height: 8 }
                Row {
                    visible: session.hasScreenshot
                    width: parent.width
                    spacing: 8
                    Icon { codePoint: 0xE3F4; size: 20; color: ThemeHelpers.onPrimary; anchors.verticalCenter: parent.verticalCenter }
                    TextBodyMedium {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 20 - 16 - attach.width
                        text: "Screenshot anhängen"
                        color: ThemeHelpers.onPrimary
                    }
                    Switch {
                        id: attach
                        objectName: "attachScreenshot"
                        checked: session.attachScreenshot
                        onToggled: session.attachScreenshot = checked
                    }
                }
                TextBodySmall {
                    visible: session.hasScreenshot
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: "Der Screenshot kann Patientendaten zeigen."
                    color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.75)
                }
                Item { visible: session.hasScreenshot && session.attachScreenshot; width: 1; height: 4 }
                Image {
                    objectName: "screenshotPreview"
                    visible: session.hasScreenshot && session.attachScreenshot
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(parent.width, sourceSize.height > 0 ? 260 * sourceSize.width / sourceSize.height : parent.width)
                    height: Math.min(260, sourceSize.width > 0 ? width * sourceSize.height / sourceSize.width : 0)
                    fillMode: Image.PreserveAspectFit
                    verticalAlignment: Image.AlignTop
                    source: visible ? session.screenshotDataUrl : ""
                }
                Item { width: 1; height: 16 }
                ButtonPrimary {
                    objectName: "submitFeedback"
                    anchors.right: parent.right
                    label: session.feedbackSending ? "Sendet …" : "Absenden"
                    icon: 0xE163
                    backgroundColor: root.accentColor
                    foregroundColor: ThemeHelpers.onSecondary
                    pressAction: session.feedbackSending ? null : () => session.submitFeedback(feedbackText.text)
                }
            }
        }
    }
}
