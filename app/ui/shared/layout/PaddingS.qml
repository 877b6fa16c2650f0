import QtQuick
import Halvex

Pad { padLeft: 8; padTop: 8; padRight: 8; padBottom: 8 }
