#pragma once
// The note field of a reference page. Typing saves after a short pause (and when the page
// goes); a note that arrives in the store meanwhile (sync from another device) is shown at
// once when the field holds no unsaved edit, and merged with the edit otherwise: the later
// text first, the other after a blank line, so nothing typed on either side is lost.
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <cstdint>

namespace veltrisa {

class NoteFieldState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString noteKey READ noteKey WRITE setNoteKey NOTIFY noteKeyChanged)
  // The text the field shows; the field reports edits through edit().
  Q_PROPERTY(QString text READ text NOTIFY textChanged)
  Q_PROPERTY(bool dirty READ dirty NOTIFY dirtyChanged)
 public:
  static constexpr int kSaveDelayMs = 600;
  explicit NoteFieldState(QObject* parent = nullptr);
  ~NoteFieldState() override;

  QString noteKey() const { return key_; }
  void setNoteKey(const QString& key);
  QString text() const { return text_; }
  bool dirty() const { return dirty_; }

  // The user changed the text.
  Q_INVOKABLE void edit(const QString& text);
  // Saves a pending edit now.
  Q_INVOKABLE void flush();

 signals:
  void noteKeyChanged();
  void textChanged();
  void dirtyChanged();

 private:
  void onStoreChanged();
  std::int64_t storedStamp() const;
  void setText(const QString& t);
  void setDirty(bool d);

  QString key_;
  QString text_;
  bool dirty_ = false;
  std::int64_t baseStamp_ = 0;   // the stamp of the store's entry the field last agreed with
  std::int64_t editedAt_ = 0;    // when the pending edit was made
  bool saving_ = false;
  QTimer saveTimer_;
};

}  // namespace veltrisa
