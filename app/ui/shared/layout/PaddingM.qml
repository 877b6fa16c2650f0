import QtQuick
import Halvex

Pad { padLeft: 16; padTop: 16; padRight: 16; padBottom: 16 }
