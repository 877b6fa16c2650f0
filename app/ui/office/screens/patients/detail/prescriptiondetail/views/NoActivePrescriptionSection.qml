import QtQuick
import Halvex

// "Kein aktives Rezept": above the new prescription written for an appointment booking.
Section {
    id: root
    property string patientName: ""

    title: "Kein aktives Rezept"
    subtitle: "Rezept erstellen"
    icon: Icons.Info
    padding: 16

    TextBodyLarge {
        width: parent.width
        wrapMode: Text.WordWrap
        color: ThemeHelpers.onPrimary
        text: root.patientName + " hat kein aktives Rezept, ein neues Rezept wird angelegt. Du musst dafür nur die Anzahl der Termine eingeben — die anderen Daten können gescannt werden, wenn der Patient sein Rezept mitbringt. Alternativ kannst du auch einen Termin ohne Rezept erstellen."
    }
}
