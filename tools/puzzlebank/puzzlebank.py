#!/usr/bin/env python3
"""Generates the game server's puzzle bank from WordNet and SCOWL, or checks a bank file.

  puzzlebank.py generate [--out FILE] [--seed N] [--limit N]
  puzzlebank.py validate [FILE]
"""

import argparse
import os
import sys
from collections import Counter, defaultdict

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bankfile  # noqa: E402
import builder  # noqa: E402
import wordlists  # noqa: E402
import wordnet  # noqa: E402

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
DEFAULT_BANK = os.path.join(REPO, "gameserver", "data", "puzzle_bank.jsonl")
DEFAULT_SEED = 20260101
# Ten years of days, the most familiar sets first; the rest are left for a later bank.
DEFAULT_LIMIT = 3650


def generate(args):
    for path in (args.wordnet, args.dict):
        if not os.path.exists(path):
            print("missing %s (see tools/puzzlebank/README.md for the packages)" % path, file=sys.stderr)
            return 2
    wn = wordnet.load(args.wordnet)
    words = wordlists.load_dictionary(args.dict, builder.WORD_LENGTH)
    levels = wordlists.load_levels(args.scowl)
    if not levels:
        print("warning: no SCOWL level lists in %s; every word counts as level %d"
              % (args.scowl, builder.lexicon.DEFAULT_LEVEL), file=sys.stderr)
    stats = defaultdict(int)
    spellings = wordlists.load_spellings(args.dict)
    records = builder.build_bank(wn, words, levels, args.seed, limit=args.limit or None, stats=stats,
                                 spellings=spellings)
    problems = bankfile.validate_lines([bankfile.encode(r) for r in records], args.minimum)
    if problems:
        for p in problems[:20]:
            print(p, file=sys.stderr)
        print("the generated bank breaks the rules; nothing written", file=sys.stderr)
        return 1
    bankfile.write(args.out, records)
    print_summary(records, stats, args.out)
    return 0


def print_summary(records, stats, path):
    answers = Counter(sum(1 for n in range(1, 7) if ("s%d" % n) in r) for r in records)
    levels = Counter(r["difficulty"] for r in records)
    print("wrote %d puzzles to %s" % (len(records), path))
    print("  single answer: %d, several answers: %d (%s)" % (
        answers[1], len(records) - answers[1],
        ", ".join("%d with %d" % (answers[k], k) for k in sorted(answers) if k > 1)))
    print("  difficulty: " + ", ".join("%s %d" % (d, levels[d]) for d in bankfile.DIFFICULTIES))
    for name in sorted(stats):
        print("  %s: %d" % (name, stats[name]))


def validate(args):
    problems = bankfile.validate_file(args.file, args.minimum)
    for p in problems[:50]:
        print(p)
    if len(problems) > 50:
        print("... and %d more" % (len(problems) - 50))
    if problems:
        print("%s: INVALID (%d problems)" % (args.file, len(problems)))
        return 1
    with open(args.file, encoding="ascii") as fh:
        count = sum(1 for _ in fh)
    print("%s: valid, %d puzzles" % (args.file, count))
    return 0


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    gen = sub.add_parser("generate", help="build the bank")
    gen.add_argument("--out", default=DEFAULT_BANK)
    gen.add_argument("--seed", type=int, default=DEFAULT_SEED)
    gen.add_argument("--limit", type=int, default=DEFAULT_LIMIT, help="most puzzles to keep (0: all)")
    gen.add_argument("--minimum", type=int, default=bankfile.MINIMUM_PUZZLES)
    gen.add_argument("--wordnet", default="/usr/share/wordnet")
    gen.add_argument("--dict", default="/usr/share/dict/american-english-large")
    gen.add_argument("--scowl", default="/usr/share/dict/scowl")
    gen.set_defaults(func=generate)
    val = sub.add_parser("validate", help="check a bank file")
    val.add_argument("file", nargs="?", default=DEFAULT_BANK)
    val.add_argument("--minimum", type=int, default=bankfile.MINIMUM_PUZZLES)
    val.set_defaults(func=validate)
    args = parser.parse_args(argv)
    return args.func(args)


if __name__ == "__main__":
    sys.exit(main())
