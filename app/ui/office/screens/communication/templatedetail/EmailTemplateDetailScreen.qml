import QtQuick
import Halvex

// The editor of one e-mail template: the body as plain text or HTML (chips switch and convert it),
// placeholder chips that put their key at the caret, and the preview with sample values, the practice's
// name and its stored footer. "Abbrechen" asks before changes are lost; "Speichern" closes on success.
StackedDetailScreen {
    id: screen
    objectName: "emailTemplateDetailScreen"
    property string routeName: "EmailTemplateDetailRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Built from the router's page arguments; tests and pictures give their own.
    property EmailTemplateDetailViewModel model: EmailTemplateDetailViewModel {}
    property Item field: null
    property bool alive: true
    // The time the page was built, for the preview's date line.
    readonly property string builtAt: DateTimeFormatting.formattedDateTime(new Date())
    property real screenWidth: Window.width > 0 ? Window.width : width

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
        cancel()
        return true
    }

    function cancel() {
        model.requestCancel().then(close => { if (close && screen.alive) screen.popPage() })
    }
    function save() {
        model.save().then(saved => { if (saved && screen.alive) screen.popPage() })
    }
    function insert(key) {
        const input = field ? field.input : null
        const start = input ? input.selectionStart : -1
        const end = input ? input.selectionEnd : -1
        const caret = model.insertPlaceholder(key, field && field.hadCursor ? start : -1, field && field.hadCursor ? end : -1)
        if (input) {
            input.cursorPosition = caret
            input.forceActiveFocus()
        }
    }
    function switchFormat(html) {
        const caret = model.setFormat(html)
        if (caret >= 0 && field && field.input) field.input.cursorPosition = caret
    }

    detailBuilder: Component {
        DetailScreen {
            readonly property EmailTemplateDetailViewModel m: screen.model
            heroTag: m ? m.pageId : ""
            breadcrumbId: m ? m.pageId : ""
            title: m ? m.title : ""
            backgroundImage: "assets/images/background/office.webp"
            backAction: () => screen.cancel()
            primaryActionLabel: m && m.state.isSaving ? "Speichert..." : "Speichern"
            primaryActionIcon: Icons.Save
            primaryAction: m && !m.state.isSaving ? (() => screen.save()) : null
            action1Label: "Abbrechen"
            action1Icon: Icons.Close
            action1: () => screen.cancel()
            body: Component {
                Item {
                    id: content
                    readonly property EmailTemplateDetailViewModel m: screen.model
                    readonly property bool wide: screen.screenWidth > 700
                    width: parent ? parent.width : 0
                    height: wide ? Math.max(left.height, placeholders.height) : left.height + 16 + placeholders.height
                    Column {
                        id: left
                        width: content.wide ? (content.width - 16) * 3 / 5 : content.width
                        spacing: 16
                        Section {
                            objectName: "templateText"
                            width: parent.width
                            padding: 16
                            title: "Text"
                            subtitle: "Vorlageninhalt"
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
                                                onClicked: screen.switchFormat(chip.modelData.html)
                                            }
                                        }
                                    }
                                }
                                FieldText {
                                    id: bodyField
                                    objectName: "templateBody"
                                    property bool hadCursor: false
                                    width: parent.width
                                    controller: content.m ? content.m.body : null
                                    multiline: true
                                    minLines: 8
                                    maxLines: 100000
                                    hint: content.m && content.m.state.isHtml ? "<div>Dein HTML-Inhalt</div>" : "Text eingeben"
                                    textColor: ThemeHelpers.onPrimary
                                    onInputHasFocusChanged: if (inputHasFocus) hadCursor = true
                                    Component.onCompleted: screen.field = bodyField
                                }
                            }
                        }
                        EmailPreviewCard {
                            objectName: "templatePreview"
                            width: parent.width
                            recipientName: content.m ? content.m.recipientName : ""
                            recipientEmail: content.m ? content.m.recipientEmail : ""
                            subject: content.m ? content.m.title : ""
                            bodyHtml: content.m ? content.m.previewBodyHtml : ""
                            footerHtml: content.m ? content.m.previewFooterHtml : ""
                            dateText: screen.builtAt
                            addressMaxLines: 2
                        }
                    }
                    Section {
                        id: placeholders
                        objectName: "templatePlaceholders"
                        x: content.wide ? left.width + 16 : 0
                        y: content.wide ? 0 : left.height + 16
                        width: content.wide ? content.width - left.width - 16 : content.width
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
                                text: "Klicke auf einen Platzhalter, um ihn einzufügen."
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
