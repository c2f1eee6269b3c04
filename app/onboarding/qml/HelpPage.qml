import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrisa.App

// How to use the app: the gesture cards and what each part of the app holds.
Rectangle {
    id: page
    objectName: "helpPage"
    signal closed()
    color: Theme.paper
    Keys.onEscapePressed: page.closed()
    OnboardingFlowState { id: flow }
    TopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: L10n.settingsHowToUse
        AppIconButton { iconName: "close"; tooltip: L10n.tourClose; onClicked: page.closed() }
    }
    Flickable {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: column
            width: Math.min(720, page.width - 48)
            x: (page.width - width) / 2
            y: 16
            spacing: 12
            IntroCardGrid { Layout.fillWidth: true; pictureBase: flow.pictureBase }
            Repeater {
                model: [L10n.helpToday, L10n.helpAtlasControls, L10n.helpQuizzes]
                delegate: Text { required property string modelData; Layout.fillWidth: true; wrapMode: Text.Wrap; text: modelData; font: Theme.font("bodyMedium"); color: Theme.ink }
            }
        }
    }
}
