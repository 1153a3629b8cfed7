"""SCOWL word lists: the dictionary of accepted spellings and the level (10 = most common,
95 = rarest) at which each word enters SCOWL, our measure of how familiar a word is."""

import os
import re

PLAIN_WORD = re.compile(r"^[a-z]+$")
# Lists whose levels describe common words in American spelling.
LEVEL_LIST_PREFIXES = ("english-words.", "american-words.")


def load_dictionary(path, length):
    """Lower-case words of exactly `length` letters a-z. Capitalised entries (proper nouns,
    abbreviations) and words with apostrophes or accents are left out."""
    words = set()
    with open(path, encoding="utf-8", errors="replace") as fh:
        for line in fh:
            word = line.strip()
            if len(word) == length and PLAIN_WORD.match(word):
                words.add(word)
    return words


def load_spellings(path):
    """Every lower-case word of the dictionary, any length."""
    with open(path, encoding="utf-8", errors="replace") as fh:
        return frozenset(w for w in (line.strip() for line in fh) if PLAIN_WORD.match(w))


def load_levels(directory):
    """word -> lowest SCOWL level listing it; empty when the folder is missing."""
    levels = {}
    if not directory or not os.path.isdir(directory):
        return levels
    for name in sorted(os.listdir(directory)):
        if not name.startswith(LEVEL_LIST_PREFIXES):
            continue
        suffix = name.rsplit(".", 1)[1]
        if not suffix.isdigit():
            continue
        level = int(suffix)
        with open(os.path.join(directory, name), encoding="latin-1") as fh:
            for line in fh:
                word = line.strip()
                if PLAIN_WORD.match(word) and level < levels.get(word, 1000):
                    levels[word] = level
    return levels
