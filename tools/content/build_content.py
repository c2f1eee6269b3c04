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

    # The left eye with its muscles, and the larynx: their nodes are listed by element, since
    # the region models leave most of these small parts out.
    eye_parts = [
        ("eye_sclera", "Sclera", "Sclera", "eyeball", 0, [0.95, 0.94, 0.9], [("FJ1317", "Left sclera")], None,
         "The tough white outer coat of the eyeball, continuous with the cornea in front.", [("Attachments", "The six extraocular muscles insert on it")]),
        ("eye_cornea", "Cornea", "Cornea", "eyeball", 0, [0.75, 0.85, 0.95], [("FJ1289", "Left cornea")], None,
         "The clear front window of the eye; it does most of the focusing.", [("Blood vessels", "None: it is fed by the tears and the aqueous humour")]),
        ("eye_iris", "Iris and ciliary body", "Iris et corpus ciliare", "eyeball", 1, [0.35, 0.45, 0.6],
         [("FJ1297", "Left iris"), ("FJ1287", "Left corona ciliaris")], None,
         "The iris sets the size of the pupil; the ciliary body behind it changes the shape of the lens.", [("Pupil", "Narrowed by the sphincter pupillae, widened by the dilator pupillae")]),
        ("eye_lens", "Lens", "Lens", "eyeball", 1, [0.9, 0.88, 0.7], [("FJ1305", "Left lens")], None,
         "The clear, elastic lens behind the iris fine-tunes the focus for near and far.", [("Cataract", "Clouding of the lens")]),
        ("eye_choroid", "Choroid", "Choroidea", "eyeball", 1, [0.45, 0.2, 0.2], [("FJ1285", "Left choroid"), ("FJ1286", "Left choroid")], None,
         "The vascular middle coat between the sclera and the retina.", [("Supplies", "The outer layers of the retina")]),
        ("eye_retina", "Retina", "Retina", "eyeball", 1, [0.9, 0.55, 0.4], [("FJ1316", "Optic part of left retina")], None,
         "The light-sensitive inner coat; its nerve fibres gather at the optic disc.", [("Sharpest vision", "The fovea in the macula")]),
        ("eye_vitreous", "Vitreous body", "Corpus vitreum", "eyeball", 1, [0.85, 0.9, 0.95], [("FJ1331", "Left vitreous body")], None,
         "The clear gel that fills the eyeball behind the lens.", [("Volume", "About two thirds of the eyeball")]),
        ("eye_superior_rectus", "Superior rectus", "Musculus rectus superior", "muscles", 0, [0.75, 0.3, 0.3], [("FJ1323", "Left superior rectus")], None,
         "Turns the eye upwards, mostly when it looks outwards.", [("Nerve", "Oculomotor nerve (III)")]),
        ("eye_inferior_rectus", "Inferior rectus", "Musculus rectus inferior", "muscles", 0, [0.75, 0.3, 0.3], [("FJ1295", "Left inferior rectus")], None,
         "Turns the eye downwards, mostly when it looks outwards.", [("Nerve", "Oculomotor nerve (III)")]),
        ("eye_medial_rectus", "Medial rectus", "Musculus rectus medialis", "muscles", 0, [0.75, 0.3, 0.3], [("FJ1308", "Left medial rectus")], None,
         "Turns the eye towards the nose.", [("Nerve", "Oculomotor nerve (III)")]),
        ("eye_lateral_rectus", "Lateral rectus", "Musculus rectus lateralis", "muscles", 0, [0.75, 0.3, 0.3], [("FJ1304", "Left lateral rectus")], None,
         "Turns the eye outwards.", [("Nerve", "Abducens nerve (VI)")]),
        ("eye_superior_oblique", "Superior oblique", "Musculus obliquus superior", "muscles", 0, [0.72, 0.32, 0.34],
         [("FJ1322", "Left superior oblique"), ("FJ1329", "Trochlea of left superior oblique")], None,
         "Its tendon runs through the trochlea; it turns the eye down and out and rotates it inwards.", [("Nerve", "Trochlear nerve (IV)")]),
        ("eye_inferior_oblique", "Inferior oblique", "Musculus obliquus inferior", "muscles", 0, [0.72, 0.32, 0.34], [("FJ1294", "Left inferior oblique")], None,
         "Turns the eye up and out and rotates it outwards.", [("Nerve", "Oculomotor nerve (III)")]),
        ("eye_levator", "Levator palpebrae superioris", "Musculus levator palpebrae superioris", "muscles", 0, [0.78, 0.38, 0.32],
         [("FJ1306", "Left levator palpebrae superioris")], None, "Raises the upper eyelid.", [("Nerve", "Oculomotor nerve (III)")]),
        ("eye_optic_nerve", "Optic nerve", "Nervus opticus", "nerve_gland", 0, [0.95, 0.85, 0.4], [("FJ1313", "Left optic nerve")], None,
         "Carries the signals of the retina to the brain through the optic canal.", [("Cranial nerve", "II")]),
        ("eye_lacrimal_gland", "Lacrimal gland", "Glandula lacrimalis", "nerve_gland", 0, [0.85, 0.6, 0.55], [("FJ1299", "Left lacrimal gland")], None,
         "Makes the tears, above and outside the eyeball.", [("Drainage", "Through the lacrimal canaliculi into the nose")]),
    ]
    larynx_parts = [
        ("larynx_thyroid_cartilage", "Thyroid cartilage", "Cartilago thyroidea", "cartilages", 0, [0.82, 0.86, 0.9], [("FJ2808", "Thyroid cartilage")], None,
         "The largest cartilage of the larynx; its two plates meet in front at the laryngeal prominence.", [("Adam's apple", "The laryngeal prominence")]),
        ("larynx_cricoid_cartilage", "Cricoid cartilage", "Cartilago cricoidea", "cartilages", 0, [0.78, 0.84, 0.9], [("FJ2440", "Cricoid cartilage")], None,
         "The only complete ring of cartilage around the airway, below the thyroid cartilage.", [("Shape", "A signet ring, broad at the back")]),
        ("larynx_epiglottis", "Epiglottis", "Epiglottis", "cartilages", 0, [0.86, 0.8, 0.6], [("FJ2770", "Epiglottis")], None,
         "A leaf of elastic cartilage that folds back over the entrance of the larynx when we swallow.", [("Cartilage", "Elastic")]),
        ("larynx_hyoid", "Hyoid bone", "Os hyoideum", "cartilages", 0, [0.9, 0.86, 0.74], [("FJ2772", "Hyoid bone")], None,
         "A U-shaped bone above the larynx, held by muscles and ligaments only.", [("Joints", "None with another bone")]),
        ("larynx_arytenoid_cartilages", "Arytenoid cartilages", "Cartilagines arytenoideae", "cartilages", 1, [0.7, 0.8, 0.88],
         [("FJ2775", "Left arytenoid cartilage"), ("FJ2792", "Right arytenoid cartilage"), ("FJ2776", "Left corniculate cartilage"),
          ("FJ2793", "Right corniculate cartilage"), ("FJ2773", "Left cuneiform cartilage"), ("FJ2795", "Right cuneiform cartilage")], None,
         "Small pyramids on the cricoid cartilage; the vocal folds are fixed to them and move with them.", [("Tips", "The corniculate cartilages")]),
        ("larynx_thyrohyoid_membrane", "Thyrohyoid membrane", "Membrana thyrohyoidea", "membranes", 0, [0.8, 0.72, 0.55],
         [("FJ2786", "Left thyrohyoid membrane"), ("FJ2804", "Right thyrohyoid membrane"), ("FJ2790", "Median thyrohyoid ligament"),
          ("FJ2779", "Left lateral thyrohyoid ligament"), ("FJ2797", "Right lateral thyrohyoid ligament")], None,
         "The sheet that hangs the thyroid cartilage from the hyoid bone.", [("Pierced by", "The internal laryngeal nerve and the superior laryngeal vessels")]),
        ("larynx_conus_elasticus", "Conus elasticus", "Conus elasticus", "membranes", 1, [0.78, 0.7, 0.52],
         [("FJ2777", "Left conus elasticus"), ("FJ2794", "Right conus elasticus"), ("FJ2789", "Median cricothyroid ligament")], None,
         "The elastic membrane that rises from the cricoid cartilage to end in the vocal ligaments.", [("Front part", "The median cricothyroid ligament")]),
        ("larynx_vocal_ligaments", "Vocal ligaments", "Ligamenta vocalia", "membranes", 1, [0.95, 0.92, 0.8],
         [("FJ2787", "Left vocal ligament"), ("FJ2805", "Right vocal ligament")], None,
         "The free upper edges of the conus elasticus: the core of the vocal folds.", [("Between them", "The rima glottidis")]),
        ("larynx_cricothyroid", "Cricothyroid", "Musculus cricothyroideus", "muscles", 0, [0.75, 0.3, 0.3],
         [("FJ2781", "Oblique part of left cricothyroid"), ("FJ2783", "Straight part of left cricothyroid"),
          ("FJ2799", "Oblique part of right cricothyroid"), ("FJ2801", "Straight part of right cricothyroid")], None,
         "Tilts the thyroid cartilage forwards and so stretches the vocal folds: the pitch rises.", [("Nerve", "External laryngeal nerve")]),
        ("larynx_posterior_cricoarytenoid", "Posterior crico-arytenoid", "Musculus cricoarytenoideus posterior", "muscles", 0, [0.72, 0.28, 0.3],
         [("FJ2782", "Left posterior crico-arytenoid"), ("FJ2800", "Right posterior crico-arytenoid")], None,
         "The only muscle that opens the glottis.", [("Nerve", "Recurrent laryngeal nerve")]),
        ("larynx_lateral_cricoarytenoid", "Lateral crico-arytenoid", "Musculus cricoarytenoideus lateralis", "muscles", 1, [0.72, 0.32, 0.32],
         [("FJ2778", "Left lateral crico-arytenoid"), ("FJ2796", "Right lateral crico-arytenoid")], None,
         "Turns the arytenoid cartilages inwards and closes the glottis.", [("Nerve", "Recurrent laryngeal nerve")]),
        ("larynx_thyroarytenoid", "Thyro-arytenoid and vocalis", "Musculus thyroarytenoideus", "muscles", 1, [0.7, 0.26, 0.3],
         [("FJ2784", "Left thyro-arytenoid"), ("FJ2785", "Left thyro-arytenoid"), ("FJ2802", "Right thyro-arytenoid"),
          ("FJ2803", "Right thyro-arytenoid"), ("FJ2788", "Left vocalis"), ("FJ2806", "Right vocalis")], None,
         "Shortens and relaxes the vocal folds; its inner part, the vocalis, fine-tunes their tension.", [("Nerve", "Recurrent laryngeal nerve")]),
        ("larynx_arytenoid_muscles", "Arytenoid muscles", "Musculi arytenoidei", "muscles", 1, [0.74, 0.34, 0.34],
         [("FJ2809", "Transverse arytenoid"), ("FJ2780", "Left oblique arytenoid"), ("FJ2798", "Right oblique arytenoid"),
          ("FJ2774", "Left aryepiglotticus"), ("FJ2791", "Right aryepiglotticus")], None,
         "Draw the arytenoid cartilages together and narrow the entrance of the larynx.", [("Nerve", "Recurrent laryngeal nerve")]),
    ]

    def listed(p):
        id, name, latin, group, layer, colour, elements, structure, summary, facts = p
        return {"id": id, "name": name, "latin": latin, "group": group, "layer": layer, "colour": colour, "structure": structure,
                "arch": None, "sources": ["bodyparts3d"], "nodes": [{"id": e, "label": l} for e, l in elements], "summary": summary,
                "facts": [{"label": l, "text": t} for l, t in facts], "review": "unreviewed"}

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
        {"id": "eye", "title": "Eye", "subtitle": "The left eyeball and its muscles", "asset": "assets/model/detail_eye.glb",
         "sources": ["bodyparts3d"], "species": None, "structures": [], "exclusiveLayers": False, "credit": BP3D_CREDIT,
         "boundsMin": [-0.025, -0.021, -0.034], "boundsMax": [0.025, 0.021, 0.034], "focus": [0, 0, 0], "viewSize": 0.07,
         "groups": [{"id": "eyeball", "label": "Eyeball"}, {"id": "muscles", "label": "Eye muscles"}, {"id": "nerve_gland", "label": "Nerve and gland"}],
         "layers": ["Outside", "Inside the eyeball"], "parts": [listed(p) for p in eye_parts]},
        {"id": "larynx", "title": "Larynx", "subtitle": "Cartilages, membranes and muscles of the voice box", "asset": "assets/model/detail_larynx.glb",
         "sources": ["bodyparts3d"], "species": None, "structures": [], "exclusiveLayers": False, "credit": BP3D_CREDIT,
         "boundsMin": [-0.021, -0.029, -0.02], "boundsMax": [0.021, 0.029, 0.02], "focus": [0, 0, 0], "viewSize": 0.065,
         "groups": [{"id": "cartilages", "label": "Cartilages and hyoid"}, {"id": "membranes", "label": "Membranes and ligaments"},
                    {"id": "muscles", "label": "Laryngeal muscles"}],
         "layers": ["Outside", "Inside"], "parts": [listed(p) for p in larynx_parts]},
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


