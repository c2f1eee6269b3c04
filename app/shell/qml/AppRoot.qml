import QtQuick

// The root of the app. The tab shell takes this place; until then a plain page.
Rectangle {
    id: root
    objectName: "appRoot"
    color: "#F3F5FA"

    Text {
        objectName: "appRootTitle"
        anchors.centerIn: parent
        text: "Veltrisa"
        color: "#121626"
        font.pixelSize: 28
        font.weight: Font.DemiBold
    }
}
