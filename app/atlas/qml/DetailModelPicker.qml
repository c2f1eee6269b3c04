import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The close-up screen's model picker: the current model's name over its subtitle; a tap
// lists the close-up models of the same kind, the current one checked.
AbstractButton {
    id: picker
    objectName: "detail_picker"
    property var screen
    property bool dark: true
    implicitHeight: 48
    hoverEnabled: true
    ToolTip.visible: hovered && !menu.visible
    ToolTip.text: L10n.tourDetailedOrgans
    ToolTip.delay: 600
    Accessible.role: Accessible.ComboBox
    Accessible.name: screen ? screen.modelName : ""
    onClicked: menu.open()
    contentItem: ColumnLayout {
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "detail_modelName"
                Layout.maximumWidth: picker.width - 24
                text: picker.screen ? picker.screen.modelName : ""
                elide: Text.ElideRight
                maximumLineCount: 2
                font.pixelSize: 18
                font.weight: Font.Bold
                font.family: Theme.fontFamily
                color: picker.dark ? "#F3F5F9" : "#15202B"
            }
            AppIcon { name: "expand_more"; size: 20; color: picker.dark ? "#F3F5F9" : "#15202B" }
            Item { Layout.fillWidth: true }
        }
        Text {
            Layout.fillWidth: true
            text: picker.screen ? picker.screen.modelSubtitle : ""
            elide: Text.ElideRight
            maximumLineCount: 2
            font.pixelSize: 12
            font.family: Theme.fontFamily
            color: picker.dark ? "#B8C0CC" : "#4A535E"
        }
    }
    background: Item {}
    Menu {
        id: menu
        y: picker.height
        Repeater {
            model: picker.screen ? picker.screen.models : []
            MenuItem {
                required property var modelData
                objectName: "detail_pick_" + modelData.id
                height: 48
                text: modelData.name
                checkable: false
                indicator: Item {
                    implicitWidth: 32
                    implicitHeight: 32
                    x: 6
                    anchors.verticalCenter: parent.verticalCenter
                    AppIcon { anchors.centerIn: parent; visible: modelData.current; name: "check"; size: 18; color: Theme.navy }
                }
                leftPadding: 40
                onTriggered: picker.screen.chooseModel(modelData.id)
            }
        }
    }
}
