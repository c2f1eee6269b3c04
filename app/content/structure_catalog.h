#pragma once
// Organs, vessels, nerves, ligaments and lymphatic structures: names, summary, facts and the
// words by which model parts are recognised as showing them.
#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "app/content/content_json.h"

namespace veltrisa::content {

struct StructureFact {
  QString label;
  QString text;
};

struct Structure {
  std::optional<QString> sex;
  bool shown = true;
  bool pending = false;
  QString id;
  QString name;
  QString latin;
  QString system;  // "organ", "artery", "vein", "nerve", "ligament" or "lymphatic"
  QString group;
  QStringList match;  // lower case
  QString summary;
  std::vector<StructureFact> facts;
  std::optional<QString> clinical;
};

class StructureCatalog {
 public:
  // The published catalog, or null before the loader has finished.
  static const StructureCatalog* instance();
  // The published catalog; throws when none is published yet.
  static const StructureCatalog& orThrow();
  static void publish(const StructureCatalog* catalog);

  static StructureCatalog read(const Json& doc, const QString& file = QStringLiteral("structures.json"));

  const std::vector<std::shared_ptr<const Structure>>& structures() const { return structures_; }
  // A repeated id finds the later entry.
  const Structure* byId(const QString& id) const;
  // The structure of the given system whose longest match word occurs in the text (lower-
  // cased first); equally long words keep the earlier structure.
  const Structure* matchPart(const QString& text, const QString& systemKey) const;

 private:
  std::vector<std::shared_ptr<const Structure>> structures_;
  QHash<QString, const Structure*> byId_;
};

QFuture<void> loadStructureCatalog();
const StructureCatalog& structureCatalogOrThrow();

// The longest match word among candidates: returns the index of the owner of the last word
// that was longer than every word counted before it, or -1.
template <typename Range, typename WordsOf>
int longestMatch(const QString& name, const Range& candidates, WordsOf wordsOf) {
  int best = -1;
  qsizetype bestLen = 0;
  int i = 0;
  for (const auto& c : candidates) {
    for (const QString& word : wordsOf(c))
      if (word.size() > bestLen && name.contains(word)) {
        bestLen = word.size();
        best = i;
      }
    ++i;
  }
  return best;
}

}  // namespace veltrisa::content
