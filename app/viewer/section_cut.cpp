#include "app/viewer/section_cut.h"

#include <algorithm>
#include <cmath>

#include "app/shell/json_guards.h"
#include "app/viewer/highlights.h"

namespace veltrisa {

std::optional<SectionCut> SectionCut::fromJson(const nlohmann::ordered_json& list) {
  if (!list.is_array() || list.size() != 2) return std::nullopt;
  const auto pos = finiteNumber(list[1]);
  if (!pos || !list[0].is_string()) return std::nullopt;
  const auto axis = parseEnum<SectionAxis>(jsonText(list[0]));
  if (!axis) return std::nullopt;
  return SectionCut{*axis, std::clamp(*pos / 1000.0, 0.0, 1.0)};
}

render::Vec3 sectionNormal(SectionAxis axis) {
  switch (axis) {
    case SectionAxis::axial: return {0, 1, 0};
    case SectionAxis::coronal: return {0, 0, 1};
    case SectionAxis::sagittal: return {-1, 0, 0};
  }
  return {0, 1, 0};
}

SectionPlane sectionPlaneOf(const SectionCut& cut, const Bounds& box) {
  const render::Vec3 n = sectionNormal(cut.axis);
  const render::Vec3 a{std::abs(n.x), std::abs(n.y), std::abs(n.z)};
  const double lo = box.min.dot(a), hi = box.max.dot(a);
  const double t = std::isfinite(cut.position) ? std::clamp(cut.position, 0.0, 1.0) : 0.0;
  const double w = n.x + n.y + n.z > 0 ? hi - (hi - lo) * t : -(lo + (hi - lo) * t);
  return {n, w};
}

// --- the cut of one controller ---

SectionPlane PartLooks::sectionPlane() const {
  return sectionPlaneOf(sectionCut_.value_or(SectionCut{}), sectionBounds_.value_or(kNoBoneBounds));
}

void PartLooks::applySectionPlaneTo(render::MaterialInstance* m) const {
  const SectionPlane p = sectionPlane();
  m->setFloat4(QStringLiteral("plane"), p.normal.x, p.normal.y, p.normal.z, p.offset);
}

Bounds PartLooks::visibleBounds() {
  render::Vec3 mn{1e9, 1e9, 1e9}, mx{-1e9, -1e9, -1e9};
  for (const ScenePart* p : controller_->allParts()) {
    if (!p || p->system != BodySystem::bone || !controller_->isPartShown(*p)) continue;
    const auto b = controller_->partBounds(p->id);
    if (!b) continue;
    mn = {std::min(mn.x, b->min.x), std::min(mn.y, b->min.y), std::min(mn.z, b->min.z)};
    mx = {std::max(mx.x, b->max.x), std::max(mx.y, b->max.y), std::max(mx.z, b->max.z)};
  }
  if (mn.x > mx.x) return kNoBoneBounds;
  return {mn, mx};
}

void PartLooks::applySection(std::optional<SectionCut> cut) {
  if (gone()) return;
  const bool had = sectionCut_.has_value();
  if (cut && !sectionMaterial_) {
    auto plain = loadMaterial(QStringLiteral("assets/materials/section.filamat"));
    auto vc = loadMaterial(QStringLiteral("assets/materials/section_vc.filamat"));
    sectionMaterial_ = plain;
    sectionMaterialVc_ = vc;
  }
  sectionCut_ = cut;
  if (cut) {
    if (!sectionBounds_) sectionBounds_ = visibleBounds();
    for (const auto& [key, m] : standardMaterials_) applySectionPlaneTo(m);
  }
  if (had != cut.has_value()) {
    for (const ScenePart* p : controller_->allParts()) {
      if (!p || fadedNow_.count(p->id)) continue;
      setOn(p->id, materialFor(p->id));
    }
  }
  sectionReleaseTimer_.stop();
  if (!cut && sectionMaterial_) sectionReleaseTimer_.start();
  controller_->requestFrame();
}

void PartLooks::clearSection() {
  sectionReleaseTimer_.stop();
  if (sectionCut_ || gone() || (standardMaterials_.empty() && !sectionMaterial_)) return;
  std::vector<render::MaterialInstance*> instances;
  for (const auto& [key, m] : standardMaterials_) instances.push_back(m);
  auto compiled = {sectionMaterial_, sectionMaterialVc_};
  standardMaterials_.clear();
  ownStandardColours_.clear();
  sectionMaterial_.reset();
  sectionMaterialVc_.reset();
  sectionBounds_.reset();
  for (render::MaterialInstance* m : instances) viewer()->destroyInstance(m);
  for (const auto& m : compiled) viewer()->destroyMaterial(m);
}

void PartLooks::fireSectionReleaseForTesting() {
  if (!sectionReleaseTimer_.isActive()) return;
  clearSection();
}

}  // namespace veltrisa
