// The atlas's landmark layer: which landmarks it offers, which markers it keeps and where
// their labels go, and the layer itself over the bundled body.
#include <gtest/gtest.h>

#include <set>

#include "app/viewer/landmark_overlay.h"
#include "viewer/body_scene.h"

namespace veltrisa {
namespace {

LandmarkMarker at(double x, double y, QString key, double depth = 0.5) {
  LandmarkMarker m;
  m.point = {x, y};
  m.key = std::move(key);
  m.depth = depth;
  m.labelWidth = 60;
  return m;
}

QString keysOf(const std::vector<LandmarkMarker>& ms) {
  QStringList k;
  for (const auto& m : ms) k << m.key;
  return k.join(' ');
}

std::vector<LandmarkMarker> chooseMain(std::vector<LandmarkMarker> main, int max = kMaxMainLandmarks) {
  return chooseLandmarkMarkers(std::move(main), {}, 400, 400, false, max);
}

TEST(LandmarkMarkers, ChoiceAndOrder) {
  // 17 px apart: only the one nearer the centre (earlier in order) stays...
  EXPECT_EQ(keysOf(chooseMain({at(217, 200, "b"), at(200, 200, "a")})), "a");
  // ...unless the other one is selected: then it is the one shown.
  auto selected = at(217, 200, "b");
  selected.selected = true;
  EXPECT_EQ(keysOf(chooseMain({at(200, 200, "a"), selected})), "b");
  // Lower rank first, back-facing (or hidden) after front-facing of the same rank.
  auto back = at(0, 0, "back"), rank2 = at(100, 100, "rank2"), hidden = at(50, 50, "hidden");
  back.backFacing = true;
  hidden.occluded = true;
  rank2.rank = 2;
  EXPECT_EQ(keysOf(chooseMain({rank2, back, at(300, 300, "front")}, 2)), "front back");
  EXPECT_EQ(keysOf(chooseMain({hidden, at(300, 300, "front")}, 1)), "front");
  // Drawn: selected, then front-facing, then back-facing, each nearest first.
  auto farBack = at(0, 300, "farBack", 0.9), near = at(300, 0, "near", 0.1), far = at(300, 300, "far", 0.8);
  farBack.backFacing = true;
  EXPECT_EQ(keysOf(chooseMain({farBack, far, near, selected})), "b near far farBack");
}

TEST(LandmarkMarkers, SelectedStaysWhenTheLimitIsReached) {
  std::vector<LandmarkMarker> many;
  for (int i = 0; i < 60; ++i) many.push_back(at(20 * (i % 10), 20 * (i / 10), QString::number(i)));
  auto s = at(390, 390, "selected");
  s.selected = true;
  many.push_back(s);
  const auto chosen = chooseMain(many);
  ASSERT_EQ(int(chosen.size()), kMaxMainLandmarks);
  EXPECT_EQ(chosen.front().key, "selected");
}

TEST(LandmarkMarkers, ExtraPointsOnlyWhenZoomedIn) {
  std::vector<LandmarkMarker> main{at(200, 200, "m")}, extra;
  for (int i = 0; i < 30; ++i) extra.push_back(at(30 * (i % 10) + 20, 30 * (i / 10) + 20, "x" + QString::number(i)));
  auto back = at(380, 380, "back"), hidden = at(380, 300, "hidden"), nearMain = at(210, 205, "nearMain");
  back.backFacing = true;
  hidden.occluded = true;
  extra.push_back(back);
  extra.push_back(hidden);
  extra.push_back(nearMain);
  // Not zoomed in: the main points alone.
  EXPECT_EQ(keysOf(chooseLandmarkMarkers(main, extra, 400, 400, false)), "m");
  // Zoomed in: at most 12 more, none turned away or hidden, none within 18 px of a main one.
  const auto chosen = chooseLandmarkMarkers(main, extra, 400, 400, true);
  ASSERT_EQ(int(chosen.size()), 1 + kMaxExtraLandmarks);
  for (const auto& m : chosen) {
    EXPECT_NE(m.key, "back");
    EXPECT_NE(m.key, "hidden");
    EXPECT_NE(m.key, "nearMain");
  }
  // Without a main list the extra ones still come, up to their own limit.
  EXPECT_EQ(int(chooseLandmarkMarkers({}, extra, 400, 400, true).size()), kMaxExtraLandmarks);
}

struct SideCase {
  const char* name;
  std::vector<LandmarkMarker> markers;
  double width;
  std::vector<std::pair<bool, bool>> shownOnLeft;
};

TEST(LandmarkMarkers, LabelSides) {
  auto back = at(100, 100, "back");
  back.backFacing = true;
  auto hidden = at(100, 100, "hidden");
  hidden.occluded = true;
  const SideCase cases[] = {
      {"hidden never labelled", {hidden}, 400, {{false, false}}},
      // Labels stay inside the view: none reaches past the bottom or the top edge.
      {"not cut at the bottom", {at(100, 395, "a")}, 400, {{false, false}}},
      {"not cut at the top", {at(100, 5, "a")}, 400, {{false, false}}},
      {"just inside the bottom", {at(100, 390, "a")}, 400, {{true, false}}},
      {"right when it fits", {at(100, 100, "a")}, 400, {{true, false}}},
      {"left near the right edge", {at(380, 100, "a")}, 400, {{true, true}}},
      {"neither in a narrow view", {at(40, 100, "a")}, 90, {{false, false}}},
      {"back-facing never labelled", {back}, 400, {{false, false}}},
      // The second marker's right box would cover the first label: it goes left.
      {"left of a taken label", {at(100, 100, "a"), at(100, 115, "b")}, 400, {{true, false}, {true, true}}},
      // A marker inside the right box of another pushes that label left.
      {"markers are obstacles", {at(100, 100, "a"), at(150, 100, "b")}, 400, {{true, true}, {true, false}}},
      // Boxes that only touch do not overlap: 20 px high boxes 20 px apart.
      {"touching boxes fit", {at(100, 100, "a"), at(100, 120, "b")}, 400, {{true, false}, {true, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto ms = c.markers;
    placeLandmarkLabels(ms, c.width, 400);
    ASSERT_EQ(ms.size(), c.shownOnLeft.size());
    for (size_t i = 0; i < ms.size(); ++i) {
      EXPECT_EQ(ms[i].shown, c.shownOnLeft[i].first) << i;
      EXPECT_EQ(ms[i].onLeft, c.shownOnLeft[i].second) << i;
    }
  }
}

TEST(LandmarkLabels, WidthAndKey) {
  EXPECT_DOUBLE_EQ(landmarkLabelWidth("Apex"), 41.6);
  EXPECT_EQ(landmarkLabelWidth("Ab"), 40);
  EXPECT_EQ(landmarkLabelWidth(QString(40, 'x')), 170);
  content::Bone bone;
  bone.id = "femur";
  content::LandmarkBone group;
  group.bone = &bone;
  group.name = "Greater trochanter";
  content::LandmarkPoint p;
  p.owner = &group;
  p.part = "FJ3259";
  p.index = 1;
  EXPECT_EQ(landmarkKey(p), "femur/Greater trochanter/Greater trochanter/FJ3259/1");
  p.label = "Tip";
  p.female = true;
  EXPECT_EQ(landmarkKey(p), "femur/Greater trochanter/Tip/FJ3259/1/f");
  EXPECT_EQ(landmarkLabelText(p), "Tip");
  p.owner = nullptr;  // a record without its group still has a key
  EXPECT_EQ(landmarkKey(p), "//Tip/FJ3259/1/f");
}

std::set<QString> partsOf(const std::vector<const content::LandmarkPoint*>& points) {
  std::set<QString> s;
  for (const auto* p : points) s.insert(p->part);
  return s;
}

TEST(LandmarkCandidates, FollowTheSelectedBone) {
  ASSERT_FALSE(async::errorOf(content::loadBodyCatalog()));
  const auto* body = content::BodyCatalog::instance();
  const auto& landmarks = content::landmarkCatalog();
  const auto& all = allLandmarks(landmarks, false);
  ASSERT_FALSE(all.empty());
  for (const auto* p : all) EXPECT_FALSE(p->female);
  for (const auto* p : allLandmarks(landmarks, true)) EXPECT_TRUE(p->female);
  EXPECT_EQ(&allLandmarks(landmarks, false), &all);  // built once per sex
  // Nothing selected, a part that is not a bone, or an unknown one: no main points.
  const content::Muscle* muscle = body->muscles().front().get();
  ASSERT_FALSE(muscle->parts.empty());
  EXPECT_TRUE(selectedBoneLandmarks(landmarks, body, {}, false).empty());
  EXPECT_TRUE(selectedBoneLandmarks(landmarks, body, muscle->parts.front()->id, false).empty());
  EXPECT_TRUE(selectedBoneLandmarks(landmarks, body, "no such part", false).empty());
  EXPECT_FALSE(isBonePart(body, muscle->parts.front()->id));
  EXPECT_TRUE(isBonePart(body, "FJ3259"));
  // One femur: its own landmarks only, not the other side's.
  EXPECT_EQ(partsOf(selectedBoneLandmarks(landmarks, body, "FJ3259", false)), std::set<QString>{"FJ3259"});
  // The sternum's midline parts come together, whichever is tapped.
  const auto sternum = partsOf(selectedBoneLandmarks(landmarks, body, "FJ3290", false));
  EXPECT_TRUE(sternum.count("FJ3153") && sternum.count("FJ3290"));
  // Five metacarpals a side: the tapped one alone.
  const content::Bone* metacarpals = body->boneById("metacarpals");
  ASSERT_TRUE(metacarpals);
  const content::ModelPart* withPoints = body->part("FJ3252");
  ASSERT_TRUE(withPoints);
  EXPECT_EQ(partsOf(selectedBoneLandmarks(landmarks, body, "FJ3252", false)), std::set<QString>{"FJ3252"});
  for (const content::ModelPart* p : metacarpals->parts)
    if (p->side == withPoints->side && p->id != "FJ3252") {
      EXPECT_TRUE(selectedBoneLandmarks(landmarks, body, p->id, false).empty()) << p->id.toStdString();
    }
}

TEST(LandmarkOverlayOnBody, MarkersFollowTheModel) {
  testing::BodyScene scene(480, 640);
  ASSERT_TRUE(scene.load());
  ModelController* c = scene.controller;
  LandmarkOverlayState layer;
  layer.setController(c);
  layer.setViewWidth(480);
  layer.setViewHeight(640);
  EXPECT_EQ(c->peelLevel(), 0);
  layer.setShown(true);
  EXPECT_EQ(c->peelLevel(), 3);  // the muscles make way for the bones
  // Nothing selected: every landmark waits as an extra point, none is main.
  EXPECT_TRUE(layer.mainPoints().empty());
  EXPECT_EQ(layer.extraPoints().size(), allLandmarks(content::landmarkCatalog(), false).size());
  EXPECT_FALSE(layer.boneWithoutLandmarks());

  std::map<QString, const content::LandmarkPoint*> byKey;
  for (const auto* p : allLandmarks(content::landmarkCatalog(), false)) byKey[landmarkKey(*p)] = p;
  // Every marker sits on the projection of its landmark, the markers keep their distance.
  auto check = [&](int max) {
    const auto& ms = layer.markers();
    ASSERT_LE(int(ms.size()), max);
    for (size_t i = 0; i < ms.size(); ++i) {
      const auto* p = byKey.at(ms[i].key);
      const render::Vec3 local{p->position[0], p->position[1], p->position[2]};
      const auto s = projectToScreen(c->viewProjection(), c->partWorldPoint(c->catalog()->part(p->part)->limb, local), 480, 640);
      ASSERT_TRUE(s);
      EXPECT_NEAR(ms[i].point.x(), s->x, 1e-6);
      EXPECT_NEAR(ms[i].point.y(), s->y, 1e-6);
      EXPECT_TRUE(c->isPartPickable(p->part));
      if (ms[i].shown) {
        const double left = ms[i].onLeft ? ms[i].point.x() - 10 - ms[i].labelWidth : ms[i].point.x() + 10;
        EXPECT_GE(left, 0);
        EXPECT_LE(left + ms[i].labelWidth, 480);
        EXPECT_GE(ms[i].point.y() - 10, 0);
        EXPECT_LE(ms[i].point.y() + 10, 640);
      }
      for (size_t j = 0; j < i; ++j) {
        const QPointF d = ms[i].point - ms[j].point;
        EXPECT_GE(d.x() * d.x() + d.y() * d.y(), 324) << ms[i].key.toStdString() << " near " << ms[j].key.toStdString();
      }
    }
  };

  // A femur selected: its own landmarks, at most 20.
  layer.setSelectedPart("FJ3259");
  ASSERT_FALSE(layer.mainPoints().empty());
  EXPECT_TRUE(layer.extraPoints().empty());
  ASSERT_TRUE(testing::waitUntil([&] { return !layer.markers().empty(); }, 5000));
  EXPECT_FALSE(layer.zoomedIn());
  check(kMaxMainLandmarks);
  for (const auto& m : layer.markers()) EXPECT_EQ(byKey.at(m.key)->part, "FJ3259");
  const QString chosen = layer.markers().back().key;
  layer.setSelectedKey(chosen);
  ASSERT_EQ(layer.markers().front().key, chosen);
  EXPECT_TRUE(layer.markers().front().selected);
  EXPECT_FALSE(layer.selectedLabel().isEmpty());

  const QPointF before = layer.markers().front().point;
  c->setViewDirection(ViewDir::posterior);
  ASSERT_TRUE(testing::waitUntil([&] { return !layer.markers().empty() && layer.markers().front().point != before; }, 5000));
  check(kMaxMainLandmarks);

  // Nothing selected and zoomed in: up to 12 extra points, none turned away or hidden.
  layer.setSelectedKey({});
  layer.setSelectedPart({});
  c->setDistance(0.8);
  c->setViewDirection(ViewDir::anterior);
  ASSERT_TRUE(testing::waitUntil([&] { return layer.zoomedIn() && !layer.markers().empty(); }, 5000));
  check(kMaxExtraLandmarks);
  for (const auto& m : layer.markers()) {
    EXPECT_FALSE(m.backFacing);
    EXPECT_FALSE(m.occluded);
  }
  // Zoomed out again, nothing selected: no landmark on show.
  c->setDistance(2.5);
  c->setViewDirection(ViewDir::anterior);
  ASSERT_TRUE(testing::waitUntil([&] { return !layer.zoomedIn() && layer.markers().empty(); }, 5000));

  layer.setShown(false);
  EXPECT_TRUE(layer.markers().empty());
  EXPECT_EQ(c->peelLevel(), 0);  // the depth the landmarks set is undone
  // A depth chosen while the landmarks were on stays when they go.
  layer.setShown(true);
  c->setPeel(2);
  layer.setShown(false);
  EXPECT_EQ(c->peelLevel(), 2);
}

TEST(LandmarkOverlayOnBody, PointsBehindTheBodyAreHidden) {
  testing::BodyScene scene(480, 640);
  ASSERT_TRUE(scene.load());
  ModelController* c = scene.controller;
  c->setPeel(3);
  // The sternum's landmarks face the front: seen from the front nothing covers them, seen
  // from behind the spine and the ribs do.
  const auto sternum = selectedBoneLandmarks(content::landmarkCatalog(), content::BodyCatalog::instance(), "FJ3290", false);
  ASSERT_FALSE(sternum.empty());
  auto worldOf = [&](const content::LandmarkPoint* p) {
    return c->partWorldPoint(c->catalog()->part(p->part)->limb, {p->position[0], p->position[1], p->position[2]});
  };
  int hiddenFront = 0, hiddenBack = 0;
  for (const auto* p : sternum) hiddenFront += c->isPointHidden(p->part, worldOf(p));
  c->setViewDirection(ViewDir::posterior);
  for (const auto* p : sternum) hiddenBack += c->isPointHidden(p->part, worldOf(p));
  EXPECT_EQ(hiddenFront, 0);
  EXPECT_EQ(hiddenBack, int(sternum.size()));

  // In the layer a hidden main point is drawn dimmed and without its label.
  LandmarkOverlayState layer;
  layer.setController(c);
  layer.setViewWidth(480);
  layer.setViewHeight(640);
  layer.setShown(true);
  layer.setSelectedPart("FJ3290");
  ASSERT_TRUE(testing::waitUntil([&] { return !layer.markers().empty(); }, 5000));
  for (const auto& m : layer.markers()) {
    EXPECT_TRUE(m.occluded || m.backFacing) << m.key.toStdString();
    EXPECT_FALSE(m.shown);
  }
}

TEST(LandmarkOverlayOnBody, SaysWhenABoneHasNoLandmarks) {
  testing::BodyScene scene(480, 640);
  ASSERT_TRUE(scene.load());
  LandmarkOverlayState layer;
  layer.setController(scene.controller);
  layer.setShown(true);
  const auto* body = content::BodyCatalog::instance();
  const auto& landmarks = content::landmarkCatalog();
  // A bone part whose bone has no landmark of its own on that part.
  QString bare;
  for (const auto& b : body->bones())
    for (const content::ModelPart* p : b->parts)
      if (bare.isEmpty() && p && selectedBoneLandmarks(landmarks, body, p->id, false).empty() &&
          scene.controller->catalog()->part(p->id))
        bare = p->id;
  ASSERT_FALSE(bare.isEmpty());
  layer.setSelectedPart(bare);
  EXPECT_TRUE(layer.boneWithoutLandmarks());
  layer.setSelectedPart("FJ3259");
  EXPECT_FALSE(layer.boneWithoutLandmarks());
  layer.setShown(false);
  layer.setSelectedPart(bare);
  EXPECT_FALSE(layer.boneWithoutLandmarks());
}

}  // namespace
}  // namespace veltrisa
