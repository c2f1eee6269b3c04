import QtQuick
import Veltrisa.App

// An icon of the bundled icon fonts, by name ("home", "close", "content_copy").
Text {
    property string name
    property bool outlined: false
    property real size: 22
    text: name
    color: Theme.ink
    font.family: outlined ? Theme.outlinedIconFamily : Theme.iconFamily
    font.pixelSize: size
    renderType: Text.QtRendering
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    width: size
    height: size
}
