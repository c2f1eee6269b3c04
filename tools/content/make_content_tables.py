#!/usr/bin/env python3
"""Writes the content-translation tables of the bundle from their sources, and checks them.

The sources, one per language option code, live in tools/content/i18n/:

  <code>.terms   one line per content item: its key, " = ", the name in that language, then
                 the search words a learner of the language would type (the lay word, the
                 official term), each after " | ". Lines starting with # are comments.
  texts/<code>/<group>.texts  the longer texts (descriptions, notes, card rows, article
                 sections): one line per text, its text key, " = ", the translation. The
                 reference texts/en/<group>.texts gives each key with its English text, after
                 a comment line that says where the text is shown. A text without a line
                 shows in English. The animal group goes to the animal text pack
                 (assets/content/i18n/animals_<code>.json.gz), the others to the main table.

Keys are the content's term keys ("muscle:deltoid", "bone:femur", "movement:elbow_flexion",
"nerve:radial_nerve", "detail:heart_left_atrium", "detailmodel:heart") and, for content that
the app translates by its English text, keys of this tool that stand for that text:
"region:<id>", "group:<structure group>", "landmark:<bone>:<name>", "landmarkgroup:<bone landmark group>", "branch:<system>:<id>",
"condition:<id>", "area:<name>", "animal:<id>", "species:<id>", "detailgroup:<model>:<id>",
"course:<id>" (a course's title).
The tables store names by term key, search words by term key, and texts by the first 12 hex
digits of the SHA-1 of the English text. tools/content/i18n/en.terms lists every key with its
English name (and Latin name): the reference the other files translate; --reference
rewrites it from the content.

  python3 tools/content/make_content_tables.py              writes assets/content/i18n/*.json.gz
  python3 tools/content/make_content_tables.py --check      lists, per locale, every key without
        a translation; fails when a locale's table lacks a name or search words, or when a
        shipped table is not what its sources give
  python3 tools/content/make_content_tables.py --reference  rewrites en.terms and texts/en/
  python3 tools/content/make_content_tables.py --missing CODE  lists the longer texts of a
        locale that have no translation yet, with their English

The output is deterministic (no time stamp in the gzip header).
"""
import gzip
import hashlib
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
CONTENT = ROOT / "assets" / "content"
SOURCES = ROOT / "tools" / "content" / "i18n"
OUT = CONTENT / "i18n"

# Every language option but English, by the code of its table.
CODES = ["ar", "cs", "de", "el", "es", "fr", "hi", "hu", "id", "it", "ja", "ko", "nl", "pl",
         "pt-br", "ro", "ru", "sv", "th", "tr", "uk", "vi", "zh-hans", "zh-hant"]


def text_key(english: str) -> str:
    return hashlib.sha1(english.encode("utf-8")).hexdigest()[:12]


def load(name):
    return json.loads((CONTENT / name).read_text(encoding="utf-8"))


class Item:
    """One content item that has a name: its key, English name, Latin name, and how the app
    looks its name up (by term key, or by English text)."""

    def __init__(self, key, english, latin=None, by_text=False, searched=False):
        self.key, self.english, self.latin = key, english, latin
        self.by_text, self.searched = by_text, searched


