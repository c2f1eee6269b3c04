#pragma once
// The privacy scrubber: every crash-report event and breadcrumb passes it before it may
// leave the device. Values under sensitive keys become "[Filtered]"; every text is run
// through fourteen rules that cut credentials, tokens, API keys, addresses, the user's name
// in home folder paths and the like out of it.
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/crashreport/event.h"

namespace veltrisa {

struct ScrubRule {
  QRegularExpression pattern;
  // The replacement of one match.
  std::function<QString(const QRegularExpressionMatch&)> replace;
};

class PrivacyScrubber {
 public:
  using Json = crashreport::Json;

  PrivacyScrubber();

  // The sensitive-key pattern (case-insensitive, whole key), compiled once per scrubber.
  const QRegularExpression& keyPattern() const { return keyPattern_; }
  // The fourteen text rules, in the order they are applied; built once per process.
  static const std::vector<ScrubRule>& scrubRules();

  QString scrubText(const QString& text) const;
  std::string scrubText(const std::string& text) const;
  // A JSON value at a dotted path ("" at the top); paths in `keep` are copied unchanged.
  Json scrubValue(const Json& value, const QString& path, const QSet<QString>& keep = {}) const;
  crashreport::Event scrubEvent(const crashreport::Event& event) const;
  // The reduced event sent when the JSON round trip of `scrubEvent` fails.
  crashreport::Event scrubEventFields(const crashreport::Event& event) const;
  // Nothing when the breadcrumb is dropped.
  std::optional<crashreport::Breadcrumb> scrubBreadcrumb(const crashreport::Breadcrumb& breadcrumb) const;

  // The paths `scrubEvent` leaves untouched: the user id (the support id) alone. The user's
  // and the feedback's e-mail addresses are scrubbed like any other text.
  static const QSet<QString>& eventKeepPaths();

 private:
  // Which keys of a map at a path are filtered: none, only those naming a secret
  // (password, token, ...), or every sensitive key.
  enum class KeyChecks { none, secretsOnly, all };
  KeyChecks keyChecksApply(const QString& path) const;
  bool sensitiveKey(const QString& key, KeyChecks checks) const;
  QRegularExpression keyPattern_;
  QRegularExpression secretKeyPattern_;
};

inline const QString kFiltered = QStringLiteral("[Filtered]");

}  // namespace veltrisa
