import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The bottom bar with one destination per tab.
Rectangle {
    id: bar
    property var tabs: []          // tab names in bar order
    property var labels: ({})      // tab name -> label
    property var icons: ({})       // tab name -> icon name
    property int currentIndex: 0
    signal selected(int index)

    color: Theme.white
    implicitHeight: 72
    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: Theme.border
    }
    // On a wide window the destinations keep together in the middle (at most 200 px each)
    // instead of spreading across the whole width.
    RowLayout {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, bar.tabs.length * 200)
        spacing: 0
        Repeater {
            model: bar.tabs
            delegate: Item {
                id: destination
                required property string modelData
                required property int index
                readonly property bool isCurrent: index === bar.currentIndex
                objectName: "tab-" + modelData
                Layout.fillWidth: true
                Layout.fillHeight: true
                Accessible.role: Accessible.PageTab
                Accessible.name: bar.labels[modelData] || modelData
                Accessible.checked: isCurrent
                activeFocusOnTab: true
                Keys.onReturnPressed: bar.selected(index)
                Keys.onSpacePressed: bar.selected(index)

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 10
                    width: 64
                    height: 32
                    radius: 16
                    color: destination.isCurrent ? Theme.lavender : (mouse.containsMouse ? Theme.mist : "transparent")
                    border.width: destination.activeFocus ? 1.5 : 0
                    border.color: Theme.navy
                    AppIcon {
                        anchors.centerIn: parent
                        name: bar.icons[destination.modelData] || ""
                        outlined: !destination.isCurrent
                        size: 22
                        color: destination.isCurrent ? Theme.indigo : Theme.slate
                    }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 46
                    text: bar.labels[destination.modelData] || ""
                    color: destination.isCurrent ? Theme.ink : Theme.slate
                    font: Theme.font("labelMedium")
                }
                MouseArea {
                    id: mouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bar.selected(destination.index)
                }
            }
        }
    }
}
