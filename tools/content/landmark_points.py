#!/usr/bin/env python3
"""Writes assets/content/landmarks.json: the points of the bony landmarks on the human models.

Each landmark is found on the committed region models (assets/model/<region>.glb, whose
vertices are already in the region's model frame: metres, +Y up, the front towards +Z, the
subject's left towards +X). A rule names the bone part and a direction in anatomical terms
(lateral, medial, anterior, posterior, superior, inferior), optionally within a band of the
part's height or near the midline; the point is the part's vertex furthest along that
direction, and its normal the mean vertex normal around it. Lateral is -X on a right part
and +X on a left part; a midline part is given the half to search. Every point therefore
lies on its bone's surface.

  tools/content/landmark_points.py        # run by hand after the models change; output committed
"""
import json, math, os, re, struct, sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
MODEL = os.path.join(ROOT, "assets", "model")
OUT = os.path.join(ROOT, "assets", "content", "landmarks.json")
sys.path.insert(0, HERE)
import bones_data  # noqa: E402

PAIRED = ("right", "left")


def rule(bone, name, words, part, towards, band=None, near_midline=None, from_midline=None, rank=1, sides=PAIRED):
    """part: the part's name, "{S}" standing for Right or Left; sides: which sides get a point
    ("mid" for a midline part, or "right"/"left" to search one half of a midline part);
    near_midline: the largest distance from the midline in metres; from_midline: (least, largest)."""
    return dict(bone=bone, name=name, words=words, part=part, towards=towards, band=band, near_midline=near_midline,
                from_midline=from_midline, rank=rank, sides=sides)


