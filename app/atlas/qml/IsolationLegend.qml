import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// The isolation chip: the origin and insertion colours and the way out of the isolation.
Rectangle {
    id: legend
    signal exit()
    implicitHeight: 32
    implicitWidth: row.implicitWidth + 20
    radius: 16
    color: "#F0FFFFFF"
    Row {
        id: row
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Rectangle { width: 10; height: 10; radius: 5; color: "#DB1A14"; anchors.verticalCenter: parent.verticalCenter }
        Text { text: L10n.cardOrigin; font.pixelSize: 13; color: "#15202B"; anchors.verticalCenter: parent.verticalCenter; font.family: Theme.fontFamily }
        Item { width: 4; height: 1 }
        Rectangle { width: 10; height: 10; radius: 5; color: "#1A5CEB"; anchors.verticalCenter: parent.verticalCenter }
        Text { text: L10n.cardInsertion; font.pixelSize: 13; color: "#15202B"; anchors.verticalCenter: parent.verticalCenter; font.family: Theme.fontFamily }
        AbstractButton {
            id: exitButton
            objectName: "isolation_exit"
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 28
            implicitWidth: exitText.implicitWidth + 16
            Accessible.name: exitText.text
            onClicked: legend.exit()
            background: Rectangle { radius: 14; color: exitButton.pressed ? "#1F1E3A6C" : "transparent" }
            contentItem: Text {
                id: exitText
                text: L10n.commonDoneButton
                color: Theme.accent
                font.pixelSize: 13
                font.weight: Font.Bold
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: Theme.fontFamily
            }
        }
    }
}
