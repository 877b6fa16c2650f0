import QtQuick
import Halvex

Pad { padLeft: 8; padTop: 0; padRight: 8; padBottom: 0 }
