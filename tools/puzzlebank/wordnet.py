"""Reader for the WordNet 3.0 database files (data.*, index.*, *.exc, cntlist.rev).

Only what the puzzle bank needs: synsets with their words, pointers, verb frames and
glosses; the sense order of each lemma; tagged sense counts; and the base forms of
inflected words (WordNet's own "morphy" rules plus its exception lists).
"""

import os
from dataclasses import dataclass, field

POS_FILES = {"n": "noun", "v": "verb", "a": "adj", "r": "adv"}

# Inflection endings WordNet's morphy strips, per part of speech: (suffix, replacement).
DETACHMENT_RULES = {
    "n": [("s", ""), ("ses", "s"), ("xes", "x"), ("zes", "z"), ("ches", "ch"), ("shes", "sh"),
          ("men", "man"), ("ies", "y")],
    "v": [("s", ""), ("ies", "y"), ("es", "e"), ("es", ""), ("ed", "e"), ("ed", ""), ("ing", "e"),
          ("ing", "")],
    "a": [("er", ""), ("est", ""), ("er", "e"), ("est", "e")],
    "r": [],
}


@dataclass
class Synset:
    offset: int
    pos: str  # n, v, a, s (satellite adjective) or r
    lexfile: int
    words: list  # [(written form, lex_id)], written form keeps capitals, markers removed
    pointers: list  # [(symbol, target offset, target pos, source word no, target word no)]
    frames: list  # [(frame number, word number)], word number 0 means every word
    gloss: str

    def file_pos(self):
        return "a" if self.pos == "s" else self.pos


@dataclass
class Sense:
    lemma: str  # lower case, underscores for blanks
    synset: Synset
    word_number: int  # 1-based place of the lemma in the synset
    written: str  # the lemma as the synset writes it (capitals kept)
    rank: int  # 0 for the most frequent sense of this lemma in this part of speech
    count: int = 0  # tagged occurrences in the semantic concordances


@dataclass
class WordNet:
    synsets: dict = field(default_factory=dict)  # (file pos, offset) -> Synset
    index: dict = field(default_factory=dict)  # lemma -> {pos: [offsets in sense order]}
    exceptions: dict = field(default_factory=dict)  # pos -> {inflected: [bases]}
    counts: dict = field(default_factory=dict)  # (lemma, pos group, lexfile, lex_id) -> count

    def synset(self, pos, offset):
        return self.synsets.get(("a" if pos == "s" else pos, offset))

    def senses(self, lemma):
        """Every sense of a lemma, in WordNet's order (nouns, verbs, adjectives, adverbs)."""
        result = []
        for pos in ("n", "v", "a", "r"):
            for rank, offset in enumerate(self.index.get(lemma, {}).get(pos, [])):
                syn = self.synsets.get((pos, offset))
                if syn is None:
                    continue
                for number, (written, lex_id) in enumerate(syn.words, start=1):
                    if written.lower() == lemma:
                        count = self.sense_count(lemma, syn, lex_id)
                        result.append(Sense(lemma, syn, number, written, rank, count))
                        break
        return result

    def sense_count(self, lemma, syn, lex_id):
        """Tagged uses of a lemma in a synset. A satellite adjective's sense is keyed by the
        head of its cluster too: SUPREME's four satellites share lexfile and lex id."""
        key = (lemma, _count_group(syn.pos), syn.lexfile, lex_id)
        if syn.pos == "s":
            key += (self.satellite_head(syn),)
        return self.counts.get(key, 0)

    def satellite_head(self, syn):
        for sym, offset, pos, _, _ in syn.pointers:
            if sym == "&" and pos == "a":
                head = self.synsets.get(("a", offset))
                if head is not None:
                    return head.words[0][0].lower()
        return ""

    def has_lemma(self, lemma, pos=None):
        entry = self.index.get(lemma)
        if not entry:
            return False
        return pos is None or pos in entry

    def base_forms(self, word, pos):
        """Base forms of an inflected word in one part of speech (the word itself excluded)."""
        bases = []
        for base in self.exceptions.get(pos, {}).get(word, []):
            if base != word and self.has_lemma(base, pos) and base not in bases:
                bases.append(base)
        for suffix, replacement in DETACHMENT_RULES[pos]:
            if word.endswith(suffix) and len(word) > len(suffix):
                base = word[: len(word) - len(suffix)] + replacement
                if base != word and self.has_lemma(base, pos) and base not in bases:
                    bases.append(base)
        return bases


