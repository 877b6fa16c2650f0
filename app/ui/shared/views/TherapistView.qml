import QtQuick
import Halvex

// A therapist's pill: the formatted name in the therapist's colour; nothing without a therapist.
// `therapist` is a therapist choice (SelectionRules.therapist, TherapistChoice::listOf) or null.
Item {
    id: root
    property var therapist: null
    readonly property var view: SelectionRules.therapistView(therapist)

    visible: !view.empty
    implicitWidth: view.empty ? 0 : pill.implicitWidth
    implicitHeight: view.empty ? 0 : pill.implicitHeight

    StatusPill {
        id: pill
        objectName: "therapistPill"
        visible: !root.view.empty
        label: root.view.label
        color: root.view.color
    }
}
