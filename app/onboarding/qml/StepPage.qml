import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Veltrisa.App

// One questionnaire page: title and text over a body that scroll together, and the step's
// buttons below.
Item {
    id: step
    property string title
    property string text
    default property alias body: bodyColumn.data
    property string primaryLabel
    property bool primaryBusy: false
    property bool primaryEnabled: true
    property string secondaryLabel
    property bool secondaryEnabled: true
    signal primary()
    signal secondary()

    Flickable {
        id: scroller
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        anchors.bottomMargin: 12
        contentHeight: content.implicitHeight + 24
        clip: true
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: content
            width: scroller.width
            spacing: 10
            Text {
                Layout.fillWidth: true
                text: step.title
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily; font.pixelSize: 28; font.weight: 700
                color: Theme.ink
                Accessible.role: Accessible.Heading
            }
            Text {
                Layout.fillWidth: true
                visible: step.text !== ""
                text: step.text
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily; font.pixelSize: 16
                lineHeight: 1.4
                color: Theme.slate
            }
            Item { Layout.preferredHeight: 6 }
            ColumnLayout { id: bodyColumn; Layout.fillWidth: true; spacing: 10 }
        }
    }
    ColumnLayout {
        id: buttons
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        spacing: 8
        PrimaryButton {
            objectName: "step_primary"
            Layout.fillWidth: true
            Layout.preferredHeight: 54
            text: step.primaryLabel
            busy: step.primaryBusy
            enabled: step.primaryEnabled && !step.primaryBusy
            onClicked: step.primary()
        }
        OutlinedButton {
            objectName: "step_secondary"
            visible: step.secondaryLabel !== ""
            Layout.fillWidth: true
            Layout.preferredHeight: 54
            text: step.secondaryLabel
            enabled: step.secondaryEnabled
            onClicked: step.secondary()
        }
    }
}
