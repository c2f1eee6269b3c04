// The viewer's picking: the entity under a pixel, answered from our own copy of the
// geometry on the UI thread's next turn.
#include <QTimer>
#include <cmath>

#include "platform/render/viewer.h"

namespace veltrisa::render {

// --- picking ---

void Viewer::pick(int x, int yFromBottom, std::function<void(PickAnswer)> answer) {
  if (!active_ || !root_) return;  // a view being torn down never answers
  // Picks are answered on the next turn of the UI thread, once the caller's changes of this
  // turn are in place. They read our own records only, so they never wait for the render
  // thread's frame (a click shows at once, whatever a frame costs).
  pendingPicks_.push_back({x, yFromBottom, std::move(answer)});
  if (pendingPicks_.size() > 1) return;
  QTimer::singleShot(0, this, [this] { answerPicks(); });
}

// Picking runs on our own copy of the geometry: a ray from the eye through the pixel centre
// against the triangles of every drawn renderable, nearest hit wins. It never touches the
// render thread's data.
void Viewer::answerPicks() {
  std::vector<PendingPick> picks;
  picks.swap(pendingPicks_);
  if (!active_ || !root_) return;
  const QSize s = viewportSize();
  const Mat4 pv = projectionMatrix() * viewMatrix();
  const std::optional<Mat4> inv = pv.inverted();
  for (PendingPick& p : picks) {
    PickAnswer a;
    a.x = p.x;
    a.y = double(s.height() - p.yFromBottom);
    if (inv && s.width() > 0 && s.height() > 0) {
      const double nx = 2 * a.x / s.width() - 1, ny = 1 - 2 * a.y / s.height();
      const Vec4 n0 = *inv * Vec4{nx, ny, -1, 1}, n1 = *inv * Vec4{nx, ny, 1, 1};
      const Vec3 from{n0.x / n0.w, n0.y / n0.w, n0.z / n0.w}, to{n1.x / n1.w, n1.y / n1.w, n1.z / n1.w};
      if (const auto hit = castRay(from, to)) {
        a.entity = hit->first;
        const Vec4 clip = pv * Vec4{hit->second.x, hit->second.y, hit->second.z, 1};
        if (std::abs(clip.w) > 1e-12) a.depth = (clip.z / clip.w + 1) / 2;
      }
    }
    p.answer(a);
    if (!active_) return;
  }
}

std::optional<std::pair<Entity, Vec3>> Viewer::castRay(const Vec3& from, const Vec3& to) const {
  std::optional<std::pair<Entity, Vec3>> best;
  double bestT = 2;  // along from..to, 0..1
  for (const auto& [id, e] : entities_) {
    if (!e.renderable || !isDrawn(id)) continue;
    auto asset = assets_.find(e.asset);
    if (asset == assets_.end() || !asset->second.file) continue;
    const Mat4 world = worldTransform(id);
    const std::optional<Mat4> toLocal = world.inverted();
    if (!toLocal) continue;
    const Vec3 o = toLocal->transformPoint(from), d = toLocal->transformPoint(to) - o;
    // The box first.
    if (e.box) {
      double t0 = 0, t1 = 1;
      const Vec3 lo = e.box->centre - e.box->halfExtent, hi = e.box->centre + e.box->halfExtent;
      const double oa[3] = {o.x, o.y, o.z}, da[3] = {d.x, d.y, d.z}, la[3] = {lo.x, lo.y, lo.z}, ha[3] = {hi.x, hi.y, hi.z};
      bool miss = false;
      for (int k = 0; k < 3 && !miss; ++k) {
        if (std::abs(da[k]) < 1e-300) {
          miss = oa[k] < la[k] || oa[k] > ha[k];
          continue;
        }
        double ta = (la[k] - oa[k]) / da[k], tb = (ha[k] - oa[k]) / da[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        miss = t0 > t1;
      }
      if (miss || t0 >= bestT) continue;
    }
    const int index = [&] {
      for (size_t i = 0; i < asset->second.entities.size(); ++i)
        if (asset->second.entities[i] == id) return int(i);
      return -1;
    }();
    if (index < 0) continue;
    for (const MeshPrimitive& prim : asset->second.file->nodes[size_t(index)].primitives) {
      const int fpv = prim.floatsPerVertex();
      for (size_t t = 0; t + 2 < prim.indices.size(); t += 3) {
        auto vtx = [&](size_t k) {
          const float* v = &prim.vertices[size_t(prim.indices[t + k]) * size_t(fpv)];
          return Vec3{v[0], v[1], v[2]};
        };
        const Vec3 v0 = vtx(0), e1 = vtx(1) - v0, e2 = vtx(2) - v0;
        const Vec3 h = d.cross(e2);
        const double det = e1.dot(h);
        if (std::abs(det) < 1e-18) continue;
        const double f = 1 / det;
        const Vec3 sv = o - v0;
        const double u = f * sv.dot(h);
        if (u < 0 || u > 1) continue;
        const Vec3 q = sv.cross(e1);
        const double v = f * d.dot(q);
        if (v < 0 || u + v > 1) continue;
        const double tt = f * e2.dot(q);
        if (tt < 0 || tt > 1 || tt >= bestT) continue;
        bestT = tt;
        best = std::make_pair(id, world.transformPoint(o + d * tt));
      }
    }
  }
  return best;
}

}  // namespace veltrisa::render
