import QtQuick
import Veltrisa.App

// The root of the app: the theme's page colour and the tab shell as the home page.
Rectangle {
    id: root
    objectName: "appRoot"
    color: Theme.paper

    TabShell {
        anchors.fill: parent
    }
}
