import QtQuick
import Halvex

// A glyph of the symbol icon font at a fixed size; on-primary unless a colour is given.
Icon {
    color: ThemeHelpers.onPrimary
}