def animals_docs():
    structures = []
    for sp, system, key, title, latin, region, paired, summary in other_data.ANIMAL_STRUCTURES:
        sid = f"{sp}.{system}.{key}"
        pathologies = [a["id"] for a in other_data.ANIMAL_ARTICLES if sid in a["structures"]]
        structures.append({"id": sid, "species": sp, "system": f"{sp}.{system}", "title": title, "latin": latin, "region": region,
                           "laterality": "paired" if paired else "unpaired",
                           "meshes": [f"{sp}_{key}_L", f"{sp}_{key}_R"] if paired else [f"{sp}_{key}"], "shown": True,
                           "fidelity": "schematic", "source": "veltrisa_schematic", "license": "CC BY 4.0",
                           "colour": "#e8dcc0" if system == "skeletal" else "#c87a6a", "summary": summary,
                           "keyPoints": ["Shown as a simple schematic shape of our own, placed where the structure lies."],
                           "sections": [], "related": [], "pathologies": pathologies, "text": "Veltrisa"})
    main = {"species": other_data.SPECIES, "structures": [s for s in structures if s["species"] == "dog"],
            "pathologies": other_data.ANIMAL_ARTICLES, "sources": [other_data.OWN_SOURCE]}
    extra = {"structures": [s for s in structures if s["species"] == "cat"], "sources": []}
    points = {"points": [
        {"id": "dog.point.greater_trochanter", "species": "dog", "title": "Greater trochanter", "summary": "Felt at the top of the thigh, behind the hip joint.",
         "over": ["dog.skeletal.femur"], "position": [0.28, 0.42, 0.1], "normal": [0, 0, 1], "review": "unreviewed"},
        {"id": "dog.point.apex_heart", "species": "dog", "title": "Apex beat", "summary": "Felt on the left chest wall about the fifth intercostal space, behind the elbow.",
         "over": ["dog.visceral.heart"], "position": [-0.22, 0.3, 0.12], "normal": [0, 0, 1], "review": "unreviewed"},
        {"id": "cat.point.kidney", "species": "cat", "title": "Left kidney", "summary": "Felt through the abdominal wall behind the last rib.",
         "over": ["cat.visceral.kidneys"], "position": [0.05, 0.18, 0.06], "normal": [0, 0, 1], "review": "unreviewed"}]}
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
