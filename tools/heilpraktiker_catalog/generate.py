#!/usr/bin/env python3
"""Builds app/assets/catalogs/heilpraktiker_catalog.json, the built-in fee catalogue.

Inputs beside this script:
  gebueh.tsv       the GebüH positions in catalogue order: code, text, short label, min and max cents
  goae_codes.txt   the GOÄ numbers the catalogue holds, one number or range "a-b" a line
  goae.tsv         GOÄ positions as published: number, points, text
  goae_labels.tsv  the catalogue's own labels that replace the published text of a few positions

GOÄ fees follow from the points: the simple fee is points x 5.82873 cent (the point value of § 5
GOÄ) rounded to whole cents, the maximum is 3.5 times the simple fee rounded half to even.

Usage: generate.py [--allow-missing]   (missing GOÄ numbers are listed; without the flag they fail)

The published schedule has no positions 12, 18 and 40; the catalogue is built with --allow-missing and
names them under "not_in_source".
"""
import json
import sys
from decimal import Decimal, ROUND_HALF_EVEN, ROUND_HALF_UP
from pathlib import Path

HERE = Path(__file__).resolve().parent
OUT = HERE.parent.parent / "app" / "assets" / "catalogs" / "heilpraktiker_catalog.json"
POINT_VALUE_CENTS = Decimal("5.82873")
COMMON_GOAE = [1, 3, 5, 7, 8, 200, 252, 253, 261, 269]


def rows(name):
    for line in (HERE / name).read_text(encoding="utf-8").splitlines():
        if line.strip() and not line.startswith("#"):
            yield line.split("\t")


def goae_codes():
    codes = []
    for line in (HERE / "goae_codes.txt").read_text(encoding="utf-8").split():
        a, _, b = line.partition("-")
        codes.extend(range(int(a), int(b or a) + 1))
    return codes


def fees(points):
    simple = (Decimal(points) * POINT_VALUE_CENTS).quantize(Decimal(1), rounding=ROUND_HALF_UP)
    maximum = (simple * Decimal("3.5")).quantize(Decimal(1), rounding=ROUND_HALF_EVEN)
    return int(simple), int(maximum)


def main():
    entries = []
    for code, text, short, low, high in rows("gebueh.tsv"):
        entries.append({"type": "GebüH", "code": code, "name": text, "short_name": short,
                        "price_min_cents": int(low), "price_max_cents": int(high)})
    published = {}
    for number, points, text in rows("goae.tsv"):
        if number in published:
            sys.exit(f"GOÄ {number} twice in goae.tsv")
        published[number] = (int(points), text.strip())
    labels = {number: text for number, text in rows("goae_labels.tsv")}
    codes = goae_codes()
    ordered = COMMON_GOAE + [c for c in codes if c not in COMMON_GOAE]
    missing = [c for c in ordered if str(c) not in published]
    if missing:
        print(f"{len(missing)} GOÄ numbers without a source row: {' '.join(map(str, missing))}", file=sys.stderr)
        if "--allow-missing" not in sys.argv:
            sys.exit(1)
    for code in ordered:
        if str(code) not in published:
            continue
        points, text = published[str(code)]
        low, high = fees(points)
        entries.append({"type": "GOÄ", "code": str(code), "name": labels.get(str(code), text), "short_name": None,
                        "price_min_cents": low, "price_max_cents": high})
    doc = {
        "source": [
            "GebüH: Gebührenverzeichnis für Heilpraktiker, positions and fee ranges as in gebueh.tsv.",
            "GOÄ: Gebührenordnung für Ärzte (BGBl. I 1996 S. 210), Anlage Gebührenverzeichnis für ärztliche "
            "Leistungen, official text as published on gesetze-im-internet.de (go__1982): numbers, points and "
            "legends, the legends without their enclosed additions (\" - ... -\"); fees from the point value "
            "5,82873 Cent: simple fee and 3.5-fold fee.",
        ],
        "not_in_source": [str(c) for c in missing],
        "entries": entries,
    }
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_text(json.dumps(doc, ensure_ascii=False, indent=0) + "\n", encoding="utf-8")
    print(f"{len(entries)} entries written to {OUT}")


if __name__ == "__main__":
    main()
