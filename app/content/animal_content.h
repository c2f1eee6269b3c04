#pragma once
// The animal side of the content: species with their systems and model files, the named
// structures on the animal models, short pathology articles, the sources and the points.
// Loaded on first use, once per process; a failed load stays failed.
#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/content/content_json.h"

namespace veltrisa::content {

struct AnimalSystem {
  QString id, slug, label, name, asset;
  std::map<QString, QString> regions;  // region id -> name
};

struct AnimalSpecies {
  QString id, name, latin;
  std::vector<AnimalSystem> systems;
  Vec3 boundsMin{}, boundsMax{};
  QString view = QStringLiteral("left");
  // The largest extent of the bounds.
  double size() const;
};

struct ArticleSection {
  QString title;
  QStringList blocks;
};

struct AnimalStructure {
  QString id, species, system, title, latin, region;
  bool paired = false;
  QStringList meshes;
  bool shown = true;
  QString fidelity, source, license, colour, summary;
  QStringList keyPoints;
  std::vector<ArticleSection> sections;
  QStringList related, pathologies;
  bool ownText = false;
};

struct AnimalArticle {
  QString id, title, category;
  QStringList species, structures;
  QString summary;
  QStringList keyPoints;
  std::vector<ArticleSection> sections;
  QStringList references;
};

struct AnimalSource {
  QString id, name, url, license;
  bool shareAlike = false;
};

struct AnimalPoint {
  QString id, species, title, summary;
  QStringList over;
  Vec3 position{}, normal{};
  bool pending = false;
};

class AnimalContent {
 public:
  // The loaded content, or null until the first load has finished.
  static const AnimalContent* loaded();
  static const AnimalContent* instance() { return loaded(); }

  // Builds the content from the three decoded files (the extra file's lists appended).
  static std::unique_ptr<AnimalContent> read(const Json& main, const Json& extra, const Json& points);

  const std::vector<AnimalSpecies>& species() const { return species_; }
  const std::vector<AnimalStructure>& structures() const { return structures_; }
  const std::vector<AnimalArticle>& articles() const { return articles_; }
  const std::vector<AnimalSource>& sources() const { return sources_; }
  const std::vector<AnimalPoint>& points() const { return points_; }

  const AnimalSpecies* speciesById(const QString& id) const;
  const AnimalStructure* structureById(const QString& id) const { return structureById_.value(id, nullptr); }
  const AnimalStructure* structureByMesh(const QString& mesh) const { return structureByMesh_.value(mesh, nullptr); }
  const AnimalPoint* pointById(const QString& id) const { return pointById_.value(id, nullptr); }
  std::vector<const AnimalPoint*> pointsOf(const QString& speciesId) const;
  const AnimalArticle* articleById(const QString& id) const { return articleById_.value(id, nullptr); }

 private:
  friend QFuture<void> loadAnimalContent();
  std::vector<AnimalSpecies> species_;
  std::vector<AnimalStructure> structures_;
  std::vector<AnimalArticle> articles_;
  std::vector<AnimalSource> sources_;
  std::vector<AnimalPoint> points_;
  QHash<QString, const AnimalStructure*> structureById_;
  QHash<QString, const AnimalStructure*> structureByMesh_;
  QHash<QString, const AnimalPoint*> pointById_;
  QHash<QString, const AnimalArticle*> articleById_;
};

// The one pending-or-finished load: the first call starts it, later calls share its result,
// a failure included.
QFuture<void> animalContent();
// The load itself.
QFuture<void> loadAnimalContent();

// Set by the content translations: merges the animal texts of the current language before
// the content is handed out. Without it the animal texts stay English.
void setAnimalTextsHook(std::function<QFuture<void>()> hook);

// Start-up's animal preload: waits for the animal content when a bookmarked item key names an
// animal item (their ids are dotted); otherwise loads nothing.
QFuture<void> preloadAnimalContentFor(const QStringList& bookmarkedKeys);

}  // namespace veltrisa::content
