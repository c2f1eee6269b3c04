import QtQuick
import Veltrisa.App

// The mark over a short title.
Column {
    property string title
    spacing: 12
    LogoMark { anchors.horizontalCenter: parent.horizontalCenter; size: 44 }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: parent.title.length > 0 ? parent.title : "Veltrisa"
        color: "#4A535E"
        font.family: Theme.fontFamily
        font.pixelSize: 15
        horizontalAlignment: Text.AlignHCenter
    }
}
