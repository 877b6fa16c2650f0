import QtQuick
import Halvex

// "Präferenzen": therapist gender, salutation, the mail switches, letter dispatch and the anamnesis
// form. Always on the accent background; the controls can be changed only in edit mode and show the
// changes that the next save writes.
Section {
    id: root
    property PatientDetailPage model: null
    readonly property var f: model ? model.form : ({})
    readonly property var p: f.preferences || ({})
    readonly property bool editing: model ? model.editing : false
    readonly property var salutations: [{ value: "office", label: "Praxis-Einstellung" },
                                        { value: "informal", label: "Du" }, { value: "formal", label: "Sie" }]
    function labelOf(options, v) {
        for (const o of options || []) if (o.value === v) return o.label
        return ""
    }
    function live(action) { return root.editing ? action : null }

    title: "Präferenzen"
    icon: 0xE8B8
    darkSurface: true
    padding: 16

    component SwitchRow: Item {
        id: row
        property string label: ""
        property bool value: false
        property var changedAction: null
        width: parent ? parent.width : 0
        height: Math.max(labelText.implicitHeight, toggle.implicitHeight) + 4
        TextBodyMedium {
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

    Column {
        width: parent.width
        spacing: 0
        SwitchRow {
            visible: !root.f.single
            label: "Männlicher Therapeut"
            value: !!root.p.male
            changedAction: root.live(v => root.model.setPreferredTherapistGender(v ? "" : "female"))
        }
        SwitchRow {
            visible: !root.f.single
            label: "Weibliche Therapeutin"
            value: !!root.p.female
            changedAction: root.live(v => root.model.setPreferredTherapistGender(v ? "" : "male"))
        }
        Item { width: 1; height: root.f.single ? 0 : 8 }
        FieldDropDown {
            objectName: "editSalutation"
            width: parent.width
            label: "Anrede"
            onDark: true
            items: root.salutations.map(o => o.value)
            itemLabel: v => root.labelOf(root.salutations, v)
            value: root.p.salutation || "office"
            changedAction: root.live(v => root.model.setSalutation(v || "office"))
        }
        Item { width: 1; height: 8 }
        SwitchRow {
            label: "Geburtstagsgrüße"; value: !!root.p.birthdayGreetings
            changedAction: root.live(v => root.model.setPreference("birthdayGreetings", v))
        }
        SwitchRow {
            label: "Terminerinnerungen"; value: !!root.p.appointmentReminders
            changedAction: root.live(v => root.model.setPreference("appointmentReminders", v))
        }
        SwitchRow {
            label: "Bewertungsanfrage"; value: !!root.p.reviewRequests
            changedAction: root.live(v => root.model.setPreference("reviewRequests", v))
        }
        SwitchRow {
            label: "Folgerezept-Erinnerung"; value: !!root.p.recallEmails
            changedAction: root.live(v => root.model.setPreference("recallEmails", v))
        }
        SwitchRow {
            label: "Newsletter"; value: !!root.p.newsletter
            changedAction: root.live(v => root.model.setPreference("newsletter", v))
        }
        SwitchRow {
            label: "Briefversand"; value: !!root.p.postalDispatch
            changedAction: root.editing && root.p.hasEmail ? (v => root.model.setPreference("postalDispatch", v)) : null
        }
        StatusPill {
            objectName: "noEmailPill"
            visible: !root.p.hasEmail
            label: "Keine E-Mail hinterlegt"
            color: "#C34A36"
            icon: 0xE158
            tooltip: "Dokumente müssen per Brief verschickt werden."
        }
        Item { width: 1; height: 16 }
        FieldDropDown {
            objectName: "editAnamnesisForm"
            width: parent.width
            label: "Anamnesebogen"
            onDark: true
            items: (root.p.forms || []).map(o => o.value)
            itemLabel: v => root.labelOf(root.p.forms, v)
            value: root.p.form !== undefined ? root.p.form : -1
            changedAction: root.live(v => root.model.setAnamnesisForm(v === null || v === undefined ? -1 : v))
        }
    }
}
