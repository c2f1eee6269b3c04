#include "app/content/structure_catalog.h"

#include "app/content/catalog_builds.h"
#include "app/shell/async.h"

namespace veltrisa::content {
namespace {
const StructureCatalog*& slot() {
  static const StructureCatalog* published = nullptr;
  return published;
}
}  // namespace

const StructureCatalog* StructureCatalog::instance() { return slot(); }
void StructureCatalog::publish(const StructureCatalog* catalog) { slot() = catalog; }

const StructureCatalog& StructureCatalog::orThrow() {
  if (!slot()) throw ContentError("the structures catalog is not loaded");
  return *slot();
}
const StructureCatalog& structureCatalogOrThrow() { return StructureCatalog::orThrow(); }

StructureCatalog StructureCatalog::read(const Json& doc, const QString& file) {
  Where root(file);
  StructureCatalog cat;
  const Json& items = list(doc, "structures", root);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Where w = root.key("structures").index(i);
    const Json& o = items[i];
    if (!o.is_object()) w.fail(QStringLiteral("expected a structure object"));
    auto s = std::make_shared<Structure>();
    s->id = text(o, "id", w);
    s->name = text(o, "name", w);
    s->latin = textOr(o, "latin", QString(), w);
    s->system = text(o, "system", w);
    s->group = text(o, "group", w);
    for (const QString& m : texts(o, "match", w)) s->match << m.toLower();
    s->summary = text(o, "summary", w);
    const Json& facts = list(o, "facts", w);
    for (std::size_t k = 0; k < facts.size(); ++k) {
      const Where fw = w.key("facts").index(k);
      s->facts.push_back({text(facts[k], "label", fw), text(facts[k], "text", fw)});
    }
    s->clinical = optText(o, "clinical", w);
    s->sex = optText(o, "sex", w);
    s->shown = optBoolean(o, "shown", w).value_or(true);
    s->pending = isReviewValue(o, "pending");
    cat.structures_.push_back(std::move(s));
  }
  checkStatus(doc, root);
  for (const auto& s : cat.structures_) cat.byId_.insert(s->id, s.get());
  std::map<QString, std::vector<const Structure*>> bySystem;
  for (const auto& s : cat.structures_) bySystem[s->system].push_back(s.get());
  for (auto& [system, list] : bySystem) {
    MatchIndex index(list, [](const Structure* s) -> const QStringList& { return s->match; });
    cat.matchers_.emplace(system, std::make_pair(std::move(list), std::move(index)));
  }
  return cat;
}

int MatchIndex::child(int node, char16_t c) const {
  if (node == 0 && c < 128) return rootNext_[c];
  for (const auto& [k, v] : nodes_[std::size_t(node)].next)
    if (k == c) return v;
  return -1;
}

void MatchIndex::add(const QString& word, int owner) {
  if (word.isEmpty()) return;
  int n = 0;
  for (const QChar ch : word) {
    int next = child(n, ch.unicode());
    if (next < 0) {
      next = int(nodes_.size());
      nodes_[std::size_t(n)].next.emplace_back(ch.unicode(), next);
      if (n == 0 && ch.unicode() < 128) rootNext_[ch.unicode()] = next;
      nodes_.emplace_back();
    }
    n = next;
  }
  Node& end = nodes_[std::size_t(n)];
  if (end.owner < 0) {  // a repeated word keeps its first owner
    end.owner = owner;
    end.length = int(word.size());
  }
}

void MatchIndex::link() {
  // Breadth first, so every node's fallback (its longest proper suffix in the tree) is
  // known before its children's.
  std::vector<int> queue;
  for (const auto& [c, v] : nodes_[0].next) queue.push_back(v);
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const int u = queue[q];
    for (const auto& [c, v] : nodes_[std::size_t(u)].next) {
      int f = nodes_[std::size_t(u)].fail;
      while (f && child(f, c) < 0) f = nodes_[std::size_t(f)].fail;
      const int target = child(f, c);
      Node& node = nodes_[std::size_t(v)];
      node.fail = target >= 0 && target != v ? target : 0;
      // A word ending here is longer than any suffix's; without one, the suffix's best counts.
      if (node.owner < 0) {
        node.owner = nodes_[std::size_t(node.fail)].owner;
        node.length = nodes_[std::size_t(node.fail)].length;
      }
      queue.push_back(v);
    }
  }
}

int MatchIndex::find(const QString& name) const {
  int state = 0, bestLength = 0, best = -1;
  for (const QChar ch : name) {
    const char16_t c = ch.unicode();
    int next = child(state, c);
    while (next < 0 && state) {
      state = nodes_[std::size_t(state)].fail;
      next = child(state, c);
    }
    state = next < 0 ? 0 : next;
    const Node& n = nodes_[std::size_t(state)];
    if (n.owner >= 0 && (n.length > bestLength || (n.length == bestLength && n.owner < best))) {
      bestLength = n.length;
      best = n.owner;
    }
  }
  return best;
}

const Structure* StructureCatalog::byId(const QString& id) const { return byId_.value(id, nullptr); }

const Structure* StructureCatalog::matchPart(const QString& text, const QString& systemKey) const {
  return matchLowerCase(text.toLower(), systemKey);
}

const Structure* StructureCatalog::matchLowerCase(const QString& lower, const QString& systemKey) const {
  auto it = matchers_.find(systemKey);
  if (it == matchers_.end()) return nullptr;
  const int at = it->second.second.find(lower);
  return at < 0 ? nullptr : it->second.first[std::size_t(at)];
}

QFuture<void> loadStructureCatalog() {
  if (StructureCatalog::instance()) return async::ready();
  try {
    StructureCatalog::publish(builtCatalog<StructureCatalog>().release());
    return async::ready();
  } catch (const std::exception& e) {
    return async::failed(QString::fromUtf8(e.what()));
  }
}

}  // namespace veltrisa::content
