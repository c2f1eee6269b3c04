import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Veltrisa.App

// The learner's own note on an entry, saved as they type and kept in step with the store.
AppCard {
    id: card
    property string noteKey
    property int minLines: 4
    Layout.fillWidth: true
    implicitHeight: area.implicitHeight + 2 * padding
    NoteFieldState { id: note; noteKey: card.noteKey }
    TextArea {
        id: area
        objectName: "noteField"
        width: parent.width
        text: note.text
        wrapMode: TextEdit.Wrap
        horizontalAlignment: TextEdit.AlignLeft
        font: Theme.font("bodyLarge")
        color: Theme.ink
        placeholderText: L10n.cardNotesHint
        placeholderTextColor: Theme.slate
        selectByMouse: true
        background: null
        padding: 0
        FontMetrics { id: metrics; font: area.font }
        implicitHeight: Math.min(Math.max(contentHeight, card.minLines * metrics.lineSpacing), 10 * metrics.lineSpacing)
        onTextChanged: if (text !== note.text) note.edit(text)
    }
    Component.onDestruction: note.flush()
}