# band: (low, high) fractions of the part's height, 0 at its lowest vertex.
RULES = [
    # upper limb
    rule("clavicle", "Sternal end", ["medial", "sternal end"], "{S} clavicle", {"med": 1}),
    rule("clavicle", "Acromial end", ["lateral third", "acromial end"], "{S} clavicle", {"lat": 1}),
    rule("scapula", "Acromion", ["acromion"], "{S} scapula", {"lat": 1, "sup": 1}),
    rule("scapula", "Coracoid process", ["coracoid"], "{S} scapula", {"ant": 1}),
    rule("scapula", "Inferior angle", ["inferior angle"], "{S} scapula", {"inf": 1}, rank=2),
    rule("scapula", "Spine of scapula", ["spine of the scapula", "spine of scapula"], "{S} scapula", {"post": 1}, band=(0.55, 0.9), rank=2),
    rule("humerus", "Greater tubercle", ["greater tubercle"], "{S} humerus", {"lat": 1}, band=(0.85, 1.0)),
    rule("humerus", "Lesser tubercle", ["lesser tubercle"], "{S} humerus", {"ant": 1}, band=(0.85, 1.0), rank=2),
    rule("humerus", "Deltoid tuberosity", ["deltoid tuberosity"], "{S} humerus", {"lat": 1}, band=(0.5, 0.65), rank=2),
    rule("humerus", "Medial epicondyle", ["medial epicondyle"], "{S} humerus", {"med": 1}, band=(0.0, 0.15)),
    rule("humerus", "Lateral epicondyle", ["lateral epicondyle"], "{S} humerus", {"lat": 1}, band=(0.0, 0.15)),
    rule("radius", "Radial tuberosity", ["radial tuberosity"], "{S} radius", {"med": 1, "post": 0.3}, band=(0.78, 0.88), rank=2),
    rule("radius", "Styloid process of radius", ["styloid process of the radius", "distal radius"], "{S} radius", {"inf": 1, "lat": 0.5}),
    rule("ulna", "Olecranon", ["olecranon"], "{S} ulna", {"sup": 1, "post": 0.5}),
    rule("ulna", "Coronoid process", ["coronoid process of the ulna"], "{S} ulna", {"ant": 1}, band=(0.85, 1.0), rank=2),
    rule("ulna", "Styloid process of ulna", ["styloid process of the ulna"], "{S} ulna", {"inf": 1, "med": 0.3, "post": 0.3}),
    rule("scaphoid", "Tubercle of scaphoid", ["scaphoid"], "{S} scaphoid", {"ant": 1}, rank=2),
    rule("pisiform", "Pisiform", ["pisiform"], "{S} pisiform", {"ant": 1}, rank=2),
    rule("hamate", "Hook of hamate", ["hook of the hamate", "hamate"], "{S} hamate", {"ant": 1}, rank=2),
    rule("metacarpals", "Base of fifth metacarpal", ["fifth metacarpal"], "{S} fifth metacarpal bone", {"sup": 1, "med": 0.5}, rank=2),
    # lower limb
    rule("hip_bone", "Iliac crest", ["iliac crest"], "{S} hip bone", {"sup": 1}),
    rule("hip_bone", "Anterior superior iliac spine", ["anterior superior iliac spine"], "{S} hip bone", {"ant": 1}, band=(0.65, 0.9)),
    rule("hip_bone", "Anterior inferior iliac spine", ["anterior inferior iliac spine"], "{S} hip bone", {"ant": 1}, band=(0.5, 0.62), rank=2),
    rule("hip_bone", "Ischial tuberosity", ["ischial tuberosity"], "{S} hip bone", {"inf": 1, "post": 0.5}),
    rule("hip_bone", "Pubic tubercle", ["pubic tubercle", "pubic crest"], "{S} hip bone", {"ant": 1, "med": 0.3}, band=(0.15, 0.4), rank=2),
    rule("femur", "Greater trochanter", ["greater trochanter"], "{S} femur", {"lat": 1}, band=(0.85, 1.0)),
    rule("femur", "Lesser trochanter", ["lesser trochanter"], "{S} femur", {"post": 1, "med": 0.5}, band=(0.79, 0.86), rank=2),
    rule("femur", "Adductor tubercle", ["adductor tubercle"], "{S} femur", {"med": 1, "sup": 0.3}, band=(0.08, 0.14), rank=2),
    rule("femur", "Lateral epicondyle of femur", ["lateral epicondyle", "lateral condyle"], "{S} femur", {"lat": 1}, band=(0.0, 0.1)),
    rule("femur", "Medial epicondyle of femur", ["medial epicondyle", "medial condyle"], "{S} femur", {"med": 1}, band=(0.0, 0.1)),
    rule("patella", "Apex of patella", ["apex of the patella", "patella"], "{S} patella", {"inf": 1}),
    rule("tibia", "Tibial tuberosity", ["tibial tuberosity"], "{S} tibia", {"ant": 1}, band=(0.8, 0.92)),
    rule("tibia", "Medial malleolus", ["medial malleolus"], "{S} tibia", {"inf": 1, "med": 0.4}),
    rule("tibia", "Pes anserinus insertion", ["medial surface of the tibia", "upper medial"], "{S} tibia", {"med": 1, "ant": 0.7}, band=(0.8, 0.88), rank=2),
    rule("fibula", "Head of fibula", ["head of the fibula", "fibular head"], "{S} fibula", {"sup": 1}),
    rule("fibula", "Lateral malleolus", ["lateral malleolus"], "{S} fibula", {"inf": 1}),
    rule("calcaneus", "Calcaneal tuberosity", ["calcaneal tuberosity", "posterior surface of the calcaneus"], "{S} calcaneus", {"post": 1}),
    rule("navicular", "Tuberosity of navicular", ["navicular"], "Navicular bone of {s} foot", {"med": 1, "inf": 0.3}, rank=2),
    rule("metatarsals", "Tuberosity of fifth metatarsal", ["fifth metatarsal"], "{S} fifth metatarsal bone", {"lat": 1, "post": 1}, rank=2),
    # trunk
    rule("sternum", "Jugular notch", ["manubrium"], "Manubrium", {"sup": 1}, near_midline=0.006, sides=("mid",)),
    rule("sternum", "Sternal angle", ["manubrium", "body of the sternum"], "Manubrium", {"inf": 1, "ant": 0.5}, near_midline=0.006, sides=("mid",)),
    rule("sternum", "Xiphoid process", ["xiphoid"], "Xiphoid process", {"inf": 1}, sides=("mid",), rank=2),
    rule("costal_cartilages", "Second costal cartilage", ["costal cartilage"], "{S} second costal cartilage", {"med": 1}, rank=2),
    # head and neck
    rule("vertebra_prominens", "Spinous process of C7", ["c7", "spinous process"], "Seventh cervical vertebra", {"post": 1}, sides=("mid",)),
    rule("axis", "Spinous process of axis", ["spinous process of the axis"], "Axis", {"post": 1}, sides=("mid",), rank=2),
    rule("atlas", "Transverse process of atlas", ["transverse process of the atlas"], "Atlas", {"lat": 1}, sides=PAIRED, rank=2),
    rule("temporal_bone", "Mastoid process", ["mastoid"], "{S} temporal bone", {"inf": 1, "post": 0.7}),
    rule("temporal_bone", "Styloid process", ["styloid process of the temporal"], "{S} temporal bone", {"inf": 1, "ant": 0.6, "med": 0.3}, rank=2),
    rule("occipital_bone", "External occipital protuberance", ["external occipital protuberance"], "Occipital bone", {"post": 1},
         near_midline=0.006, sides=("mid",)),
    rule("frontal_bone", "Supra-orbital margin", ["supra-orbital"], "Frontal bone", {"ant": 1, "inf": 0.3}, band=(0.0, 0.25),
         from_midline=(0.02, 0.04), sides=PAIRED, rank=2),
    rule("mandible", "Angle of mandible", ["angle of the mandible", "ramus and angle"], "Mandible", {"post": 1, "inf": 1, "lat": 0.5}, sides=PAIRED),
    rule("mandible", "Mental protuberance", ["mental protuberance"], "Mandible", {"ant": 1}, band=(0.0, 0.5), near_midline=0.006, sides=("mid",), rank=2),
    rule("zygomatic_bone", "Zygomatic prominence", ["zygomatic"], "{S} zygomatic bone", {"lat": 1, "ant": 0.5}, rank=2),
    rule("hyoid", "Body of hyoid", ["body of the hyoid", "hyoid"], "Hyoid bone", {"ant": 1}, near_midline=0.006, sides=("mid",)),
    rule("thyroid_cartilage", "Laryngeal prominence", ["thyroid cartilage"], "Thyroid cartilage", {"ant": 1}, near_midline=0.004, sides=("mid",)),
    rule("cricoid_cartilage", "Arch of cricoid cartilage", ["arch of the cricoid"], "Cricoid cartilage", {"ant": 1}, near_midline=0.004, sides=("mid",), rank=2),
]


