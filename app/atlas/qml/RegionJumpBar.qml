import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// The column of the six region jumps; the current region in the accent colour.
Rectangle {
    id: bar
    property int selected: -1
    readonly property var names: ["head", "chest", "abdomen", "pelvis", "knee", "foot"]
    readonly property var labels: [L10n.regionHead, L10n.regionChest, L10n.regionAbdomen, L10n.regionPelvis, L10n.regionKnee, L10n.regionFoot]
    signal pick(int index)
    radius: 14
    color: "#E6FFFFFF"
    implicitWidth: Math.min(78, column.implicitWidth)
    implicitHeight: column.implicitHeight + 8
    Accessible.role: Accessible.Grouping
    Accessible.name: L10n.atlasJumpToBodyRegion
    Column {
        id: column
        y: 4
        width: bar.width
        Repeater {
            model: 6
            delegate: AbstractButton {
                id: jump
                required property int index
                objectName: "jump_" + bar.names[index]
                width: column.width
                implicitWidth: jumpText.implicitWidth + 18
                implicitHeight: jumpText.implicitHeight + 12
                Accessible.role: Accessible.Button
                Accessible.name: bar.labels[index]
                Accessible.selected: index === bar.selected
                onClicked: bar.pick(index)
                background: Rectangle { radius: 12; color: jump.pressed ? "#1F1E3A6C" : "transparent" }
                contentItem: Text {
                    id: jumpText
                    text: bar.labels[jump.index]
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    font.pixelSize: 11
                    font.family: Theme.fontFamily
                    font.weight: jump.index === bar.selected ? Font.ExtraBold : Font.DemiBold
                    color: jump.index === bar.selected ? "#1E3A6C" : "#4A535E"
                }
            }
        }
    }
}
