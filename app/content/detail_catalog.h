#pragma once
// Close-up models (human or animal) whose structures are described one by one, with their
// mesh nodes, layers, groups, facts and the sources the content comes from.
#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "app/content/content_json.h"

namespace veltrisa::content {

struct ContentSource {
  QString id, title, url;
  std::optional<QString> doi, author;
  QString citation, licence, licenceUrl;
};

struct DetailGroup {
  QString id, label;
};

struct DetailFact {
  QString label, text;
};

// One mesh node of a detail structure.
struct DetailLayer {
  QString id, label;
  std::optional<std::vector<double>> colour;  // with alpha 1.0 appended
};
using DetailNode = DetailLayer;

struct DetailModel;

struct DetailStructure {
  const DetailModel* model = nullptr;
  QString id, name, latin, group;
  int layer = 0;
  std::vector<double> colour;  // ends in 1.0
  std::optional<QString> structure, bone, arch;
  QStringList sources;
  std::vector<DetailLayer> nodes;
  QString summary;
  std::vector<DetailFact> facts;
  bool pending = false;
  bool unreviewed = false;
};

struct DetailModel {
  QString id, title, subtitle, asset;
  std::vector<const ContentSource*> sources;
  std::optional<QString> species;  // none for a human close-up model
  QStringList animalCards, structures;
  bool exclusiveLayers = false;
  Vec3 boundsMin{}, boundsMax{}, focus{};
  double viewSize = 1.0;
  std::vector<DetailGroup> groups;
  QStringList layers;
  std::vector<std::unique_ptr<DetailStructure>> parts;

  // The structure that names a node (the last one when several do), or null.
  const DetailStructure* structureOfNode(const QString& nodeId) const;
  // The close-up scene scales the model by this.
  double sceneScale() const { return 0.6 / viewSize; }
};

class DetailCatalog {
 public:
  static const DetailCatalog* instance();
  static void publish(const DetailCatalog* catalog);
  static std::unique_ptr<DetailCatalog> read(const Json& doc, const QString& file = QStringLiteral("details.json"));

  const std::vector<std::unique_ptr<DetailModel>>& models() const { return models_; }
  const std::vector<std::unique_ptr<ContentSource>>& sources() const { return sources_; }
  const DetailModel* modelById(const QString& id) const { return modelById_.value(id, nullptr); }
  // Over all models; a later model's structure wins for a shared id.
  const DetailStructure* structureById(const QString& id) const { return structureById_.value(id, nullptr); }

 private:
  std::vector<std::unique_ptr<ContentSource>> sources_;
  std::vector<std::unique_ptr<DetailModel>> models_;
  QHash<QString, const DetailModel*> modelById_;
  QHash<QString, const DetailStructure*> structureById_;
};

QFuture<void> loadDetailCatalog();

ContentSource readContentSource(const Json& o, const Where& w);
void readDetailLayer(DetailLayer& node, const Json& o, const Where& w);

}  // namespace veltrisa::content
