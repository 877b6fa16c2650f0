import QtQuick
import Halvex

// The questionnaire's anamnesis page: the complaints card and either the practice's form or the
// default questions. "Weiter" / "Fertig" checks the required fields and stores; the back key stays on
// the page, "Abbrechen" asks first.
StackedDetailScreen {
    id: screen
    objectName: "patientAnamneseScreen"
    property string routeName: "PatientAnamneseRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    readonly property bool questionnairePage: true
    property PatientAnamneseViewModel model: PatientAnamneseViewModel {}
    readonly property PatientAnamneseViewModel m: model

    viewModel: model
    function escapeHandled() { return true }

    Component.onCompleted: {
        if (!model) return
        model.attachContext(screen)
        if (router) model.openRoute(router, entryId)
    }
    onModelChanged: if (model) model.attachContext(screen)
    Component.onDestruction: if (model) model.dispose()

    function findByName(item, name) {
        if (!item) return null
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const r = findByName(item.children[i], name)
            if (r) return r
        }
        return null
    }
    // Brings the block into view, 20 % below the top of the visible area.
    function scrollTo(key) {
        const page = screen.page
        if (!page) return
        const flick = page.scrollView
        const target = findByName(flick.contentItem, key)
        if (!target) return
        const y = target.mapToItem(flick.contentItem, 0, 0).y - flick.height * 0.2
        scrollAnimation.to = Math.max(0, Math.min(flick.maxScroll, y))
        scrollAnimation.target = flick
        scrollAnimation.restart()
    }
    // Beside the title while a practice's form is shown.
    Component {
        id: progressTitle
        Item {
            Row {
                anchors.centerIn: parent
                spacing: 24
                TextPageTitle {
                    objectName: "anamneseTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: screen.m ? screen.m.title : ""
                    maxLines: 1
                    wrapMode: Text.NoWrap
                }
                AnamnesisFormProgress {
                    objectName: "anamneseProgress"
                    anchors.verticalCenter: parent.verticalCenter
                    fields: screen.m ? screen.m.fields : []
                    controllers: screen.m ? screen.m.controllers : ({})
                    answers: screen.m ? screen.m.state.customValues : ({})
                }
            }
        }
    }
    NumberAnimation { id: scrollAnimation; property: "contentY"; duration: 300; easing.type: Easing.OutCubic }

    Connections {
        target: screen.model
        function onCloseRequested(result) {
            if (screen.router && screen.router.canPop) screen.router.pop(result)
            else screen.popPage()
        }
        function onScrollRequested(key) { screen.scrollTo(key) }
    }

    detailBuilder: Component {
        DetailScreen {
            title: screen.m ? screen.m.title : ""
            crumbsShown: false
            hideBackButton: true
            showScrollToBottom: true
            backgroundImage: "assets/images/background/office.webp"
            backAction: () => {}
            titleWidget: screen.m && screen.m.usesForm ? progressTitle : null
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
                        objectName: "anamneseBody"
                        width: Math.min(1040, parent.width)
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 16
                        ComplaintsSection {
                            visible: screen.m ? screen.m.state.showComplaints : true
                            width: parent.width
                            entries: screen.m ? screen.m.entries : []
                            descriptions: screen.m ? screen.m.descriptions : []
                            formal: screen.m ? screen.m.formal : false
                            pointAction: (i, p) => screen.m.addBodyPoint(i, p)
                            clearAction: i => screen.m.clearBodyPoints(i)
                            durationAction: (i, d) => screen.m.updateComplaintDuration(i, d)
                            painLevelAction: (i, v) => screen.m.updatePainLevel(i, v)
                            painCharacterAction: (i, c) => screen.m.togglePainCharacter(i, c)
                            operatedAction: (i, v) => screen.m.updateOperated(i, v)
                            deleteAction: i => screen.m.deleteComplaint(i)
                            addAction: () => screen.m.addComplaint()
                        }
                        DynamicAnamnesisSection {
                            visible: screen.m ? screen.m.usesForm : false
                            width: parent.width
                            title: screen.m ? screen.m.state.formName : ""
                            fields: screen.m ? screen.m.fields : []
                            controllers: screen.m ? screen.m.controllers : ({})
                            answers: screen.m ? screen.m.state.customValues : ({})
                            changeAction: (id, v) => screen.m.updateCustomValue(id, v)
                            missingIds: screen.m ? screen.m.state.missingCustomFieldIds : []
                            keys: screen.m ? screen.m.keys : ({})
                        }
                        Section {
                            objectName: "previousConditionsSection"
                            visible: screen.m ? !screen.m.usesForm : false
                            width: parent.width
                            title: "Vorerkrankungen"
                            subtitle: "Mehrfachauswahl möglich"
                            icon: 0xE548
                            color: "white"
                            padding: 16
                            Column {
                                width: parent.width
                                spacing: 12
                                ChipsRow {
                                    objectName: "conditionChips"
                                    width: parent.width
                                    label: "Vorerkrankungen"
                                    options: screen.m ? screen.m.conditionChoices : []
                                    selected: screen.m ? screen.m.state.conditions : []
                                    toggleAction: text => screen.m.toggleCondition(text)
                                }
                                FieldText {
                                    objectName: "otherConditions"
                                    width: parent.width
                                    label: "Sonstiges (optional)"
                                    hint: "Hinzufügen"
                                    controller: screen.m ? screen.m.otherConditions : null
                                }
                                FieldText {
                                    objectName: "medications"
                                    width: parent.width
                                    label: "Medikamente (optional)"
                                    hint: "Hinzufügen"
                                    controller: screen.m ? screen.m.medications : null
                                }
                            }
                        }
                        Section {
                            objectName: "professionSection"
                            visible: screen.m ? !screen.m.usesForm : false
                            width: parent.width
                            title: "Beruf & Lebensweise"
                            icon: 0xE8F9
                            color: "white"
                            padding: 16
                            Column {
                                width: parent.width
                                spacing: 12
                                FieldText {
                                    objectName: "occupation"
                                    width: parent.width
                                    label: "Beruf"
                                    hint: "Hinzufügen"
                                    controller: screen.m ? screen.m.occupation : null
                                }
                                FieldDropDown {
                                    objectName: "activityLevel"
                                    width: parent.width
                                    label: "Überwiegende Tätigkeit"
                                    items: screen.m ? screen.m.activityChoices : []
                                    itemLabel: v => v === null || v === undefined || v === "" ? "Bitte auswählen" : String(v)
                                    // "" shows the prompt.
                                    value: screen.m ? screen.m.state.activityLevel : ""
                                    changedAction: v => screen.m.updateActivityLevel(v)
                                }
                                FieldText {
                                    objectName: "sport"
                                    width: parent.width
                                    label: "Sport / Freizeitaktivitäten (optional)"
                                    hint: "Hinzufügen"
                                    controller: screen.m ? screen.m.sport : null
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
