#!/usr/bin/env python3
"""Writes the schematic dog and cat models, assets/animals/<species>_<system>.glb.

These are our own simple shapes, not scans: every structure of the animal records is one
node made of a few ellipsoids, capsules or boxes placed where the structure lies, named by
the mesh name the records use (a paired structure has a node per side, ending in _L or _R).
The plans are drawn in metres with +Y up and the feet on y = 0, the head towards -X and the
animal's left towards +Z; the files are written in the model frame of the records (the head
towards -Z, the animal's left towards -X), a quarter turn about Y. The skin and the muscle
groups follow one plan for both species, scaled to each. The cat is drawn from the same plan as the dog at about half its size, with its own
proportions where they differ (shorter face, longer tail). Run by hand; outputs committed.

  tools/content/animal_models.py
"""
import json, math, os, struct, sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, "assets", "animals")
sys.path.insert(0, HERE)
import other_data  # noqa: E402
import build_content  # noqa: E402

def _rgb(hex_text):
    v = int(hex_text.lstrip("#"), 16)
    return ((v >> 16 & 255) / 255, (v >> 8 & 255) / 255, (v & 255) / 255)


# ---- shapes: each returns (positions, normals, triangles) ---------------------------------

def _sphere(rings=10, segments=16):
    verts, tris = [], []
    for i in range(rings + 1):
        t = math.pi * i / rings
        for j in range(segments + 1):
            p = 2 * math.pi * j / segments
            verts.append((math.sin(t) * math.cos(p), math.cos(t), math.sin(t) * math.sin(p)))
    for i in range(rings):
        for j in range(segments):
            a, b = i * (segments + 1) + j, (i + 1) * (segments + 1) + j
            tris += [(a, a + 1, b), (a + 1, b + 1, b)]
    return verts, tris


def ellipsoid(centre, radii):
    unit, tris = _sphere()
    pos = [tuple(centre[k] + radii[k] * v[k] for k in range(3)) for v in unit]
    nrm = []
    for v in unit:
        n = [v[k] / radii[k] for k in range(3)]
        length = math.sqrt(sum(c * c for c in n)) or 1.0
        nrm.append(tuple(c / length for c in n))
    return pos, nrm, tris


def capsule(a, b, r):
    """A sphere of radius r whose two halves are pulled apart to a and b."""
    unit, tris = _sphere(rings=12)
    axis = [b[k] - a[k] for k in range(3)]
    length = math.sqrt(sum(c * c for c in axis))
    w = [c / length for c in axis]
    helper = (1, 0, 0) if abs(w[0]) < 0.9 else (0, 0, 1)
    u = [helper[1] * w[2] - helper[2] * w[1], helper[2] * w[0] - helper[0] * w[2], helper[0] * w[1] - helper[1] * w[0]]
    ul = math.sqrt(sum(c * c for c in u))
    u = [c / ul for c in u]
    # (u, w, v) right-handed, as x, y, z of the unit sphere, so the faces stay outward.
    v = [u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]]
    pos, nrm = [], []
    for s in unit:  # s[1] runs along the axis
        n = [s[0] * u[k] + s[1] * w[k] + s[2] * v[k] for k in range(3)]
        end = b if s[1] >= 0 else a
        pos.append(tuple(end[k] + r * n[k] for k in range(3)))
        nrm.append(tuple(n))
    return pos, nrm, tris


def box(centre, half):
    pos, nrm, tris = [], [], []
    for axis in range(3):
        for sign in (-1, 1):
            n = [0, 0, 0]
            n[axis] = sign
            o1, o2 = [k for k in range(3) if k != axis]
            base = len(pos)
            for c1, c2 in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = list(centre)
                p[axis] += sign * half[axis]
                p[o1] += c1 * half[o1]
                p[o2] += c2 * half[o2]
                pos.append(tuple(p))
                nrm.append(tuple(n))
            quad = [(base, base + 1, base + 2), (base, base + 2, base + 3)]
            # keep the winding counter-clockwise seen from outside
            cross_sign = 1 if (o1, o2) in ((1, 2), (2, 0), (0, 1)) else -1
            if sign * cross_sign < 0:
                quad = [(t[0], t[2], t[1]) for t in quad]
            tris += quad
    return pos, nrm, tris


def merge(*shapes):
    pos, nrm, tris = [], [], []
    for p, n, t in shapes:
        base = len(pos)
        pos += p
        nrm += n
        tris += [(a + base, b + base, c + base) for a, b, c in t]
    return pos, nrm, tris


# ---- the plans ------------------------------------------------------------------------------

def side_z(z, side):
    return z if side == "L" else -z


