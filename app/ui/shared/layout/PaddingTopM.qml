import QtQuick
import Halvex

Pad { padLeft: 0; padTop: 16; padRight: 0; padBottom: 0 }
