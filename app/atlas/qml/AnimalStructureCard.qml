import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The card of the structure picked on an animal model: system, region and side, the name
// with a speak button and the button to its page, the summary, and the hide and frame
// actions with the fidelity of its shape. A fling up opens the page, a fling down closes it.
Rectangle {
    id: card
    property var data_: ({})
    signal hide()
    signal frame()
    signal openPage()
    signal dismiss()
    radius: 22
    color: "white"
    implicitHeight: body.implicitHeight + 28
    layer.enabled: false
    border.width: 0.8
    border.color: "#E2E6EF"

    DragHandler {
        id: drag
        target: null
        yAxis.enabled: true
        xAxis.enabled: false
        onActiveChanged: {
            if (active) return
            const v = drag.centroid.velocity.y
            if (v < -250) card.openPage()
            else if (v > 250) card.dismiss()
        }
    }
    ColumnLayout {
        id: body
        x: 18
        y: 10
        width: card.width - 36
        spacing: 4
        Rectangle { Layout.alignment: Qt.AlignHCenter; width: 36; height: 4; radius: 2; color: "#D5D9E0" }
        Text {
            objectName: "animalCardHeader"
            text: card.data_.header || ""
            Layout.rightMargin: 30
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            font.pixelSize: 12
            font.family: Theme.fontFamily
            color: "#1E3A6C"
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "animalCardTitle"
                text: card.data_.title || ""
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
                font.pixelSize: 19
                font.weight: 700
                font.family: Theme.fontFamily
                color: "#15202B"
            }
            AppIconButton {
                visible: SpeakingNames.available
                implicitWidth: 36; implicitHeight: 36
                iconName: "volume_up"
                tooltip: L10n.tourSayTheName
                onClicked: SpeakingNames.speakText(card.data_.title || "")
            }
            PillButton {
                objectName: "animalCardOpen"
                label: L10n.actionOpen
                onClicked: card.openPage()
            }
        }
        Text {
            text: card.data_.latin || ""
            visible: text.length > 0
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 13
            font.italic: true
            font.family: Theme.fontFamily
            color: "#4A535E"
        }
        Text {
            text: card.data_.summary || ""
            Layout.fillWidth: true
            Layout.topMargin: 4
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            textFormat: Text.StyledText
            lineHeight: 1.35
            font.pixelSize: 14
            font.family: Theme.fontFamily
            color: "#15202B"
        }
        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 10
            spacing: 6
            PillButton {
                objectName: "animalCardHide"
                label: L10n.atlasHide
                backgroundColor: "#ECE8E0"
                textColor: "#15202B"
                onClicked: card.hide()
            }
            PillButton {
                objectName: "animalCardFrame"
                label: L10n.animalFrameIt
                backgroundColor: "#ECE8E0"
                textColor: "#15202B"
                onClicked: card.frame()
            }
            Text {
                height: 40
                verticalAlignment: Text.AlignVCenter
                text: card.data_.fidelity || ""
                font.pixelSize: 12
                font.family: Theme.fontFamily
                color: "#4A535E"
            }
        }
    }
    AppIconButton {
        objectName: "animalCardClose"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 6
        implicitWidth: 30; implicitHeight: 30
        iconName: "close"
        tooltip: L10n.tourClose
        onClicked: card.dismiss()
    }
}
