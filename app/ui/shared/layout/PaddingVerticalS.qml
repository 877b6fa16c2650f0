import QtQuick
import Halvex

Pad { padLeft: 0; padTop: 8; padRight: 0; padBottom: 8 }
