/*
 * Works out what the atlas screen should show from plain inputs and the body catalog, keeping no
 * state between calls. One group of functions turns flags and numbers into chips, tools, undo
 * steps and camera poses. The other follows a selected part to its muscle, bone or structure
 * record and on to that record's parts, which decide what is selected, hidden, described or
 * isolated. The attachment filters narrow a list, and attachedMuscles() turns such a list into
 * muscle records.
 */
#include "app/atlas/atlas_rules.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "app/content/display_names.h"
#include "app/content/structure_catalog.h"

namespace veltrisa {

bool isBoneView(const std::set<BodySystem>& systems, int peelLevel) {
  return systems.count(BodySystem::bone) && (peelLevel == 3 || !systems.count(BodySystem::muscle));
}

QStringList atlasChips(const ChipInputs& in) {
  QStringList chips;
  if (!in.wholeBody) chips << QStringLiteral("chip_scene");
  if (in.peelLevel >= 1 && in.peelLevel <= 3) chips << QStringLiteral("chip_peel");
  if (in.boneVisible && in.landmarkMode && in.boneView) chips << QStringLiteral("chip_landmarks");
  if (in.xray) chips << QStringLiteral("chip_xray");
  if (in.sectionCut) chips << QStringLiteral("chip_section");
  if (in.isolation) chips << QStringLiteral("isolation");
  // Not offered during a relation highlight. During an isolation it appears only when no muscle is
  // part of it, so changed parts alone are not enough.
  if (!in.relationHighlight && in.partsChanged && (!in.isolation || !in.isolationHasMuscle))
    chips << QStringLiteral("chip_showAll");
  return chips;
}

bool landmarkHintShown(bool boneVisible, bool landmarkMode, bool boneView, bool partSelected, bool selectedIsBone) {
  return boneVisible && landmarkMode && boneView && (!partSelected || !selectedIsBone);
}

// The order of the tests is the order of undoing, one step per call: with a part selected during
// an isolation, the first call clears the selection and the next, once that is done, leaves the
// isolation.
UnwindStep unwindStep(bool partSelected, bool isolation, bool sectionCut, bool xray, bool chromeVisible) {
  if (partSelected) return UnwindStep::clearSelection;
  if (isolation) return UnwindStep::exitIsolation;
  if (sectionCut) return UnwindStep::clearSection;
  if (xray) return UnwindStep::xrayOff;
  if (!chromeVisible) return UnwindStep::showChrome;
  return UnwindStep::none;
}

int toolColumns(double width) { return width >= 560 ? 5 : width >= 360 ? 3 : 2; }

double toolTileWidth(double width) {
  const int n = toolColumns(width);
  // Takes the 8 px gaps between the columns off first: at 560 px there are 5 columns and 4 gaps,
  // so (560 - 32) / 5 = 105.6 px per tile.
  return (width - (n - 1) * 8.0) / n;
}

std::vector<ToolTileRule> toolTiles(const ToolInputs& in) {
  const content::ModelPart* p = in.selected;
  const bool muscle = p && p->muscle;
  // A muscle record without parts does not count, since there would be nothing to isolate; a bone
  // record always does. With no selection all three flags are false, and the tiles that need one
  // are disabled with a note saying what to select.
  const bool attachable = (muscle && !p->muscle->parts.empty()) || (p && p->bone);
  const bool branch = p && (p->system == BodySystem::artery || p->system == BodySystem::vein || p->system == BodySystem::nerve);
  std::vector<ToolTileRule> tiles;
  tiles.push_back({QStringLiteral("tool_xray"), QStringLiteral("blur_on"), in.xray, true, ToolNote::none});
  tiles.push_back({QStringLiteral("tool_section"), QStringLiteral("content_cut"), in.sectionCut, true, ToolNote::none});
  if (in.boneVisible)
    tiles.push_back({QStringLiteral("tool_landmarks"), QStringLiteral("adjust"), in.landmarkMode && in.boneView, true, ToolNote::none});
  tiles.push_back({QStringLiteral("tool_fadeOthers"), QStringLiteral("gradient"), false, muscle,
                   muscle ? ToolNote::none : ToolNote::needsMuscle});
  tiles.push_back({QStringLiteral("tool_attachments"), QStringLiteral("join_inner"), in.isolation, attachable,
                   attachable ? ToolNote::none : ToolNote::needsMuscleOrBone});
  tiles.push_back({QStringLiteral("tool_trace"), QStringLiteral("account_tree"), false, branch,
                   branch ? ToolNote::none : ToolNote::needsVesselOrNerve});
  tiles.push_back({QStringLiteral("tool_pins"), QStringLiteral("push_pin"), false, true, ToolNote::none});
  tiles.push_back({QStringLiteral("tool_share"), QStringLiteral("share"), false, true, ToolNote::none});
  return tiles;
}

const std::vector<RegionPreset>& regionPresets() {
  static const std::vector<RegionPreset> presets{
      {QStringLiteral("head"), 0.74, 0.65},    {QStringLiteral("chest"), 0.43, 0.85}, {QStringLiteral("abdomen"), 0.22, 0.85},
      {QStringLiteral("pelvis"), 0.04, 0.85},  {QStringLiteral("knee"), -0.4, 0.7},   {QStringLiteral("foot"), -0.76, 0.65},
  };
  return presets;
}

// Returns an index into regionPresets(). For y = 0.1 the abdomen is 0.12 away and the pelvis 0.06,
// so the result is 3. Heights beyond either end give the head or the foot.
int nearestRegionPreset(double y) {
  const auto& presets = regionPresets();
  int best = 0;
  for (int i = 1; i < int(presets.size()); ++i)
    if (std::abs(presets[i].height - y) < std::abs(presets[best].height - y)) best = i;
  return best;
}

OrbitPose regionPoseFrom(const RegionPreset& preset, const OrbitPose& current) {
  OrbitPose p = current;
  p.focus = Vec3d{0, preset.height, 0};
  p.r = preset.distance;
  return p;
}

bool regionJumpShown(bool chromeVisible, std::optional<double> homeRadius, double currentRadius) {
  // Without a home radius, or with a current radius of zero or less, the ratio counts as 1.0 and
  // the jump stays hidden. The small tolerance below lets a ratio of 1.2 pass despite rounding:
  // home 3.0 and current 2.5 show it.
  const double e = homeRadius && currentRadius > 0 ? *homeRadius / currentRadius : 1.0;
  return chromeVisible && e >= 1.2 - 1e-9;
}

bool navCoachDue(std::optional<bool> coachShown, bool wholeBody, double peakZoom) {
  // An empty coachShown means the answer is not known, which is different from false: the hint is
  // then not due.
  return coachShown.has_value() && !*coachShown && wholeBody && peakZoom >= 2.0;
}

std::set<QString> scenePartNodes(const content::ModelPart& part, const content::BodyCatalog& catalog) {
  std::set<QString> ids;
  if (part.muscle) {
    for (const auto* p : part.muscle->parts) ids.insert(p->id);
  } else if (part.bone) {
    for (const auto* p : part.bone->parts) ids.insert(p->id);
  } else if (part.structure) {
    // Structures are compared by address, so the part must come from this same catalog.
    for (const auto* p : catalog.partList())
      if (p->structure == part.structure) ids.insert(p->id);
  }
  // A record that lists no parts falls back to the selected part, so the result is never empty.
  if (ids.empty()) ids.insert(part.id);
  return ids;
}

std::set<QString> muscleOrPartIds(const content::ModelPart& part) {
  std::set<QString> ids;
  if (part.muscle)
    for (const auto* p : part.muscle->parts) ids.insert(p->id);
  if (ids.empty()) ids.insert(part.id);
  return ids;
}

int partPeelDepth(const content::ModelPart& part) {
  if (part.system != BodySystem::muscle) return 0;
  // The clamp makes sure every muscle can be peeled: one with layer 0 goes at level 1, one with
  // layer 5 at level 3.
  return std::clamp(part.layer, 1, 3);
}

bool peeledAway(const content::ModelPart& part, int level) {
  const int d = partPeelDepth(part);
  // Depth 0 marks parts that are not muscles, which no level removes. A muscle of depth 2 stays at
  // level 1 and goes at levels 2 and 3.
  return d > 0 && d <= level;
}

PanelInfo panelInfo(const content::ModelPart& part, const PanelTexts& t) {
  PanelInfo info;
  // The part's own name, or its id when the name is empty. It serves as the title when no record
  // is linked, and otherwise as the extra English line below.
  const QString own = partDisplayName(part.name.isEmpty() ? part.id : part.name);
  if (part.muscle) {
    info.displayName = muscleName(part.muscle->id, part.muscle->name);
    info.latin = part.muscle->latin;
    info.detailsRoute = QStringLiteral("muscle");
    info.detailsId = part.muscle->id;
    info.action = translateTextOrNull(part.muscle->action).value_or(QString());
    info.origin = translateTextOrNull(part.muscle->origin).value_or(QString());
    info.insertion = translateTextOrNull(part.muscle->insertion).value_or(QString());
    info.nerve = translateTextOrNull(part.muscle->nerve).value_or(QString());
  } else if (part.bone) {
    info.displayName = boneName(part.bone->id, part.bone->name);
    info.latin = part.bone->latin;
    info.detailsRoute = QStringLiteral("bone");
    info.detailsId = part.bone->id;
  } else if (part.structure) {
    info.displayName = structureName(part.structure->system, part.structure->id, part.structure->name);
    info.latin = part.structure->latin;
    info.detailsRoute = QStringLiteral("structure");
    info.detailsId = part.structure->id;
  } else {
    info.displayName = own;
  }
  // Filled only for English content, and only when the part's name differs from the title by more
  // than letter case, so that the panel does not show the same name twice.
  if (t.contentLanguage == QLatin1String("en") && own.toLower() != info.displayName.toLower()) info.english = own;
  // An index outside the list gives an empty text, so short or missing label lists do not crash
  // the panel.
  auto label = [&](const QStringList& list, int i) { return i >= 0 && i < list.size() ? list[i] : QString(); };
  info.hasMuscle = part.muscle != nullptr;
  info.hasBone = part.bone != nullptr;
  if (part.muscle) {
    // The shallowest layer among all parts of the muscle decides, not that of the selected part:
    // layers 2 and 3 give 2. Without parts it stays 1.
    int layer = 1;
    if (!part.muscle->parts.empty()) {
      layer = part.muscle->parts.front()->layer;
      for (const auto* p : part.muscle->parts) layer = std::min(layer, p->layer);
    }
    // Unlike partPeelDepth(), this keeps 0 as a depth of its own; the range 0 to 3 matches the
    // four depth labels.
    info.depthIndex = std::clamp(layer, 0, 3);
    info.kindLine = label(t.systemLabels, int(BodySystem::muscle)) + QStringLiteral(" · ") + label(t.depthLabels, info.depthIndex);
  } else {
    info.kindLine = label(t.systemLabels, int(part.system));
    if (part.side == BodySide::left) info.kindLine += QStringLiteral(" · ") + t.leftLabel;
    if (part.side == BodySide::right) info.kindLine += QStringLiteral(" · ") + t.rightLabel;
  }
  info.canIsolate = (part.muscle && !part.muscle->parts.empty()) || part.bone;
  info.showBranch = part.system == BodySystem::artery || part.system == BodySystem::vein || part.system == BodySystem::nerve;
  return info;
}

std::set<QString> attachmentNodesOfPart(const content::ModelPart& part) {
  std::set<QString> ids;
  // Empty for a part without a bone record, muscles included.
  if (!part.bone) return ids;
  for (const auto* b : part.bone->parts)
    if (part.side == BodySide::mid || b->side == BodySide::mid || b->side == part.side) ids.insert(b->id);
  return ids;
}

// Keeps the order of the input and any repeated entries; an empty id set gives an empty list.
std::vector<MuscleAttachment> filterBySet(const std::vector<MuscleAttachment>& attachments, const std::set<QString>& boneIds) {
  std::vector<MuscleAttachment> out;
  for (const auto& a : attachments)
    if (boneIds.count(a.boneId)) out.push_back(a);
  return out;
}

std::vector<MuscleAttachment> nodesOfRecord(const std::vector<MuscleAttachment>& attachments, const content::Muscle& muscle) {
  std::set<QString> ids;
  // Collects the ids of all parts of the record, so attachments of both sides are kept whichever
  // part was selected.
  for (const auto* p : muscle.parts) ids.insert(p->id);
  std::vector<MuscleAttachment> out;
  for (const auto& a : attachments)
    if (ids.count(a.muscleId)) out.push_back(a);
  return out;
}

AttachedMuscles attachedMuscles(const std::vector<MuscleAttachment>& attachments, const content::BodyCatalog& catalog) {
  AttachedMuscles out;
  // Sets of record pointers, so a muscle with several attaching parts is listed once per end. A
  // muscle attaching with both ends appears in both lists.
  std::set<const content::Muscle*> origins, insertions;
  for (const auto& a : attachments) {
    const content::ModelPart* p = catalog.part(a.muscleId);
    if (!p || !p->muscle) continue;
    (a.end == AttachmentEnd::origin ? origins : insertions).insert(p->muscle);
  }
  auto sorted = [](const std::set<const content::Muscle*>& set) {
    std::vector<std::pair<QString, const content::Muscle*>> named;
    for (const auto* m : set) named.emplace_back(muscleName(m->id, m->name), m);
    std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
      // Pointer order can change from run to run, so the list is sorted by shown name, with the id
      // deciding between equal names to keep the order stable.
      const int c = QString::compare(a.first, b.first, Qt::CaseSensitive);
      return c != 0 ? c < 0 : a.second->id < b.second->id;
    });
    std::vector<const content::Muscle*> list;
    for (const auto& [name, m] : named) list.push_back(m);
    return list;
  };
  out.origins = sorted(origins);
  out.insertions = sorted(insertions);
  return out;
}