def read_glb(path):
    data = open(path, "rb").read()
    json_len = struct.unpack_from("<I", data, 12)[0]
    gltf = json.loads(data[20:20 + json_len])
    bin_at = 20 + json_len
    bin_data = data[bin_at + 8:bin_at + 8 + struct.unpack_from("<I", data, bin_at)[0]]

    def floats3(accessor):
        a = gltf["accessors"][accessor]
        view = gltf["bufferViews"][a["bufferView"]]
        assert a["componentType"] == 5126 and a["type"] == "VEC3"
        start = view.get("byteOffset", 0) + a.get("byteOffset", 0)
        return list(struct.iter_unpack("<3f", bin_data[start:start + 12 * a["count"]]))

    meshes = {}
    for node in gltf["nodes"]:
        assert not any(k in node for k in ("matrix", "translation", "rotation", "scale")), "node transforms are not expected"
        prim = gltf["meshes"][node["mesh"]]["primitives"][0]
        meshes[node["name"]] = (floats3(prim["attributes"]["POSITION"]), floats3(prim["attributes"]["NORMAL"]))
    return meshes


def direction(towards, side, midline_x):
    lateral = 1.0 if side == "left" else -1.0
    axes = {"lat": (lateral, 0, 0), "med": (-lateral, 0, 0), "ant": (0, 0, 1), "post": (0, 0, -1), "sup": (0, 1, 0), "inf": (0, -1, 0)}
    d = [sum(w * axes[k][i] for k, w in towards.items()) for i in range(3)]
    n = math.sqrt(sum(c * c for c in d))
    return [c / n for c in d]


