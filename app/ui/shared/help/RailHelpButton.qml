import QtQuick
import Halvex

// What the navigation rail shows in its help-button slot: the help button inside the AI-help hint.
KiHelpHint {
    HelpButton {
        tooltipColor: ThemeHelpers.secondaryColor
    }
}
