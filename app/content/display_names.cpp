#include "app/content/display_names.h"

#include <QRegularExpression>

namespace veltrisa {
namespace {
NameSources& sources() {
  static NameSources s;
  return s;
}
QString contentName(const QString& termKey, const QString& english) {
  return sources().contentName ? sources().contentName(termKey, english) : english;
}
}  // namespace

void installNameSources(NameSources s) { sources() = std::move(s); }

QString partDisplayName(const QString& partName) {
  static const QRegularExpression sideWord(QStringLiteral("\\b(right|left)\\b ?"),
                                           QRegularExpression::CaseInsensitiveOption);
  QString s = partName;
  s.remove(sideWord);
  s.remove(QStringLiteral(" muscle"));
  s = s.trimmed();
  if (s.isEmpty()) return partName;
  return s.left(1).toUpper() + s.mid(1);
}

DepthLayer depthLayerOf(int layer) {
  switch (layer) {
    case 0: return DepthLayer::bone;
    case 1: return DepthLayer::superficial;
    case 2: return DepthLayer::middle;
    default: return DepthLayer::deep;
  }
}

QString englishDepthText(DepthLayer layer) {
  switch (layer) {
    case DepthLayer::bone: return QStringLiteral("bone layer");
    case DepthLayer::superficial: return QStringLiteral("superficial layer");
    case DepthLayer::middle: return QStringLiteral("middle layer");
    case DepthLayer::deep: break;
  }
  return QStringLiteral("deep layer");
}

QString englishLimbLabel(Limb limb) {
  switch (limb) {
    case Limb::upper: return QStringLiteral("Upper limb");
    case Limb::lower: return QStringLiteral("Lower limb");
    case Limb::trunk: return QStringLiteral("Trunk");
    case Limb::headNeck: break;
  }
  return QStringLiteral("Head and neck");
}

QString depthLabel(int layer) {
  const DepthLayer d = depthLayerOf(layer);
  return sources().depthText ? sources().depthText(d) : englishDepthText(d);
}

QString limbLabel(Limb limb) { return sources().limbLabel ? sources().limbLabel(limb) : englishLimbLabel(limb); }

QString englishLimbDisplayName(Limb limb) {
  switch (limb) {
    case Limb::upper: return QStringLiteral("Right upper limb");
    case Limb::lower: return QStringLiteral("Right lower limb");
    case Limb::trunk: return QStringLiteral("Trunk");
    case Limb::headNeck: break;
  }
  return QStringLiteral("Head and neck");
}

QString limbDisplayName(Limb limb) {
  return sources().limbDisplayName ? sources().limbDisplayName(limb) : englishLimbDisplayName(limb);
}

QString muscleName(const QString& id, const QString& englishName) {
  return contentName(QStringLiteral("muscle:") + id, englishName);
}
QString boneName(const QString& id, const QString& englishName) {
  return contentName(QStringLiteral("bone:") + id, englishName);
}
QString movementName(const QString& id, const QString& englishName) {
  return contentName(QStringLiteral("movement:") + id, englishName);
}
QString structureName(const QString& system, const QString& id, const QString& englishName) {
  return contentName(system + QLatin1Char(':') + id, englishName);
}
QString detailStructureName(const QString& id, const QString& englishName) {
  return contentName(QStringLiteral("detail:") + id, englishName);
}
QString detailModelName(const QString& id, const QString& englishTitle) {
  return contentName(QStringLiteral("detailmodel:") + id, englishTitle);
}

std::optional<QString> translateTextOrNull(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  return sources().translateText ? sources().translateText(*text) : *text;
}

std::optional<PartContent> modelPartContent(const QString& partName) {
  if (!sources().modelPart) return std::nullopt;
  return sources().modelPart(partName);
}

QString partContentName(const QString& partName) {
  const std::optional<PartContent> content = modelPartContent(partName);
  if (!content) return partName;
  if (content->muscle) return muscleName(content->muscle->id, content->muscle->englishName);
  if (content->bone) return boneName(content->bone->id, content->bone->englishName);
  if (content->structure)
    return structureName(content->structure->system, content->structure->id, content->structure->englishName);
  return partDisplayName(partName);
}

}  // namespace veltrisa
