"""What the bank knows about one seven-letter word: whether WordNet defines it (directly or
as an inflection of a lemma), its senses in order of preference, its class, and how familiar
it is."""

import re
from dataclasses import dataclass, field

import family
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
OFFENSIVE_GLOSS = re.compile(r"\b(offensive|obscene|vulgar|derogatory|ethnic slur|disparaging|expletives?|pejorative)\b",
                             re.I)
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
POS_ORDER = {"n": 0, "v": 1, "a": 2, "s": 2, "r": 3}
# A sense is shown only when WordNet's tagged corpus uses it at least this share as often as
# the word's main sense (where the word has counts at all): PAINTER is a person who paints,
# never a boat's rope.
USABLE_SHARE = 0.25
# A word that is a lemma itself and also inflects another (WORRIED, PRESSED): its own senses
# count this many times over, so WORRIED the adjective before WORRY the verb unless the
# verb is far more used.
OWN_SENSE_FACTOR = 4


def count_bucket(count):
    # One or two tagged uses say little; above that, within a factor of two is a tie.
    return 0 if count < 3 else count.bit_length()


@dataclass
class SenseInfo:
    lemma: str
    cls: str
    text: str  # display text of the definition, before blanking
    count: int  # tagged uses, weighted (see OWN_SENSE_FACTOR)
    rank: int
    labelled: bool
    weak: bool
    sense: object  # wordnet.Sense, None for a sense from the second dictionary
    pos: str = "n"
    hidden: bool = False  # must never be shown (offensive, adult, family list)
    minor: bool = False  # not in the word's main part of speech (see mark_main_pos)

    @property
    def from_wordnet(self):
        return self.sense is not None

    def preference(self):
        # Among the usable senses: one without a label or register note, then the most used,
        # then the word's main part of speech, then (among equally used) a synset the word
        # heads: WALTZ the dance, not the last word of WALKOVER's synset "an assured victory";
        # then WordNet's order and the shorter gloss.
        return (self.labelled or self.weak, -self.count, self.minor, self.heads_synset is False, self.rank,
                POS_ORDER[self.pos], len(self.text))

    @property
    def heads_synset(self):
        return None if self.sense is None else self.sense.word_number == 1


@dataclass
class WordInfo:
    word: str
    level: int
    inflection: str = ""  # "" for a lemma, else PLURAL, PAST, ING, PRESENT, COMPARATIVE, SUPERLATIVE
    lemmas: list = field(default_factory=list)
    senses: list = field(default_factory=list)  # SenseInfo that may be shown, best first
    barred: bool = False
    frequency: int = 0  # occurrences in the subtitle corpus

    @property
    def defined(self):
        return bool(self.senses)

    @property
    def from_wordnet(self):
        return bool(self.senses) and self.senses[0].from_wordnet

    @property
    def count(self):
        return sum(s.count for s in self.senses)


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


def describe_sense(wn, sense, word, factor=1):
    """SenseInfo for a WordNet sense; `hidden` when it must never be shown."""
    usage = usage_domains(wn, sense.synset)
    raw = textrules.strip_usage_note(textrules.definition_part(sense.synset.gloss))
    text = textrules.shorten(textrules.to_display(raw))
    hidden = (bool(HIDDEN_USAGE.intersection(usage)) or OFFENSIVE_GLOSS.search(raw) is not None
              or ADULT_GLOSS.search(raw) is not None or not text or bool(family.family_words_in(text)))
    return SenseInfo(
        lemma=sense.lemma,
        cls=sense_class(sense),
        text=text,
        count=sense.count * factor,
        rank=sense.rank,
        labelled=textrules.leading_label(raw) is not None or INFORMAL_OPENING.match(raw) is not None,
        weak=bool(WEAK_USAGE.intersection(usage)) or textrules.has_unsupported(raw),
        sense=sense,
        pos=sense.synset.pos,
        hidden=hidden,
    )


def shown_senses(wn, lemma, word, poses=("n", "v", "a", "r"), factor=1):
    """(every sense, hidden ones included, barred) for a lemma. Senses whose lemma WordNet
    writes with capitals are proper nouns and left out."""
    result = []
    barred = False
    for sense in wn.senses(lemma):
        if sense.synset.file_pos() not in poses:
            continue
        if BARRING_USAGE.intersection(usage_domains(wn, sense.synset)):
            barred = True
        if sense.written != sense.written.lower():
            continue
        result.append(describe_sense(wn, sense, word, factor))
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


def mark_main_pos(senses):
    """Marks the senses outside the word's main part of speech: the one with the most tagged
    uses, else the first in WordNet's order (nouns, verbs, adjectives, adverbs): BULLDOG is a
    dog before it is "attack viciously", although the verb has more senses."""
    totals = {}
    for s in senses:
        pos = s.sense.synset.file_pos()
        totals[pos] = totals.get(pos, 0) + s.count
    if not totals:
        return
    main = max(sorted(totals, key=lambda p: POS_ORDER[p]), key=lambda p: totals[p])
    for s in senses:
        s.minor = s.sense.synset.file_pos() != main


def usable(senses):
    """The senses used at least USABLE_SHARE as often as the main one (all of them when the
    word has no counts), hidden ones then left out: a refused main sense never hands its
    place to a stranger one."""
    main = max((s.count for s in senses), default=0)
    if main > 0:
        senses = [s for s in senses if s.count >= USABLE_SHARE * main]
    return [s for s in senses if not s.hidden]