std::vector<Limb> isolationRegions(const content::ModelPart& part, const content::BodyCatalog& catalog) {
  std::set<Limb> regions;
  // A bone, or a part with neither a bone nor a muscle record, needs only its own region; the text
  // search below is for muscles.
  if (part.bone || !part.muscle) {
    regions.insert(part.limb);
  } else {
    regions.insert(part.limb);
    const QString text = part.muscle->origin + QLatin1Char(' ') + part.muscle->insertion;
    for (const auto& bone : catalog.bones()) {
      // An empty word list would build a pattern that matches at any word boundary and so pull in
      // the regions of an unrelated bone.
      if (bone->match.isEmpty()) continue;
      QStringList words;
      for (const auto& w : bone->match) words << QRegularExpression::escape(w);
      // The boundary stands only in front, so a match word also finds longer words that begin with
      // it. The search is case-sensitive, and escaping makes special characters in the words
      // literal.
      const QRegularExpression re(QStringLiteral("\\b(") + words.join(QLatin1Char('|')) + QStringLiteral(")"));
      if (!re.isValid() || !re.match(text).hasMatch()) continue;
      for (const auto* p : bone->parts) regions.insert(p->limb);
    }
  }
  // Coming from a set, the regions are free of duplicates and in the order of the Limb enum.
  return {regions.begin(), regions.end()};
}

std::set<BodySystem> systemsPresent(const ModelChoice& choice, const content::BodyCatalog& catalog) {
  std::set<BodySystem> out;
  const auto& placements = choice.female ? catalog.femalePlacements() : catalog.placements();
  auto add = [&](Limb limb) {
    auto it = placements.find(limb);
    // The fallback is decided for each region separately, so a whole female body can combine
    // systems from both placement tables. A region found in neither adds nothing.
    if (it == placements.end() && choice.female) {
      // Regions without a female model show the male one.
      it = catalog.placements().find(limb);
      if (it == catalog.placements().end()) return;
    } else if (it == placements.end()) {
      return;
    }
    out.insert(it->second.systems.begin(), it->second.systems.end());
  };
  // The whole body wins over a chosen limb; with neither set, the result is empty.
  if (choice.whole)
    for (Limb l : {Limb::upper, Limb::lower, Limb::trunk, Limb::headNeck}) add(l);
  else if (choice.limb)
    add(*choice.limb);
  return out;
}

}  // namespace veltrisa
