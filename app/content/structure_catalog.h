#pragma once
// Organs, vessels, nerves, ligaments and lymphatic structures: names, summary, facts and the
// words by which model parts are recognised as showing them.
#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <map>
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

// The match words of a list of candidates, searched all at once: find() walks a name once
// (an automaton over every word) and answers the candidate owning the longest word that
// occurs in it, the earlier candidate among equally long words, or -1.
class MatchIndex {
 public:
  MatchIndex() : nodes_(1) { rootNext_.fill(-1); }
  template <typename Range, typename WordsOf>
  MatchIndex(const Range& candidates, WordsOf wordsOf) : nodes_(1) {
    rootNext_.fill(-1);
    int i = 0;
    for (const auto& c : candidates) {
      for (const QString& word : wordsOf(c)) add(word, i);
      ++i;
    }
    link();
  }
  int find(const QString& name) const;

 private:
  struct Node {
    std::vector<std::pair<char16_t, int>> next;
    int fail = 0;
    int length = 0;  // of the best word ending here (own or by suffix)
    int owner = -1;
  };
  void add(const QString& word, int owner);
  void link();
  int child(int node, char16_t c) const;
  std::vector<Node> nodes_;
  std::array<int, 128> rootNext_;  // the root's ASCII moves, looked up most often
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
  // The same for a text already in lower case.
  const Structure* matchLowerCase(const QString& lower, const QString& systemKey) const;

 private:
  std::vector<std::shared_ptr<const Structure>> structures_;
  QHash<QString, const Structure*> byId_;
  // Per system: its structures in file order and the index of their match words.
  std::map<QString, std::pair<std::vector<const Structure*>, MatchIndex>> matchers_;
};

QFuture<void> loadStructureCatalog();
const StructureCatalog& structureCatalogOrThrow();

}  // namespace veltrisa::content
