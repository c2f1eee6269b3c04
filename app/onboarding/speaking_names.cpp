/*
 * Speaks names through the shared speech engine and tells QML when the engine's state changes. The
 * connection is made lazily, on the first query or spoken text, and is checked again on later
 * calls because the engine object may be replaced. Pace and language are remembered between calls,
 * so repeated names go straight to stop and speak.
 */
#include "app/onboarding/speaking_names.h"

#include "app/shell/language_settings.h"
#include "platform/log/log.h"
#include "platform/speech/speech_engine.h"

#include <QJSEngine>

namespace veltrisa {

namespace {
std::function<QString()>& tagSource() {
  static std::function<QString()> s;
  return s;
}
QString currentTag() {
  if (tagSource()) return tagSource()();
  return LanguageSettings::instance().speechTag();
}
}  // namespace

SpeakingNames& SpeakingNames::instance() {
  static auto* s = new SpeakingNames;
  return *s;
}

SpeakingNames* SpeakingNames::create(QQmlEngine*, QJSEngine*) {
  auto* s = &instance();
  // Without this the QML engine would own the singleton and delete it, while C++ callers still
  // hold the reference.
  QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
  return s;
}

void SpeakingNames::setLanguageTagSource(std::function<QString()> source) { tagSource() = std::move(source); }

void SpeakingNames::attach() {
  speech::Engine* e = &speech::engine();
  if (attachedTo_ == e) return;
  attachedTo_ = e;
  connect(e, &speech::Engine::stateChanged, this, &SpeakingNames::changed);
  connect(e, &QObject::destroyed, this, [this, e] {
    // Clearing the pointer lets a new engine at the same address be connected; the comparison
    // protects a newer attachment.
    if (attachedTo_ == e) attachedTo_ = nullptr;
  });
}

bool SpeakingNames::available() const {
  const_cast<SpeakingNames*>(this)->attach();
  return speech::engine().available();
}

bool SpeakingNames::speaking() const {
  const_cast<SpeakingNames*>(this)->attach();
  return speech::engine().state() == speech::EngineState::speaking;
}

void SpeakingNames::reset() {
  configured_ = false;
  lastTag_.reset();
  attachedTo_ = nullptr;
  emit changed();
}

void SpeakingNames::speakText(const QString& text) {
  attach();
  speech::Engine& e = speech::engine();
  if (!e.available()) return;
  if (!configured_) {
    configured_ = true;
    e.setRate(kRate);
    e.setAwaitCompletion(false);
  }
  const QString tag = currentTag();
  if (!lastTag_ || *lastTag_ != tag) {
    // The tag is remembered only once a language is set, so a failure is retried next time.
    const bool has = e.isLanguageAvailable(tag);
    const bool set = e.setLanguage(has ? tag : kFallbackTag);
    // Stores the wanted tag, not the fallback: if "sw-KE" has no voice, the engine gets en-GB and
    // the next "sw-KE" name skips this block.
    if (set) lastTag_ = tag;
    else log::line(QStringLiteral("Speech"), QStringLiteral("could not set the language ") + (has ? tag : kFallbackTag));
  }
  e.stop();
  e.speak(text);
}

}  // namespace veltrisa
