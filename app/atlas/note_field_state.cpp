/*
 * Keeps one note's text in step with the notes store. Edits mark the field dirty and restart a
 * timer, and flush() writes the text when the timer fires, the key changes or the object is
 * destroyed. Changes in the store come back through onStoreChanged(), which compares stamps to see
 * whether this note moved.
 */
#include "app/atlas/note_field_state.h"

#include "app/userdata/notes_store.h"

namespace veltrisa {

NoteFieldState::NoteFieldState(QObject* parent) : QObject(parent) {
  saveTimer_.setSingleShot(true);
  saveTimer_.setInterval(kSaveDelayMs);
  connect(&saveTimer_, &QTimer::timeout, this, &NoteFieldState::flush);
  connect(&NotesStore::instance(), &NotesStore::changed, this, &NoteFieldState::onStoreChanged);
}

NoteFieldState::~NoteFieldState() { flush(); }

std::int64_t NoteFieldState::storedStamp() const {
  const auto* s = NotesStore::instance().notes().find(key_);
  return s ? s->t : 0;
}

void NoteFieldState::setText(const QString& t) {
  if (t == text_) return;
  text_ = t;
  emit textChanged();
}

void NoteFieldState::setDirty(bool d) {
  if (d == dirty_) return;
  dirty_ = d;
  emit dirtyChanged();
}

void NoteFieldState::setNoteKey(const QString& key) {
  if (key == key_) return;
  // The pending edit must be saved while key_ still names the old note, or it would land under the
  // new key.
  flush();
  key_ = key;
  baseStamp_ = storedStamp();
  setText(key_.isEmpty() ? QString() : NotesStore::instance().noteFor(key_));
  emit noteKeyChanged();
}

void NoteFieldState::edit(const QString& text) {
  if (key_.isEmpty() || text == text_) return;
  text_ = text;
  editedAt_ = NotesStore::stampClock();
  emit textChanged();
  setDirty(true);
  // Each edit restarts the timer, so the save comes 600 ms after the last one.
  saveTimer_.start();
}

void NoteFieldState::flush() {
  saveTimer_.stop();
  if (!dirty_ || key_.isEmpty()) return;
  setDirty(false);
  // While this is set, onStoreChanged() ignores the signal of our own write, which would otherwise
  // look like a foreign change.
  saving_ = true;
  NotesStore::instance().setNote(key_, text_);
  saving_ = false;
  baseStamp_ = storedStamp();
}

void NoteFieldState::onStoreChanged() {
  if (saving_ || key_.isEmpty()) return;
  const std::int64_t stamp = storedStamp();
  if (stamp == baseStamp_) return;  // not this note
  const QString stored = NotesStore::instance().noteFor(key_);
  if (!dirty_) {
    baseStamp_ = stamp;
    setText(stored);
    return;
  }
  // Both sides changed the note: keep both, the later one first.
  baseStamp_ = stamp;
  const QString mine = text_.trimmed(), theirs = stored.trimmed();
  // A side that already contains the other is kept alone: "a" here and "a b" in the store give "a
  // b".
  QString merged = text_;
  if (!theirs.isEmpty() && !mine.contains(theirs)) {
    if (mine.isEmpty() || theirs.contains(mine)) merged = stored;
    else merged = stamp > editedAt_ ? stored + QStringLiteral("\n\n") + text_ : text_ + QStringLiteral("\n\n") + stored;
  }
  setText(merged);
  // dirty_ is still true on this path, so the merged text is written back at once.
  flush();
}

}  // namespace veltrisa
