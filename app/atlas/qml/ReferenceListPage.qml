import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrisa.App

// A grouped list of entries (headings and rows), each opening its page.
Rectangle {
    id: page
    color: Theme.paper
    signal closed(var result)
    property string title
    property string intro
    property var rows
    Keys.onEscapePressed: page.closed(false)

    TopBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: page.title
        AppIconButton { objectName: "reference_back"; iconName: "close"; tooltip: L10n.commonBack; onClicked: page.closed(false) }
    }
    ListView {
        id: list
        objectName: "referenceList"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: Math.min(720, page.width - 40)
        x: (page.width - width) / 2
        clip: true
        model: page.rows
        ScrollBar.vertical: ScrollBar {}
        header: Text {
            width: list.width
            visible: page.intro.length > 0
            height: visible ? implicitHeight + 16 : 0
            topPadding: 12
            text: page.intro
            color: Theme.slate
            font: Theme.font("bodySmall")
            wrapMode: Text.WordWrap
        }
        delegate: Loader {
            required property bool heading
            required property string title
            required property string subtitle
            required property string itemId
            required property string route
            width: list.width
            sourceComponent: heading ? headingRow : entryRow
            Component {
                id: headingRow
                Text {
                    horizontalAlignment: Text.AlignLeft
                    topPadding: 18
                    bottomPadding: 6
                    text: title
                    color: Theme.slate
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: 700
                    font.letterSpacing: 0.6
                }
            }
            Component {
                id: entryRow
                ItemDelegate {
                    objectName: "row_" + itemId
                    width: list.width
                    onClicked: RootNavigator.pushRoute(route, {"itemId": itemId})
                    contentItem: RowLayout {
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text { horizontalAlignment: Text.AlignLeft; Layout.fillWidth: true; text: title; color: Theme.ink; font.family: Theme.fontFamily; font.pixelSize: 15; font.weight: 600; wrapMode: Text.WordWrap }
                            Text { horizontalAlignment: Text.AlignLeft; Layout.fillWidth: true; visible: subtitle.length > 0; text: subtitle; color: Theme.slate; font.family: Theme.fontFamily; font.pixelSize: 13; maximumLineCount: 2; elide: Text.ElideRight; wrapMode: Text.WordWrap }
                        }
                        AppIcon { name: page.LayoutMirroring.enabled ? "chevron_left" : "chevron_right"; color: Theme.slate }
                    }
                }
            }
        }
    }
}
