#pragma once
// The sheet that sends the atlas's view to someone else: an optional message, the pins to
// send along (some ticked at first), and the link with its QR code, copy and share. Nothing
// here is stored; closing the sheet drops the choice.
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <set>
#include <vector>

#include "app/atlas/shared_view.h"
#include "app/userdata/notes_store.h"

namespace veltrisa {

class ViewShareSheetState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the atlas")
  Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
  // [{id, title, subtitle, checked}] for the first 40 offered pins.
  Q_PROPERTY(QVariantList pinRows READ pinRows NOTIFY changed)
  Q_PROPERTY(bool hasPins READ hasPins CONSTANT)
  Q_PROPERTY(QString link READ link NOTIFY changed)
  Q_PROPERTY(bool tooLong READ tooLong NOTIFY changed)
 public:
  static constexpr int kMaxRows = 40;
  static constexpr int kMaxTicked = 20;
  static constexpr int kMaxPayloadChars = 1800;
  static constexpr int kMessageMax = 200;

  ViewShareSheetState(SharedView view, std::vector<Pin> offered, std::set<QString> ticked, QObject* parent = nullptr);

  QString message() const { return message_; }
  void setMessage(const QString& text);
  QVariantList pinRows() const;
  bool hasPins() const { return !offered_.empty(); }
  const std::set<QString>& ticked() const { return ticked_; }
  // Ticking adds a pin only while fewer than 20 are ticked.
  Q_INVOKABLE void setPinTicked(const QString& id, bool on);

  // The view with the ticked pins (in offered order) and the message.
  SharedView viewToSend() const;
  QString payload() const { return payload_; }
  QString link() const { return link_; }
  bool tooLong() const { return payload_.size() > kMaxPayloadChars; }

  // Copy: the link, with the notice. Share: the lead line and the link to the mail program
  // (or the clipboard), with the sheet's title as subject. Both do nothing when too long.
  Q_INVOKABLE void copyLink() const;
  Q_INVOKABLE void share() const;

 signals:
  void changed();

 private:
  void rebuild();
  SharedView view_;
  std::vector<Pin> offered_;
  std::set<QString> ticked_;
  QString message_, payload_, link_;
};

}  // namespace veltrisa
