"""What the bank knows about one seven-letter word: whether WordNet defines it (directly or
as an inflection of a lemma), its senses in order of preference, its class, and how familiar
it is."""

import re
from dataclasses import dataclass, field

import textrules

# Verb frames (WordNet's numbering) that take an object, and those that take none. The
# rest (clauses, infinitives, -ing forms) say nothing either way.
TRANSITIVE_FRAMES = frozenset({5, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25, 30, 31})
INTRANSITIVE_FRAMES = frozenset({1, 2, 3, 4, 6, 7, 12, 13, 22, 23, 27})
PP_FRAMES = frozenset({4, 22})
GLOSS_ENDS_IN_PREPOSITION = re.compile(r"\b(to|of|from|into|onto|upon|on|with|for|at|about|in)\s*$", re.I)

# Usage domains whose senses are never shown, and those that bar the word altogether.
HIDDEN_USAGE = frozenset({"ethnic_slur", "obscenity", "disparagement", "vulgarism"})
BARRING_USAGE = frozenset({"ethnic_slur", "obscenity"})
# Usage domains that make a sense a poor first choice.
WEAK_USAGE = frozenset({"slang", "colloquialism", "archaism", "trade_name", "trademark", "street_name"})
OFFENSIVE_GLOSS = re.compile(r"\b(offensive|obscene|vulgar|derogatory|ethnic slur|disparaging)\b", re.I)
# A daily puzzle for everyone: senses about sex acts and prostitution are not shown either.
ADULT_GLOSS = re.compile(
    r"masturbat|prostitut|copulat|genital|erotic|intercourse|foreplay|\bhave sex\b|penis|vagina|"
    r"pornograph|incest|sexual (relationship|impropriety|behavior|pleasure|activity)|sexually explicit",
    re.I)

# SCOWL levels added to an inflected form when ranking words: the -S forms of verbs and the
# comparatives read least like words of their own.
INFLECTION_PENALTY = {
    "PLURAL": 10, "PAST": 10, "ING": 10, "PRESENT": 15, "COMPARATIVE": 15, "SUPERLATIVE": 15,
}

# Glosses that open with a register note instead of a bracketed label.
INFORMAL_OPENING = re.compile(r"^\s*(informal|slang|formal|colloquial)\b", re.I)

DEFAULT_LEVEL = 70
POS_ORDER = {"n": 0, "v": 1, "a": 2, "s": 2, "r": 3}  # words of the dictionary that no SCOWL level list names
# Glosses longer than this are a poor first choice (the popup has to scroll).
LONG_GLOSS = 140


def count_bucket(count):
    # One or two tagged uses say little; above that, within a factor of two is a tie.
    return 0 if count < 3 else count.bit_length()


@dataclass
class SenseInfo:
    lemma: str
    cls: str
    text: str  # display text of the definition, before blanking
    count: int
    rank: int
    labelled: bool
    weak: bool
    self_reference: bool
    long: bool
    sense: object  # wordnet.Sense
    bonus: int = 0  # added to the count bucket (see OWN_SENSE_BONUS)
    minor: bool = False  # not in the word's main part of speech (see mark_main_pos)

    def preference(self):
        # Counts are small and noisy: senses within a factor of two count as equally common,
        # and then WordNet's own order and a shorter gloss decide.
        bucket = count_bucket(self.count) + self.bonus
        # Among the hardly used, any use still beats none across parts of speech (AUDIBLE the
        # adjective, not the football play); within one, WordNet's order already says so.
        scarce = self.count if count_bucket(self.count) == 0 else 0
        return (self.labelled, self.weak, self.self_reference, self.long, -bucket, -scarce,
                self.minor, self.rank, POS_ORDER[self.sense.synset.pos], len(self.text))


@dataclass
class WordInfo:
    word: str
    level: int
    inflection: str = ""  # "" for a lemma, else PLURAL, PAST, ING, PRESENT, COMPARATIVE, SUPERLATIVE
    lemmas: list = field(default_factory=list)
    senses: list = field(default_factory=list)  # SenseInfo, best first
    barred: bool = False

    @property
    def defined(self):
        return bool(self.senses)

    @property
    def count(self):
        return sum(s.count for s in self.senses)

    def familiarity(self):
        """Sort key, best puzzle word first: SCOWL level, raised for inflected forms (a plural
        or past tense makes a weaker puzzle than a word in its own right), then how often
        WordNet's corpus uses the word."""
        return (self.level + INFLECTION_PENALTY.get(self.inflection, 0), -self.count, self.word)


