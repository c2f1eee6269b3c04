#pragma once
// The state behind the pin editor sheet: its texts for one pin, and what closing it with
// an action does to the notes store.
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "app/shell/enums.h"
#include "app/userdata/notes_store.h"

namespace veltrisa {

class PinEditorState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool isNew READ isNew NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString partLine READ partLine NOTIFY changed)
  Q_PROPERTY(bool showMiddleNote READ showMiddleNote NOTIFY changed)
  Q_PROPERTY(QString initialLabel READ initialLabel NOTIFY changed)
  Q_PROPERTY(QString initialNote READ initialNote NOTIFY changed)
 public:
  explicit PinEditorState(QObject* parent = nullptr) : QObject(parent) {}

  void edit(const Pin& pin, bool isNew);
  // A pin of the store, by id; false when there is none.
  Q_INVOKABLE bool editExisting(const QString& pinId);
  // A new pin at a point of a part.
  Q_INVOKABLE void editNew(const QString& limb, const QString& part, double x, double y, double z, bool surface);

  bool isNew() const { return isNew_; }
  QString title() const;
  QString partLine() const;
  bool showMiddleNote() const { return !pin_.surface; }
  QString initialLabel() const { return pin_.label; }
  QString initialNote() const { return pin_.note; }
  const Pin& pin() const { return pin_; }

  // Closes with "saved", "deleted" or "cancelled" (anything else counts as cancelled) and
  // stores the result; answers the action taken.
  Q_INVOKABLE QString finish(const QString& action, const QString& label, const QString& note);
  PinAction finish(PinAction action, const QString& label, const QString& note);

 signals:
  void changed();
  void closed(const QString& action);

 private:
  Pin pin_;
  bool isNew_ = true;
};

}  // namespace veltrisa
