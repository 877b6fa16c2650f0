import QtQuick
import Halvex

// The approval of one held mail: who gets it and since when it waits, the note on dropped past
// appointments, subject and text to adjust (a dunning notice only to send or discard), and the preview
// that follows every keystroke. "Senden" and "Verwerfen" close the page when they succeed; a mail whose
// appointments all lie in the past is discarded right after the first frame and the page closes.
StackedDetailScreen {
    id: screen
    objectName: "pendingAppointmentMailScreen"
    property string routeName: "PendingAppointmentMailRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Built from the router's page arguments; tests and pictures give their own.
    property PendingAppointmentMailViewModel model: PendingAppointmentMailViewModel {}
    // Cleared when the page goes: answers arriving later do nothing.
    property bool alive: true
    readonly property bool busy: !!model && (model.state.isSending || model.state.isDiscarding)

    viewModel: model
    Component.onCompleted: {
        if (!model) return
        model.attachContext(screen)
        if (router) model.openRoute(router, entryId)
        startOutdatedDiscard()
    }
    onModelChanged: {
        if (!model) return
        model.attachContext(screen)
        startOutdatedDiscard()
    }
    Component.onDestruction: {
        alive = false
        if (model) model.dispose()
    }

    function startOutdatedDiscard() {
        if (!model || !model.needsOutdatedDiscard) return
        Qt.callLater(() => {
            if (!screen.alive || !screen.model) return
            screen.model.discardOutdatedOnce().then(() => { if (screen.alive) screen.popPage() })
        })
    }
    function send() {
        model.sendMail().then(sent => { if (sent && screen.alive) screen.popPage() })
    }
    function confirmDiscard() {
        DialogHost.showDialog("DialogAlert", {
            title: "Nachricht verwerfen?",
            message: "Der Patient bekommt diese E-Mail dann nicht. Die Nachricht bleibt als „verworfen\" im E-Mail-Verlauf sichtbar.",
            maximumWidth: 380,
            cancelLabel: "Abbrechen",
            confirmLabel: "Verwerfen",
            confirmIcon: Icons.Delete
        }).then(answer => {
            if (answer !== true || !screen.alive) return
            screen.model.discardMail().then(done => { if (done && screen.alive) screen.popPage() })
        })
    }

    detailBuilder: Component {
        DetailScreen {
            readonly property PendingAppointmentMailViewModel m: screen.model
            heroTag: m ? m.pageId : ""
            breadcrumbId: m ? m.pageId : ""
            title: m ? m.kindLabel : ""
            backgroundImage: "assets/images/background/office.webp"
            primaryActionLabel: m && m.state.isSending ? "Sendet..." : "Senden"
            primaryActionIcon: 0xE163
            primaryAction: m && m.canSend ? (() => screen.send()) : null
            primaryActionHint: m && !m.canSend && !m.state.isSending ? "Betreff und Text dürfen nicht leer sein." : ""
            action1Label: "Verwerfen"
            action1Icon: Icons.Delete
            action1: screen.busy ? null : (() => screen.confirmDiscard())
            body: Component {
                Column {
                    id: content
                    readonly property PendingAppointmentMailViewModel m: screen.model
                    width: parent ? parent.width : 0
                    spacing: 16
                    Section {
                        objectName: "pendingMailMessage"
                        width: content.width
                        padding: 16
                        title: "Nachricht"
                        subtitle: content.m && content.m.isEditable ? "Vor dem Senden anpassen" : "Nicht bearbeitbar"
                        icon: content.m && content.m.isEditable ? Icons.Edit : Icons.Lock
                        Column {
                            width: parent.width
                            spacing: 8
                            TextBodySmall {
                                objectName: "pendingMailInfo"
                                width: parent.width
                                wrapMode: Text.WordWrap
                                color: ThemeHelpers.onPrimary
                                text: content.m ? content.m.infoLine : ""
                            }
                            TextBodyMedium {
                                objectName: "pendingMailRemoved"
                                visible: text !== ""
                                width: parent.width
                                wrapMode: Text.WordWrap
                                color: ThemeHelpers.onPrimary
                                text: content.m ? content.m.removedNote : ""
                            }
                            FieldText {
                                objectName: "pendingMailSubject"
                                visible: content.m !== null && content.m.isEditable
                                width: parent.width
                                label: "Betreff"
                                textColor: ThemeHelpers.onPrimary
                                controller: content.m ? content.m.subject : null
                            }
                            FieldText {
                                objectName: "pendingMailBody"
                                visible: content.m !== null && content.m.isEditable
                                width: parent.width
                                label: "Text"
                                multiline: true
                                minLines: 8
                                maxLines: 40
                                textColor: ThemeHelpers.onPrimary
                                controller: content.m ? content.m.body : null
                            }
                            TextBodyMedium {
                                objectName: "pendingMailDunningNote"
                                visible: content.m !== null && !content.m.isEditable
                                width: parent.width
                                wrapMode: Text.WordWrap
                                color: ThemeHelpers.onPrimary
                                text: "Der Text dieser Mahnung steht im Mahnungs-PDF. Das PDF entsteht erst beim Senden aus dem aktuellen Stand der Rechnung — deshalb lässt sich hier nichts ändern. Sie können die Mahnung senden oder verwerfen."
                            }
                        }
                    }
                    EmailPreviewCard {
                        objectName: "pendingMailPreview"
                        width: content.width
                        recipientName: content.m ? content.m.patientName : ""
                        recipientEmail: content.m ? content.m.recipientEmail : ""
                        subject: content.m ? content.m.subject.text : ""
                        bodyHtml: content.m ? content.m.previewHtml : ""
                        footerHtml: content.m ? content.m.footerHtml : ""
                    }
                }
            }
        }
    }
}
