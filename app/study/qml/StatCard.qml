import QtQuick
import Veltrisa.App

// A number over what it counts.
AppCard {
    id: card
    property string value
    property string label
    property string icon
    padding: 12
    implicitHeight: column.implicitHeight + 2 * padding
    Accessible.role: Accessible.StaticText
    Accessible.name: value + " " + label
    Column {
        id: column
        width: parent.width
        spacing: 2
        Row {
            width: parent.width
            spacing: 6
            AppIcon {
                visible: card.icon.length > 0
                name: card.icon
                size: 20
                color: "#1E3A6C"
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "statValue"
                text: card.value
                color: "#142A52"
                font.family: Theme.fontFamily
                font.pixelSize: 26
                font.weight: 800
            }
        }
        Text {
            objectName: "statLabel"
            width: parent.width
            text: card.label
            color: "#4A535E"
            font.family: Theme.fontFamily
            font.pixelSize: 13
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            horizontalAlignment: Text.AlignLeft
        }
    }
}