def find_point(positions, normals, r, side, midline_x):
    ys = [p[1] for p in positions]
    lo, hi = min(ys), max(ys)
    candidates = range(len(positions))
    if r["band"]:
        b0, b1 = r["band"]
        candidates = [i for i in candidates if lo + b0 * (hi - lo) <= positions[i][1] <= lo + b1 * (hi - lo)]
    if r["near_midline"] is not None:
        candidates = [i for i in candidates if abs(positions[i][0] - midline_x) <= r["near_midline"]]
    if r["from_midline"] is not None:
        least, largest = r["from_midline"]
        candidates = [i for i in candidates if least <= abs(positions[i][0] - midline_x) <= largest]
    if r["near_midline"] is None and side in PAIRED and r["part"].find("{") < 0:
        # one half of a midline part
        candidates = [i for i in candidates if (positions[i][0] - midline_x) * (1 if side == "left" else -1) > 0]
    d = direction(r["towards"], side, midline_x)
    best = max(candidates, key=lambda i: sum(positions[i][k] * d[k] for k in range(3)))
    p = positions[best]
    near = [normals[i] for i in range(len(positions)) if sum((positions[i][k] - p[k]) ** 2 for k in range(3)) <= 0.003 ** 2]
    n = [sum(v[k] for v in near) for k in range(3)]
    length = math.sqrt(sum(c * c for c in n))
    n = [c / length for c in n] if length > 1e-6 else d
    return [round(c, 5) for c in p], [round(c, 4) for c in n]


def main():
    bones = {b[0]: b for b in bones_data.B}
    parts_by_name, meshes = {}, {}
    for region in ("upper_limb", "lower_limb", "trunk", "head_neck"):
        desc = json.load(open(os.path.join(MODEL, region + ".json"), encoding="utf-8"))
        glb = read_glb(os.path.join(MODEL, region + ".glb"))
        for p in desc["parts"]:
            if p["system"] == "bone" and p["id"] in glb:
                parts_by_name.setdefault(p["name"], (p, desc.get("midline_x", 0.0)))
                meshes[p["id"]] = glb[p["id"]]
    entries = []
    for r in RULES:
        names = [l["name"] for l in bones[r["bone"]][6]]
        if r["name"] not in names:
            raise SystemExit(f"{r['bone']} has no landmark named {r['name']!r}")
        points = []
        for side in r["sides"]:
            part_name = r["part"].replace("{S}", side.capitalize()).replace("{s}", side)
            if part_name not in parts_by_name:
                raise SystemExit(f"no bone part named {part_name!r}")
            part, midline_x = parts_by_name[part_name]
            positions, normals = meshes[part["id"]]
            p, n = find_point(positions, normals, r, side, midline_x)
            points.append({"part": part["id"], "p": p, "n": n, "label": None})
        entries.append({"bone": r["bone"], "name": r["name"], "words": r["words"], "rank": r["rank"], "points": points})
    with open(OUT, "w", encoding="utf-8") as f:
        json.dump({"landmarks": entries}, f, ensure_ascii=False, indent=1)
        f.write("\n")
    print(f"{len(entries)} landmarks, {sum(len(e['points']) for e in entries)} points")


if __name__ == "__main__":
    main()
