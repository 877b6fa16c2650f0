import QtQuick
import Halvex

// The one-time hint around the rail's help button.
OneTimeHint {
    objectName: "kiHelpHint"
    hintId: "ki_help"
    title: "Deine KI-Hilfe"
    text: "Frag mich alles! Ich kenne die komplette Anwendung — von Terminen über Abrechnung bis zu den Einstellungen und helfe dir Schritt für Schritt."
    icon: 0xE65F
    side: 0
    markSeenWhenShown: true
}
