import QtQuick
import Halvex

// The layout kit's gallery; the screenshot setup picks the page.
LayoutGallery {
    page: ""
}