def inventory():
    items = {}

    def add(item):
        items.setdefault(item.key, item)

    muscles = load("muscles.json")
    for r in muscles["regions"]:
        add(Item("region:" + r["id"], r["name"], by_text=True))
    for m in muscles["muscles"]:
        add(Item("muscle:" + m["id"], m["name"], m.get("latin"), searched=True))
    for mv in muscles["movements"]:
        add(Item("movement:" + mv["id"], mv["name"]))
    for b in load("bones.json")["bones"]:
        add(Item("bone:" + b["id"], b["name"], b.get("latin"), searched=True))
    structures = load("structures.json")["structures"]
    for s in structures:
        add(Item(s["system"] + ":" + s["id"], s["name"], s.get("latin"), searched=True))
    for s in structures:
        if s.get("group"):
            add(Item("group:" + s["group"], s["group"], by_text=True))
    by_id = {s["id"]: s for s in structures}
    for n in load("branches.json")["nodes"]:
        card = by_id.get(n.get("card") or "")
        if card and card["name"].lower() == n["name"].lower():
            continue  # shown by the structure's own name
        add(Item("branch:" + n["system"] + ":" + n["id"], n["name"], by_text=True))
    for b in load("bones.json")["bones"]:
        for lm in b.get("landmarks") or []:
            if lm.get("group"):
                add(Item("landmarkgroup:" + lm["group"], lm["group"], by_text=True))
    for lm in load("landmarks.json")["landmarks"]:
        add(Item("landmark:" + lm["bone"] + ":" + lm["name"], lm["name"], by_text=True))
        for p in lm["points"]:
            if p.get("label"):
                add(Item("landmark:" + lm["bone"] + ":" + p["label"], p["label"], by_text=True))
    for b in load("bones.json")["bones"]:  # the bone page's landmark rows
        for lm in b.get("landmarks") or []:
            add(Item("landmark:" + b["id"] + ":" + lm["name"], lm["name"], by_text=True))
    conditions = load("conditions.json")
    for a in conditions["areas"]:
        add(Item("area:" + a, a, by_text=True))
    for c in conditions["conditions"]:
        add(Item("condition:" + c["id"], c["name"], by_text=True))
    for d in load("details.json")["models"]:
        add(Item("detailmodel:" + d["id"], d["title"]))
        for g in d.get("groups") or []:
            add(Item("detailgroup:" + d["id"] + ":" + g["id"], g["label"], by_text=True))
        for s in d.get("parts") or []:
            add(Item("detail:" + s["id"], s["name"], s.get("latin"), searched=True))
    animals = load("animals.json")
    for sp in animals["species"]:
        add(Item("species:" + sp["id"], sp["name"], sp.get("latin"), by_text=True))
    for s in animals["structures"] + load("animals_extra.json")["structures"]:
        add(Item("animal:" + s["id"], s["title"], s.get("latin"), by_text=True))
    for c in load("courses.json")["courses"]:
        add(Item("course:" + c["id"], c["title"], by_text=True))
    return items


# The groups of longer texts, in the order the reference lists them.
TEXT_GROUPS = ["muscle-card", "muscle-notes", "bones", "structures", "conditions", "closeups",
               "courses", "animals"]
ANIMAL_GROUP = "animals"


