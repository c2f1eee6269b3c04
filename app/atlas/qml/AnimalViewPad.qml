import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// The round pad of the animal views: dorsal on top, cranial below, left and right at the
// sides; its centre resets the camera.
Rectangle {
    id: pad
    property int current: 0  // left, right, cranial, dorsal
    signal choose(int view)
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
        width: 30
        height: 22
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
            color: pad.current === b.value ? "#1E3A6C" : "#4A535E"
        }
    }

    DirButton {
        objectName: "animalView_dorsal"
        value: 3
        anchors.horizontalCenter: parent.horizontalCenter
        y: 2
        shortText: L10n.animalViewDorsalShort
        longText: L10n.animalViewFromAbove
    }
    DirButton {
        objectName: "animalView_cranial"
        value: 2
        anchors.horizontalCenter: parent.horizontalCenter
        y: pad.height - height - 2
        shortText: L10n.animalViewCranialShort
        longText: L10n.animalViewFromFront
    }
    DirButton {
        objectName: "animalView_left"
        value: 0
        anchors.verticalCenter: parent.verticalCenter
        x: 1
        width: 22
        shortText: L10n.atlasSideLetterLeft
        longText: L10n.atlasLeftSideView
    }
    DirButton {
        objectName: "animalView_right"
        value: 1
        anchors.verticalCenter: parent.verticalCenter
        x: pad.width - width - 1
        width: 22
        shortText: L10n.atlasSideLetterRight
        longText: L10n.atlasRightSideView
    }
    AbstractButton {
        id: centre
        objectName: "animalView_reset"
        anchors.centerIn: parent
        width: 32
        height: 32
        Accessible.role: Accessible.Button
        Accessible.name: L10n.atlasResetView
        ToolTip.visible: hovered
        ToolTip.text: L10n.atlasResetView
        ToolTip.delay: 600
        hoverEnabled: true
        onClicked: pad.reset()
        background: Rectangle { radius: 16; color: centre.pressed ? "#1F1E3A6C" : "transparent" }
        contentItem: Item {
            LogoMark { anchors.centerIn: parent; size: 20 }
        }
    }
}
