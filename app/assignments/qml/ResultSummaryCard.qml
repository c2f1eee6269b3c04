import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The picture of a result: a ring with the percentage, the product name, the title, the
// learner's name, the score line and the weak areas, on dark navy.
Rectangle {
    id: card
    property ResultViewState result
    objectName: "resultSummaryCard"
    color: "#142A52"
    radius: 18
    implicitHeight: Math.max(84, texts.implicitHeight) + 36
    implicitWidth: 360

    RowLayout {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 16
        Item {
            Layout.preferredWidth: 84
            Layout.preferredHeight: 84
            Layout.alignment: Qt.AlignTop
            Canvas {
                id: ring
                anchors.fill: parent
                property real value: card.result ? card.result.fraction : 0
                onValueChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.lineWidth = 8
                    ctx.lineCap = "round"
                    const r = width / 2 - 4
                    ctx.strokeStyle = Qt.rgba(1, 1, 1, 61 / 255)
                    ctx.beginPath()
                    ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
                    ctx.stroke()
                    if (value > 0) {
                        ctx.strokeStyle = "#8FB3F0"
                        ctx.beginPath()
                        ctx.arc(width / 2, height / 2, r, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * value)
                        ctx.stroke()
                    }
                }
            }
            Text {
                objectName: "resultCardPercent"
                anchors.centerIn: parent
                text: (card.result ? card.result.percent : 0) + "%"
                color: "#FFFFFF"
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: 700
            }
        }
        ColumnLayout {
            id: texts
            Layout.fillWidth: true
            spacing: 4
            Text {
                text: "Veltrisa"
                color: Qt.rgba(1, 1, 1, 179 / 255)
                font.family: Theme.fontFamily
                font.pointSize: 11.5 * 0.75
            }
            Text {
                objectName: "resultCardTitle"
                Layout.fillWidth: true
                text: card.result ? card.result.title : ""
                color: "#FFFFFF"
                font.family: Theme.fontFamily
                font.pixelSize: 17
                font.weight: 700
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                Layout.fillWidth: true
                visible: card.result && card.result.name.length > 0
                text: card.result ? card.result.name : ""
                color: "#FFFFFF"
                font.family: Theme.fontFamily
                font.pointSize: 13.5 * 0.75
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                Layout.fillWidth: true
                text: card.result ? card.result.cardLine : ""
                color: Qt.rgba(1, 1, 1, 179 / 255)
                font.family: Theme.fontFamily
                font.pointSize: 12.5 * 0.75
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                Layout.fillWidth: true
                visible: card.result && card.result.weakLine.length > 0
                text: card.result ? card.result.weakLine : ""
                color: "#FFE08A"
                font.family: Theme.fontFamily
                font.pointSize: 12.5 * 0.75
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
}
