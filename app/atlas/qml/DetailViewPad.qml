import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// The close-up view pad: front at the top, back at the bottom, the model's right side on
// the left edge and its left side on the right edge (as seen from the front); the centre
// resets the view.
Rectangle {
    id: pad
    property int current: 0  // anterior, posterior, left, right
    signal choose(int direction)
    signal reset()
    width: 76
    height: 76
    radius: 38
    color: "#E6FFFFFF"

    component DirButton: AbstractButton {
        id: b
        property int value
        property string shortText
        property string longText
        width: 34
        height: 20
        Accessible.role: Accessible.Button
        Accessible.name: longText
        Accessible.selected: pad.current === value
        ToolTip.visible: hovered
        ToolTip.text: longText
        ToolTip.delay: 600
        hoverEnabled: true
        onClicked: pad.choose(value)
        background: Rectangle { radius: 8; color: b.pressed ? "#1F1E3A6C" : "transparent" }
        contentItem: Text {
            text: b.shortText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 11
            font.weight: Font.Bold
            font.family: Theme.fontFamily
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 7
            color: pad.current === b.value ? "#1E3A6C" : "#8A929C"
        }
    }
    DirButton { objectName: "detail_view_anterior"; value: 0; anchors.horizontalCenter: parent.horizontalCenter; y: 3
                shortText: L10n.atlasAntLabel; longText: L10n.atlasFrontView }
    DirButton { objectName: "detail_view_posterior"; value: 1; anchors.horizontalCenter: parent.horizontalCenter; y: pad.height - height - 3
                shortText: L10n.atlasPostLabel; longText: L10n.atlasBackView }
    DirButton { objectName: "detail_view_right"; value: 3; anchors.verticalCenter: parent.verticalCenter; x: 1; width: 22
                shortText: L10n.atlasSideLetterRight; longText: L10n.atlasRightSideView }
    DirButton { objectName: "detail_view_left"; value: 2; anchors.verticalCenter: parent.verticalCenter; x: pad.width - width - 1; width: 22
                shortText: L10n.atlasSideLetterLeft; longText: L10n.atlasLeftSideView }
    AbstractButton {
        id: centre
        objectName: "detail_view_reset"
        anchors.centerIn: parent
        width: 30
        height: 30
        Accessible.role: Accessible.Button
        Accessible.name: L10n.atlasResetView
        ToolTip.visible: hovered
        ToolTip.text: L10n.atlasResetView
        ToolTip.delay: 600
        hoverEnabled: true
        onClicked: pad.reset()
        background: Rectangle { radius: 15; color: centre.pressed ? "#1F1E3A6C" : "transparent" }
        contentItem: Item { LogoMark { anchors.centerIn: parent; size: 20 } }
    }
}