def dog_plan():
    """Mesh name -> shape, for a medium-sized dog about 0.65 m at the withers."""
    s = {}
    s["dog_skull"] = merge(ellipsoid((-0.40, 0.60, 0), (0.075, 0.065, 0.055)),      # cranium
                           capsule((-0.44, 0.575, 0), (-0.47, 0.565, 0), 0.03))       # muzzle
    s["dog_vertebral_column"] = merge(capsule((-0.35, 0.56, 0), (-0.24, 0.50, 0), 0.018),   # neck
                                      capsule((-0.24, 0.50, 0), (0.26, 0.47, 0), 0.02),     # thorax and loins
                                      capsule((0.26, 0.47, 0), (0.49, 0.33, 0), 0.01))      # tail
    s["dog_pelvis"] = box((0.27, 0.43, 0), (0.07, 0.035, 0.055))
    for side in "LR":
        z = lambda v: side_z(v, side)  # noqa: E731
        s[f"dog_scapula_{side}"] = capsule((-0.20, 0.49, z(0.075)), (-0.25, 0.37, z(0.085)), 0.02)
        s[f"dog_humerus_{side}"] = capsule((-0.25, 0.36, z(0.085)), (-0.19, 0.23, z(0.085)), 0.017)
        s[f"dog_radius_ulna_{side}"] = capsule((-0.19, 0.22, z(0.085)), (-0.20, 0.03, z(0.085)), 0.014)
        s[f"dog_femur_{side}"] = capsule((0.28, 0.41, z(0.08)), (0.21, 0.24, z(0.08)), 0.02)
        s[f"dog_tibia_fibula_{side}"] = capsule((0.21, 0.23, z(0.08)), (0.30, 0.06, z(0.08)), 0.015)
        s[f"dog_lungs_{side}"] = ellipsoid((-0.10, 0.38, z(0.055)), (0.12, 0.085, 0.05))
    s["dog_mandible"] = merge(capsule((-0.37, 0.55, 0.03), (-0.48, 0.545, 0.012), 0.011),
                              capsule((-0.37, 0.55, -0.03), (-0.48, 0.545, -0.012), 0.011))
    s["dog_ribs"] = ribs("dog", 1.0, -0.22, 0.06, 0.48, 0.29, 0.10)
    s["dog_skeletal_os-penis"] = capsule((0.12, 0.275, 0), (0.18, 0.265, 0), 0.006)
    for side in "LR":
        s[f"dog_kidneys_{side}"] = ellipsoid((0.10 if side == "L" else 0.085, 0.43, side_z(0.04, side)), (0.03, 0.02, 0.018))
    s["dog_intestines"] = ellipsoid((0.13, 0.36, 0), (0.09, 0.06, 0.07))
    s["dog_heart"] = ellipsoid((-0.19, 0.31, 0.01), (0.045, 0.06, 0.04))
    s["dog_liver"] = ellipsoid((0.02, 0.35, -0.01), (0.035, 0.08, 0.09))
    s["dog_stomach"] = ellipsoid((0.07, 0.35, 0.045), (0.06, 0.045, 0.04))
    return s


def soft_plan(sp, k, tail, tail_r):
    """The skin and the muscle groups of a dog-shaped body scaled by k (the dog is 1); `tail`
    is the tail's tip in dog units."""
    def P(x, y, z=0.0):
        return (x * k, y * k, z * k)
    s = {}
    skin = [ellipsoid(P(0.0, 0.42), (0.33 * k, 0.155 * k, 0.14 * k)),
            capsule(P(-0.22, 0.46), P(-0.36, 0.57), 0.078 * k),
            ellipsoid(P(0.24, 0.445), (0.11 * k, 0.085 * k, 0.105 * k)),
            # the cat's round head and short face over its own skull
            ellipsoid(P(-0.40, 0.60), (0.09 * k, 0.08 * k, 0.07 * k)) if sp == "dog"
            else ellipsoid((-0.205, 0.29, 0), (0.053, 0.048, 0.045)),
            capsule(P(-0.44, 0.58), P(-0.50, 0.565), 0.038 * k) if sp == "dog"
            else ellipsoid((-0.243, 0.28, 0), (0.026, 0.024, 0.027)),
            capsule(P(0.26, 0.46), tuple(c * k for c in tail), tail_r * k)]
    for z in (0.09, -0.09):
        skin += [capsule(P(-0.22, 0.42, z), P(-0.20, 0.22, z), 0.06 * k),
                 capsule(P(-0.20, 0.22, z * 0.95), P(-0.20, 0.025, z * 0.95), 0.034 * k),
                 capsule(P(0.26, 0.42, z * 0.9), P(0.22, 0.24, z * 0.9), 0.072 * k),
                 capsule(P(0.22, 0.24, z * 0.9), P(0.30, 0.025, z * 0.9), 0.032 * k)]
    s[f"{sp}_skin"] = merge(*skin)
    for side in "LR":
        z = (lambda v: v) if side == "L" else (lambda v: -v)
        s[f"{sp}_masseter_{side}"] = ellipsoid(P(-0.415, 0.572, z(0.047)), (0.035 * k, 0.03 * k, 0.016 * k))
        s[f"{sp}_brachiocephalicus_{side}"] = capsule(P(-0.36, 0.56, z(0.05)), P(-0.235, 0.40, z(0.088)), 0.024 * k)
        s[f"{sp}_triceps_brachii_{side}"] = ellipsoid(P(-0.205, 0.345, z(0.093)), (0.045 * k, 0.06 * k, 0.03 * k))
        s[f"{sp}_latissimus_dorsi_{side}"] = ellipsoid(P(-0.10, 0.465, z(0.075)), (0.12 * k, 0.055 * k, 0.028 * k))
        s[f"{sp}_epaxial_{side}"] = capsule(P(-0.22, 0.515, z(0.028)), P(0.26, 0.49, z(0.028)), 0.028 * k)
        s[f"{sp}_external_oblique_{side}"] = ellipsoid(P(0.06, 0.375, z(0.08)), (0.13 * k, 0.07 * k, 0.022 * k))
        s[f"{sp}_gluteals_{side}"] = ellipsoid(P(0.25, 0.455, z(0.065)), (0.055 * k, 0.038 * k, 0.028 * k))
        s[f"{sp}_quadriceps_femoris_{side}"] = capsule(P(0.235, 0.40, z(0.095)), P(0.195, 0.265, z(0.095)), 0.03 * k)
        s[f"{sp}_biceps_femoris_{side}"] = capsule(P(0.295, 0.41, z(0.092)), P(0.245, 0.255, z(0.092)), 0.032 * k)
    return s


