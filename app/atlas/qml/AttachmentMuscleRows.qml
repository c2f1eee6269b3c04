import QtQuick
import QtQuick.Controls.Basic
import Veltrisa.App

// The muscles that arise from and insert on the isolated bone; a tap opens the muscle.
Column {
    id: rows
    property var origins: []
    property var insertions: []
    property bool compact: false
    signal openMuscle(string id)
    spacing: 6

    component Group: Column {
        id: group
        property var muscles: []
        property color dot
        property string heading
        width: rows.width
        spacing: 4
        visible: muscles.length > 0
        Row {
            spacing: 6
            Rectangle { width: 10; height: 10; radius: 5; color: group.dot; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: group.heading
                font.pixelSize: 13
                font.weight: Font.Bold
                font.family: Theme.fontFamily
                color: "#15202B"
            }
        }
        Flickable {
            width: parent.width
            height: rows.compact ? 34 : flow.implicitHeight
            contentWidth: rows.compact ? flow.implicitWidth : width
            contentHeight: flow.implicitHeight
            flickableDirection: Flickable.HorizontalFlick
            interactive: rows.compact
            clip: rows.compact
            Flow {
                id: flow
                width: rows.compact ? implicitWidth : parent.width
                flow: Flow.LeftToRight
                spacing: 6
                Repeater {
                    model: group.muscles
                    delegate: PillButton {
                        required property var modelData
                        objectName: "attached_" + modelData.id
                        label: modelData.name
                        backgroundColor: "#ECE8E0"
                        textColor: "#15202B"
                        implicitHeight: 32
                        onClicked: rows.openMuscle(modelData.id)
                    }
                }
            }
        }
    }

    Group {
        objectName: "originGroup"
        muscles: rows.origins
        dot: "#DB1A14"
        heading: L10n.attachmentOriginsHere(rows.origins.length)
    }
    Group {
        objectName: "insertionGroup"
        muscles: rows.insertions
        dot: "#1A5CEB"
        heading: L10n.attachmentInsertionsHere(rows.insertions.length)
    }
    Text {
        visible: rows.origins.length === 0 && rows.insertions.length === 0
        width: rows.width
        wrapMode: Text.Wrap
        text: L10n.attachmentsNoneOnShownBones
        font.pixelSize: 13
        font.family: Theme.fontFamily
        color: "#4A535E"
    }
}
