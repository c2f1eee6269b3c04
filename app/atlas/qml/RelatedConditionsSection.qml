import QtQuick
import QtQuick.Layouts
import Veltrisa.App

// The conditions that list this entry; nothing at all when there are none.
ColumnLayout {
    id: root
    property var pills: []
    visible: pills.length > 0
    Layout.fillWidth: true
    Layout.topMargin: visible ? 8 : 0
    spacing: 0
    SectionTitle { Layout.fillWidth: true; title: L10n.conditionRelated }
    PillFlow { objectName: "relatedConditions"; pills: root.pills }
}