def long_texts(items):
    """{group: [(where, English)]}: every longer text the app shows by its English text, each
    text once (first place wins), in content order. Texts that are also item names are left
    to the names."""
    named = {it.english for it in items.values() if it.by_text}
    seen = set()
    out = {g: [] for g in TEXT_GROUPS}

    def add(group, where, text):
        if not isinstance(text, str) or not text.strip() or text in named or text in seen:
            return
        seen.add(text)
        out[group].append((where, text))

    muscles = load("muscles.json")
    for m in muscles["muscles"]:
        for field in ("origin", "insertion", "action", "nerve", "blood", "stretch", "strengthen"):
            add("muscle-card", f"muscle {m['id']} · {field}", m.get(field))
    for mv in muscles["movements"]:
        for field in ("joint", "range", "note"):
            add("muscle-card", f"movement {mv['id']} · {field}", mv.get(field))
    for m in muscles["muscles"]:
        for field in ("palpation", "clinical"):
            add("muscle-notes", f"muscle {m['id']} · {field}", m.get(field))
    for b in load("bones.json")["bones"]:
        add("bones", f"bone {b['id']} · description", b.get("description"))
        for lm in b.get("landmarks") or []:
            add("bones", f"bone {b['id']} · landmark {lm['name']} · note", lm.get("note"))
        for a in b.get("articulations") or []:
            add("bones", f"bone {b['id']} · articulation", a)
    for s in load("structures.json")["structures"]:
        add("structures", f"{s['system']} {s['id']} · summary", s.get("summary"))
        for f in s.get("facts") or []:
            add("structures", f"{s['system']} {s['id']} · fact label", f.get("label"))
            add("structures", f"{s['system']} {s['id']} · fact", f.get("text"))
        add("structures", f"{s['system']} {s['id']} · clinical note", s.get("clinical"))
    for c in load("conditions.json")["conditions"]:
        for syn in c.get("synonyms") or []:
            add("conditions", f"condition {c['id']} · also called", syn)
        add("conditions", f"condition {c['id']} · summary", c.get("summary"))
        for field in ("symptoms", "causes", "assessment", "management", "redFlags"):
            for t in c.get(field) or []:
                add("conditions", f"condition {c['id']} · {field}", t)
    for d in load("details.json")["models"]:
        add("closeups", f"close-up {d['id']} · subtitle", d.get("subtitle"))
        for layer in d.get("layers") or []:
            add("closeups", f"close-up {d['id']} · layer", layer)
        for s in d.get("parts") or []:
            add("closeups", f"close-up part {s['id']} · summary", s.get("summary"))
            for f in s.get("facts") or []:
                add("closeups", f"close-up part {s['id']} · fact label", f.get("label"))
                add("closeups", f"close-up part {s['id']} · fact", f.get("text"))
            for n in s.get("nodes") or []:
                add("closeups", f"close-up part {s['id']} · mesh label", n.get("label"))
    courses = load("courses.json")
    for c in courses["courses"]:
        add("courses", f"course {c['id']} · mapped to", c.get("mappedTo"))
        add("courses", f"course {c['id']} · credit", c.get("credit"))
        for u in c.get("units") or []:
            add("courses", f"course {c['id']} · unit title", u.get("title"))
            for t in u.get("topics") or []:
                add("courses", f"course {c['id']} · topic title", t.get("title"))
    for lid, lesson in (courses.get("lessons") or {}).items():
        add("courses", f"lesson {lid} · title", lesson.get("title"))
        for para in lesson.get("paragraphs") or []:
            add("courses", f"lesson {lid} · paragraph", para)
    animals = load("animals.json")
    for sp in animals["species"]:
        for system in sp.get("systems") or []:
            add(ANIMAL_GROUP, f"species {sp['id']} · system", system.get("name"))
    for s in animals["structures"] + load("animals_extra.json")["structures"]:
        add(ANIMAL_GROUP, f"animal {s['id']} · summary", s.get("summary"))
        for k in s.get("keyPoints") or []:
            add(ANIMAL_GROUP, f"animal {s['id']} · key point", k)
    for a in animals.get("pathologies") or []:
        for field in ("title", "category", "summary"):
            add(ANIMAL_GROUP, f"animal condition {a['id']} · {field}", a.get(field))
        for k in a.get("keyPoints") or []:
            add(ANIMAL_GROUP, f"animal condition {a['id']} · key point", k)
        for sec in a.get("sections") or []:
            add(ANIMAL_GROUP, f"animal condition {a['id']} · section title", sec.get("title"))
            for b in sec.get("blocks") or []:
                add(ANIMAL_GROUP, f"animal condition {a['id']} · section text", b)
    for pt in load("animal_points.json")["points"]:
        add(ANIMAL_GROUP, f"animal point {pt['id']} · title", pt.get("title"))
        add(ANIMAL_GROUP, f"animal point {pt['id']} · summary", pt.get("summary"))
    return out


def read_texts(code):
    """text key -> translation from a locale's texts/<code>/*.texts files."""
    texts = {}
    folder = SOURCES / "texts" / code
    for path in sorted(folder.glob("*.texts")) if folder.is_dir() else []:
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            key, sep, rest = line.partition(" = ")
            key, rest = key.strip(), rest.strip()
            if not sep or len(key) != 12 or not rest:
                raise SystemExit(f"{path}:{number}: expected 'text key = translation'")
            if key in texts and texts[key] != rest:
                raise SystemExit(f"{path}:{number}: {key} given twice")
            texts[key] = rest
    return texts


def write_text_reference(groups):
    folder = SOURCES / "texts" / "en"
    folder.mkdir(parents=True, exist_ok=True)
    for group, entries in groups.items():
        lines = [f"# Longer texts of the group {group}: text key = English text.",
                 "# Each is preceded by where it is shown. Translations go to texts/<code>/" + group + ".texts.", ""]
        for where, english in entries:
            lines += [f"# {where}", f"{text_key(english)} = {english}"]
        (folder / f"{group}.texts").write_text("\n".join(lines) + "\n", encoding="utf-8")


def read_terms(path):
    """key -> (name, [search words]) from a .terms file."""
    terms = {}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        key, sep, rest = line.partition(" = ")
        if not sep:
            raise SystemExit(f"{path}:{number}: expected 'key = name | search words'")
        parts = [p.strip() for p in rest.split(" | ")]
        if not parts[0]:
            raise SystemExit(f"{path}:{number}: empty name")
        if key.strip() in terms:
            raise SystemExit(f"{path}:{number}: {key.strip()} given twice")
        terms[key.strip()] = (parts[0], [p for p in parts[1:] if p])
    return terms


