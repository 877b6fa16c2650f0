import QtQuick
import Halvex

// The questionnaire's master-data page: the patient page's master-data cards in edit mode and the
// optional recommendation. "Weiter" opens the anamnesis first; "Fertig" / the return of the anamnesis
// stores the proposal. The back key stays on the page; "Abbrechen" asks first.
StackedDetailScreen {
    id: screen
    objectName: "patientQuestionnaireScreen"
    property string routeName: "PatientQuestionnaireRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    readonly property bool questionnairePage: true
    property PatientQuestionnaireViewModel model: PatientQuestionnaireViewModel {}
    readonly property PatientQuestionnaireViewModel m: model

    viewModel: model
    function escapeHandled() { return true }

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
    }

    detailBuilder: Component {
        DetailScreen {
            title: screen.m ? screen.m.title : ""
            crumbsShown: false
            hideBackButton: true
            backgroundImage: "assets/images/background/office.webp"
            backAction: () => {}
            primaryActionLabel: screen.m ? screen.m.mainLabel : ""
            primaryActionIcon: screen.m && screen.m.mainLabel === "Fertig" ? Icons.Check : Icons.ChevronRight
            primaryAction: screen.m && !screen.m.saving ? (() => screen.m.pressMain()) : null
            action1Label: "Abbrechen"
            action1Icon: Icons.Close
            action1: () => screen.m.pressCancel()
            body: Component {
                Item {
                    height: content.implicitHeight
                    Column {
                        id: content
                        objectName: "questionnaireBody"
                        width: Math.min(1040, parent.width)
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 16
                        PersonSection { objectName: "personSection"; width: parent.width; model: screen.m }
                        AddressSection { objectName: "addressSection"; width: parent.width; model: screen.m }
                        AppointmentSection { objectName: "appointmentSection"; width: parent.width; model: screen.m }
                        AdditionalSection { objectName: "additionalSection"; width: parent.width; model: screen.m }
                        Section {
                            objectName: "referralSection"
                            width: parent.width
                            title: "Empfehlung"
                            subtitle: "Optional"
                            darkSurface: false
                            icon: 0xE7FE
                            padding: 16
                            Column {
                                width: parent.width
                                spacing: 8
                                TextBodyMedium {
                                    width: parent.width
                                    wrapMode: Text.WordWrap
                                    text: "Schmerzen im Familien- oder Freundeskreis? Wir kuemmern uns gerne darum — einfach die Kontaktdaten hinterlassen."
                                    color: ThemeHelpers.onPrimaryContainer
                                }
                                FieldText {
                                    objectName: "referralName"
                                    width: parent.width
                                    label: "Name, Vorname"
                                    hint: "Hinzufügen"
                                    controller: screen.m ? screen.m.referralName : null
                                    onPrimaryContainerStyle: true
                                    textColor: ThemeHelpers.onPrimaryContainer
                                }
                                FieldText {
                                    objectName: "referralPhone"
                                    width: parent.width
                                    label: "Telefon"
                                    hint: "Hinzufügen"
                                    isPhone: true
                                    checksWhenTouched: true
                                    controller: screen.m ? screen.m.referralPhone : null
                                    onPrimaryContainerStyle: true
                                    textColor: ThemeHelpers.onPrimaryContainer
                                }
                                FieldText {
                                    objectName: "referralEmail"
                                    width: parent.width
                                    label: "E-Mail"
                                    hint: "Hinzufügen"
                                    isEmail: true
                                    checksWhenTouched: true
                                    controller: screen.m ? screen.m.referralEmail : null
                                    onPrimaryContainerStyle: true
                                    textColor: ThemeHelpers.onPrimaryContainer
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
