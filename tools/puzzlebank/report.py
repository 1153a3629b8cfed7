"""Figures about a bank file, from references the generator does not need to agree with: the
word lists read afresh and the subtitle frequencies. Printed by `puzzlebank.py report`."""

import json
import os
from collections import Counter

import wordlists
from rng import SplitMix64

GRADES = ("EASY", "MEDIUM", "HARD")
WEEKDAYS = ("MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN")
# Day 0 of the server's count (1 January 1970) was a Thursday.
EPOCH_WEEKDAY = 3


def ranks(values):
    """Average ranks (1-based), ties sharing the mean of their places."""
    order = sorted(range(len(values)), key=lambda i: values[i])
    result = [0.0] * len(values)
    i = 0
    while i < len(order):
        j = i
        while j + 1 < len(order) and values[order[j + 1]] == values[order[i]]:
            j += 1
        for k in range(i, j + 1):
            result[order[k]] = (i + j) / 2 + 1
        i = j + 1
    return result


def spearman(xs, ys):
    """Spearman's rank correlation (Pearson's on the ranks, ties averaged)."""
    rx, ry = ranks(xs), ranks(ys)
    n = len(xs)
    mx, my = sum(rx) / n, sum(ry) / n
    cov = sum((a - mx) * (b - my) for a, b in zip(rx, ry))
    vx = sum((a - mx) ** 2 for a in rx)
    vy = sum((b - my) ** 2 for b in ry)
    return cov / (vx * vy) ** 0.5 if vx and vy else 0.0


def answers_of(record):
    return [record["s%d" % n] for n in range(1, 7) if ("s%d" % n) in record]


def rejected_days(records, words):
    """Lines that would turn away a seven-letter word of `words` made of their letters."""
    by_letters = {}
    for w in words:
        if len(w) == 7:
            by_letters.setdefault("".join(sorted(w.upper())), set()).add(w.upper())
    days = []
    for record in records:
        missed = by_letters.get("".join(sorted(record["anagram"])), set()) - set(answers_of(record))
        if missed:
            days.append((record["s1"], sorted(missed)))
    return days


def main(args):
    with open(args.file, encoding="ascii") as fh:
        records = [json.loads(line) for line in fh]
    days = len(records)
    several = sum(1 for r in records if len(answers_of(r)) > 1)
    print("days: %d; several answers: %d (%.1f%%)" % (days, several, 100.0 * several / days))
    for title, names in (("large", wordlists.LARGE_LISTS), ("standard-size", wordlists.STANDARD_LISTS)):
        paths = wordlists.list_paths(args.lists, names)
        if wordlists.missing(paths):
            print("%s lists: not installed" % title)
            continue
        rejecting = rejected_days(records, wordlists.load_lists(paths))
        print("days rejecting a word of the %s lists: %d (%.2f%%) %s" % (
            title, len(rejecting), 100.0 * len(rejecting) / days,
            " ".join("%s:%s" % (s1, "/".join(m)) for s1, m in rejecting[:12])))
    by_day = Counter()
    for n, r in enumerate(records):
        by_day[(WEEKDAYS[(n + EPOCH_WEEKDAY) % 7], r["difficulty"])] += 1
    print("grades by weekday (first pass through the bank, line N on day N):")
    for wd in WEEKDAYS:
        total = sum(by_day[(wd, g)] for g in GRADES)
        print("  %s %s" % (wd, "  ".join("%s %d (%.0f%%)" % (g, by_day[(wd, g)], 100.0 * by_day[(wd, g)] / total)
                                        for g in GRADES)))
    if os.path.exists(args.frequencies):
        freq = wordlists.load_frequencies(args.frequencies)
        grade = [GRADES.index(r["difficulty"]) for r in records]
        best = [max(freq.get(a.lower(), 0) for a in answers_of(r)) for r in records]
        first = [freq.get(r["s1"].lower(), 0) for r in records]
        print("Spearman rank correlation of the grade with the subtitle frequency: commonest answer %.3f, "
              "day's word %.3f (negative: rarer words are graded harder)" % (spearman(grade, best),
                                                                              spearman(grade, first)))
    if args.sample:
        rng = SplitMix64(args.seed)
        chosen = sorted(set(rng.below(days) for _ in range(args.sample * 3)))
        rng.shuffle(chosen)
        for n in sorted(chosen[: args.sample]):
            r = records[n]
            print("line %d %s [%s] hint: %s | %s" % (n + 1, "/".join(answers_of(r)), r["difficulty"], r["hint"],
                                                     r["d1"]))
    return 0
