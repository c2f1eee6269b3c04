#pragma once
// Text to speech as the app uses it: a speech rate on the 0..1 scale (0.5 the engine's
// normal pace), whether a language has a voice, the language, stop and speak. The desktop
// engine sits over Qt TextToSpeech; tests install an engine of their own.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace veltrisa::speech {

enum class EngineState { ready, speaking, error };

class Engine : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // False when no engine answers on this machine (no plug-in, no voice at all).
  virtual bool available() const = 0;
  // 0..1, 0.5 the normal pace.
  virtual void setRate(double rate) = 0;
  // Speaking hands the text over and returns; the end is reported by stateChanged.
  virtual void setAwaitCompletion(bool wait) = 0;
  // "de-DE", "en-GB": true when a voice of that language (or of its language alone) exists.
  virtual bool isLanguageAvailable(const QString& tag) const = 0;
  // True once the language is set.
  virtual bool setLanguage(const QString& tag) = 0;
  virtual void stop() = 0;
  virtual void speak(const QString& text) = 0;
  virtual EngineState state() const = 0;

 signals:
  void stateChanged();
};

// The engine of the process, made on first use by the factory (the desktop engine unless
// a test installed another).
Engine& engine();
using EngineFactory = std::function<std::unique_ptr<Engine>()>;
// Replaces the engine; the next engine() call makes one with the factory (none: the
// desktop engine).
void setEngineFactory(EngineFactory factory);
// The desktop engine over Qt TextToSpeech; `plugin` empty picks the system's default
// engine, falling back to the flite engine, which speaks without a daemon.
std::unique_ptr<Engine> makeDesktopEngine(const QString& plugin = {});

}  // namespace veltrisa::speech