def verb_class(sense):
    frames = {f for f, w in sense.synset.frames if w in (0, sense.word_number)}
    transitive = bool(frames & TRANSITIVE_FRAMES)
    intransitive = bool(frames & INTRANSITIVE_FRAMES)
    if transitive and not intransitive:
        return "VERB-TRANSITIVE"
    if intransitive and not transitive:
        # WordNet often files a verb that takes an object only under "Somebody ----s PP"
        # (INFORM: "impart knowledge ... to"); a gloss that ends in a preposition awaits an
        # object, so such a sense stays plain VERB.
        only_pp = frames & INTRANSITIVE_FRAMES <= PP_FRAMES
        if only_pp and GLOSS_ENDS_IN_PREPOSITION.search(textrules.definition_part(sense.synset.gloss)):
            return "VERB"
        return "VERB-INTRANSITIVE"
    return "VERB"


def sense_class(sense):
    pos = sense.synset.pos
    if pos == "n":
        return "NOUN"
    if pos in ("a", "s"):
        return "ADJECTIVE"
    if pos == "r":
        return "ADVERB"
    return verb_class(sense)


def usage_domains(wn, synset):
    names = []
    for sym, offset, pos, _, _ in synset.pointers:
        if sym == ";u":
            target = wn.synset(pos, offset)
            if target is not None:
                names.append(target.words[0][0].lower())
    return names


def describe_sense(wn, sense, word):
    """SenseInfo for a sense, or None when it must never be shown."""
    usage = usage_domains(wn, sense.synset)
    raw = textrules.strip_usage_note(textrules.definition_part(sense.synset.gloss))
    if HIDDEN_USAGE.intersection(usage) or OFFENSIVE_GLOSS.search(raw) or ADULT_GLOSS.search(raw):
        return None
    text = textrules.shorten(textrules.to_display(raw))
    if not text:
        return None
    root = sense.lemma.upper()[:5]
    return SenseInfo(
        lemma=sense.lemma,
        cls=sense_class(sense),
        text=text,
        count=sense.count,
        rank=sense.rank,
        labelled=textrules.leading_label(raw) is not None or INFORMAL_OPENING.match(raw) is not None,
        weak=bool(WEAK_USAGE.intersection(usage)) or textrules.has_unsupported(raw),
        self_reference=(word.upper() in textrules.letters_only(text)
                        or (root in textrules.letters_only(text) if len(root) >= 4
                            else sense.lemma.upper() in textrules.LETTER_RUN.findall(text))),
        long=len(text) > LONG_GLOSS,
        sense=sense,
    )


def shown_senses(wn, lemma, word, poses=("n", "v", "a", "r")):
    """(senses that may be shown, barred) for a lemma. Senses whose lemma WordNet writes with
    capitals are proper nouns and left out."""
    result = []
    barred = False
    for sense in wn.senses(lemma):
        if sense.synset.file_pos() not in poses:
            continue
        if BARRING_USAGE.intersection(usage_domains(wn, sense.synset)):
            barred = True
        if sense.written != sense.written.lower():
            continue
        info = describe_sense(wn, sense, word)
        if info is not None:
            result.append(info)
    return result, barred


def inflection_name(word, pos, from_exception_list):
    if pos == "n":
        return "PLURAL"
    if pos == "a":
        return "SUPERLATIVE" if word.endswith("st") else "COMPARATIVE"
    if word.endswith("ing"):
        return "ING"
    if word.endswith("s") and not from_exception_list:
        return "PRESENT"
    return "PAST"


def doubled_bases(word, pos):
    """Bases that lose a doubled consonant (SLIMMED -> SLIM, BIGGEST -> BIG), which morphy's
    rules miss when the exception lists do."""
    suffixes = {"v": ("ing", "ed"), "a": ("est", "er")}.get(pos, ())
    bases = []
    for suffix in suffixes:
        if word.endswith(suffix):
            stem = word[: -len(suffix)]
            if len(stem) >= 3 and stem[-1] == stem[-2] and stem[-1] not in "aeiou":
                bases.append(stem[:-1])
    return bases


