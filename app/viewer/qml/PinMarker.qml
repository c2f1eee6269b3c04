import QtQuick
import Veltrisa.App

// A pin: a round head on a short stem, with its label beside it.
Item {
    id: pin
    property string label
    property bool dimmed: false
    property bool selected: false
    signal tapped()
    width: 44
    height: 44
    opacity: dimmed ? 0.4 : 1
    Accessible.role: Accessible.Button
    Accessible.name: L10n.current, L10n.current.pinMarkerLabel(label)
    readonly property color headColor: selected ? "#4A3A00" : "#1E3A6C"
    Rectangle {
        x: (parent.width - width) / 2
        y: 10
        width: 20; height: 20; radius: 10
        color: pin.headColor
        border.width: 2.5
        border.color: "white"
    }
    Rectangle { x: (parent.width - width) / 2; y: 30; width: 2.5; height: 10; color: pin.headColor }
    Rectangle {
        visible: !pin.dimmed && pin.label.length > 0
        x: 36
        y: 9
        width: Math.min(150, pinText.implicitWidth + 16)
        height: pinText.implicitHeight + 6
        radius: 8
        color: Qt.rgba(1, 1, 1, 0.92)
        Text {
            id: pinText
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            anchors.topMargin: 3
            text: pin.label
            textFormat: Text.PlainText
            color: "#15202B"
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: 700
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
    MouseArea { anchors.fill: parent; onClicked: pin.tapped() }
}
