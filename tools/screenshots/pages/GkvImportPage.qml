import QtQuick
import Halvex

// The GKV master-data import screen over the whole window; the fixture gives its import service.
Item {
    GkvStammdatenImportScreen { anchors.fill: parent }
    DialogLayer {}
}