def ribs(sp, k, front, back, top, belly, half_width):
    """The rib cage: eight hoops of two arcs each, one mesh."""
    parts = []
    for i in range(8):
        x = (front + (back - front) * i / 7) * k
        w = half_width * k * (0.8 + 0.25 * math.sin(math.pi * i / 7))
        for sz in (1, -1):
            parts += [capsule((x, top * k, sz * 0.02 * k), (x + 0.02 * k, (top + belly) / 2 * k, sz * w), 0.0055 * k),
                      capsule((x + 0.02 * k, (top + belly) / 2 * k, sz * w), (x + 0.045 * k, belly * k, sz * 0.02 * k), 0.0055 * k)]
    return merge(*parts)


def cat_plan():
    """Mesh name -> shape, for a cat about 0.28 m at the shoulder."""
    s = {}
    s["cat_skull"] = merge(ellipsoid((-0.205, 0.29, 0), (0.045, 0.04, 0.038)),
                           ellipsoid((-0.245, 0.28, 0), (0.02, 0.018, 0.022)))      # short face
    s["cat_vertebral_column"] = merge(capsule((-0.17, 0.275, 0), (-0.12, 0.245, 0), 0.009),
                                      capsule((-0.12, 0.245, 0), (0.13, 0.235, 0), 0.01),
                                      capsule((0.13, 0.235, 0), (0.265, 0.30, 0), 0.006))  # tail, carried up
    s["cat_pelvis"] = box((0.135, 0.215, 0), (0.035, 0.018, 0.027))
    for side in "LR":
        z = lambda v: side_z(v, side)  # noqa: E731
        s[f"cat_scapula_{side}"] = capsule((-0.095, 0.245, z(0.037)), (-0.12, 0.185, z(0.042)), 0.01)
        s[f"cat_clavicle_{side}"] = capsule((-0.13, 0.20, z(0.02)), (-0.125, 0.19, z(0.04)), 0.003)
        s[f"cat_humerus_{side}"] = capsule((-0.12, 0.18, z(0.042)), (-0.095, 0.115, z(0.042)), 0.008)
        s[f"cat_radius_ulna_{side}"] = capsule((-0.095, 0.11, z(0.042)), (-0.10, 0.015, z(0.042)), 0.0065)
        s[f"cat_femur_{side}"] = capsule((0.14, 0.205, z(0.04)), (0.10, 0.12, z(0.04)), 0.009)
        s[f"cat_tibia_fibula_{side}"] = capsule((0.10, 0.115, z(0.04)), (0.15, 0.03, z(0.04)), 0.007)
        s[f"cat_lungs_{side}"] = ellipsoid((-0.05, 0.19, z(0.027)), (0.06, 0.042, 0.025))
        s[f"cat_kidneys_{side}"] = ellipsoid((0.05 if side == "L" else 0.04, 0.19, z(0.025)), (0.02, 0.012, 0.013))
    s["cat_heart"] = ellipsoid((-0.095, 0.16, 0.005), (0.022, 0.03, 0.02))
    s["cat_mandible"] = merge(capsule((-0.19, 0.27, 0.016), (-0.245, 0.268, 0.007), 0.0055),
                              capsule((-0.19, 0.27, -0.016), (-0.245, 0.268, -0.007), 0.0055))
    s["cat_ribs"] = ribs("cat", 0.5, -0.22, 0.06, 0.48, 0.29, 0.10)
    s["cat_liver"] = ellipsoid((0.01, 0.175, -0.005), (0.018, 0.04, 0.045))
    s["cat_stomach"] = ellipsoid((0.035, 0.175, 0.022), (0.03, 0.022, 0.02))
    s["cat_intestines"] = ellipsoid((0.065, 0.18, 0), (0.045, 0.03, 0.035))
    return s


