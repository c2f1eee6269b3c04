import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// A drop-down choice on a white field.
ComboBox {
    id: box
    implicitHeight: 50
    font: Theme.font("bodyLarge")
    background: Rectangle {
        radius: 14
        color: Theme.white
        border.width: box.activeFocus ? 1.5 : 1
        border.color: box.activeFocus ? Theme.navy : Theme.border
    }
    contentItem: Text {
        leftPadding: box.mirrored ? 44 : 16
        rightPadding: box.mirrored ? 16 : 44
        text: box.displayText
        font: box.font
        color: Theme.ink
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: AppIcon {
        x: box.mirrored ? 14 : box.width - width - 14
        y: (box.height - height) / 2
        name: "expand_more"
        color: Theme.slate
    }
    // The list in the theme's menu look, mirrored with the page.
    delegate: ItemDelegate {
        id: row
        required property int index
        required property var modelData
        objectName: "option-" + index
        width: ListView.view ? ListView.view.width : box.width
        height: 44
        highlighted: box.highlightedIndex === index
        contentItem: Text {
            text: row.modelData
            font: box.font
            color: row.index === box.currentIndex ? Theme.navy : Theme.ink
            horizontalAlignment: Text.AlignLeft  // mirrored with the list
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            leftPadding: 12
            rightPadding: 12
        }
        background: Rectangle {
            radius: 10
            color: row.highlighted ? Theme.mist : "transparent"
        }
    }
    popup: Popup {
        y: box.height + 4
        width: box.width
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 360)
        padding: 6
        contentItem: ListView {
            LayoutMirroring.enabled: box.mirrored
            LayoutMirroring.childrenInherit: true
            clip: true
            implicitHeight: contentHeight
            model: box.popup.visible ? box.delegateModel : null
            currentIndex: box.highlightedIndex
            ScrollIndicator.vertical: ScrollIndicator {}
        }
        background: Rectangle {
            radius: 14
            color: Theme.white
            border.width: 1
            border.color: Theme.border
        }
    }
}
