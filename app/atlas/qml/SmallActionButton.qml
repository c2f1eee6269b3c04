import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// A light button with rounded corners and a short label.
AbstractButton {
    id: b
    property string label
    signal tapped()
    implicitHeight: 36
    implicitWidth: text.implicitWidth + 28
    Accessible.role: Accessible.Button
    Accessible.name: label
    onClicked: b.tapped()
    background: Rectangle { radius: 10; color: b.pressed ? "#E3E7EE" : "#F1F3F6" }
    contentItem: Text {
        id: text
        text: b.label
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 14
        font.weight: Font.DemiBold
        font.family: Theme.fontFamily
        color: "#15202B"
    }
}
