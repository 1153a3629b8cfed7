"""Reader for the GNU Collaborative International Dictionary of English as dictd serves it
(gcide.index and gcide.dict.dz): the second dictionary, for answers WordNet does not list.

Only what the bank needs of an entry: its word class and the text of its first sense."""

import gzip
import os
import re
from dataclasses import dataclass

import wordlists

B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"

# The class abbreviation that follows an entry's pronunciation, and what the bank calls it.
CLASS_MARK = re.compile(r"\\\s*(?:\([^)]*\)\s*)?,\s*(n|a|adj|adv|v\. ?t|v\. ?i|v|pron|prep|conj|interj)\.(?!\w)")
CLASSES = {"n": "NOUN", "a": "ADJECTIVE", "adj": "ADJECTIVE", "adv": "ADVERB", "v. t": "VERB-TRANSITIVE",
           "vt": "VERB-TRANSITIVE", "v. i": "VERB-INTRANSITIVE", "vi": "VERB-INTRANSITIVE", "v": "VERB",
           "pron": "PRONOUN", "prep": "PREPOSITION", "conj": "CONJUNCTION", "interj": "INTERJECTION"}
# Notes in square brackets that make a sense a poor first choice.
WEAK_NOTE = re.compile(r"^\[(Obs|R|Archaic|Prov|Colloq|Slang|Low|Vulgar|Scot|Local|Cant)\b", re.I)
CROSS_REFERENCE = re.compile(r"^(see|same as|pl\.|imp\.|p\. ?p\.|a variant|variant of|obs\.)\b", re.I)


@dataclass
class Entry:
    word: str  # the folded word looked up
    cls: str
    text: str  # first sense, plain text
    inflected: bool  # the word is a form listed in the entry of another headword
    weak: bool  # marked obsolete, rare, dialect, slang...
    label: bool  # a domain label such as (Bot.)


def _number(text):
    n = 0
    for ch in text:
        n = n * 64 + B64.index(ch)
    return n


def _skip_brackets(text):
    """The text after a leading [...] group (nested brackets included)."""
    text = text.lstrip()
    if not text.startswith("["):
        return text
    depth = 0
    for i, ch in enumerate(text):
        if ch == "[":
            depth += 1
        elif ch == "]":
            depth -= 1
            if depth == 0:
                return text[i + 1 :].lstrip()
    return ""


def parse_entry(raw, word):
    """Entry for WORD from one entry's text, or None when it cannot be read."""
    flat = re.sub(r"\s+", " ", raw).strip()
    head = flat.split("\\", 1)[0].strip()
    m = CLASS_MARK.search(flat, 0, 400)
    if not m or not head:
        return None
    cls = CLASSES.get(m.group(1).replace("  ", " "))
    after = flat[m.end() :]
    forms = after[: len(after) - len(_skip_brackets(after))]
    # "Toward \To"ward\, Towards \To"wards\, prep.": every headword before the class counts.
    heads = {wordlists.fold(h.strip(" ,").lower()) for h in re.findall(r"(?:^|\\,)\s*([^\\]+?)\s*\\[^\\]*\\", flat[: m.end()])}
    inflected = word not in heads
    if inflected:
        listed = {wordlists.fold(f.lower()) for f in re.findall(r"\{([^}]*)\}", forms)}
        if word not in listed:
            return None
        cls = "VERB" if cls and cls.startswith("VERB") else cls
    rest = _skip_brackets(flat[m.end() :])
    rest = _skip_brackets(rest)  # the forms, then the origin
    label = False
    while rest.startswith("("):
        close = rest.find(")")
        if close < 0:
            return None
        label = True
        rest = rest[close + 1 :].lstrip()
    if rest.startswith("1."):
        rest = rest[2:].lstrip()
        while rest.startswith("("):
            close = rest.find(")")
            if close < 0:
                return None
            label = True
            rest = rest[close + 1 :].lstrip()
    text = re.split(r"\s\d+\.\s|\[|\s--|Syn:|Note:|; as,|\.\s\"", rest, 1)[0]
    tail = rest[len(text) :].lstrip()
    weak = bool(WEAK_NOTE.match(tail))
    text = text.replace("{", "").replace("}", "").strip().rstrip(".;:, ")
    if len(text) < 8 or CROSS_REFERENCE.match(text) or not re.fullmatch(r"[A-Za-z0-9 ,;:'()\-]+", text):
        return None
    return Entry(word, cls, text, inflected, weak, label)


class Gcide:
    def __init__(self, index, data):
        self.index = index  # folded headword -> [(offset, length)]
        self.data = data

    def entries(self, word):
        """The readable entries for a word, in the dictionary's order."""
        result = []
        seen = set()
        for offset, length in self.index.get(word, []):
            if (offset, length) in seen:
                continue
            seen.add((offset, length))
            entry = parse_entry(self.data[offset : offset + length].decode("latin-1"), word)
            if entry is not None:
                result.append(entry)
        return result


def load(directory):
    """Loads gcide.index and gcide.dict.dz from a folder (e.g. /usr/share/dictd); None when
    they are missing."""
    index_path = os.path.join(directory, "gcide.index")
    data_path = os.path.join(directory, "gcide.dict.dz")
    if not (os.path.exists(index_path) and os.path.exists(data_path)):
        return None
    index = {}
    with open(index_path, encoding="utf-8", errors="replace") as fh:
        for line in fh:
            f = line.rstrip("\n").split("\t")
            if len(f) < 3:
                continue
            word = wordlists.fold(f[0].lower())
            if word:
                index.setdefault(word, []).append((_number(f[1]), _number(f[2])))
    with gzip.open(data_path) as fh:
        data = fh.read()
    return Gcide(index, data)
