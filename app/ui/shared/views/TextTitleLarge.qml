import QtQuick
import Halvex

ThemedText {
    textStyle: ThemeHelpers.titleLarge
}
