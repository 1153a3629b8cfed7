#!/usr/bin/env python3
"""Regenerates the bank from the installed packages and compares it byte for byte with the
committed one. Exits 77 (skipped) when the packages are not installed."""

import argparse
import os
import sys
import tempfile
from collections import defaultdict

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bankfile  # noqa: E402
import puzzlebank  # noqa: E402

SKIPPED = 77


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bank", default=puzzlebank.DEFAULT_BANK)
    parser.add_argument("--seed", type=int, default=puzzlebank.DEFAULT_SEED)
    parser.add_argument("--limit", type=int, default=puzzlebank.DEFAULT_LIMIT)
    puzzlebank.add_inputs(parser)
    args = parser.parse_args(argv)
    absent = puzzlebank.missing_inputs(args)
    if absent:
        print("skipped: the bank's source packages are not installed (scripts/install-deps.sh installs "
              "them); missing: " + ", ".join(absent))
        return SKIPPED
    records = puzzlebank.build(args, defaultdict(int))
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "bank.jsonl")
        bankfile.write(path, records)
        with open(path, encoding="ascii") as fh:
            fresh = fh.read().splitlines()
    with open(args.bank, encoding="ascii") as fh:
        committed = fh.read().splitlines()
    if fresh == committed:
        print("the regenerated bank equals %s (%d lines)" % (args.bank, len(fresh)))
        return 0
    differing = [n for n in range(max(len(fresh), len(committed)))
                 if n >= len(fresh) or n >= len(committed) or fresh[n] != committed[n]]
    print("the regenerated bank differs from %s on %d lines (%d against %d lines); first at line %d:"
          % (args.bank, len(differing), len(fresh), len(committed), differing[0] + 1))
    n = differing[0]
    print("  committed:   " + (committed[n] if n < len(committed) else "(none)"))
    print("  regenerated: " + (fresh[n] if n < len(fresh) else "(none)"))
    print("regenerate with: python3 tools/puzzlebank/puzzlebank.py generate")
    return 1


if __name__ == "__main__":
    sys.exit(main())
