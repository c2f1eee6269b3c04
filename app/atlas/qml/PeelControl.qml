import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// Four segments for the peel level: nothing peeled to all muscle layers peeled away.
Rectangle {
    id: control
    property int level: 0
    readonly property var names: [L10n.layerSuperficial, L10n.layerMiddle, L10n.layerDeep, L10n.layerSkeleton]
    signal chosen(int level)
    implicitHeight: 40
    radius: 13
    color: "#ECE8E0"
    Row {
        x: 3
        y: 3
        width: control.width - 6
        height: control.height - 6
        Repeater {
            model: 4
            delegate: AbstractButton {
                id: seg
                required property int index
                objectName: "peel_" + index
                width: parent.width / 4
                height: parent.height
                Accessible.role: Accessible.Button
                Accessible.name: L10n.layerLabel(control.names[index])
                Accessible.selected: control.level === index
                onClicked: control.chosen(index)
                background: Rectangle { radius: 10; color: control.level === seg.index ? "#15202B" : "transparent" }
                contentItem: Text {
                    text: control.names[seg.index]
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    font.family: Theme.fontFamily
                    color: control.level === seg.index ? "white" : "#15202B"
                }
            }
        }
    }
}
