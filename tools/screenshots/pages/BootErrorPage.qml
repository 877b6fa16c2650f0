import QtQuick
import Halvex

BootErrorApp {
    errorText: "Der lokale Datenspeicher konnte nicht geöffnet werden: database disk image is malformed (SQLITE_CORRUPT). Weitere Details wurden an den Support übermittelt."
}
