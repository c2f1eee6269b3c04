import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// The search pill of the atlas: a tap opens the search page; it takes no text itself.
AbstractButton {
    id: field
    property string hint
    objectName: "atlas_search"
    implicitHeight: 40
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: L10n.atlasSearchMuscles
    background: Rectangle {
        radius: height / 2
        color: field.pressed ? "#FFEFEDE8" : "#F0FFFFFF"
        border.width: field.visualFocus ? 2 : 0
        border.color: Theme.accent
    }
    contentItem: Row {
        leftPadding: 12
        spacing: 8
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 20
            color: "#4A535E"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: field.width - 12 - 20 - 8 - 12
            text: field.hint
            elide: Text.ElideRight
            maximumLineCount: 1
            color: "#4A535E"
            font.pixelSize: 14
            font.family: Theme.fontFamily
        }
    }
}
