import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// The app's tooltip: white text in the app's font on the dark ink of the theme.
ToolTip {
    id: tip
    delay: 600
    padding: 8
    leftPadding: 10
    rightPadding: 10
    contentItem: Text {
        text: tip.text
        font.family: Theme.fontFamily
        font.pixelSize: 12
        color: "#FFFFFF"
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        radius: 8
        color: Theme.ink
        opacity: 0.92
    }
}
