import QtQuick
import Halvex

// One hand-written e-mail to one patient: subject and message, optionally filled from one of the
// practice's templates, sent through the backend; the page closes itself once the message is out.
DetailScreen {
    id: page
    objectName: "sendMessageScreen"
    property string routeName: "SendMessageRoute"
    property SendMessageViewModel viewModel: null
    readonly property var s: viewModel ? viewModel.state : ({})

    title: s.title || ""
    primaryActionLabel: s.sendLabel || "Nachricht senden"
    primaryActionIcon: FormIcons.Send
    primaryAction: viewModel && !s.sending ? () => page.viewModel.send() : null
    action1Label: s.hasTemplates ? "Vorlage" : ""
    // "article"
    action1Icon: s.hasTemplates ? 0xEF42 : 0
    action1: s.hasTemplates ? () => page.pickTemplate() : null

    // Shows the template dialog and applies the chosen template.
    function pickTemplate() { if (viewModel) viewModel.pickTemplate() }

    Connections {
        target: page.viewModel
        function onCloseRequested() { page.popOnce() }
    }
    Component.onCompleted: if (viewModel) viewModel.attachContext(page)
    onViewModelChanged: if (viewModel) viewModel.attachContext(page)
    Component.onDestruction: if (viewModel) viewModel.dispose()

    body: Component {
        Section {
            objectName: "messageSection"
            title: "Nachricht"
            subtitle: "Manuelle Nachricht"
            icon: Icons.Mail
            Column {
                x: 16
                width: parent.width - 32
                spacing: 8
                FieldText {
                    objectName: "subjectField"
                    width: parent.width
                    label: "Betreff"
                    controller: page.viewModel ? page.viewModel.subject : null
                }
                TextBodySmall {
                    objectName: "messageLabel"
                    text: "Nachricht"
                    color: ThemeHelpers.onPrimary
                }
                FieldText {
                    objectName: "messageField"
                    width: parent.width
                    hint: "Nachricht eingeben..."
                    multiline: true
                    minLines: 8
                    maxLines: 20
                    controller: page.viewModel ? page.viewModel.body : null
                }
                Item { width: 1; height: 8 }
            }
        }
    }
}
