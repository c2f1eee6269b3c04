import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The end of a quiz: the score out of the number of questions and a done button.
Item {
    id: root
    property int score: 0
    property int total: 0
    signal done()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(root.width - 48, 420)
        spacing: 12
        LogoMark {
            size: 64
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            objectName: "quizScore"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: L10n.current.quizCorrectOfTotal(root.score, root.total)
            color: "#15202B"
            font.family: Theme.fontFamily
            font.pixelSize: 28
            font.weight: 800
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: L10n.reviewScheduleExplainer
            color: "#4A535E"
            font.family: Theme.fontFamily
            font.pixelSize: 15
        }
        Item { implicitHeight: 8 }
        PrimaryButton {
            objectName: "quizDone"
            Layout.fillWidth: true
            text: L10n.commonDoneButton
            onClicked: root.done()
        }
    }
}
