import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// The round pad that turns the camera to a standard view; its centre resets the view.
Rectangle {
    id: pad
    property int current: 0          // ViewDir: anterior, posterior, medial, lateral
    property bool leftRightLabels: true
    signal choose(int direction)
    signal reset()
    width: 70
    height: 70
    radius: 35
    color: "#E6FFFFFF"

    component DirButton: AbstractButton {
        id: b
        property int value
        property string shortText
        property string longText
        width: 34
        height: 18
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
        objectName: "view_anterior"
        value: 0
        anchors.horizontalCenter: parent.horizontalCenter
        y: 3
        shortText: L10n.atlasAntLabel
        longText: L10n.atlasFrontView
    }
    DirButton {
        objectName: "view_posterior"
        value: 1
        anchors.horizontalCenter: parent.horizontalCenter
        y: pad.height - height - 3
        shortText: L10n.atlasPostLabel
        longText: L10n.atlasBackView
    }
    DirButton {
        objectName: "view_medial"
        value: 2
        anchors.verticalCenter: parent.verticalCenter
        x: 1
        width: 22
        shortText: pad.leftRightLabels ? L10n.atlasSideLetterLeft : L10n.viewerMedialShort
        longText: pad.leftRightLabels ? L10n.atlasLeftSideView : L10n.viewerMedialTitle
    }
    DirButton {
        objectName: "view_lateral"
        value: 3
        anchors.verticalCenter: parent.verticalCenter
        x: pad.width - width - 1
        width: 22
        shortText: pad.leftRightLabels ? L10n.atlasSideLetterRight : L10n.viewerLateralShort
        longText: pad.leftRightLabels ? L10n.atlasRightSideView : L10n.viewerLateralTitle
    }
    AbstractButton {
        id: centre
        objectName: "view_reset"
        anchors.centerIn: parent
        width: 28
        height: 28
        Accessible.role: Accessible.Button
        Accessible.name: L10n.atlasResetView
        ToolTip.visible: hovered
        ToolTip.text: L10n.atlasResetView
        ToolTip.delay: 600
        hoverEnabled: true
        onClicked: pad.reset()
        background: Rectangle { radius: 14; color: centre.pressed ? "#1F1E3A6C" : "transparent" }
        contentItem: Item {
            LogoMark { anchors.centerIn: parent; size: 18 }
        }
    }
}
