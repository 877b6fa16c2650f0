import QtQuick
import Halvex

// One e-mail to the patients of the statistics selection: the composer (plain text or HTML, the chips
// convert the body), the live preview with the selection's values, the recipients and the placeholder
// chips that go into the focused field at its caret. "Senden" sends once and closes on success.
StackedDetailScreen {
    id: screen
    objectName: "selectionEmailScreen"
    property string routeName: "SelectionEmailRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Built from the router's page arguments; tests and pictures give their own.
    property SelectionEmailViewModel model: SelectionEmailViewModel {}
    property Item subjectField: null
    property Item bodyField: null
    property bool alive: true
    property real screenWidth: Window.width > 0 ? Window.width : width
    // The preview's date line, taken when the page is built.
    readonly property string builtAt: Qt.formatDateTime(new Date(), "dd.MM.yyyy HH:mm")

    viewModel: model
    Component.onCompleted: {
        if (!model) return
        if (router) model.openRoute(router, entryId)
        model.attach(screen)
    }
    onModelChanged: if (model) model.attach(screen)
    Component.onDestruction: {
        alive = false
        if (model) model.dispose()
    }
    function escapeHandled() {
        popPage()
        return true
    }
    function send() {
        model.send().then(done => { if (done && screen.alive) screen.popPage() })
    }
    function focusedField() { return model && model.subjectFocused ? subjectField : bodyField }
    function insert(token) {
        const field = focusedField()
        const input = field ? field.input : null
        const had = field && field.hadCursor
        model.insertPlaceholder(token, had && input ? input.selectionStart : -1, had && input ? input.selectionEnd : -1)
    }
    Connections {
        target: screen.model
        function onCaretRequested(subject, position) {
            const field = subject ? screen.subjectField : screen.bodyField
            if (!field || !field.input) return
            field.input.cursorPosition = position
            field.input.forceActiveFocus()
        }
    }

    detailBuilder: Component {
        DetailScreen {
            readonly property SelectionEmailViewModel m: screen.model
            heroTag: m ? m.pageKey : ""
            breadcrumbId: m ? m.pageKey : ""
            title: "E-Mail an Auswahl schicken"
            backgroundImage: "assets/images/background/office.webp"
            backAction: () => screen.popPage()
            primaryActionLabel: m && m.state.isSending ? "Sendet..." : "Senden"
            primaryActionIcon: 0xE163
            primaryAction: m && !m.state.isSending ? (() => screen.send()) : null
            action1Label: "Abbrechen"
            action1Icon: Icons.Close
            action1: () => screen.popPage()
            body: Component {
                Item {
                    id: content
                    readonly property SelectionEmailViewModel m: screen.model
                    readonly property bool wide: screen.screenWidth > 900
                    readonly property real mainWidth: wide ? (width - 16) * 2 / 3 : width
                    width: parent ? parent.width : 0
                    height: wide ? Math.max(left.height, right.height) : left.height + 16 + right.height
                    Column {
                        id: left
                        width: content.mainWidth
                        spacing: 16
                        Section {
                            objectName: "selectionEmailComposer"
                            width: parent.width
                            padding: 16
                            title: "E-Mail schreiben"
                            subtitle: "Nachricht"
                            icon: Icons.Edit
                            Column {
                                width: parent.width
                                spacing: 16
                                Row {
                                    spacing: 8
                                    Repeater {
                                        model: [{ label: "Einfacher Text", html: false }, { label: "HTML", html: true }]
                                        delegate: Rectangle {
                                            id: chip
                                            required property var modelData
                                            readonly property bool selected: content.m !== null && content.m.state.isHtml === modelData.html
                                            objectName: "formatChip_" + (modelData.html ? "html" : "text")
                                            width: chipLabel.implicitWidth + 32
                                            height: 32
                                            radius: 8
                                            color: selected ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.28)
                                                            : ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.08)
                                            border.color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, selected ? 0.8 : 0.4)
                                            TextBodyMedium {
                                                id: chipLabel
                                                anchors.centerIn: parent
                                                text: chip.modelData.label
                                                color: ThemeHelpers.onPrimary
                                                font.bold: chip.selected
                                            }
                                            MouseArea {
                                                anchors.fill: parent
                                                cursorShape: Qt.PointingHandCursor
                                                onClicked: content.m.setFormat(chip.modelData.html)
                                            }
                                        }
                                    }
                                }
                                FieldText {
                                    id: subjectInput
                                    objectName: "selectionEmailSubject"
                                    property bool hadCursor: false
                                    width: parent.width
                                    label: "Betreff"
                                    controller: content.m ? content.m.subject : null
                                    textColor: ThemeHelpers.onPrimary
                                    onInputHasFocusChanged: if (inputHasFocus) { hadCursor = true; content.m.subjectFocused = true }
                                    Component.onCompleted: screen.subjectField = subjectInput
                                }
                                FieldText {
                                    id: bodyInput
                                    objectName: "selectionEmailBody"
                                    property bool hadCursor: false
                                    width: parent.width
                                    label: "E-Mail-Nachricht"
                                    controller: content.m ? content.m.body : null
                                    multiline: true
                                    minLines: 10
                                    maxLines: 100000
                                    hint: content.m && content.m.state.isHtml ? "<div>Dein HTML-Inhalt</div>" : "Text eingeben"
                                    textColor: ThemeHelpers.onPrimary
                                    onInputHasFocusChanged: if (inputHasFocus) { hadCursor = true; content.m.subjectFocused = false }
                                    Component.onCompleted: screen.bodyField = bodyInput
                                }
                            }
                        }
                        EmailPreviewCard {
                            objectName: "selectionEmailPreview"
                            width: parent.width
                            recipientName: "Praxis-Team"
                            recipientEmail: "praxis@beispiel.de"
                            avatarLabel: content.m ? content.m.previewAvatarLabel : ""
                            displayName: content.m ? content.m.previewRecipientTitle : ""
                            addressLine: content.m ? content.m.previewRecipientEmailLine : ""
                            addressMaxLines: 1
                            subject: content.m ? content.m.previewSubject : ""
                            bodyHtml: content.m ? content.m.previewBodyHtml : ""
                            footerHtml: content.m ? content.m.previewFooterHtml : ""
                            dateText: screen.builtAt
                        }
                    }
                    Column {
                        id: right
                        x: content.wide ? left.width + 16 : 0
                        y: content.wide ? 0 : left.height + 16
                        width: content.wide ? content.width - left.width - 16 : content.width
                        spacing: 16
                        Section {
                            objectName: "selectionEmailRecipients"
                            width: parent.width
                            padding: 16
                            title: "Auswahl"
                            subtitle: "Empfänger"
                            icon: 0xE7EF
                            Column {
                                width: parent.width
                                spacing: 6
                                TextBodyLarge {
                                    objectName: "selectionEmailCount"
                                    width: parent.width
                                    wrapMode: Text.WordWrap
                                    font.bold: true
                                    text: (content.m ? content.m.recipientCount : 0) + " Patienten mit E-Mail"
                                    color: ThemeHelpers.onPrimary
                                }
                                Repeater {
                                    model: content.m ? ["Altersgruppe: " + content.m.ageGroupText, "Geschlecht: " + content.m.genderText,
                                                        "Zeitraum: " + content.m.timeRangeText] : []
                                    TextBodyMedium {
                                        required property var modelData
                                        width: parent.width
                                        wrapMode: Text.WordWrap
                                        text: modelData
                                        color: ThemeHelpers.onPrimary
                                    }
                                }
                                TextBodySmall {
                                    width: parent.width
                                    wrapMode: Text.WordWrap
                                    opacity: 0.7
                                    text: "Der Praxis-Footer wird automatisch ergänzt."
                                    color: ThemeHelpers.onPrimary
                                }
                            }
                        }
                        Section {
                            objectName: "selectionEmailPlaceholders"
                            width: parent.width
                            padding: 16
                            title: "Platzhalter"
                            subtitle: "Verfügbare Felder"
                            icon: 0xE8D3
                            Column {
                                width: parent.width
                                spacing: 8
                                TextBodySmall {
                                    width: parent.width
                                    wrapMode: Text.WordWrap
                                    color: ThemeHelpers.onPrimary
                                    text: "Klicke auf einen Platzhalter, um ihn in das aktive Feld einzufügen."
                                }
                                Repeater {
                                    model: content.m ? content.m.placeholders : []
                                    delegate: Row {
                                        id: placeholderRow
                                        required property var modelData
                                        width: parent.width
                                        spacing: 8
                                        Rectangle {
                                            id: keyChip
                                            objectName: "placeholderChip_" + placeholderRow.modelData.key
                                            width: keyText.implicitWidth + 24
                                            height: 32
                                            radius: 8
                                            color: keyArea.containsMouse ? ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.24)
                                                                         : ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.12)
                                            border.color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.4)
                                            TextBodyMedium {
                                                id: keyText
                                                anchors.centerIn: parent
                                                text: placeholderRow.modelData.key
                                                color: ThemeHelpers.onPrimary
                                            }
                                            MouseArea {
                                                id: keyArea
                                                anchors.fill: parent
                                                hoverEnabled: true
                                                cursorShape: Qt.PointingHandCursor
                                                onClicked: screen.insert(placeholderRow.modelData.key)
                                            }
                                        }
                                        TextBodyMedium {
                                            width: parent.width - keyChip.width - 8
                                            anchors.verticalCenter: parent.verticalCenter
                                            wrapMode: Text.WordWrap
                                            text: placeholderRow.modelData.description
                                            color: ThemeHelpers.onPrimary
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
