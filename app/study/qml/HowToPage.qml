import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// How the app works: the daily review, the 3D atlas and the quizzes, one row each.
Rectangle {
    id: page
    objectName: "howToPage"
    color: Theme.paper
    signal closed()
    Keys.onEscapePressed: page.close()

    function close() {
        page.closed()
        if (page.StackView.view && page.StackView.view.currentItem === page) page.StackView.view.pop()
    }

    TopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: L10n.helpHowToUse
        AppIconButton {
            objectName: "howToClose"
            iconName: "close"
            tooltip: L10n.tourClose
            onClicked: page.close()
        }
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
            width: Math.min(640, page.width) - 40
            x: (page.width - width) / 2
            y: 24
            spacing: 20

            LogoMark {
                size: 96
                Layout.alignment: Qt.AlignHCenter
            }
            Repeater {
                model: [
                    { icon: "calendar_today", heading: L10n.reviewDaily, body: L10n.helpToday },
                    { icon: "view_in_ar", heading: L10n.tabAtlas, body: L10n.helpAtlasControls },
                    { icon: "replay", heading: L10n.quizQuizzesHeading, body: L10n.helpQuizzes }
                ]
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 14
                    AppIcon {
                        Layout.alignment: Qt.AlignTop
                        name: modelData.icon
                        size: 28
                        color: "#1E3A6C"
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Text {
                            Layout.fillWidth: true
                            text: modelData.heading
                            wrapMode: Text.Wrap
                            color: "#15202B"
                            font.family: Theme.fontFamily
                            font.pixelSize: 16
                            font.weight: 700
                        }
                        Text {
                            Layout.fillWidth: true
                            text: modelData.body
                            wrapMode: Text.Wrap
                            color: "#4A535E"
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                        }
                    }
                }
            }
        }
    }
}
