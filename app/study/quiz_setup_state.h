#pragma once
// The quiz set-up page's choices: kind, region, number of questions and mode, or for a
// fixed list of items the kind filter; the preview of how many questions that yields and
// which modes it allows, and a fresh random selection for each start.
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

#include "app/study/quiz_items.h"

namespace veltrisa {

class QuizSetupState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // -1 stands for none (all regions, all kinds) in the int-valued properties.
  Q_PROPERTY(int kind READ kindValue WRITE setKindValue NOTIFY changed)
  Q_PROPERTY(int limb READ limbValue WRITE setLimbValue NOTIFY changed)
  Q_PROPERTY(int count READ count WRITE setCount NOTIFY changed)
  Q_PROPERTY(int mode READ modeValue WRITE setModeValue NOTIFY changed)
  Q_PROPERTY(int kindFilter READ kindFilterValue WRITE setKindFilterValue NOTIFY changed)
  Q_PROPERTY(QStringList fixedItemKeys READ fixedItemKeys WRITE setFixedItemKeys NOTIFY changed)
  Q_PROPERTY(bool hasFixedList READ hasFixedList NOTIFY changed)
  Q_PROPERTY(QVariantList kindsPresent READ kindsPresentValues NOTIFY changed)
  Q_PROPERTY(QVariantList availableModes READ availableModeValues NOTIFY changed)
  Q_PROPERTY(int effectiveMode READ effectiveModeValue NOTIFY changed)
  Q_PROPERTY(int previewCount READ previewCount NOTIFY changed)
  Q_PROPERTY(bool canAssign READ canAssign NOTIFY changed)
 public:
  static constexpr int kCountOptions[4] = {10, 20, 40, 80};

  explicit QuizSetupState(QObject* parent = nullptr);

  void setFixedItems(std::vector<StudyItem> items);
  const std::optional<std::vector<StudyItem>>& fixedItems() const { return fixed_; }
  QuizKind kind() const { return kind_; }
  std::optional<Limb> limb() const { return limb_; }
  std::optional<QuizKind> kindFilter() const { return kindFilter_; }
  QuizMode mode() const { return mode_; }
  // Without a fixed list: empty. With one: none (all), then each kind the list holds.
  std::vector<std::optional<QuizKind>> kindsPresent() const;
  std::vector<QuizMode> availableModes() const;
  QuizMode effectiveMode() const;
  // The selection of the current settings, drawn with the generator.
  std::vector<StudyItem> candidateItems(QuizRandom& random) const;
  // The stable preview: the selection drawn with a generator seeded with 1.
  const std::vector<StudyItem>& preview() const;

  Q_INVOKABLE QStringList newSelection() const;
  Q_INVOKABLE void assign(const QString& title) const;

  int kindValue() const { return int(kind_); }
  void setKindValue(int v);
  int limbValue() const { return limb_ ? int(*limb_) : -1; }
  void setLimbValue(int v);
  int count() const { return count_; }
  void setCount(int v);
  int modeValue() const { return int(mode_); }
  void setModeValue(int v);
  int kindFilterValue() const { return kindFilter_ ? int(*kindFilter_) : -1; }
  void setKindFilterValue(int v);
  QStringList fixedItemKeys() const { return fixed_ ? keysOf(*fixed_) : QStringList(); }
  void setFixedItemKeys(const QStringList& keys);
  bool hasFixedList() const { return fixed_.has_value(); }
  QVariantList kindsPresentValues() const;
  QVariantList availableModeValues() const;
  int effectiveModeValue() const { return int(effectiveMode()); }
  int previewCount() const { return int(preview().size()); }
  bool canAssign() const;

 signals:
  void changed();

 private:
  void update();
  std::optional<std::vector<StudyItem>> fixed_;
  QuizKind kind_ = QuizKind::muscles;
  std::optional<Limb> limb_;
  int count_ = 10;
  QuizMode mode_ = QuizMode::type;
  std::optional<QuizKind> kindFilter_;
  mutable std::optional<std::vector<StudyItem>> preview_;
};

}  // namespace veltrisa
