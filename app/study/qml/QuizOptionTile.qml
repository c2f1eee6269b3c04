import QtQuick
import Veltrisa.App

// One name-mode option: its name in a bordered box that shows, once answered, the right
// answer in navy and the wrong pick in magenta.
Rectangle {
    id: tile
    property string text
    // "plain", "right" or "wrong"
    property string answerState: "plain"
    property bool busy: false
    signal chosen()

    implicitHeight: Math.max(50, column.implicitHeight + 20)
    radius: 14
    color: answerState === "right" ? "#E4EAF5" : (answerState === "wrong" ? "#FBE7F3" : "#FFFFFF")
    border.width: answerState === "plain" ? 1 : 2
    border.color: answerState === "right" ? "#1E3A6C" : (answerState === "wrong" ? "#B0207F" : "#E3DFD6")
    Behavior on color { ColorAnimation { duration: 200 } }
    Behavior on border.color { ColorAnimation { duration: 200 } }
    Accessible.role: Accessible.Button
    Accessible.name: tile.text

    Column {
        id: column
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 2
        Text {
            width: parent.width
            text: tile.text
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: tile.answerState === "right" ? "#142A52" : (tile.answerState === "wrong" ? "#6B1410" : "#15202B")
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: 600
        }
        Text {
            width: parent.width
            visible: tile.answerState !== "plain"
            text: tile.answerState === "right" ? L10n.quizCorrect : L10n.quizNotThisOne
            color: tile.answerState === "right" ? "#1E3A6C" : "#B0207F"
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: 700
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: !tile.busy
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.chosen()
    }
}
