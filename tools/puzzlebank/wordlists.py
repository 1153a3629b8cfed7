"""The word lists: the dictionaries of accepted spellings (British, American and Canadian),
the SCOWL level (10 = most common, 95 = rarest) at which each word enters SCOWL, and an
independent measure of how often words are used (counts from film subtitles)."""

import json
import os
import re
import unicodedata

PLAIN_WORD = re.compile(r"^[a-z]+$")
# Letters that Unicode does not decompose into a base letter and an accent.
LIGATURES = {"æ": "ae", "œ": "oe", "ß": "ss", "ø": "o", "đ": "d", "ł": "l", "ı": "i"}

# The three spellings the game accepts. The large lists decide what is a word; the
# standard-size lists are what most players know.
LARGE_LISTS = ("american-english-large", "british-english-large", "canadian-english-large")
STANDARD_LISTS = ("american-english", "british-english", "canadian-english")


def fold(word):
    """Lower-case letters a-z with accents folded (CRÈCHE -> creche); None for a word that is
    capitalised or holds anything but letters (proper nouns, abbreviations, possessives)."""
    if not word or word[0] != word[0].lower():
        return None
    text = "".join(LIGATURES.get(ch, ch) for ch in word)
    text = unicodedata.normalize("NFKD", text)
    text = "".join(ch for ch in text if not unicodedata.combining(ch))
    return text if PLAIN_WORD.match(text) else None


def read_words(path):
    with open(path, encoding="utf-8", errors="replace") as fh:
        for line in fh:
            word = fold(line.strip())
            if word:
                yield word


def load_lists(paths):
    """Every folded word of the lists, any length. A missing list raises OSError."""
    words = set()
    for path in paths:
        words.update(read_words(path))
    return frozenset(words)


def list_paths(directory, names):
    return [os.path.join(directory, name) for name in names]


def missing(paths):
    return [p for p in paths if not os.path.exists(p)]


def of_length(words, length):
    return {w for w in words if len(w) == length}


def load_levels(directory):
    """word -> lowest SCOWL level listing it, from every SCOWL list of every spelling and
    variant (file names end in the level); empty when the folder is missing."""
    levels = {}
    if not directory or not os.path.isdir(directory):
        return levels
    for name in sorted(os.listdir(directory)):
        suffix = name.rsplit(".", 1)[-1]
        if "." not in name or not suffix.isdigit():
            continue
        level = int(suffix)
        for word in read_words(os.path.join(directory, name)):
            if level < levels.get(word, 1000):
                levels[word] = level
    return levels


def load_frequencies(path):
    """word -> occurrences in the subtitle corpus, from the JSON array of {"word", "count"}
    records that the subtitle frequency package ships. Spellings that fold alike are added."""
    with open(path, encoding="utf-8") as fh:
        entries = json.load(fh)
    counts = {}
    for entry in entries:
        if not isinstance(entry, dict):
            continue
        word, count = entry.get("word"), entry.get("count")
        if not isinstance(word, str) or not isinstance(count, int):
            continue
        folded = fold(word.lower())
        if folded:
            counts[folded] = counts.get(folded, 0) + count
    return counts
