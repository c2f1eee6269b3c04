#!/usr/bin/env python3
"""Writes the content records of assets/content/ from the hand-written tables beside this
script, and checks them against the human models' region descriptions in assets/model/ (or,
without them, the BodyParts3D tables): every bone and muscle part must find its record by the
longest match word, as the app links them.

  tools/content/build_content.py [--data ../shared/data/bodyparts3d] [--names names.json]

--names: a JSON object element id -> English name (the OBJ headers' names); without it the
names come from the IS-A table (the most specific concept of each element). Run by hand;
its outputs are committed."""
import argparse, collections, json, os, re, sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import muscles_data, muscle_notes, bones_data, structures_data, other_data, courses_data  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, "assets", "content")
BP3D_CREDIT = "BodyParts3D, © The Database Center for Life Science licensed under CC Attribution-Share Alike 2.1 Japan"


def read_elements(data_dir, names_file):
    rows = [l.rstrip("\n").split("\t") for l in open(os.path.join(data_dir, "isa_element_parts.txt"), encoding="utf-8")][1:]
    members = collections.defaultdict(set)
    ancestors = collections.defaultdict(set)
    for concept, name, element in rows:
        members[name].add(element)
        ancestors[element].add(name)
    names = {}
    for element, anc in ancestors.items():
        names[element] = min(anc, key=lambda n: (len(members[n]), n))
    if names_file:
        for element, name in json.load(open(names_file, encoding="utf-8")).items():
            if name:
                names[element] = name
    return names, ancestors


def system_of(anc):
    if anc & {"muscle organ", "head of muscle organ", "zone of muscle organ"} and "region of papillary muscle" not in anc:
        return "muscle"
    if anc & {"bone organ", "zone of bone organ"}:
        return "bone"
    if anc & {"artery", "segment of artery", "arterial anastomosis"}:
        return "artery"
    if anc & {"vein", "venous anastomosis"}:
        return "vein"
    if "nerve" in anc:
        return "nerve"
    return "organ"


def limb_of_muscle(anc, name):
    if "muscle of upper limb" in anc: return "upper_limb"
    if "muscle of lower limb" in anc: return "lower_limb"
    if anc & {"muscle of head", "muscle of neck"}: return "head_neck"
    return None


def mirrored(name):
    return re.sub(r"\bleft\b", "right", name.lower())


def longest(name, records, words_of):
    best, best_len = None, 0
    for r in records:
        for w in words_of(r):
            if len(w) > best_len and w in name:
                best, best_len = r, len(w)
    return best


def write(name, doc):
    with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=1)
        f.write("\n")


def muscles_doc():
    regions = [{"id": i, "name": n, "limb": l} for i, n, l in muscles_data.R]
    muscles = []
    for m in muscles_data.M:
        id, name, latin, region, view, match, origin, insertion, action, nerve, blood = m[:11]
        extra = m[11] if len(m) > 11 else {}
        rec = {"id": id, "name": name, "latin": latin, "region": region, "view": view, "match": match, "origin": origin,
               "insertion": insertion, "action": action, "nerve": nerve, "blood": blood}
        notes = muscle_notes.N.get(id, {})
        for k in ("palpation", "clinical", "stretch", "strengthen"):
            rec[k] = extra.get(k) or notes.get(k)
        muscles.append(rec)
    movements = []
    for mv in muscles_data.MOV:
        id, name, joint, rng, limb, view, prime, syn, ant = mv[:9]
        movements.append({"id": id, "name": name, "joint": joint, "range": rng, "limb": limb, "view": view, "note": mv[9] if len(mv) > 9 else None,
                          "prime": prime, "synergists": syn, "antagonists": ant})
    return {"status": "reviewed by the content team", "regions": regions, "muscles": muscles, "movements": movements}


def bones_doc():
    bones = [{"id": i, "name": n, "latin": la, "match": m, "attach": a, "description": d, "landmarks": lm, "articulations": ar}
             for i, n, la, m, a, d, lm, ar in bones_data.B]
    return {"bones": bones}


def structures_doc():
    out = []
    for id, name, latin, system, group, match, summary, facts, clinical in structures_data.S:
        rec = {"id": id, "name": name, "latin": latin, "system": system, "group": group, "match": match, "summary": summary,
               "facts": [{"label": l, "text": t} for l, t in facts], "clinical": clinical}
        if id == "male_genital_organs":
            rec["sex"] = "male"
        out.append(rec)
    return {"status": "reviewed by the content team", "structures": out}