def table_for(code, items, groups):
    """The main table and the animal text table of one locale, the keys its sources give that
    the content lacks, and per text group the keys without a translation."""
    terms = read_terms(SOURCES / f"{code}.terms")
    texts = read_texts(code)
    names, search, text, unknown = {}, {}, {}, []
    by_english = {}
    for key, (name, words) in terms.items():
        item = items.get(key)
        if not item:
            unknown.append(key)
            continue
        if item.by_text:
            # One English text has one translation: the app looks it up by the text alone.
            earlier = by_english.setdefault(item.english, (key, name))
            if earlier[1] != name:
                unknown.append(f"{key} (\"{name}\" differs from {earlier[0]} \"{earlier[1]}\" for \"{item.english}\")")
            text[text_key(item.english)] = name
        else:
            names[key] = name
            if words:
                search[key] = words
    animal_text, missing, known = {}, {}, set()
    for group, entries in groups.items():
        target = animal_text if group == ANIMAL_GROUP else text
        missing[group] = []
        for _, english in entries:
            key = text_key(english)
            known.add(key)
            if key in texts:
                target.setdefault(key, texts[key])
            else:
                missing[group].append(key)
    unknown += [f"text {k}" for k in texts if k not in known]
    table = {"names": names, "search": search, "text": text}
    return table, ({"text": animal_text} if animal_text else None), terms, unknown, missing


def gz(table):
    raw = json.dumps(table, ensure_ascii=False, sort_keys=True, separators=(",", ":")).encode("utf-8")
    return gzip.compress(raw, compresslevel=9, mtime=0)


def write_reference(items):
    lines = ["# Every content item with a name: key = English name | Latin name.",
             "# The other .terms files translate these lines (name, then search words).", ""]
    for item in items.values():
        lines.append(f"{item.key} = {item.english}" + (f" | {item.latin}" if item.latin else ""))
    (SOURCES / "en.terms").write_text("\n".join(lines) + "\n", encoding="utf-8")


def main(argv):
    items = inventory()
    groups = long_texts(items)
    if "--reference" in argv:
        write_reference(items)
        write_text_reference(groups)
        return 0
    if "--missing" in argv:
        code = argv[argv.index("--missing") + 1]
        texts = read_texts(code)
        known = set()
        for group, entries in groups.items():
            for where, english in entries:
                known.add(text_key(english))
                if text_key(english) not in texts:
                    print(f"{group}: {text_key(english)} = {english}   ({where})")
        for key in texts:
            if key not in known:
                print(f"{key}: no longer a text of the content (a stale line)")
        return 0
    check = "--check" in argv
    failed = False
    OUT.mkdir(parents=True, exist_ok=True)
    for code in CODES:
        target = OUT / f"{code}.json.gz"
        if not (SOURCES / f"{code}.terms").exists():
            print(f"{code}: no table; content shows in English")
            if target.exists():
                print(f"{code}: {target.relative_to(ROOT)} has no source")
                failed = True
            continue
        table, animal_table, terms, unknown, missing = table_for(code, items, groups)
        no_name = [k for k in items if k not in terms]
        no_search = [k for k, it in items.items() if it.searched and k in terms and not terms[k][1]]
        for k in unknown:
            print(f"{code}: {k}" + ("" if " (" in k else " is no content key"))
        if no_name:
            print(f"{code}: {len(no_name)} without a name: " + ", ".join(no_name))
        if no_search:
            print(f"{code}: {len(no_search)} without search words: " + ", ".join(no_search))
        if not no_name and not no_search and not unknown:
            print(f"{code}: complete ({len(terms)} names)")
        total = sum(len(e) for e in groups.values())
        lacking = sum(len(m) for m in missing.values())
        print(f"{code}: {total - lacking} of {total} longer texts translated" +
              ("" if not lacking else "; without a translation: " +
               ", ".join(f"{g} {len(m)}" for g, m in missing.items() if m)))
        failed |= bool(no_name or no_search or unknown)
        outputs = [(target, gz(table)), (OUT / f"animals_{code}.json.gz", gz(animal_table) if animal_table else None)]
        for path, data in outputs:
            if check:
                current = path.read_bytes() if path.exists() else None
                if current != data:
                    print(f"{code}: {path.relative_to(ROOT)} is out of date; run {pathlib.Path(__file__).name}")
                    failed = True
            elif data is None:
                path.unlink(missing_ok=True)
            else:
                path.write_bytes(data)
    return 1 if failed and check else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
