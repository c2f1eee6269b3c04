import QtQuick
import QtQuick.Controls.Basic

// The small white spinner a busy button shows in place of its label.
BusyIndicator {
    objectName: "buttonSpinner"
    implicitWidth: 20
    implicitHeight: 20
    running: visible
    contentItem: Item {
        RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: parent.visible }
        Canvas {
            anchors.fill: parent
            onPaint: {
                var ctx = getContext("2d"); ctx.reset();
                ctx.strokeStyle = "white"; ctx.lineWidth = 2.5; ctx.lineCap = "round";
                ctx.beginPath(); ctx.arc(width / 2, height / 2, width / 2 - 2, 0, Math.PI * 1.5); ctx.stroke();
            }
        }
    }
}
