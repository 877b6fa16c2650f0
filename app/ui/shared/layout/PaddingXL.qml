import QtQuick
import Halvex

Pad { padLeft: 32; padTop: 32; padRight: 32; padBottom: 32 }
