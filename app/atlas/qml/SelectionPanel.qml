import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// What is selected: its kind, names, quick actions and more-actions menu, and while a bone
// is isolated the muscles attached to it. Compact at the bottom, or docked on the right.
Rectangle {
    id: panel
    property var atlas            // the AtlasScreenState
    property bool docked: false
    readonly property var info: atlas ? atlas.panel : ({})
    objectName: "selectionPanel"
    radius: 18
    color: "#FFFFFF"
    border.color: "#E3DFD6"
    implicitHeight: docked ? parent.height : Math.min(content.implicitHeight + 32, 420)

    // Taps on the card never reach the 3D view; a fling up opens the details, down closes.
    MouseArea {
        anchors.fill: parent
        enabled: !panel.docked
        property real startY: 0
        property real startTime: 0
        onPressed: (e) => { startY = e.y; startTime = Date.now() }
        onReleased: (e) => {
            const dt = Math.max(1, Date.now() - startTime) / 1000
            const v = (e.y - startY) / dt
            if (v < -250 && panel.info.details) panel.atlas.openDetails()
            else if (v > 250) panel.atlas.selectPart("")
        }
    }
    Rectangle {
        visible: !panel.docked
        anchors.horizontalCenter: parent.horizontalCenter
        y: 6
        width: 36; height: 4; radius: 2
        color: "#D5D1C8"
    }
    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.margins: 16
        anchors.topMargin: panel.docked ? 14 : 16
        contentHeight: content.implicitHeight
        interactive: panel.docked && contentHeight > height
        clip: true
        ColumnLayout {
            id: content
            width: scroller.width
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                Text {
                    objectName: "selectionKind"
                    Layout.fillWidth: true
                    text: panel.info.kind || ""
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    font.family: Theme.fontFamily
                    color: "#4A535E"
                }
                AppIconButton {
                    visible: panel.docked
                    objectName: "selection_close"
                    implicitWidth: 32; implicitHeight: 32
                    iconName: "close"
                    tooltip: L10n.tourClose
                    onClicked: panel.atlas.selectPart("")
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    objectName: "selectionName"
                    Layout.fillWidth: true
                    text: panel.info.name || ""
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 20
                    font.weight: Font.ExtraBold
                    font.family: Theme.fontFamily
                    color: "#15202B"
                }
                AppIconButton {
                    visible: panel.atlas ? panel.atlas.canSpeak() : false
                    implicitWidth: 32; implicitHeight: 32
                    iconName: "volume_up"
                    tooltip: L10n.tourSayTheName
                    onClicked: panel.atlas.speakSelection()
                }
            }
            Text {
                visible: text.length > 0
                Layout.fillWidth: true
                text: panel.info.latin || ""
                font.italic: true
                elide: Text.ElideRight
                font.pixelSize: 13
                font.family: Theme.fontFamily
                color: "#4A535E"
            }
            Text {
                visible: text.length > 0
                Layout.fillWidth: true
                text: panel.info.english || ""
                elide: Text.ElideRight
                font.pixelSize: 13
                font.family: Theme.fontFamily
                color: "#4A535E"
            }
            Text {
                visible: panel.docked && panel.info.hasMuscle === true && text.length > 0
                Layout.fillWidth: true
                text: panel.info.action || ""
                wrapMode: Text.Wrap
                font.pixelSize: 13
                font.family: Theme.fontFamily
                color: "#15202B"
            }
            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 6
                PillButton {
                    visible: panel.info.details === true
                    objectName: "selection_details"
                    label: L10n.cardDetails
                    implicitHeight: 34
                    onClicked: panel.atlas.openDetails()
                }
                PillButton {
                    objectName: "selection_hide"
                    label: L10n.atlasHide
                    backgroundColor: "#ECE8E0"
                    textColor: "#15202B"
                    implicitHeight: 34
                    onClicked: panel.atlas.hideSelection()
                }
                PillButton {
                    visible: panel.info.hasMuscle === true
                    objectName: "selection_alone"
                    label: L10n.movementHideOthers
                    backgroundColor: "#ECE8E0"
                    textColor: "#15202B"
                    implicitHeight: 34
                    onClicked: panel.atlas.isolateSelectedMuscle()
                }
                PillButton {
                    id: moreButton
                    objectName: "selection_more"
                    label: "⋯  " + L10n.viewerMore
                    backgroundColor: "#ECE8E0"
                    textColor: "#15202B"
                    implicitHeight: 34
                    Accessible.name: L10n.viewerMore
                    onClicked: moreMenu.popup(moreButton, 0, moreButton.height)
                }
            }
            AttachmentMuscleRows {
                visible: panel.atlas ? panel.atlas.attachmentsShown : false
                Layout.fillWidth: true
                Layout.topMargin: 6
                compact: !panel.docked
                origins: panel.atlas ? panel.atlas.originMuscles : []
                insertions: panel.atlas ? panel.atlas.insertionMuscles : []
                onOpenMuscle: (id) => panel.atlas.openMuscle(id)
            }
            Rectangle {
                visible: panel.docked && panel.info.hasMuscle === true
                Layout.fillWidth: true
                Layout.topMargin: 8
                height: 1
                color: "#E3DFD6"
            }
            Repeater {
                model: panel.docked && panel.info.hasMuscle === true ? [[L10n.cardOrigin, panel.info.origin], [L10n.cardInsertion, panel.info.insertion], [L10n.cardNerve, panel.info.nerve]] : []
                delegate: ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        text: modelData[0]
                        font.pixelSize: 12
                        font.weight: Font.Bold
                        font.family: Theme.fontFamily
                        color: "#4A535E"
                    }
                    Text {
                        Layout.fillWidth: true
                        text: modelData[1] || ""
                        wrapMode: Text.Wrap
                        font.pixelSize: 14
                        font.family: Theme.fontFamily
                        color: "#15202B"
                    }
                }
            }
        }
    }

    Menu {
        id: moreMenu
        objectName: "selectionMenu"
        MenuItem { objectName: "menu_fade"; text: L10n.atlasFade; onTriggered: panel.atlas.fadeSelection() }
        MenuItem {
            objectName: "menu_fadeOthers"
            text: L10n.atlasFadeOthers
            visible: panel.info.hasMuscle === true
            height: visible ? implicitHeight : 0
            onTriggered: panel.atlas.fadeOtherMuscles()
        }
        MenuItem {
            objectName: "menu_isolate"
            text: L10n.atlasIsolate
            visible: panel.info.canIsolate === true
            height: visible ? implicitHeight : 0
            enabled: panel.atlas ? !panel.atlas.isolating : false
            font.bold: panel.atlas ? panel.atlas.isolationActive : false
            onTriggered: panel.atlas.toggleIsolation()
        }
        MenuItem {
            objectName: "menu_branches"
            text: L10n.cardBranches
            visible: panel.info.showBranch === true
            height: visible ? implicitHeight : 0
            onTriggered: panel.atlas.showBranchOfSelection()
        }
        MenuItem { objectName: "menu_pin"; text: L10n.pinsPinWithNote; onTriggered: panel.atlas.pinSelection() }
        MenuItem { objectName: "menu_share"; text: L10n.shareEllipsis; onTriggered: panel.atlas.shareCurrentView() }
    }
}
