import QtQuick
import Halvex

// The title of a page in the title-large style.
TextTitleLarge {
    onPrimaryContainer: false
}
