"""The family list (family_words.txt): words a daily puzzle for everyone never shows as the
day's word, nor inside its hint or a definition shown for the day."""

import os
import re

FAMILY_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "family_words.txt")


def load(path=FAMILY_PATH):
    """(whole words, prefixes) from the list file."""
    words, prefixes = set(), []
    with open(path, encoding="ascii") as fh:
        for line in fh:
            if line.lstrip().startswith("#"):
                continue
            for item in line.lower().split():
                if item.endswith("*"):
                    prefixes.append(item[:-1])
                else:
                    words.add(item)
    return frozenset(words), tuple(sorted(set(prefixes)))


WORDS, PREFIXES = load()


def is_family_word(word):
    word = word.lower()
    return word in WORDS or word.startswith(PREFIXES)


def family_words_in(text):
    """The listed words of a running text, in order (hyphenated words count whole and by part)."""
    found = []
    for token in re.findall(r"[A-Za-z]+(?:-[A-Za-z]+)*", text):
        parts = [token] + (token.split("-") if "-" in token else [])
        if any(is_family_word(p) for p in parts):
            found.append(token)
    return found
