#include "app/userdata/pin_editor_state.h"

#include "app/shell/app_localizations.h"
#include "app/content/display_names.h"

namespace veltrisa {

void PinEditorState::edit(const Pin& pin, bool isNew) {
  pin_ = pin;
  isNew_ = isNew;
  emit changed();
}

bool PinEditorState::editExisting(const QString& pinId) {
  const Pin* p = NotesStore::instance().pins().value(pinId);
  if (!p) return false;
  Pin pin = *p;
  pin.id = pinId;
  edit(pin, false);
  return true;
}

void PinEditorState::editNew(const QString& limb, const QString& part, double x, double y, double z, bool surface) {
  Pin p;
  p.id = newNoteId();
  p.limb = limb;
  p.part = part;
  p.x = x;
  p.y = y;
  p.z = z;
  p.surface = surface;
  p.createdMs = NotesStore::stampClock ? NotesStore::stampClock() : systemStampClock();
  edit(p, true);
}

QString PinEditorState::title() const { return isNew_ ? catalogOf()->pinNewPinTitle() : catalogOf()->pinEditPinTitle(); }

QString PinEditorState::partLine() const {
  const std::optional<Limb> limb = limbFromKey(pin_.limb);
  return catalogOf()->pinOnPartInRegion(pinPartName(pin_), limb ? limbLabel(*limb) : pin_.limb);
}

QString PinEditorState::finish(const QString& action, const QString& label, const QString& note) {
  const PinAction a = parseEnum<PinAction>(action).value_or(PinAction::cancelled);
  return nameOf(finish(a, label, note));
}

PinAction PinEditorState::finish(PinAction action, const QString& label, const QString& note) {
  if (action == PinAction::deleted && isNew_) action = PinAction::cancelled;  // a new pin has nothing to delete
  if (action == PinAction::saved) {
    const QString trimmed = label.trimmed();
    NotesStore::instance().putPin(pin_.withText(trimmed.isEmpty() ? pinPartName(pin_) : trimmed, note.trimmed()));
  } else if (action == PinAction::deleted) {
    NotesStore::instance().removePin(pin_.id);
  }
  emit closed(nameOf(action));
  return action;
}

}  // namespace veltrisa
