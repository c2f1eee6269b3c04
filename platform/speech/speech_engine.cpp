/*
 * Speaks text through Qt TextToSpeech behind the Engine interface and keeps the one engine the
 * process shares. engine() makes it on first use, from the installed factory or, with none, as the
 * desktop engine; setEngineFactory() drops it so that the next call makes another. The desktop
 * engine settles on a Qt engine once, in its constructor. If none works it stays without one, and
 * its calls then do nothing or report failure.
 */
#include "platform/speech/speech_engine.h"

#include <QLocale>
#include <QTextToSpeech>
#include <QVoice>
#include <algorithm>

namespace veltrisa::speech {

namespace {

class DesktopEngine final : public Engine {
 public:
  explicit DesktopEngine(const QString& plugin) {
    QStringList tried;
    if (!plugin.isEmpty()) tried << plugin;
    else tried << QString() << QStringLiteral("flite");
    for (const QString& name : tried) {
      if (!name.isEmpty() && !QTextToSpeech::availableEngines().contains(name)) continue;
      auto tts = std::make_unique<QTextToSpeech>(name, this);
      // An engine without locales has no voice to speak with, so it is passed over like a failed
      // one.
      if (tts->state() != QTextToSpeech::Error && !tts->availableLocales().isEmpty()) {
        tts_ = std::move(tts);
        break;
      }
    }
    if (tts_) connect(tts_.get(), &QTextToSpeech::stateChanged, this, &Engine::stateChanged);
  }

  bool available() const override { return tts_ && tts_->state() != QTextToSpeech::Error; }
  // A rate of 0.75 becomes 0.5 on Qt's scale; rates outside 0..1 are clamped.
  void setRate(double rate) override {
    // Qt's scale runs from -1 to 1 with 0 as the normal pace.
    if (tts_) tts_->setRate(std::clamp((rate - 0.5) * 2.0, -1.0, 1.0));
  }
  void setAwaitCompletion(bool) override {}  // Qt never waits: say() returns at once.
  bool isLanguageAvailable(const QString& tag) const override { return tts_ && localeFor(tag).has_value(); }
  bool setLanguage(const QString& tag) override {
    if (!tts_) return false;
    const auto locale = localeFor(tag);
    if (!locale) return false;
    tts_->setLocale(*locale);
    // Territory is not compared: "de-AT" may settle on a de-DE voice and still succeed.
    return tts_->locale().language() == locale->language();
  }
  void stop() override {
    if (tts_) tts_->stop();
  }
  void speak(const QString& text) override {
    if (tts_) tts_->say(text);
  }
  EngineState state() const override {
    if (!tts_) return EngineState::error;
    switch (tts_->state()) {
      case QTextToSpeech::Speaking:
        return EngineState::speaking;
      case QTextToSpeech::Error:
        return EngineState::error;
      default:
        return EngineState::ready;
    }
  }

 private:
  // The engine's locale for a tag: the exact language and territory first, else the first
  // of the same language.
  std::optional<QLocale> localeFor(const QString& tag) const {
    // QLocale turns a tag it can't parse into the C locale, which counts as no language here.
    const QLocale wanted(QString(tag).replace(QLatin1Char('-'), QLatin1Char('_')));
    if (wanted.language() == QLocale::C) return std::nullopt;
    const QList<QLocale> locales = tts_->availableLocales();
    for (const QLocale& l : locales)
      if (l.language() == wanted.language() && l.territory() == wanted.territory()) return l;
    for (const QLocale& l : locales)
      if (l.language() == wanted.language()) return l;
    return std::nullopt;
  }

  // Also a QObject child of this engine; the member goes before the base class deletes children,
  // so it is deleted once.
  std::unique_ptr<QTextToSpeech> tts_;
};

EngineFactory& factorySlot() {
  static EngineFactory f;
  return f;
}
std::unique_ptr<Engine>& engineSlot() {
  static std::unique_ptr<Engine> e;
  return e;
}

}  // namespace

std::unique_ptr<Engine> makeDesktopEngine(const QString& plugin) { return std::make_unique<DesktopEngine>(plugin); }

Engine& engine() {
  auto& e = engineSlot();
  if (!e) e = factorySlot() ? factorySlot()() : makeDesktopEngine();
  return *e;
}

void setEngineFactory(EngineFactory factory) {
  factorySlot() = std::move(factory);
  // Destroys the current engine: a reference from an earlier engine() call must not be used after
  // this.
  engineSlot().reset();
}

}  // namespace veltrisa::speech
