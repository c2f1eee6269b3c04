#pragma once
// How parts of the human model look: their colours (file material, glowing highlight, or
// the cuttable section material while a cut is shown), the pale tint of the other muscles
// while something glows, the pulse of a glow, see-through fading by body system, hiding,
// isolating and the section cut. One PartLooks lives beside each ModelController.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <tuple>
#include <vector>

#include "app/viewer/section_cut.h"
#include "app/content/body_catalog.h"
#include "app/viewer/model_controller.h"
#include "app/viewer/section_cut.h"

namespace veltrisa {

using Rgba = std::array<double, 4>;
using Rgb = std::array<double, 3>;

// Each number with exactly four decimals, joined by ",".
QString colorKey(std::span<const double> colour);
inline QString colorKey(const Rgba& c) { return colorKey(std::span<const double>(c)); }

inline constexpr Rgba kAmber{1.0, 0.72, 0.05, 1.0};
inline constexpr Rgba kAnswerGreen{0.1, 0.55, 0.3, 1.0};
inline constexpr Rgba kMuscleTint{0.7, 0.8, 0.82, 1.0};
inline constexpr Rgba kUntinted{1.0, 1.0, 1.0, 1.0};
inline constexpr Rgba kBoneDefault{0.82, 0.78, 0.68, 1.0};
inline constexpr Rgba kOtherDefault{0.7, 0.23, 0.2, 1.0};

struct HighlightStyle {
  Rgba baseColor{};
  std::optional<Rgb> emissive;
  std::optional<Rgb> rimColor;
  double rimPower = 2.5;
  // The amber and green entries of the table; any other colour is its own base, no glow.
  static HighlightStyle forColor(const Rgba& colour);
};

bool colorGlows(const Rgba& colour);
bool hasGlowingColor(const std::vector<Rgba>& colours);
Rgba defaultPartColor(const ScenePart& part);
// Red, green and blue each within 1e-4 of the part's default colour; alpha is not compared.
bool matchesDefaultColor(const ScenePart& part, const Rgba& colour);
// The alpha of faded parts: 0.07 on the dark background, 0.16 on the light one.
double fadeAlpha(bool darkBackground);
// The glow gain of the pulse at t = elapsed / 1300 ms: three swells of falling strength.
double pulseGain(double t);
// "vc|" and the key of white: the section instance of uncoloured muscles.
QString vertexWhiteKey();

class PartLooks : public QObject {
  Q_OBJECT
 public:
  static constexpr int kPulseMs = 1300;
  static constexpr int kPulseTickMs = 33;
  static constexpr int kSectionReleaseMs = 10'000;

  // The looks of a controller, made on first use; they live and go with the controller.
  static PartLooks* of(ModelController* controller);

  // --- colours ---
  using ColourMap = std::vector<std::pair<QString, Rgba>>;  // in the caller's order
  void applyColors(const ColourMap& map, bool pulse = false);
  // Each muscle's colour on all of its parts (a later muscle wins a shared part), no pulse.
  void applyColorRecord(const std::vector<std::pair<const content::Muscle*, Rgba>>& colours);
  void applyPartColor(const QString& id, const Rgba& colour);
  render::MaterialInstance* materialFor(const QString& id, std::optional<Rgba> colour = std::nullopt);
  // Throws std::runtime_error when the highlight material cannot be made.
  render::MaterialInstance* highlightMaterialFor(const Rgba& colour);
  // The compiled highlight material, loaded on first use; a failed load fails every use.
  std::shared_ptr<render::Material> highlightMaterial();
  render::MaterialInstance* standardMaterialFor(const ScenePart& part, std::optional<Rgba> colour);
  void setMuscleTint(bool on);
  void setPartTint(const QString& id, bool on);
  bool muscleTint() const { return muscleTint_; }
  void setGlowGain(const Rgba& colour, double gain);
  void shiftAmberTint(const Rgba& c);
  void pulseGroup(const Rgba& colour);
  bool pulsing() const { return pulseTimer_.isActive(); }
  const std::map<QString, Rgba>& partColors() const { return partColors_; }
  const std::map<QString, render::MaterialInstance*>& highlightMaterials() const { return highlightMaterials_; }

