import QtQuick
import Halvex

// The one-time hint around the rail's messages item; the rail enables it when a held mail was
// triggered by the user and its count of held mails is above 0.
OneTimeHint {
    objectName: "heldMailsHint"
    hintId: "held_mails_intro"
    title: "Terminpläne zum Versand"
    text: "Hier warten die Terminpläne deiner Patienten auf den Versand. Termin-Mails gehen nicht sofort raus — unter Nachrichten › Freigabe prüfst du sie, passt sie an und schickst sie ab."
    icon: 0xEA0A
    side: 0
    markSeenWhenShown: true
}
