import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// The region jump at the right edge: a small button that opens the bar of six regions;
// it folds up again after every jump.
Item {
    id: control
    property int selected: -1
    property bool expanded: false
    signal jump(int index)
    implicitWidth: expanded ? bar.implicitWidth : openButton.implicitWidth
    implicitHeight: expanded ? bar.implicitHeight : openButton.implicitHeight
    width: implicitWidth
    height: implicitHeight
    clip: true
    Behavior on implicitWidth { NumberAnimation { duration: 180 } }
    Behavior on implicitHeight { NumberAnimation { duration: 180 } }

    AbstractButton {
        id: openButton
        objectName: "jump_open"
        visible: !control.expanded
        anchors.right: parent.right
        implicitWidth: openRow.implicitWidth + 10 + 8
        implicitHeight: openRow.implicitHeight + 14
        Accessible.role: Accessible.Button
        Accessible.name: L10n.atlasJumpToBodyRegion
        onClicked: control.expanded = true
        background: Rectangle { radius: 14; color: openButton.pressed ? "#FFEFEDE8" : "#E6FFFFFF" }
        contentItem: Item {
            Row {
                id: openRow
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.viewerJumpTo
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    font.family: Theme.fontFamily
                    color: "#4A535E"
                }
                AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "expand_more"; size: 15; color: "#4A535E" }
            }
        }
    }
    RegionJumpBar {
        id: bar
        visible: control.expanded
        anchors.right: parent.right
        width: implicitWidth
        height: implicitHeight
        selected: control.selected
        onPick: (i) => { control.expanded = false; control.jump(i) }
    }
}
