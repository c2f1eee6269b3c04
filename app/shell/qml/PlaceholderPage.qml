import QtQuick
import Veltrisa.App

// A tab page whose screen is not there yet: its title over an empty page.
Rectangle {
    property string title
    color: Theme.paper
    TopBar {
        anchors.left: parent.left
        anchors.right: parent.right
        title: parent.title
        AppIconButton {
            objectName: "open_settings"
            iconName: "settings"
            tooltip: L10n.settingsTitle
            onClicked: RootNavigator.pushRoute("settings")
        }
    }
}
