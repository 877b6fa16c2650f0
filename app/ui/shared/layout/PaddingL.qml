import QtQuick
import Halvex

Pad { padLeft: 24; padTop: 24; padRight: 24; padBottom: 24 }
