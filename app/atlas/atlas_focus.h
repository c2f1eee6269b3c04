#pragma once
// "Show in 3D" from a reference page: the page leaves what the atlas should show here and
// the shell switches to the atlas tab; the atlas takes the request when it is shown (or at
// once when it hears `requested`) and applies it once its viewer is ready. The pages above
// the tab shell close themselves when a request is made.
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

#include "app/atlas/relation_highlight.h"

class QQmlEngine;
class QJSEngine;

namespace veltrisa {

struct AtlasFocusRequest {
  enum class Kind { muscle, bone, structure, highlight };
  Kind kind = Kind::muscle;
  QString itemId;             // muscle, bone or structure id; the condition or node id of a highlight
  bool isolate = false;       // isolate with the attachments once the viewer is ready
  bool showLandmarks = false;  // open with the landmark overlay on
  std::optional<QString> landmarkGroup;  // show this named landmark of the bone
  std::shared_ptr<const RelationHighlight> highlight;
};

class AtlasFocus : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool pending READ pending NOTIFY changed)
  // Bumped at every request, so that pages and the atlas can tell requests apart.
  Q_PROPERTY(int serial READ serial NOTIFY changed)
 public:
  static AtlasFocus& instance();
  static AtlasFocus* create(QQmlEngine*, QJSEngine*);

  bool pending() const { return request_.has_value(); }
  int serial() const { return serial_; }
  const std::optional<AtlasFocusRequest>& peek() const { return request_; }
  // Stores the request, announces it and opens the atlas tab through the shell.
  void open(AtlasFocusRequest request);
  // The request, cleared; none when there is none.
  std::optional<AtlasFocusRequest> take();

  Q_INVOKABLE void showMuscle(const QString& muscleId, bool isolate = false);
  Q_INVOKABLE void showBone(const QString& boneId, bool isolate = false, bool showLandmarks = false);
  Q_INVOKABLE void showLandmarkGroup(const QString& boneId, const QString& landmarkName);
  Q_INVOKABLE void showStructure(const QString& structureId);
  Q_INVOKABLE void showConditionHighlight(const QString& conditionId);
  // The branch highlight of the node that carries the structure card.
  Q_INVOKABLE void showBranchesOfStructure(const QString& structureId);
  Q_INVOKABLE void showBranchNode(const QString& nodeId);
  // For the atlas's QML: {kind, itemId, isolate, showLandmarks, landmarkGroup, hasHighlight}
  // of the pending request (empty when none); take() in C++ gets the highlight itself.
  Q_INVOKABLE QVariantMap describe() const;
  // The colour legend of a highlight kind ("condition" or "branches"): [{colour, label}].
  Q_INVOKABLE QVariantList legendFor(const QString& kind, bool vein) const;

 signals:
  void changed();
  void requested();

 private:
  AtlasFocus() = default;
  std::optional<AtlasFocusRequest> request_;
  int serial_ = 0;
};

}  // namespace veltrisa
