import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The learn tab until its hub comes: today's review and the way to a quiz of one's own.
Rectangle {
    id: page
    objectName: "learnStartPage"
    property string title
    property bool shown: true
    color: Theme.paper

    TopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: page.title
        AppIconButton {
            objectName: "open_settings"
            iconName: "settings"
            tooltip: L10n.settingsTitle
            onClicked: RootNavigator.pushRoute("settings")
        }
    }
    Flickable {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 48
        clip: true
        ColumnLayout {
            id: column
            width: Math.min(720, page.width) - 40
            x: (page.width - width) / 2
            y: 16
            spacing: 16
            ReviewTodayCard {
                Layout.fillWidth: true
                stackView: null
                onStartRequested: (props) => RootNavigator.pushRoute("human-quiz", props)
            }
            PrimaryButton {
                objectName: "learnQuizSetup"
                Layout.fillWidth: true
                text: L10n.quizMe
                onClicked: RootNavigator.pushRoute("quiz-setup")
            }
        }
    }
}
