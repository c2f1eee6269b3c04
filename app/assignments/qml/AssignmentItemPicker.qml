import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// Ticks muscles by region and bones by limb for an assignment; Done hands the chosen keys
// back to the composer, Back hands back nothing.
Rectangle {
    id: page
    objectName: "assignmentItemPicker"
    color: Theme.paper
    property var itemKeys: []
    signal closed(var result)
    Keys.onEscapePressed: page.closed(undefined)

    AssignmentItemPickerState { id: picker; initialKeys: page.itemKeys }

    CoursePageBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: picker.countText
        actionText: L10n.commonDoneButton
        onBack: page.closed(undefined)
        onAction: {
            picker.finish()
            page.closed(undefined)
        }
    }
    AppTextField {
        id: search
        objectName: "pickerSearch"
        anchors.top: bar.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(680, parent.width - 40)
        placeholderText: "⌕  " + L10n.assignmentPickerSearchHint
        onTextChanged: picker.search = text
    }
    ListView {
        id: list
        anchors.top: search.bottom
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(680, parent.width - 40)
        clip: true
        model: picker
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            id: row
            required property int index
            required property var model
            objectName: model.kind === "group" ? "pickerGroup_" + model.group : "pickerItem_" + model.itemKey
            width: list.width
            height: model.kind === "group" ? 58 : 44
            color: model.kind === "group" ? "#FFFFFF" : "transparent"
            border.width: model.kind === "group" ? 1 : 0
            border.color: "#E3DFD6"
            radius: model.kind === "group" ? 12 : 0
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: row.model.kind === "group" ? 10 : 34
                anchors.rightMargin: 10
                spacing: 8
                CheckBox {
                    objectName: "pickerCheck"
                    tristate: row.model.kind === "group"
                    checkState: row.model.check === 2 ? Qt.Checked : (row.model.check === 1 ? Qt.PartiallyChecked : Qt.Unchecked)
                    nextCheckState: function () { return checkState }
                    onClicked: row.model.kind === "group" ? picker.toggleGroup(row.model.group) : picker.toggleItem(row.model.itemKey)
                }
                Column {
                    Layout.fillWidth: true
                    Text {
                        width: parent.width
                        text: row.model.title
                        color: Theme.ink
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.weight: row.model.kind === "group" ? 700 : 400
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                    Text {
                        width: parent.width
                        visible: row.model.kind === "group"
                        text: row.model.subtitle
                        color: "#4A535E"
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        horizontalAlignment: Text.AlignLeft
                    }
                }
                AppIcon {
                    visible: row.model.kind === "group"
                    name: row.model.expanded ? "expand_less" : "expand_more"
                    color: "#4A535E"
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -10
                        onClicked: picker.toggleExpanded(row.model.group)
                    }
                }
            }
        }
    }
}
