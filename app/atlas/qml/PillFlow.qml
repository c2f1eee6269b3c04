import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// A wrapping row of pills; each opens its route with its item id, unless the caller takes
// the tap (`customTap`).
Flow {
    id: flow
    property var pills: []
    property bool customTap: false
    signal pillTapped(var pill)
    Layout.fillWidth: true
    spacing: 8
    Repeater {
        model: flow.pills
        PillButton {
            required property var modelData
            objectName: "pill_" + (modelData.itemId || modelData.landmark || "")
            label: modelData.label
            backgroundColor: modelData.background || "#FFFFFF"
            textColor: modelData.textColor || "#15202B"
            onClicked: {
                if (flow.customTap) flow.pillTapped(modelData)
                else RootNavigator.pushRoute(modelData.route, {"itemId": modelData.itemId})
            }
        }
    }
}
