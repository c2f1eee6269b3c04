import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// What the 3D view shows: the model, the way to close-ups and animals, the body systems,
// the body sex, the peel level and the side. Model, sex and the two rows close the sheet;
// the switches and choices keep it open.
AtlasSheet {
    id: sheet
    property var atlas
    objectName: "layersSheet"
    title: L10n.layersTitle

    SheetSectionHeader { width: parent.width; text: L10n.quizSetupBodyPart }
    Item { width: 1; height: 8 }
    Flow {
        width: parent.width
        spacing: 6
        ModelChoicePill {
            objectName: "model_whole"
            label: L10n.atlasWholeBody
            selected: sheet.atlas ? sheet.atlas.wholeBody : false
            onClicked: { sheet.close(); sheet.atlas.switchModel(true, 0, sheet.atlas.bodySexFemale) }
        }
        Repeater {
            model: [[0, L10n.atlasUpperLimb], [1, L10n.atlasLowerLimb], [2, L10n.regionTrunk], [3, L10n.atlasHeadAndNeck]]
            delegate: ModelChoicePill {
                required property var modelData
                objectName: "model_" + modelData[0]
                label: modelData[1]
                selected: sheet.atlas ? (!sheet.atlas.wholeBody && sheet.atlas.limb === modelData[0]) : false
                onClicked: {
                    const limb = modelData[0]
                    sheet.close()
                    sheet.atlas.switchModel(false, limb, sheet.atlas.bodySexFemale && limb === 2)
                }
            }
        }
    }
    Item { width: 1; height: 4 }
    component EntryRow: AbstractButton {
        id: row
        property string iconName
        property string title
        property string subtitle
        width: parent ? parent.width : 100
        implicitHeight: rowLayout.implicitHeight + 16
        Accessible.role: Accessible.Button
        Accessible.name: title
        background: Rectangle { color: row.pressed ? "#F3F1EC" : "transparent"; radius: 10 }
        contentItem: RowLayout {
            id: rowLayout
            spacing: 12
            AppIcon { name: row.iconName; size: 22; color: Theme.accent }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Text { Layout.fillWidth: true; text: row.title; font.pixelSize: 15; font.weight: Font.DemiBold; font.family: Theme.fontFamily; color: "#15202B"; elide: Text.ElideRight }
                Text { Layout.fillWidth: true; text: row.subtitle; font.pixelSize: 13; font.family: Theme.fontFamily; color: "#4A535E"; elide: Text.ElideRight }
            }
        }
    }
    EntryRow {
        objectName: "layers_closeups"
        iconName: "zoom_in"
        title: L10n.tourDetailedOrgans
        subtitle: L10n.closeUpHeartEyeBrainLungsAndMore
        onClicked: { sheet.close(); sheet.atlas.openDetailedOrgans() }
    }
    EntryRow {
        objectName: "layers_animals"
        iconName: "pets"
        title: L10n.tourAnimals
        subtitle: L10n.layerAnimalsSubtitle
        onClicked: { sheet.close(); sheet.atlas.openAnimals() }
    }
    Item { width: 1; height: 10 }
    SheetSectionHeader { width: parent.width; text: L10n.layerSystems }
    Text { width: parent.width; text: L10n.layerLoadsOnFirstUse; wrapMode: Text.Wrap; font.pixelSize: 13; font.family: Theme.fontFamily; color: "#4A535E" }
    Item { width: 1; height: 4 }
    Repeater {
        model: sheet.atlas ? sheet.atlas.systemRows : []
        delegate: RowLayout {
            required property var modelData
            objectName: "system_" + modelData.system
            width: parent ? parent.width : 100
            height: 44
            spacing: 12
            SystemSwatch { swatch: modelData.swatch }
            Text { Layout.fillWidth: true; text: modelData.label; font.pixelSize: 15; font.family: Theme.fontFamily; color: "#15202B"; elide: Text.ElideRight }
            AppSwitch {
                objectName: "switch_" + modelData.system
                Layout.preferredWidth: 56
                padding: 0
                checked: modelData.on
                Accessible.name: modelData.label
                onToggled: sheet.atlas.setSystemVisible(modelData.system, checked)
            }
        }
    }
    Item { width: 1; height: 18 }
    Column {
        width: parent.width
        visible: sheet.atlas ? sheet.atlas.bodySexShown : false
        SheetSectionHeader { width: parent.width; text: L10n.atlasModelBody }
        Item { width: 1; height: 8 }
        SegmentedChoice {
            objectName: "bodySexChoice"
            width: parent.width
            values: [false, true]
            labels: [L10n.atlasModelMale, L10n.atlasModelFemale]
            selected: sheet.atlas ? sheet.atlas.female : false
            onActivated: (v) => { sheet.close(); sheet.atlas.setBodySex(v) }
        }
        Text {
            visible: sheet.atlas ? sheet.atlas.female : false
            width: parent.width
            topPadding: 6
            text: L10n.femaleBodyComposition
            wrapMode: Text.Wrap
            font.pixelSize: 13
            font.family: Theme.fontFamily
            color: "#4A535E"
        }
        Item { width: 1; height: 18 }
    }
    SheetSectionHeader { width: parent.width; text: L10n.viewerDepthHeading }
    Item { width: 1; height: 8 }
    PeelControl {
        width: parent.width
        level: sheet.atlas ? sheet.atlas.peelLevel : 0
        onChosen: (level) => sheet.atlas.applyPeelLevel(level)
    }
    Item { width: 1; height: 18 }
    SheetSectionHeader { width: parent.width; text: L10n.atlasSide }
    Item { width: 1; height: 8 }
    SegmentedChoice {
        objectName: "sideChoice"
        width: parent.width
        values: [0, 1, 2]
        labels: [L10n.atlasSideRight, L10n.atlasSideBoth, L10n.atlasSideLeft]
        selected: sheet.atlas ? sheet.atlas.sideFilter : 1
        onActivated: (v) => sheet.atlas.setSideFilter(v)
    }
    Item { width: 1; height: 18 }
}
