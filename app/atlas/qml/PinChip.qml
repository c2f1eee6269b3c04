import QtQuick
import Veltrisa.App

// One stored pin: a push-pin icon and the pin's label (or its part's name) on a white
// chip; a tap opens the atlas on it.
Rectangle {
    id: chip
    property string text
    signal tapped()

    color: "#FFFFFF"
    radius: 10
    clip: true
    implicitWidth: row.implicitWidth + 10 + 12
    implicitHeight: Math.max(40, row.implicitHeight + 18)
    Accessible.role: Accessible.Button
    Accessible.name: text

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: 10
        spacing: 6
        AppIcon {
            name: "push_pin"
            size: 16
            color: "#1E3A6C"
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "pinChipText"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            color: "#15202B"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: 600
        }
    }
    // The ink of a tap, kept inside the rounded shape.
    Rectangle {
        anchors.fill: parent
        radius: chip.radius
        color: "#15202B"
        opacity: tapArea.pressed ? 0.08 : (tapArea.containsMouse ? 0.03 : 0)
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }
    MouseArea {
        id: tapArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.tapped()
    }
}
