#pragma once
// Finding content by a few typed letters: one index of match keys over every muscle, bone,
// structure, close-up structure, animal structure and condition, built once per language
// and content, and the search of one query over it.
//
// Keys hold the names in the learner's language and in English (and Latin names, search
// names, and what a muscle does, where it attaches and which nerve supplies it), folded:
// lower case, accents and other combining marks removed, runs of white space made one
// space. A query matches a key when every one of its words occurs in the key, in any order.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace veltrisa {

enum class SearchCategory { condition, muscle, bone, structure, detail, animal };

// Lower case with accents and other combining marks removed and white space collapsed.
QString foldForSearch(const QString& text);
// The folded words of a query (empty for an empty or all-space query).
QStringList searchWords(const QString& query);

struct SearchEntry {
  SearchCategory category = SearchCategory::muscle;
  QString id;
  QString title;     // the displayed name, also the sort name
  QString subtitle;  // the row's second line
  QString nameKey;   // folded names
  QString fullKey;   // the name key, then what else the entry is found by (folded)
  // Filters applied per query: a structure's sex and whether school mode hides it.
  QString sex;              // "male", "female" or empty
  bool schoolHidden = false;
  std::int64_t order = 0;   // catalog position
};

// What a query leaves out besides the words.
struct SearchFilters {
  bool female = false;      // the female body is chosen: male-only structures are left out
  bool schoolMode = false;  // school mode hides its structures and animal items
};

struct SearchResults {
  std::vector<const SearchEntry*> conditions, muscles, bones, structures, details, animals;
  bool empty() const {
    return conditions.empty() && muscles.empty() && bones.empty() && structures.empty() && details.empty() &&
           animals.empty();
  }
  std::size_t total() const {
    return conditions.size() + muscles.size() + bones.size() + structures.size() + details.size() + animals.size();
  }
};

class SearchIndex {
 public:
  SearchIndex() = default;
  explicit SearchIndex(std::vector<SearchEntry> entries);

  // Built from the published catalogs in the current language (content names, texts and
  // the message catalog's labels). Catalogs that are not loaded add nothing.
  static SearchIndex fromCatalogs();

  // The one index of the app, rebuilt when the language, the content translation or a
  // catalog has changed since it was last built.
  static const SearchIndex& current();
  // Forgets the built index (tests).
  static void invalidate();

  const std::vector<SearchEntry>& entries() const { return entries_; }

  // The results of a query: an empty query lists every muscle and nothing else. Muscles,
  // structures, animal structures and conditions list those whose name matches first, then
  // by displayed name; bones and close-up structures keep the catalog's order.
  SearchResults search(const QString& query, const SearchFilters& filters = {}) const;

 private:
  std::vector<SearchEntry> entries_;
};

}  // namespace veltrisa
