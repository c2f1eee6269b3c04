/*
 * Declares the condition record and the catalog that owns the records, with lookups by id and by
 * the muscle, bone or structure involved. The catalog is filled by read and only queried
 * afterwards, through the pointer that loadConditionCatalog publishes.
 */
#pragma once
// Clinical entries: body area, summary, the clinical lists, and the muscles, bones,
// structures and landmarks each condition involves.
#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "app/content/content_json.h"
#include "app/shell/enums.h"

namespace veltrisa::content {

struct Condition {
  QString id, name;
  QStringList synonyms;
  QString area, summary;
  QStringList symptoms, causes, assessment, management, redFlags;
  // Stays anterior when the entry names no view.
  ViewDir view = ViewDir::anterior;
  QStringList muscles, bones, structures;
  std::vector<std::pair<QString, QString>> landmarks;  // bone id, landmark name
  QStringList stretch, strengthen;
  // True only when the entry's "review" value is "pending".
  bool pending = false;
};

class ConditionCatalog {
 public:
  static const ConditionCatalog* instance();
  static void publish(const ConditionCatalog* catalog);
  static ConditionCatalog read(const Json& doc, const QString& file = QStringLiteral("conditions.json"));

  const std::vector<std::shared_ptr<const Condition>>& conditions() const { return conditions_; }
  const QStringList& areas() const { return areas_; }
  const Condition* byId(const QString& id) const { return byId_.value(id, nullptr); }
  std::vector<const Condition*> forMuscle(const QString& id) const;
  std::vector<const Condition*> forBone(const QString& id) const;
  std::vector<const Condition*> forStructure(const QString& id) const;

 private:
  // Owns the records on the heap, so pointers given out by the lookups survive moves of the
  // catalog but not the end of the last owner.
  std::vector<std::shared_ptr<const Condition>> conditions_;
  QStringList areas_;
  QHash<QString, const Condition*> byId_;
};

QFuture<void> loadConditionCatalog();
Condition readCondition(const Json& o, const Where& w);

}  // namespace veltrisa::content