def _count_group(pos):
    # Satellites share the adjective file and its lex ids, so one key serves both.
    return "a" if pos in ("a", "s") else pos


def _strip_marker(word):
    # Adjectives may carry a syntactic marker: "galore(ip)", "ready_to_hand(p)".
    cut = word.find("(")
    return word[:cut] if cut > 0 else word


def parse_data_line(line):
    """One synset line of a data.* file; None for the licence header lines."""
    if line.startswith("  ") or not line.strip():
        return None
    body, _, gloss = line.partition("|")
    f = body.split()
    offset, lexfile, pos = int(f[0]), int(f[1]), f[2]
    word_count = int(f[3], 16)
    i = 4
    words = []
    for _ in range(word_count):
        words.append((_strip_marker(f[i]), int(f[i + 1], 16)))
        i += 2
    pointer_count = int(f[i])
    i += 1
    pointers = []
    for _ in range(pointer_count):
        sym, target, target_pos, source_target = f[i : i + 4]
        source, target_word = int(source_target[:2], 16), int(source_target[2:], 16)
        pointers.append((sym, int(target), target_pos, source, target_word))
        i += 4
    frames = []
    if pos == "v" and i < len(f):
        frame_count = int(f[i])
        i += 1
        for _ in range(frame_count):
            # "+ f_num w_num"
            frames.append((int(f[i + 1]), int(f[i + 2], 16)))
            i += 3
    return Synset(offset, pos, lexfile, words, pointers, frames, gloss.strip())


def parse_index_line(line):
    """(lemma, pos, [offsets]) from an index.* line; None for header lines."""
    if line.startswith("  ") or not line.strip():
        return None
    f = line.split()
    lemma, pos = f[0], f[1]
    synset_count = int(f[2])
    pointer_count = int(f[3])
    offsets_start = 4 + pointer_count + 2
    offsets = [int(x) for x in f[offsets_start : offsets_start + synset_count]]
    return lemma, pos, offsets


def parse_count_line(line):
    """((lemma, pos group, lexfile, lex_id), count) from a cntlist.rev line, or None."""
    f = line.split()
    if len(f) != 3 or "%" not in f[0]:
        return None
    lemma, _, rest = f[0].partition("%")
    parts = rest.split(":")
    if len(parts) < 3:
        return None
    ss_type = int(parts[0])
    group = {1: "n", 2: "v", 3: "a", 4: "r", 5: "a"}.get(ss_type)
    if group is None:
        return None
    key = (lemma.lower(), group, int(parts[1]), int(parts[2]))
    if ss_type == 5 and len(parts) >= 4:
        key += (parts[3].lower(),)  # a satellite's cluster head
    return key, int(f[2])


def load(directory):
    """Loads a WordNet database folder (e.g. /usr/share/wordnet)."""
    wn = WordNet()
    for pos, name in POS_FILES.items():
        with open(os.path.join(directory, "data." + name), encoding="latin-1") as fh:
            for line in fh:
                syn = parse_data_line(line)
                if syn is not None:
                    wn.synsets[(pos, syn.offset)] = syn
        with open(os.path.join(directory, "index." + name), encoding="latin-1") as fh:
            for line in fh:
                entry = parse_index_line(line)
                if entry is not None:
                    lemma, p, offsets = entry
                    wn.index.setdefault(lemma, {})[p] = offsets
        exc_path = os.path.join(directory, name + ".exc")
        table = {}
        if os.path.exists(exc_path):
            with open(exc_path, encoding="latin-1") as fh:
                for line in fh:
                    f = line.split()
                    if len(f) >= 2:
                        table.setdefault(f[0], []).extend(f[1:])
        wn.exceptions[pos] = table
    count_path = os.path.join(directory, "cntlist.rev")
    if os.path.exists(count_path):
        with open(count_path, encoding="latin-1") as fh:
            for line in fh:
                entry = parse_count_line(line)
                if entry is not None:
                    wn.counts[entry[0]] = wn.counts.get(entry[0], 0) + entry[1]
    return wn
