import QtQuick
import Halvex

Pad { padLeft: 16; padTop: 0; padRight: 0; padBottom: 0 }
