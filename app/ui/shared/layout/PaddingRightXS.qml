import QtQuick
import Halvex

Pad { padLeft: 0; padTop: 0; padRight: 4; padBottom: 0 }
