import QtQuick
import Halvex

Pad { padLeft: 4; padTop: 0; padRight: 4; padBottom: 0 }
