#pragma once
// Speaking names aloud: the one entry point every speaker button calls. It sets the pace
// once, picks the voice language from the app language (British English when the app
// language has no voice), stops what is being said and says the new name.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace veltrisa {

class SpeakingNames : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // False when no speech engine answers: the speaker buttons hide.
  Q_PROPERTY(bool available READ available NOTIFY changed)
  Q_PROPERTY(bool speaking READ speaking NOTIFY changed)
 public:
  static constexpr double kRate = 0.42;
  static inline const QString kFallbackTag = QStringLiteral("en-GB");

  static SpeakingNames& instance();
  static SpeakingNames* create(QQmlEngine*, QJSEngine*);

  bool available() const;
  bool speaking() const;
  // The speech tag of the current app language; tests replace it (empty: the app's own).
  static void setLanguageTagSource(std::function<QString()> source);

  // Says the text in the app language. A failing engine leaves the language untried, so the
  // next name tries it again.
  Q_INVOKABLE void speakText(const QString& text);

  // Forgets the pace and language (tests that swap engines).
  void reset();
  const std::optional<QString>& lastLanguageTag() const { return lastTag_; }

 signals:
  void changed();

 private:
  SpeakingNames() = default;
  void attach();
  bool configured_ = false;
  std::optional<QString> lastTag_;
  QObject* attachedTo_ = nullptr;
};

}  // namespace veltrisa
