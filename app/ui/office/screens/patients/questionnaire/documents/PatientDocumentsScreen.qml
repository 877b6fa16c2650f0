import QtQuick
import Halvex

// The documents the patient signs in the questionnaire: one card per document still to sign, read to
// the end before the signature field unlocks, the place and one signature for all of them. "Fertig" /
// "Weiter" saves and goes on; with nothing left to sign the page goes on by itself. "Abbrechen" asks
// first; Escape closes without a value, which the questionnaire counts as a cancel.
StackedDetailScreen {
    id: screen
    objectName: "patientDocumentsScreen"
    property string routeName: "PatientDocumentsRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Toasts of this page still show in questionnaire mode.
    readonly property bool questionnairePage: true
    // Built from the router's page arguments; tests and pictures give their own.
    property PatientDocumentsViewModel model: PatientDocumentsViewModel {}
    readonly property PatientDocumentsViewModel m: model

    viewModel: model

    Component.onCompleted: {
        if (!model) return
        model.attachContext(screen)
        if (router) model.openRoute(router, entryId)
    }
    onModelChanged: if (model) model.attachContext(screen)
    Component.onDestruction: if (model) model.dispose()

    Connections {
        target: screen.model
        function onCloseRequested(result) {
            if (screen.router && screen.router.canPop) screen.router.pop(result)
            else screen.popPage()
        }
        function onChanged() { screen.scheduleAutoContinue() }
    }
    onMChanged: scheduleAutoContinue()

    // With everything signed the page runs its main button once, after the frame that shows it.
    property bool autoContinuePending: false
    function scheduleAutoContinue() {
        if (!m || autoContinuePending || !m.allDocsAlreadySigned) return
        if (!m.takeAutoContinue()) return
        autoContinuePending = true
        if (!screen.Window.window) Qt.callLater(screen.runAutoContinue)
    }
    function runAutoContinue() {
        if (!autoContinuePending) return
        autoContinuePending = false
        if (m && !m.disposed) m.pressMain()
    }
    Connections {
        target: screen.Window.window
        enabled: screen.autoContinuePending
        function onFrameSwapped() { screen.runAutoContinue() }
    }

    detailBuilder: Component {
        DetailScreen {
            title: screen.m ? screen.m.title : ""
            crumbsShown: false
            hideBackButton: true
            rawBody: true
            scrollable: false
            backgroundImage: "assets/images/background/office.webp"
            backAction: () => screen.m.pressCancel()
            primaryActionLabel: screen.m ? screen.m.mainLabel : ""
            primaryActionIcon: screen.m && screen.m.mainLabel === "Fertig" ? Icons.Check : Icons.ChevronRight
            primaryAction: screen.m && screen.m.mainEnabled ? (() => screen.m.pressMain()) : null
            primaryActionHint: screen.m && !screen.m.mainEnabled ? screen.m.hint : ""
            action1Label: "Abbrechen"
            action1Icon: Icons.Close
            action1: () => screen.m.pressCancel()
            bottomLeading: Component {
                TextBodySmall {
                    objectName: "documentsHint"
                    width: Math.min(360, screen.width * 0.35)
                    wrapMode: Text.WordWrap
                    color: ThemeHelpers.onPrimary
                    text: screen.m ? screen.m.hint : ""
                }
            }
            body: Component {
                Item {
                    id: body
                    objectName: "documentsBody"
                    readonly property PatientDocumentsViewModel m: screen.m

                    ProgressRing {
                        objectName: "documentsProgress"
                        visible: body.m !== null && body.m.allDocsAlreadySigned
                        anchors.centerIn: parent
                    }

                    ReadToEndListView {
                        id: list
                        objectName: "documentsList"
                        visible: body.m !== null && !body.m.allDocsAlreadySigned
                        anchors.fill: parent
                        padLeft: 16
                        padRight: 16
                        padTop: 98
                        // Room for the floating signature card under the last line, so that the end of
                        // the documents (which unlocks the card) is read clear of it.
                        padBottom: body.compact ? 96 : Math.max(400, floatingSignature.height + floatingSignature.anchors.bottomMargin + 24)
                        onReported: read => body.m.setDocumentsRead(read)

                        Column {
                            width: parent ? parent.width : 0
                            spacing: 16
                            Repeater {
                                model: body.m ? body.m.pagesToSign : []
                                delegate: Item {
                                    id: card
                                    required property var modelData
                                    width: parent ? parent.width : 0
                                    height: section.height
                                    Section {
                                        id: section
                                        objectName: "documentCard_" + card.modelData.type
                                        width: Math.min(1040, card.width)
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        title: card.modelData.label
                                        icon: 0xE873
                                        padding: 16
                                        Loader {
                                            width: parent.width
                                            sourceComponent: card.modelData.type === "honorarvereinbarung" ? feePaper : practicePaper
                                        }
                                        Component {
                                            id: practicePaper
                                            PracticeDocumentPaper {
                                                objectName: "paper_" + card.modelData.type
                                                kind: card.modelData.type
                                                text: card.modelData.text
                                                place: body.m ? body.m.state.place : ""
                                                signature: body.m ? body.m.signatureDataUrl : ""
                                                formal: body.m ? body.m.formal : true
                                            }
                                        }
                                        Component {
                                            id: feePaper
                                            FeeAgreementPaper {
                                                objectName: "paper_honorarvereinbarung"
                                                rows: body.m ? body.m.feeAgreementRows : []
                                                place: body.m ? body.m.state.place : ""
                                                signature: body.m ? body.m.signatureDataUrl : ""
                                                formal: body.m ? body.m.formal : true
                                            }
                                        }
                                    }
                                }
                            }
                            Loader {
                                active: body.compact
                                width: Math.min(720, parent.width)
                                anchors.horizontalCenter: parent.horizontalCenter
                                sourceComponent: signatureComponent
                            }
                        }
                    }

                    // Floating over the list; on a low window at the end of the list instead, so
                    // that the documents keep the room to be read.
                    Loader {
                        id: floatingSignature
                        active: list.visible && !body.compact
                        width: Math.min(720, body.width - 32)
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 80
                        sourceComponent: signatureComponent
                    }
                    readonly property bool compact: height < 760
                    Component {
                        id: signatureComponent
                        SignatureSection {
                            signedAction: png => body.m.sign(png)
                            clearAction: () => body.m.clearSignature()
                            signatureImage: body.m ? body.m.signatureDataUrl : ""
                            locked: body.m ? !body.m.state.documentsRead : true
                            place: body.m ? body.m.state.place : ""
                            placeChangedAction: text => body.m.setPlace(text)
                            status: body.m ? body.m.fieldStatus : "idle"
                            formal: body.m ? body.m.formal : false
                        }
                    }
                }
            }
        }
    }
}
