import QtQuick
import Halvex

ThemedText {
    textStyle: ThemeHelpers.displayMedium
}
