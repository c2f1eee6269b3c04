import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The card of the selected close-up structure: model and group, name, node or Latin name,
// summary and the five actions. A fling down closes it.
Rectangle {
    id: card
    property var screen
    readonly property var info: screen ? screen.selection : ({})
    radius: 18
    color: "#FFFFFF"
    border.color: "#E3DFD6"
    implicitHeight: content.implicitHeight + 32

    MouseArea {
        anchors.fill: parent
        property real startY: 0
        property real startTime: 0
        onPressed: (e) => { startY = e.y; startTime = Date.now() }
        onReleased: (e) => {
            const dt = Math.max(1, Date.now() - startTime) / 1000
            if ((e.y - startY) / dt > 250) card.screen.closeSelection()
        }
    }
    Rectangle { anchors.horizontalCenter: parent.horizontalCenter; y: 6; width: 36; height: 4; radius: 2; color: "#D5D1C8" }
    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 6
        Text {
            objectName: "detail_cardHeader"
            Layout.fillWidth: true
            text: (card.info.header || "") + (card.info.side === "l" ? " · " + L10n.atlasSideLeftLower
                                              : card.info.side === "r" ? " · " + L10n.atlasSideRightLower : "")
            color: Theme.navy
            font.pixelSize: 13
            font.weight: Font.DemiBold
            font.family: Theme.fontFamily
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        RowLayout {
            Layout.fillWidth: true
            Text {
                objectName: "detail_cardName"
                Layout.fillWidth: true
                text: card.info.name || ""
                color: "#15202B"
                font.pixelSize: 20
                font.weight: Font.Bold
                font.family: Theme.fontFamily
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
            }
            AppIconButton {
                objectName: "detail_speak"
                visible: SpeakingNames.available
                iconName: "volume_up"
                tooltip: L10n.tipSpeaker
                onClicked: SpeakingNames.speakText(card.info.name || "")
            }
            PillButton {
                objectName: "detail_details"
                label: L10n.cardDetails
                onClicked: card.screen.openDetails()
            }
            AppIconButton {
                objectName: "detail_close"
                iconName: "close"
                tooltip: L10n.tourClose
                onClicked: card.screen.closeSelection()
            }
        }
        Text {
            Layout.fillWidth: true
            visible: text.length > 0
            text: card.info.nodeLabel || card.info.latin || ""
            font.italic: !card.info.nodeLabel
            color: "#4A535E"
            font.pixelSize: 13
            font.family: Theme.fontFamily
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "detail_cardSummary"
            Layout.fillWidth: true
            visible: text.length > 0
            text: card.info.summary || ""
            color: "#15202B"
            font.pixelSize: 14
            font.family: Theme.fontFamily
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
        }
        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 8
            Repeater {
                model: [
                    { key: "hide", label: L10n.atlasHide },
                    { key: "seeThrough", label: L10n.detailSeeThrough },
                    { key: "only", label: L10n.detailOnlyThis },
                    { key: "fadeOthers", label: L10n.atlasFadeOthers },
                    { key: "zoom", label: L10n.detailZoomTo }
                ]
                SmallActionButton {
                    required property var modelData
                    objectName: "detail_action_" + modelData.key
                    label: modelData.label
                    onTapped: {
                        switch (modelData.key) {
                        case "hide": card.screen.hideSelection(); break
                        case "seeThrough": card.screen.seeThroughSelection(); break
                        case "only": card.screen.isolateSelection(); break
                        case "fadeOthers": card.screen.fadeOthers(); break
                        case "zoom": card.screen.frameSelection(); break
                        }
                    }
                }
            }
        }
    }
}
