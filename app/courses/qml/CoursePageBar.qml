import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The top bar of a course screen: back, the title (one line), and an optional text action.
Rectangle {
    id: bar
    property string title
    property string actionText
    signal back()
    signal action()
    color: Theme.paper
    implicitHeight: 64
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 12
        AppIconButton {
            objectName: "coursebar_back"
            iconName: bar.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
            tooltip: L10n.commonBack
            onClicked: bar.back()
        }
        Text {
            Layout.fillWidth: true
            text: bar.title
            color: Theme.ink
            font: Theme.font("titleLarge")
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        TextButton {
            objectName: "coursebar_action"
            visible: bar.actionText.length > 0
            text: bar.actionText
            onClicked: bar.action()
        }
    }
}
