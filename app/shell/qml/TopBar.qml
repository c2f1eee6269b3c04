import QtQuick
import Veltrisa.App

// The page's top bar: title left-aligned on the top-bar background.
Rectangle {
    id: bar
    property string title
    default property alias actions: actionRow.data
    color: Theme.topBar
    implicitHeight: 64
    Text {
        objectName: "topBarTitle"
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        color: Theme.ink
        font: Theme.font("titleLarge")
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
}
