import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// One tool of the tools sheet: dark when active, greyed with its reason when unavailable.
AbstractButton {
    id: tile
    property string iconName
    property string label
    property string note
    property bool active: false
    readonly property color contentColor: active ? "white" : (enabled ? "#15202B" : "#4A535E")
    implicitHeight: Math.max(76, column.implicitHeight + 18)
    Accessible.role: Accessible.Button
    Accessible.name: note.length > 0 ? label + ", " + note : label
    Accessible.selected: active
    background: Rectangle {
        radius: 14
        color: tile.active ? "#15202B" : (tile.pressed ? "#E0DCD3" : "#ECE8E0")
        border.width: tile.visualFocus ? 2 : 0
        border.color: Theme.accent
    }
    contentItem: Item {
        Column {
            id: column
            x: 10
            y: 10
            width: tile.width - 18
            spacing: 8
            AppIcon { name: tile.iconName; size: 20; color: tile.contentColor }
            Text {
                width: parent.width
                text: tile.label
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 13
                font.weight: Font.Bold
                font.family: Theme.fontFamily
                color: tile.contentColor
            }
            Text {
                visible: tile.note.length > 0
                width: parent.width
                text: tile.note
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.pixelSize: 12
                font.family: Theme.fontFamily
                color: "#4A535E"
            }
        }
    }
}