def wordnet_bases(wn, word, pos, spellings):
    """The lemmas WORD inflects in one part of speech. A word the exception lists name takes
    only the bases they give. A second plural of a noun (base + ES beside base + S) belongs
    to one sense only, which WordNet does not say: COLONES are coins, COLONS punctuation,
    so COLONES takes no WordNet senses at all."""
    listed = wn.exceptions.get(pos, {}).get(word)
    if listed:
        bases = [b for b in dict.fromkeys(listed) if b != word and wn.has_lemma(b, pos)]
        if pos == "n":
            bases = [b for b in bases if not (word == b + "es" and b + "s" in spellings)]
        return bases
    bases = wn.base_forms(word, pos)
    extra = doubled_bases(word, pos) + (adjective_y_bases(word) if pos == "a" else [])
    bases += [b for b in extra if wn.has_lemma(b, pos) and b not in bases]
    return [b for b in bases if not misread_base(word, b, spellings)]


def describe_word(wn, word, level, spellings=frozenset(), dictionary=None, frequency=0):
    """WordInfo for a dictionary word: its own senses when WordNet lists it as a lemma, and
    the senses of the lemma it inflects (see `borrows`); else the second dictionary's.
    `spellings` is every word of the word lists, to rule out false bases."""
    info = WordInfo(word=word, level=level, frequency=frequency)
    own, barred = shown_senses(wn, word, word)
    info.barred = barred
    is_lemma = wn.has_lemma(word)
    if is_lemma:
        info.lemmas = [word]
    found = []
    for pos in ("n", "v", "a"):
        if is_lemma and not borrows(word, pos, [s for s in own if not s.hidden]):
            continue
        for base in wordnet_bases(wn, word, pos, spellings):
            base_senses, base_barred = shown_senses(wn, base, word, poses=(pos,))
            info.barred = info.barred or base_barred
            if base_senses:
                in_exceptions = base in wn.exceptions.get(pos, {}).get(word, [])
                found.append((base, pos, base_senses, inflection_name(word, pos, in_exceptions)))
    if found:
        for s in own:
            s.count *= OWN_SENSE_FACTOR
    all_senses = list(own)
    for base, pos, base_senses, _ in found:
        all_senses.extend(base_senses)
        if base not in info.lemmas:
            info.lemmas.append(base)
    senses = usable(all_senses)
    if not senses and dictionary is not None:
        # WordNet has no sense that may be shown (none at all, or only refused ones): the
        # second dictionary's own first senses, never a stranger WordNet one.
        return describe_from_dictionary(info, dictionary, spellings)
    if not senses:
        return info
    mark_main_pos(senses)
    info.senses = sorted(senses, key=SenseInfo.preference)
    best = info.senses[0]
    if best.lemma != word:
        best_pos = best.sense.synset.file_pos()
        info.inflection = next(name for base, pos, _, name in found if base == best.lemma and pos == best_pos)
    return info


GCIDE_POS = {"NOUN": "n", "ADJECTIVE": "a", "ADVERB": "r", "PRONOUN": "n", "PREPOSITION": "r",
             "CONJUNCTION": "r", "INTERJECTION": "r"}


def dictionary_bases(word):
    """(base, inflection) readings of a regular form for the second dictionary, which lists
    few regular plurals."""
    readings = []
    if word.endswith("ies"):
        readings.append((word[:-3] + "y", "S"))
    if word.endswith("es"):
        readings.append((word[:-2], "S"))
    if word.endswith("s") and not word.endswith("ss"):
        readings.append((word[:-1], "S"))
    for suffix, name in (("ed", "PAST"), ("ing", "ING")):
        if word.endswith(suffix):
            stem = word[: -len(suffix)]
            readings += [(stem, name), (stem + "e", name)]
            if len(stem) >= 3 and stem[-1] == stem[-2]:
                readings.append((stem[:-1], name))
    return readings


def describe_from_dictionary(info, dictionary, spellings=frozenset()):
    """Senses from the second dictionary for a word WordNet does not define: its own
    entries, else those of the base a regular ending names (not a second plural: COLONES
    beside COLONS, see `wordnet_bases`)."""
    word = info.word
    senses = []
    for rank, entry in enumerate(dictionary.entries(word)):
        senses.append((entry, word, "PAST" if entry.inflected and not word.endswith(("ing", "s")) else
                       ("ING" if entry.inflected and word.endswith("ing") else
                        ("PRESENT" if entry.inflected else ""))))
    if not senses:
        for base, name in dictionary_bases(word):
            if word == base + "es" and base + "s" in spellings:
                continue
            for entry in dictionary.entries(base):
                if entry.inflected:
                    continue
                if name == "S" and entry.cls == "NOUN":
                    senses.append((entry, base, "PLURAL"))
                elif entry.cls and entry.cls.startswith("VERB"):
                    senses.append((entry, base, "PRESENT" if name == "S" else name))
            if senses:
                break
    result = []
    for rank, (entry, lemma, inflection) in enumerate(senses):
        if entry.cls is None:
            continue
        text = textrules.shorten(textrules.to_display(entry.text))
        hidden = (not text or OFFENSIVE_GLOSS.search(entry.text) is not None
                  or ADULT_GLOSS.search(entry.text) is not None or bool(family.family_words_in(text)))
        if hidden:
            continue
        result.append((SenseInfo(lemma=lemma, cls=entry.cls, text=text, count=0, rank=rank,
                                 labelled=entry.label, weak=entry.weak, sense=None,
                                 pos=GCIDE_POS.get(entry.cls, "v")), inflection))
    if not result:
        return info
    result.sort(key=lambda si: si[0].preference())
    info.senses = [si for si, _ in result]
    info.inflection = result[0][1]
    info.lemmas = list(dict.fromkeys([word] + [si.lemma for si, _ in result]))
    return info
