import QtQuick
import Veltrisa.App

// A rounded chip with a check mark while selected.
Rectangle {
    id: chip
    property string label
    property bool selected: false
    signal tapped()
    implicitHeight: 44
    implicitWidth: chipRow.implicitWidth + 28
    radius: 22
    color: selected ? Theme.indigo : Theme.white
    border.width: 1
    border.color: selected ? Theme.indigo : Theme.outline
    Behavior on color { ColorAnimation { duration: 200 } }
    Accessible.role: Accessible.CheckBox
    Accessible.name: label
    Accessible.checked: selected
    Row {
        id: chipRow
        anchors.centerIn: parent
        spacing: 6
        AppIcon { visible: chip.selected; name: "check"; size: 18; color: Theme.white; anchors.verticalCenter: parent.verticalCenter }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            font.family: Theme.fontFamily; font.pixelSize: 15; font.weight: 600
            color: chip.selected ? Theme.white : Theme.ink
        }
    }
    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: chip.tapped() }
}
