import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The atlas's sheets for pins and sharing: the share sheet, the pins list, a received pin
// and the pin editor. The atlas state asks for them; what they do goes back to it.
Item {
    id: root
    property AtlasScreenState atlas

    ViewShareSheet { id: shareSheet }

    // The pins list: the store's pins, oldest first; a tap brings the pin into view.
    AtlasSheet {
        id: pinsList
        objectName: "pinsListSheet"
        title: L10n.pinsTitle
        maxHeightRatio: 0.7
        property var rows: []
        onAboutToShow: rows = root.atlas.pinListRows()
        Text {
            objectName: "pinsEmpty"
            visible: pinsList.rows.length === 0
            width: parent.width
            topPadding: 8
            bottomPadding: 32
            text: L10n.pinListEmpty
            wrapMode: Text.Wrap
            font.pixelSize: 15
            font.family: Theme.fontFamily
            color: "#4A535E"
        }
        Repeater {
            model: pinsList.rows
            delegate: ItemDelegate {
                id: pinRow
                required property var modelData
                objectName: "pinRow"
                width: parent ? parent.width : 0
                leftPadding: 0
                contentItem: RowLayout {
                    spacing: 12
                    AppIcon { name: "push_pin"; size: 22; color: "#1E3A6C" }
                    Column {
                        Layout.fillWidth: true
                        Text {
                            width: parent.width
                            text: pinRow.modelData.title
                            textFormat: Text.PlainText
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            font.family: Theme.fontFamily
                            color: "#15202B"
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            text: pinRow.modelData.subtitle
                            textFormat: Text.PlainText
                            font.pixelSize: 13
                            font.family: Theme.fontFamily
                            color: "#4A535E"
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                }
                onClicked: {
                    const id = modelData.id
                    pinsList.close()
                    root.atlas.focusPinById(id)
                }
            }
        }
        Item { width: 1; height: 24 }
    }

    // A pin that came with the view: read only, with a button that keeps it.
    AtlasSheet {
        id: receivedPin
        objectName: "receivedPinSheet"
        property var info: ({})
        title: info.title || ""
        onClosed: root.atlas.pinSheetClosed()
        Text {
            width: parent.width
            text: L10n.pinsFromLinkHeading
            font.pixelSize: 12
            font.weight: Font.DemiBold
            font.family: Theme.fontFamily
            color: "#1E3A6C"
        }
        Item { width: 1; height: 2 }
        Text {
            width: parent.width
            text: receivedPin.info.partName || ""
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.family: Theme.fontFamily
            color: "#4A535E"
        }
        Text {
            objectName: "receivedPinNote"
            visible: (receivedPin.info.note || "").length > 0
            width: parent.width
            topPadding: 10
            text: receivedPin.info.note || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14
            font.family: Theme.fontFamily
            color: "#15202B"
        }
        Item { width: 1; height: 16 }
        PrimaryButton {
            objectName: "keepReceivedPin"
            text: L10n.pinsKeepReceived
            onClicked: {
                const id = receivedPin.info.id
                receivedPin.close()
                root.atlas.saveReceivedPin(id)
            }
        }
        Item { width: 1; height: 20 }
    }

    PinEditorSheet {
        id: editor
        onClosed: root.atlas.pinSheetClosed()
    }

    Connections {
        target: root.atlas
        function onShareSheetRequested(state) { shareSheet.openFor(state) }
        function onPinsListRequested() { pinsList.open() }
        function onReceivedPinRequested(id) {
            receivedPin.info = root.atlas.pinInfo(id)
            receivedPin.open()
        }
        function onPinEditorRequested(limb, part, x, y, z, surface, isNew, pinId) {
            if (isNew) editor.state.editNew(limb, part, x, y, z, surface)
            else if (!editor.state.editExisting(pinId)) return
            editor.open()
        }
    }
}
