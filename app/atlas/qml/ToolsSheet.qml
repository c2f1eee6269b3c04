import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// The tools of the atlas as a grid of tiles; a tap closes the sheet and runs the tool.
AtlasSheet {
    id: sheet
    property var atlas
    objectName: "toolsSheet"
    title: L10n.atlasTools
    Flow {
        id: grid
        width: parent.width
        spacing: 8
        readonly property int columns: width >= 560 ? 5 : (width >= 360 ? 3 : 2)
        readonly property real tileWidth: (width - (columns - 1) * 8) / columns
        Repeater {
            model: sheet.atlas ? sheet.atlas.toolTiles : []
            delegate: ToolTile {
                required property var modelData
                objectName: modelData.key
                width: grid.tileWidth
                iconName: modelData.icon
                label: modelData.label
                note: modelData.note
                active: modelData.active
                enabled: modelData.enabled
                onClicked: {
                    const key = modelData.key
                    sheet.close()
                    sheet.atlas.runTool(key)
                }
            }
        }
    }
    Item { width: 1; height: 8 }
}