  // --- fading, hiding, isolation ---
  void setFaded(const std::set<QString>& ids);
  void refreshFade();
  render::MaterialInstance* fadeMaterialFor(const ScenePart& part);  // throws when the renderer cannot
  void fadeParts(const std::set<QString>& keepIds);                   // fades every other muscle
  void fadeParts(const std::vector<const content::Muscle*>& muscles);
  void hideParts(const std::set<QString>& ids);
  void showAll();
  void isolateParts(const std::set<QString>& keepIds);                // hides every other muscle
  void isolateParts(const std::vector<const content::Muscle*>& muscles);
  // A copy of the ids the caller faded.
  std::set<QString> partSetView() const { return userFaded_; }
  void setFocus(bool on, std::set<QString> parts);
  std::set<QString> fadedByFocus() const;
  const std::set<QString>& fadedNow() const { return fadedNow_; }
  const std::map<BodySystem, render::MaterialInstance*>& fadeMaterials() const { return fadeMaterials_; }

  // --- section cut ---
  void applySection(std::optional<SectionCut> cut);
  Bounds visibleBounds();
  void clearSection();
  SectionPlane sectionPlane() const;
  void applySectionPlaneTo(render::MaterialInstance* m) const;
  const std::optional<SectionCut>& sectionCut() const { return sectionCut_; }
  const std::optional<Bounds>& sectionBounds() const { return sectionBounds_; }
  bool sectionReleaseArmed() const { return sectionReleaseTimer_.isActive(); }
  int sectionReleaseIntervalMs() const { return sectionReleaseTimer_.interval(); }
  // The section instances in use, by what sets their parameters.
  // `own`: the part's own colour (no colour given), which the muscle tint changes; for a
  // mesh without vertex colours that colour is its file material's, in `colour`.
  struct StandardKey {
    bool vertexColoured = false;
    QString colour;  // colorKey
    BodySystem system = BodySystem::bone;
    bool own = false;
    friend bool operator<(const StandardKey& a, const StandardKey& b) {
      return std::tie(a.vertexColoured, a.colour, a.system, a.own) < std::tie(b.vertexColoured, b.colour, b.system, b.own);
    }
  };
  const std::map<StandardKey, render::MaterialInstance*>& standardMaterials() const { return standardMaterials_; }

  // Tests: the pulse clock (milliseconds) and one tick now; the release timer now.
  void setPulseClockForTesting(std::function<qint64()> nowMs) { pulseClock_ = std::move(nowMs); }
  void tickPulseForTesting() { pulseTick(); }
  void fireSectionReleaseForTesting();

 private:
  explicit PartLooks(ModelController* controller);
  bool gone() const;
  render::Viewer* viewer() const;
  const ScenePart* part(const QString& id) const;
  void setOn(const QString& id, render::MaterialInstance* m);
  void onPartRegistered(const QString& id);
  std::shared_ptr<render::Material> loadMaterial(const QString& path);
  // The controller's dispose: parts get their file materials back, then every instance
  // and compiled material of the looks is destroyed.
  void teardown();
  // The colour the part's file material came with (white for vertex-coloured meshes), read
  // before any tint touches it; the part's default colour while its file is not loaded.
  Rgba fileColourOf(const ScenePart& p);
  void pulseTick();
  qint64 pulseNow() const;

  QPointer<ModelController> controller_;
  // colours
  std::map<QString, Rgba> partColors_;
  std::vector<QString> coloredParts_;
  std::map<QString, render::MaterialInstance*> highlightMaterials_;
  std::shared_ptr<render::Material> highlightMaterial_;
  std::optional<QString> highlightError_;
  std::set<QString> tintedMuscles_;
  std::map<QString, Rgba> fileColours_;
  std::map<StandardKey, Rgba> ownStandardColours_;  // untinted base of the `own` muscle instances
  bool muscleTint_ = false;
  QTimer pulseTimer_;
  Rgba pulseColour_{};
  qint64 pulseStart_ = 0;
  QElapsedTimer pulseWatch_;
  std::function<qint64()> pulseClock_;
  // fades
  std::set<QString> userFaded_, fadedNow_, focusParts_;
  bool focusMode_ = false;
  std::map<BodySystem, render::MaterialInstance*> fadeMaterials_;
  // section
  std::optional<SectionCut> sectionCut_;
  std::shared_ptr<render::Material> sectionMaterial_, sectionMaterialVc_;
  std::optional<Bounds> sectionBounds_;
  QTimer sectionReleaseTimer_;
  std::map<StandardKey, render::MaterialInstance*> standardMaterials_;
};

}  // namespace veltrisa
