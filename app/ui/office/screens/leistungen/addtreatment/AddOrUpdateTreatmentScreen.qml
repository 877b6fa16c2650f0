import QtQuick
import Halvex

// "Behandlung erstellen" / "Sporttherapie bearbeiten" …: name, short name, duration, the three prices, the
// statutory position number (not for sport therapies) and the switches "Nur Raum" (with room management)
// and "Erstgespräch". Each field checks itself once it was edited; "Speichern" checks all of them and
// closes the page once the entry was stored.
StackedDetailScreen {
    id: screen
    objectName: "addOrUpdateTreatmentScreen"
    property string routeName: "AddOrUpdateTreatmentRoute"
    property string argsText: ""
    property int entryId: 0
    property AppRouter router: null
    // Built from the router's page arguments; tests and pictures give their own.
    property AddTreatmentViewModel model: AddTreatmentViewModel {}
    readonly property var s: model ? model.state : ({})
    // The form's fields, once the page is built.
    property var fields: []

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
        function onCloseRequested() { screen.popPage() }
    }

    // The back arrow and Escape go through the unsaved-changes guard: what was typed is only dropped
    // after asking.
    property bool leaving: false
    function escapeHandled() {
        goBack()
        return true
    }
    function goBack() {
        if (leaving) return
        leaving = true
        Navigation.whenLeavingAllowed(() => screen.popPage())
        Qt.callLater(() => { screen.leaving = false })
    }

    function check(field) {
        field.errorText = screen.model ? screen.model.validationMessage(field.fieldKey, field.text) : ""
        return field.errorText === ""
    }
    function save() {
        let valid = true
        for (const field of screen.fields) valid = screen.check(field) && valid
        if (valid && screen.model) screen.model.save()
    }

    component FormField: FieldText {
        id: field
        property string fieldKey: ""
        width: parent ? parent.width : 0
        textColor: ThemeHelpers.onPrimary
        onEdited: screen.check(field)
    }
    component PriceField: FormField {
        keyboardType: Qt.ImhFormattedNumbersOnly
        inputFormatters: [t => HeilpraktikerPriceInput.filter(t)]
    }
    component SwitchRow: Item {
        id: row
        property string label: ""
        property bool value: false
        property var changedAction: null
        width: parent ? parent.width : 0
        height: Math.max(labelText.implicitHeight, toggle.implicitHeight) + 8
        TextBodyLarge {
            id: labelText
            anchors.left: parent.left
            anchors.right: toggle.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            color: ThemeHelpers.onPrimary
        }
        SwitchDefault {
            id: toggle
            objectName: "switch_" + row.label
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            value: row.value
            onDark: true
            changedAction: row.changedAction
        }
    }

    detailBuilder: Component {
        DetailScreen {
            heroTag: screen.model ? screen.model.heroTag : ""
            title: screen.s.title || ""
            breadcrumbId: screen.s.breadcrumbId || ""
            breadcrumbLabel: screen.s.breadcrumbLabel || ""
            primaryActionLabel: "Speichern"
            primaryActionIcon: Icons.Save
            primaryAction: () => screen.save()
            backAction: () => screen.goBack()
            body: Component {
                Section {
                    objectName: "treatmentForm"
                    width: parent ? parent.width : 0
                    padding: 16
                    Column {
                        id: form
                        width: parent.width
                        spacing: 12
                        Component.onCompleted: screen.fields = [nameField, durationField, priceField, bgPriceField, selfPayField]
                        FormField {
                            id: nameField
                            objectName: "treatmentName"
                            fieldKey: "name"
                            label: screen.s.isSport ? "Name (z. B. Gerätetraining)" : "Name (z. B. Krankengymnastik)"
                            controller: screen.model ? screen.model.name : null
                            autofocus: true
                        }
                        FieldText {
                            objectName: "treatmentShortName"
                            width: parent.width
                            textColor: ThemeHelpers.onPrimary
                            label: screen.s.isSport ? "Kurzname (z. B. KGG)" : "Kurzname (z. B. KG)"
                            controller: screen.model ? screen.model.shortName : null
                        }
                        FormField {
                            id: durationField
                            objectName: "treatmentDuration"
                            fieldKey: "duration"
                            label: "Dauer (in Minuten)"
                            keyboardType: Qt.ImhDigitsOnly
                            inputFormatters: [t => t.replace(/[^0-9]/g, "")]
                            controller: screen.model ? screen.model.duration : null
                        }
                        PriceField {
                            id: priceField
                            objectName: "treatmentPrice"
                            fieldKey: "price"
                            label: "Preis Privat (€)"
                            controller: screen.model ? screen.model.price : null
                        }
                        PriceField {
                            id: bgPriceField
                            objectName: "treatmentBgPrice"
                            fieldKey: "bgPrice"
                            label: "BG-Preis (€) – optional"
                            controller: screen.model ? screen.model.bgPrice : null
                        }
                        PriceField {
                            id: selfPayField
                            objectName: "treatmentSelfPayPrice"
                            fieldKey: "selfPayPrice"
                            label: "Selbstzahler-Preis (€) – optional"
                            controller: screen.model ? screen.model.selfPayPrice : null
                        }
                        FieldText {
                            objectName: "treatmentPositionNumber"
                            visible: !screen.s.isSport
                            width: parent.width
                            textColor: ThemeHelpers.onPrimary
                            label: "Positionsnummer (GKV) – optional"
                            controller: screen.model ? screen.model.positionNumber : null
                        }
                        SwitchRow {
                            objectName: "withoutTherapistRow"
                            visible: !!screen.s.roomManagementEnabled
                            label: "Nur Raum"
                            value: !!screen.s.withoutTherapist
                            changedAction: v => screen.model.updateWithoutTherapist(v)
                        }
                        SwitchRow {
                            objectName: "initialConsultationRow"
                            label: "Erstgespräch"
                            value: !!screen.s.initialConsultation
                            changedAction: v => screen.model.updateInitialConsultation(v)
                        }
                        TextBodySmall {
                            width: parent.width
                            wrapMode: Text.WordWrap
                            color: ThemeHelpers.withAlpha(ThemeHelpers.onPrimary, 0.8)
                            text: "Nur aktivieren, wenn es sich bei dieser Behandlung um das Erstgespräch bzw. die Erstbefundung handelt. Sie hängt dann automatisch einmal pro Rezept oben an der Honorarvereinbarung — unabhängig davon, wie oft sie verordnet wurde."
                        }
                    }
                }
            }
        }
    }
}