def adjective_y_bases(word):
    # GRIMIER -> GRIMY, which morphy's adjective rules do not cover.
    for suffix in ("iest", "ier"):
        if word.endswith(suffix):
            return [word[: -len(suffix)] + "y"]
    return []


def misread_base(word, base, spellings):
    """True when BASE is a false reading of WORD: STRIPED is no form of STRIP, because
    STRIP's own form doubles its last letter (STRIPPED) and the dictionary has that."""
    for suffix in ("ing", "ed", "er", "est"):
        if word == base + suffix and len(base) >= 3:
            c1, v, c2 = base[-3], base[-2], base[-1]
            single_vowel = v in "aeiou" and c1 not in "aeiou" and c2 not in "aeiouwxy"
            if single_vowel and base + c2 + suffix in spellings:
                return True
    return False


def borrows(word, pos, own_senses):
    """Whether a word that is a lemma itself may also use the senses of the lemma it
    inflects: -ED and -ING forms of verbs (PRESSED, GETTING), and noun plurals whose own
    senses are hardly used (DEVICES, whose own WordNet sense is an idiom; not GLASSES, which
    are spectacles). Other endings give false bases (DRESSER is no comparative of the
    adjective DRESS)."""
    if pos == "v":
        return word.endswith(("ed", "ing"))
    if pos == "n" and word.endswith("s"):
        return all(count_bucket(s.count) == 0 for s in own_senses)
    return False


# Count buckets added to a lemma's own senses when it also borrows: WORRIED the adjective
# before WORRY the verb unless the verb is far more used.
OWN_SENSE_BONUS = 2


def mark_main_pos(senses):
    """Marks the senses outside the word's main part of speech: the one with the most tagged
    uses, else the most senses. CABBAGE is a noun first, although WordNet's first noun senses
    are self-referring and its one verb sense is "make off with belongings of others"."""
    totals = {}
    for s in senses:
        pos = s.sense.synset.file_pos()
        uses, number = totals.get(pos, (0, 0))
        totals[pos] = (uses + s.count, number + 1)
    if not totals:
        return
    main = max(sorted(totals), key=lambda p: totals[p])
    for s in senses:
        s.minor = s.sense.synset.file_pos() != main


def describe_word(wn, word, level, spellings=frozenset()):
    """WordInfo for a dictionary word: its own senses when WordNet lists it as a lemma, and
    the senses of the lemma it inflects (see `borrows`). `spellings` is every word of the
    dictionary, to rule out false bases."""
    info = WordInfo(word=word, level=level)
    senses, barred = shown_senses(wn, word, word)
    info.barred = barred
    is_lemma = wn.has_lemma(word)
    if is_lemma:
        info.lemmas = [word]
    found = []
    for pos in ("n", "v", "a"):
        if is_lemma and not borrows(word, pos, senses):
            continue
        bases = wn.base_forms(word, pos)
        extra = doubled_bases(word, pos) + (adjective_y_bases(word) if pos == "a" else [])
        bases += [b for b in extra if wn.has_lemma(b, pos) and b not in bases]
        bases = [b for b in bases if not misread_base(word, b, spellings)]
        for base in bases:
            base_senses, base_barred = shown_senses(wn, base, word, poses=(pos,))
            info.barred = info.barred or base_barred
            if base_senses:
                in_exceptions = base in wn.exceptions.get(pos, {}).get(word, [])
                found.append((base, pos, base_senses, inflection_name(word, pos, in_exceptions)))
    all_senses = list(senses)
    if found:
        for own in senses:
            own.bonus = OWN_SENSE_BONUS
    for base, pos, base_senses, _ in found:
        all_senses.extend(base_senses)
        if base not in info.lemmas:
            info.lemmas.append(base)
    if not all_senses:
        return info
    mark_main_pos(all_senses)
    info.senses = sorted(all_senses, key=SenseInfo.preference)
    best = info.senses[0]
    if best.lemma != word:
        best_pos = best.sense.synset.file_pos()
        info.inflection = next(name for base, pos, _, name in found if base == best.lemma and pos == best_pos)
    return info