def model_part_ids():
    """The ids of the parts the human models hold, or None before the models are built."""
    index = os.path.join(ROOT, "assets", "model", "parts_index.json")
    if not os.path.exists(index):
        return None
    return {p["id"] for p in json.load(open(index, encoding="utf-8"))["parts"]}


def details_doc(names):
    # A close-up model is cut from the parts the human models hold, so its nodes are those parts.
    known = model_part_ids()

    def nodes(pattern):
        found = sorted((e for e, n in names.items() if re.search(pattern, n.lower()) and (known is None or e in known)),
                       key=lambda e: names[e].lower())
        return [{"id": e, "label": names[e][:1].upper() + names[e][1:]} for e in found]

    sources = [{"id": "bodyparts3d", "title": "BodyParts3D", "version": "4.0", "url": "https://lifesciencedb.jp/bp3d/", "doi": None,
                "author": "The Database Center for Life Science", "citation": BP3D_CREDIT, "licence": "CC BY-SA 2.1 JP",
                "licenceUrl": "https://creativecommons.org/licenses/by-sa/2.1/jp/"}]
    heart_parts = [
        ("heart_right_atrium", "Right atrium", "Atrium dextrum", "chambers", 0, [0.78, 0.42, 0.42], r"right atrium", "heart",
         "Receives blood from the venae cavae and the coronary sinus.", [("Opening", "Tricuspid valve into the right ventricle")]),
        ("heart_left_atrium", "Left atrium", "Atrium sinistrum", "chambers", 0, [0.78, 0.45, 0.45], r"left atrium", "heart",
         "Receives oxygenated blood from the four pulmonary veins.", [("Opening", "Mitral valve into the left ventricle")]),
        ("heart_ventricles", "Ventricles", "Ventriculi cordis", "chambers", 0, [0.72, 0.3, 0.3], r"wall of ventricle|cavity of (right|left) ventricle|^(right|left) ventricle$", "heart",
         "The pumping chambers: the right to the lungs, the thicker-walled left to the body.", [("Wall", "The left ventricle wall is about three times thicker than the right")]),
        ("heart_valves", "Valves", "Valvae cordis", "valves", 1, [0.92, 0.88, 0.75], r"valve|cusp|leaflet", "heart",
         "Four valves keep blood flowing one way: tricuspid, pulmonary, mitral and aortic.", [("Sounds", "Their closure makes the heart sounds")]),
        ("heart_papillary", "Papillary muscles", "Musculi papillares", "valves", 1, [0.6, 0.25, 0.25], r"papillary muscle", "heart",
         "Muscles of the ventricular walls that hold the atrioventricular valve cusps through the chordae tendineae.", [("Rupture", "Can follow an infarction and make a valve leak")]),
        ("heart_coronary", "Coronary arteries", "Arteriae coronariae", "vessels", 0, [0.85, 0.1, 0.1], r"coronary artery|interventricular branch|conus artery|ventricular branch|marginal branch", "coronary_arteries",
         "The right and left coronary arteries supply the heart muscle.", [("Origin", "Aortic sinuses just above the aortic valve")]),
        ("heart_cardiac_veins", "Cardiac veins", "Venae cordis", "vessels", 0, [0.2, 0.3, 0.8], r"cardiac vein|coronary sinus|interventricular vein|vein of right ventricle|marginal vein", "cardiac_veins",
         "Veins of the heart, most draining into the coronary sinus.", [("Largest", "Great cardiac vein")]),
    ]
    teeth_parts = []
    for arch in ("upper", "lower"):
        for key, label, layer in [("central secondary incisor", "Central incisors", 0), ("lateral secondary incisor", "Lateral incisors", 0),
                                  ("secondary canine", "Canines", 0), ("first secondary premolar", "First premolars", 1),
                                  ("second secondary premolar", "Second premolars", 1), ("first secondary molar", "First molars", 2),
                                  ("second secondary molar", "Second molars", 2)]:
            teeth_parts.append((f"teeth_{arch}_{key.replace(' ', '_')}", f"{arch.capitalize()} {label.lower()}", None, "teeth", layer,
                                [0.95, 0.93, 0.86], rf"{arch} {key} tooth", None,
                                f"The permanent {label.lower()} of the {arch} jaw.", [("Set", "Permanent dentition")], arch))
        teeth_parts.append((f"teeth_{arch}_gingiva", f"Gingiva of the {arch} jaw", "Gingiva", "gums", 0, [0.85, 0.55, 0.55],
                            rf"gingiva of {arch} jaw", None, f"The gum around the {arch} teeth.", [], arch))

    def part(p, arch=None):
        id, name, latin, group, layer, colour, pattern, structure, summary, facts = p[:10]
        arch = p[10] if len(p) > 10 else arch
        rec = {"id": id, "name": name, "latin": latin, "group": group, "layer": layer, "colour": colour, "structure": structure,
               "arch": arch, "sources": ["bodyparts3d"], "nodes": nodes(pattern), "summary": summary,
               "facts": [{"label": l, "text": t} for l, t in facts], "review": "unreviewed"}
        return rec

    models = [
        {"id": "heart", "title": "Heart", "subtitle": "Chambers, valves and coronary vessels", "asset": "assets/model/detail_heart.glb",
         "sources": ["bodyparts3d"], "species": None, "structures": ["heart", "coronary_arteries", "cardiac_veins"], "exclusiveLayers": False,
         "credit": BP3D_CREDIT, "boundsMin": [-0.06, -0.055, -0.055], "boundsMax": [0.06, 0.055, 0.055], "focus": [0, 0, 0], "viewSize": 0.16,
         "groups": [{"id": "chambers", "label": "Chambers"}, {"id": "valves", "label": "Valves"}, {"id": "vessels", "label": "Coronary vessels"}],
         "layers": ["Surface", "Inside"], "parts": [part(p) for p in heart_parts]},
        {"id": "teeth", "title": "Teeth", "subtitle": "The permanent teeth and gums", "asset": "assets/model/detail_teeth.glb",
         "sources": ["bodyparts3d"], "species": None, "structures": ["teeth"], "exclusiveLayers": False, "credit": BP3D_CREDIT,
         "boundsMin": [-0.04, -0.03, -0.033], "boundsMax": [0.04, 0.03, 0.033], "focus": [0, 0, 0], "viewSize": 0.08,
         "groups": [{"id": "teeth", "label": "Teeth"}, {"id": "gums", "label": "Gums"}], "layers": ["Front teeth", "Premolars", "Molars"],
         "parts": [part(p) for p in teeth_parts]},
    ]
    return {"sources": sources, "models": models}


