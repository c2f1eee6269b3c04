import QtQuick

// The app's mark: a navy tile with an amber needle, drawn on a 30 x 30 grid.
Canvas {
    id: mark
    property real size: 44
    width: size
    height: size
    onSizeChanged: requestPaint()
    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        var k = width / 30
        ctx.scale(k, k)
        ctx.fillStyle = "#1E3A6C"
        ctx.beginPath()
        ctx.moveTo(7, 0); ctx.lineTo(23, 0); ctx.quadraticCurveTo(30, 0, 30, 7)
        ctx.lineTo(30, 23); ctx.quadraticCurveTo(30, 30, 23, 30); ctx.lineTo(7, 30)
        ctx.quadraticCurveTo(0, 30, 0, 23); ctx.lineTo(0, 7); ctx.quadraticCurveTo(0, 0, 7, 0)
        ctx.fill()
        ctx.strokeStyle = "#FFFFFF"
        ctx.lineWidth = 1.6
        ctx.beginPath(); ctx.arc(15, 15, 9, 0, 2 * Math.PI); ctx.stroke()
        ctx.fillStyle = "#F2B705"
        ctx.beginPath(); ctx.moveTo(15, 6.5); ctx.lineTo(17.6, 15); ctx.lineTo(12.4, 15); ctx.closePath(); ctx.fill()
        ctx.fillStyle = "#FFFFFF"
        ctx.beginPath(); ctx.moveTo(15, 23.5); ctx.lineTo(17.6, 15); ctx.lineTo(12.4, 15); ctx.closePath(); ctx.fill()
    }
}
