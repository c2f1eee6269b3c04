/*
 * Plays the host's side of the pack code in a test: a handler on the engine's messenger answers
 * network, free-space and backup calls from plain fields, read at the moment of the call, so a
 * test can change the answer midway. Small builders wrap pack entries in a shared, constant
 * manifest for the store. A wait helper turns a pack future into an optional error, so that a test
 * can check for success or for the kind of failure.
 */
#pragma once
// What the pack tests share: the stand-in host channel, a store over a served manifest.
#include <QTemporaryDir>
#include <QVariantMap>
#include <optional>

#include "app/packs/pack_store.h"
#include "pack_server.h"
#include "qstring_print.h"
#include "platform/engine/method_channel.h"
#include "support/qt_wait.h"

namespace veltrisa::testing {

// Answers the "veltrisa/packs" channel as the test says.
struct HostChannel {
  bool online = true;
  bool expensive = false;
  std::optional<qint64> free;  // none: the host cannot tell
  int exclusions = 0;
  HostChannel() {
    engine::Messenger::instance().setHandler(QStringLiteral("veltrisa/packs"), [this](const engine::MethodCall& call,
                                                                                        engine::ReplyCallback reply) {
      if (call.method == QLatin1String("network"))
        reply(engine::MethodReply::success(QVariantMap{{"online", online}, {"expensive", expensive}}));
      else if (call.method == QLatin1String("freeBytes"))
        reply(engine::MethodReply::success(free ? QVariant::fromValue(*free) : QVariant()));
      else if (call.method == QLatin1String("excludeFromBackup")) {
        ++exclusions;
        reply(engine::MethodReply::success(true));
      } else
        reply(engine::MethodReply::notImplemented());
    });
  }
  // The handler holds this object's address, so it is taken out before the fields go.
  ~HostChannel() { engine::Messenger::instance().setHandler(QStringLiteral("veltrisa/packs"), {}); }
};

inline PackEntry entry(const QString& id, PackKind kind, std::vector<PackFile> files) {
  return PackEntry{id, kind, std::move(files)};
}

inline std::shared_ptr<const PackManifest> manifestOf(std::vector<PackEntry> packs) {
  return std::make_shared<const PackManifest>(QStringLiteral("test"), std::move(packs));
}

// An empty result means success. A timeout is reported as a network error, so a future that hangs
// can't pass for a finished one; exceptions other than PackException go on to the test.
template <typename T>
std::optional<PackError> finishAndError(QFuture<T> f, int limitMs = 20000) {
  if (!waitFor(f, limitMs)) return PackError{PackErrorKind::network, QStringLiteral("test timed out")};
  try {
    f.waitForFinished();
  } catch (const PackException& e) {
    return e.record();
  }
  return std::nullopt;
}

}  // namespace veltrisa::testing