def branches_doc(names, systems):
    by_name = collections.defaultdict(list)
    for e, n in names.items():
        by_name[n.lower()].append(e)
    known = model_part_ids()  # a node lists only parts the models draw
    nodes = []
    for id, name, system, side, parents, card, words in other_data.BRANCHES:
        parts = sorted({e for w in words for n, es in by_name.items() if n == w or (w == "aorta" and n.endswith("aorta")) or (w == "celiac" and "celiac" in n and "trunk" not in n)
                        for e in es if known is None or e in known})
        nodes.append({"id": id, "name": name, "system": system, "side": side, "parents": parents, "card": card, "parts": parts})
    return {"nodes": nodes}


def animal_meshes(sp, key, paired, override=None):
    if override:
        return [override]
    return [f"{sp}_{key}_L", f"{sp}_{key}_R"] if paired else [f"{sp}_{key}"]


def to_model_frame(p):
    """Plan coordinates (head towards -x, left towards +z) to the model frame (head towards -z,
    left towards -x)."""
    return [round(-p[2], 4), p[1], round(p[0], 4)]


def animals_docs():
    structures = []
    for sp, system, key, title, latin, region, paired, summary, *more in other_data.ANIMAL_STRUCTURES:
        sid = f"{sp}.{system}.{key}"
        pathologies = [a["id"] for a in other_data.ANIMAL_ARTICLES if sid in a["structures"]]
        structures.append({"id": sid, "species": sp, "system": f"{sp}.{system}", "title": title, "latin": latin, "region": region,
                           "laterality": "paired" if paired else "unpaired",
                           "meshes": animal_meshes(sp, key, paired, *more), "shown": True,
                           "fidelity": "schematic", "source": "veltrisa_schematic", "license": "CC BY 4.0",
                           "colour": other_data.SYSTEM_COLOURS[system], "summary": summary,
                           "keyPoints": ["Shown as a simple schematic shape of our own, placed where the structure lies."],
                           "sections": [], "related": [], "pathologies": pathologies, "text": "Veltrisa"})
    main = {"species": other_data.SPECIES, "structures": [s for s in structures if s["species"] == "dog"],
            "pathologies": other_data.ANIMAL_ARTICLES, "sources": [other_data.OWN_SOURCE]}
    extra = {"structures": [s for s in structures if s["species"] == "cat"], "sources": []}
    points = {"points": [
        {"id": "dog.point.greater_trochanter", "species": "dog", "title": "Greater trochanter", "summary": "Felt at the top of the thigh, behind the hip joint.",
         "over": ["dog.skeletal.femur", "dog.muscular.gluteals"], "position": to_model_frame([0.28, 0.44, 0.135]), "normal": to_model_frame([0, 0, 1]), "review": "unreviewed"},
        {"id": "dog.point.apex_heart", "species": "dog", "title": "Apex beat", "summary": "Felt on the left chest wall about the fifth intercostal space, behind the elbow.",
         "over": ["dog.visceral.heart", "dog.skeletal.ribs"], "position": to_model_frame([-0.15, 0.33, 0.062]), "normal": to_model_frame([0, 0, 1]), "review": "unreviewed"},
        {"id": "cat.point.kidney", "species": "cat", "title": "Left kidney", "summary": "Felt through the abdominal wall behind the last rib.",
         "over": ["cat.visceral.kidneys"], "position": to_model_frame([0.05, 0.2, 0.055]), "normal": to_model_frame([0, 0, 1]), "review": "unreviewed"}]}
    return main, extra, points


