#!/usr/bin/env python3
"""Writes the content-translation tables of the bundle from their sources.

tools/l10n/content/<code>.json holds, for one language option code:
  "names":  term key ("muscle:deltoid") -> translated display name
  "search": term key -> list of alternative names and search words
  "text":   English text -> translated text (keyed here by the English text itself;
            the table stores the first 12 hex digits of the text's SHA-1 instead)
and becomes assets/content/i18n/<code>.json.gz. Run it after editing a source:
  python3 tools/l10n/make_content_tables.py
The output is deterministic (no time stamp in the gzip header), so unchanged sources
give unchanged files.
"""
import gzip
import hashlib
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
SOURCES = ROOT / "tools" / "l10n" / "content"
OUT = ROOT / "assets" / "content" / "i18n"


def text_key(english: str) -> str:
    return hashlib.sha1(english.encode("utf-8")).hexdigest()[:12]


def build(source: pathlib.Path) -> bytes:
    data = json.loads(source.read_text(encoding="utf-8"))
    table = {}
    if "names" in data:
        table["names"] = data["names"]
    if "search" in data:
        table["search"] = data["search"]
    if "text" in data:
        table["text"] = {text_key(en): tr for en, tr in data["text"].items()}
    raw = json.dumps(table, ensure_ascii=False, sort_keys=True, separators=(",", ":")).encode("utf-8")
    return gzip.compress(raw, compresslevel=9, mtime=0)


def main() -> None:
    OUT.mkdir(parents=True, exist_ok=True)
    for source in sorted(SOURCES.glob("*.json")):
        target = OUT / (source.stem + ".json.gz")
        target.write_bytes(build(source))
        print(f"{source.relative_to(ROOT)} -> {target.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
