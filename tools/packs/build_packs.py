#!/usr/bin/env python3
"""Builds the model packs from the project's own model and text files.

Writes the bundled manifest assets/packs/manifest.json (every pack with its files' sizes,
SHA-256 and compressed sizes) and, with --out, the pack tree a static server serves:
<out>/<sha256>/<file name>.gz for every file. The gzip files carry no name and no time,
so the same input always gives the same bytes and the manifest stays valid.

Packs made here: attach.male (the attachment overlays of the male body), detail.<id> for
each close-up model, animal.<species> for each species, animaltext.<code> for each language
that has animal texts. There is no open female model, so no female or attach.female pack.
"""
import argparse
import gzip
import hashlib
import json
import os
import sys

LIMBS = ["upper_limb", "lower_limb", "trunk", "head_neck"]
DEFAULT_BASE = "https://packs.veltrisa.app/v1/"


def packs_of(root):
    """The packs in manifest order: (id, kind, [asset paths])."""
    out = []
    attach = [f"assets/model/{k}_attach.glb" for k in LIMBS]
    attach = [p for p in attach if os.path.isfile(os.path.join(root, p))]
    if attach:
        out.append(("attach.male", "attach", attach))
    with open(os.path.join(root, "assets/content/details.json"), encoding="utf-8") as f:
        for model in json.load(f).get("models", []):
            if model.get("asset"):
                out.append(("detail." + model["id"], "detail", [model["asset"]]))
    with open(os.path.join(root, "assets/content/animals.json"), encoding="utf-8") as f:
        for species in json.load(f).get("species", []):
            files = [s["asset"] for s in species.get("systems", []) if s.get("asset")]
            if files:
                out.append(("animal." + species["id"], "animal", files))
    i18n = os.path.join(root, "assets/content/i18n")
    if os.path.isdir(i18n):
        for name in sorted(os.listdir(i18n)):
            if name.startswith("animals_") and name.endswith(".json.gz"):
                code = name[len("animals_"):-len(".json.gz")]
                out.append(("animaltext." + code, "animaltext", ["assets/content/i18n/" + name]))
    return out


def compress(data):
    return gzip.compress(data, compresslevel=9, mtime=0)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    ap.add_argument("--base", default=DEFAULT_BASE, help="download base address written into the manifest")
    ap.add_argument("--out", help="folder of the pack tree to write (served as the base address)")
    ap.add_argument("--manifest", help="where to write the manifest (default: assets/packs/manifest.json)")
    args = ap.parse_args()
    root = os.path.abspath(args.root)

    packs = []
    digest = hashlib.sha256()
    for pack_id, kind, paths in packs_of(root):
        files = []
        for path in paths:
            full = os.path.join(root, path)
            if not os.path.isfile(full):
                sys.exit(f"build_packs: {path} (pack {pack_id}) does not exist")
            with open(full, "rb") as f:
                data = f.read()
            sha = hashlib.sha256(data).hexdigest()
            gz = compress(data)
            name = os.path.basename(path)
            if args.out:
                folder = os.path.join(args.out, sha)
                os.makedirs(folder, exist_ok=True)
                target = os.path.join(folder, name + ".gz")
                if not os.path.isfile(target) or os.path.getsize(target) != len(gz):
                    with open(target + ".new", "wb") as f:
                        f.write(gz)
                    os.replace(target + ".new", target)
            files.append({"path": path, "size": len(data), "sha256": sha, "gz": len(gz)})
            digest.update(f"{pack_id} {path} {sha} {len(gz)}\n".encode())
        packs.append({"id": pack_id, "kind": kind, "files": files})

    manifest = {"base": args.base, "version": digest.hexdigest()[:12], "packs": packs}
    text = json.dumps(manifest, indent=1, ensure_ascii=False) + "\n"
    target = args.manifest or os.path.join(root, "assets/packs/manifest.json")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    old = open(target, encoding="utf-8").read() if os.path.isfile(target) else None
    if old != text:
        with open(target, "w", encoding="utf-8") as f:
            f.write(text)
    total = sum(f["gz"] for p in packs for f in p["files"])
    print(f"build_packs: {len(packs)} packs, {total / 1e6:.1f} MB compressed" + (f", tree in {args.out}" if args.out else ""))


if __name__ == "__main__":
    main()