def check_models(regions):
    """The app's rule on the region descriptions: a muscle part takes its linked twin's muscle or
    the longest match word among the muscles of its own region; a bone part the longest match
    word over all bones. A part listed by two regions keeps the first."""
    region_limb = {i: l for i, _, l in muscles_data.R}
    parts = {}
    for region, doc in regions:
        for p in doc["parts"]:
            parts.setdefault(p["id"], dict(p, region=region))
    linked, problems = {}, []
    for id, p in parts.items():
        name = mirrored(p["name"]) if p.get("side") == "left" else p["name"].lower()
        if p["system"] == "muscle":
            hit = linked.get(p.get("twin")) or longest(name, [m for m in muscles_data.M if region_limb[m[3]] == p["region"]], lambda m: m[5])
        elif p["system"] == "bone":
            hit = longest(name, bones_data.B, lambda b: b[3])
        else:
            continue
        if hit:
            linked[id] = hit
        else:
            problems.append(f"{p['system']} {id} '{p['name']}' ({p['region']}) links to no record")
    return problems


def check(names, ancestors):
    muscles = [m for m in muscles_data.M]
    region_limb = {i: l for i, _, l in muscles_data.R}
    bones = bones_data.B
    problems = []
    for e, anc in sorted(ancestors.items()):
        if e not in names:
            continue
        s = system_of(anc)
        n = mirrored(names[e])
        if s == "muscle":
            limb = limb_of_muscle(anc, n)
            pool = [m for m in muscles if limb is None or region_limb[m[3]] == limb]
            hit = longest(n, pool, lambda m: m[5])
            if not hit:
                problems.append(f"muscle {e} '{names[e]}' links to no muscle")
        elif s == "bone":
            if not longest(n, bones, lambda b: b[3]):
                problems.append(f"bone {e} '{names[e]}' links to no bone")
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--data", default=os.path.join(ROOT, "..", "shared", "data", "bodyparts3d"))
    ap.add_argument("--names")
    args = ap.parse_args()
    names, ancestors = read_elements(args.data, args.names)
    os.makedirs(OUT, exist_ok=True)
    write("muscles.json", muscles_doc())
    write("bones.json", bones_doc())
    write("structures.json", structures_doc())
    write("conditions.json", {"status": "reviewed by the content team", "areas": other_data.AREAS, "conditions": other_data.CONDITIONS})
    write("details.json", details_doc(names))
    write("courses.json", {"courses": other_data.COURSES + courses_data.COURSES, "lessons": other_data.LESSONS})
    write("branches.json", branches_doc(names, None))
    main_doc, extra, points = animals_docs()
    write("animals.json", main_doc)
    write("animals_extra.json", extra)
    write("animal_points.json", points)
    if not os.path.exists(os.path.join(OUT, "landmarks.json")):
        write("landmarks.json", {"landmarks": []})
    if not os.path.exists(os.path.join(OUT, "female_landmarks.json")):
        write("female_landmarks.json", {"landmarks": []})
    model_dir = os.path.join(ROOT, "assets", "model")
    regions = [(r, json.load(open(os.path.join(model_dir, r + ".json"), encoding="utf-8")))
               for r in ("upper_limb", "lower_limb", "trunk", "head_neck") if os.path.exists(os.path.join(model_dir, r + ".json"))]
    problems = check_models(regions) if len(regions) == 4 else check(names, ancestors)
    for p in problems:
        print(p)
    print(f"{len(problems)} unlinked bone or muscle elements")


if __name__ == "__main__":
    main()
