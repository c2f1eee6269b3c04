import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The species in the animal atlas's header: its name over a subtitle; a menu of every
// species of the content, the current one checked.
AbstractButton {
    id: picker
    property var species: []      // [{id, name, latin, current}]
    property string name
    property string subtitle
    property bool dark: true
    signal selected(string id)
    leftPadding: 8
    rightPadding: 8
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true
    Accessible.name: L10n.animalChangeAnimal
    ToolTip.visible: hovered
    ToolTip.text: L10n.animalChangeAnimal
    ToolTip.delay: 600
    onClicked: menu.open()
    background: Rectangle { radius: 12; color: picker.hovered ? (picker.dark ? "#1AFFFFFF" : "#14000000") : "transparent" }
    contentItem: ColumnLayout {
        spacing: 0
        RowLayout {
            spacing: 2
            Layout.fillWidth: true
            Text {
                objectName: "speciesName"
                text: picker.name
                Layout.maximumWidth: picker.availableWidth - 24
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 18
                font.weight: 800
                font.family: Theme.fontFamily
                color: picker.dark ? "#F2F2F0" : "#15202B"
            }
            AppIcon { name: "expand_more"; size: 22; color: picker.dark ? "#F2F2F0" : "#15202B" }
            Item { Layout.fillWidth: true }
        }
        Text {
            text: picker.subtitle
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            visible: text.length > 0
            font.pixelSize: 12
            font.italic: true
            font.family: Theme.fontFamily
            color: picker.dark ? "#A9ADB3" : "#4A535E"
        }
    }
    Menu {
        id: menu
        objectName: "speciesMenu"
        y: picker.height
        background: Rectangle { implicitWidth: 240; radius: 14; color: "white" }
        Instantiator {
            model: picker.species
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
            delegate: MenuItem {
                required property var modelData
                objectName: "species_" + modelData.id
                height: 48
                onTriggered: picker.selected(modelData.id)
                contentItem: RowLayout {
                    spacing: 0
                    Item {
                        Layout.preferredWidth: 26
                        Layout.fillHeight: true
                        AppIcon { anchors.centerIn: parent; visible: modelData.current; name: "check"; size: 18; color: "#1E3A6C" }
                    }
                    ColumnLayout {
                        spacing: 0
                        Text { text: modelData.name; font.weight: 600; font.pixelSize: 14; font.family: Theme.fontFamily; color: "#15202B" }
                        Text { text: modelData.latin; font.italic: true; font.pixelSize: 12; font.family: Theme.fontFamily; color: "#4A535E" }
                    }
                }
            }
        }
    }
}
