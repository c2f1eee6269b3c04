import QtQuick
import Veltrisa.App

// A tab page whose screen is not there yet: its title over an empty page, and optionally
// one button that pushes a named route.
Rectangle {
    id: page
    property string title
    property string actionText
    property string actionRoute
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
    PrimaryButton {
        objectName: "placeholderAction"
        visible: page.actionRoute.length > 0
        anchors.centerIn: parent
        width: Math.min(320, page.width - 40)
        text: page.actionText
        onClicked: RootNavigator.pushRoute(page.actionRoute)
    }
}