# ---- writing --------------------------------------------------------------------------------

def write_glb(path, nodes, colour):
    gltf = {"asset": {"version": "2.0", "generator": "veltrisa animal_models.py (schematic shapes)"},
            "scene": 0, "scenes": [{"nodes": list(range(len(nodes)))}], "nodes": [], "meshes": [], "accessors": [],
            "bufferViews": [], "buffers": [],
            "materials": [{"name": "schematic", "pbrMetallicRoughness": {"baseColorFactor": [*colour, 1.0], "metallicFactor": 0.0,
                                                                         "roughnessFactor": 0.8}}]}
    blob = bytearray()

    def view(data, target):
        while len(blob) % 4:
            blob.append(0)
        gltf["bufferViews"].append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        blob.extend(data)
        return len(gltf["bufferViews"]) - 1

    for name, (pos, nrm, tris) in nodes:
        lo = [min(p[k] for p in pos) for k in range(3)]
        hi = [max(p[k] for p in pos) for k in range(3)]
        acc = len(gltf["accessors"])
        gltf["accessors"] += [
            {"bufferView": view(b"".join(struct.pack("<3f", *p) for p in pos), 34962), "componentType": 5126, "count": len(pos),
             "type": "VEC3", "min": lo, "max": hi},
            {"bufferView": view(b"".join(struct.pack("<3f", *n) for n in nrm), 34962), "componentType": 5126, "count": len(nrm), "type": "VEC3"},
            {"bufferView": view(b"".join(struct.pack("<3H", *t) for t in tris), 34963), "componentType": 5123, "count": 3 * len(tris),
             "type": "SCALAR"}]
        gltf["meshes"].append({"name": name, "primitives": [{"attributes": {"POSITION": acc, "NORMAL": acc + 1}, "indices": acc + 2,
                                                              "material": 0, "mode": 4}]})
        gltf["nodes"].append({"name": name, "mesh": len(gltf["meshes"]) - 1})
    while len(blob) % 4:
        blob.append(0)
    gltf["buffers"].append({"byteLength": len(blob)})
    js = json.dumps(gltf, separators=(",", ":")).encode()
    js += b" " * (-len(js) % 4)
    with open(path, "wb") as f:
        f.write(struct.pack("<4sII", b"glTF", 2, 12 + 8 + len(js) + 8 + len(blob)))
        f.write(struct.pack("<I4s", len(js), b"JSON") + js)
        f.write(struct.pack("<I4s", len(blob), b"BIN\0") + bytes(blob))


def main():
    plans = {"dog": {**dog_plan(), **soft_plan("dog", 1.0, (0.49, 0.33, 0), 0.02)},
             "cat": {**cat_plan(), **soft_plan("cat", 0.5, (0.53, 0.60, 0), 0.014)}}
    os.makedirs(OUT, exist_ok=True)
    for species in other_data.SPECIES:
        plan = plans[species["id"]]
        for system in species["systems"]:
            structures = [s for s in other_data.ANIMAL_STRUCTURES if s[0] == species["id"] and f"{s[0]}.{s[1]}" == system["id"]]
            nodes = []
            for sp, _, key, _t, _l, _r, paired, _s, *more in structures:
                for mesh in build_content.animal_meshes(sp, key, paired, *more):
                    if mesh not in plan:
                        raise SystemExit(f"no schematic shape for {mesh}")
                    nodes.append((mesh, plan[mesh]))
            path = os.path.join(ROOT, system["asset"])
            write_glb(path, [(name, to_model_frame(shape)) for name, shape in nodes], _rgb(system["colour"]))
            print(f"{system['asset']}: {len(nodes)} nodes, {os.path.getsize(path)} bytes")
    main_doc, extra, points = build_content.animals_docs()
    build_content.write("animals.json", main_doc)
    build_content.write("animals_extra.json", extra)
    build_content.write("animal_points.json", points)


def to_model_frame(shape):
    """A quarter turn about Y: (x, y, z) of the plan becomes (-z, y, x)."""
    pos, nrm, tris = shape
    turn = lambda v: (-v[2], v[1], v[0])  # noqa: E731
    return [turn(p) for p in pos], [turn(n) for n in nrm], tris


if __name__ == "__main__":
    main()
