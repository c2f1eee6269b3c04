import QtQuick
import Veltrisa.App

// The root of the app. The tab shell takes this place; until then a plain page.
Rectangle {
    id: root
    objectName: "appRoot"
    color: Theme.paper

    Text {
        objectName: "appRootTitle"
        anchors.centerIn: parent
        text: "Veltrisa"
        color: Theme.ink
        font: Theme.font("headlineMedium")
    }
}
