"""Builds the puzzles: groups the dictionary's seven-letter words into anagram sets, keeps the
sets every member of which WordNet defines, writes definitions, hints and difficulties, and
orders the bank by a seeded shuffle."""

import math
from collections import OrderedDict, defaultdict

import bankfile
import blocklist
import family
import lexicon
import wordnet
import textrules
from rng import SplitMix64, seed_for
from scramble import scramble

WORD_LENGTH = 7
MAX_ANSWERS = 6
# The day's word must be this common: in the standard-size lists of all three spellings, no
# rarer than this SCOWL level, and used at least this often in the subtitle corpus (about
# 51 million words; 10 is one in five million: ACUTELY, BESIEGE, OSMOSIS).
MAX_PRIMARY_LEVEL = 50
MIN_PRIMARY_FREQUENCY = 10
# A plural or past tense as the day's word makes a weaker puzzle: it must be commoner still.
MIN_INFLECTED_PRIMARY_FREQUENCY = 20
# No bare "A KIND OF X" hint is shared by more days than this, and two days within
# SPACING_DAYS share no lemma, hint text or definition text (the file's own rules).
MAX_SAME_KIND = bankfile.MAX_SAME_KIND
SPACING_DAYS = bankfile.SPACING_DAYS

# Hypernyms too general to help ("a kind of entity", "a way to change"). Nouns this close to
# the top of WordNet's tree are vague as well.
VAGUE_HYPERNYMS = frozenset(
    """entity physical_entity abstraction abstract_entity object whole thing matter act
    event attribute state group relation measure psychological_feature person organism
    artifact instrumentality device structure causal_agent living_thing unit individual
    someone somebody mortal soul activity happening condition quality operation construction
    collection accumulation statement communication form part set system section area case
    piece kind point side subject information work line body motion alteration decrease
    increase difficulty representation arrangement people man woman substance material
    property action process quantity amount concept idea content location region place
    position situation change""".split()
)
VAGUE_VERB_HYPERNYMS = frozenset(
    """be have do make get take give go come put use move cause change alter say tell turn
    create affect express pass communicate act think feel see travel interact connect remove
    increase decrease reduce continue acquire transfer modify""".split()
)
SHALLOW_NOUN_DEPTH = 3

INFLECTION_HINT = {
    "PLURAL": "PLURAL NOUN: ",
    "PAST": "VERB, PAST FORM: ",
    "ING": "VERB, -ING FORM: ",
    "PRESENT": "VERB, -S FORM: ",
    "COMPARATIVE": "COMPARATIVE ADJECTIVE: ",
    "SUPERLATIVE": "SUPERLATIVE ADJECTIVE: ",
}


class Candidate:
    """One anagram set that passed the rules, before it is turned into a bank line."""

    def __init__(self, key, members, spellings=()):
        self.key = key
        self.members = members  # WordInfo, the day's word first
        # Every dictionary word of these letters, answers or not: none may be shown as the
        # scramble.
        self.spellings = sorted(set(spellings) | {m.word for m in members})

    @property
    def primary(self):
        return self.members[0]

    @property
    def answers(self):
        return [m.word.upper() for m in self.members]


def group_sets(words):
    sets = defaultdict(list)
    for word in words:
        sets["".join(sorted(word))].append(word)
    return sets


def primary_refusal(info, standard, frequencies):
    """Why a member cannot be the day's word, or None."""
    if not info.from_wordnet:
        return "not in WordNet"
    if family.is_family_word(info.word):
        return "on the family list"
    if info.word not in standard:
        return "not in every standard list"
    if info.level > MAX_PRIMARY_LEVEL:
        return "rare by SCOWL"
    least = MIN_INFLECTED_PRIMARY_FREQUENCY if info.inflection else MIN_PRIMARY_FREQUENCY
    if frequencies.get(info.word, 0) < least:
        return "rare in the subtitles"
    return None


def collect_candidates(wn, words, levels, stats, spellings=frozenset(), standard=None, frequencies=None,
                       dictionary=None):
    """Every anagram set that may become a puzzle, most familiar first. `words` are the
    seven-letter words of the large lists: each of them with the set's letters is an answer,
    so a set with a word no dictionary defines, or with more than six, is left out."""
    standard = frozenset(words if standard is None else standard)
    frequencies = frequencies or {}
    candidates = []
    for key, group in sorted(group_sets(words).items()):
        infos = [lexicon.describe_word(wn, w, levels.get(w, lexicon.DEFAULT_LEVEL), spellings, dictionary,
                                       frequencies.get(w, 0)) for w in group]
        if any(blocklist.is_blocked(i.word) or i.barred for i in infos):
            stats["sets with a blocked word"] += 1
            continue
        if any(not i.defined for i in infos):
            stats["sets with a word no dictionary defines"] += 1
            continue
        if len(infos) > MAX_ANSWERS:
            stats["sets with more than six answers"] += 1
            continue
        eligible = [i for i in infos if primary_refusal(i, standard, frequencies) is None]
        if not eligible:
            stats["sets without a common day's word"] += 1
            continue
        primary = min(eligible, key=familiarity)
        rest = sorted((i for i in infos if i is not primary), key=lambda i: (-i.frequency, i.word))
        candidates.append(Candidate(key, [primary] + rest, group))
    candidates.sort(key=lambda c: familiarity(c.primary))
    return candidates


# How many times commoner an inflected form must be to rank with a word in its own right.
INFLECTION_FACTOR = {"PLURAL": 4, "PAST": 4, "ING": 4, "PRESENT": 8, "COMPARATIVE": 8, "SUPERLATIVE": 8}


def familiarity(info):
    """Sort key, best day's word first: the subtitle frequency, divided for inflected forms,
    then WordNet's tagged uses."""
    return (-info.frequency // INFLECTION_FACTOR.get(info.inflection, 1), -info.count, info.word)


def definition(member, answers):
    """'(CLASS) GLOSS' for an answer, with every answer and the answer's lemma blanked: the
    preferred sense, or a later one that needs no blank when the corpus uses it too (its
    count passed the quarter rule), never an untagged one (ADMIRAL is the commander, blanked,
    not the butterfly)."""
    hidden = answers + [l.upper() for l in member.lemmas if len(l) >= 4]
    short = [l.upper() for l in member.lemmas if len(l) < 4]
    blanked = None
    for n, sense in enumerate(member.senses):
        if n > 0 and blanked is not None and sense.count == 0:
            break
        text = textrules.blank_words(sense.text, hidden)
        text = textrules.blank_exact(text, short)
        if textrules.letters_only(text) == "":
            continue
        if textrules.contains_answer(text, answers):
            continue
        if textrules.BLANK not in text:
            return "(" + sense.cls + ") " + text, sense
        if blanked is None:
            blanked = ("(" + sense.cls + ") " + text, sense)
    return blanked or (None, None)


def phrase_level(lemma, levels):
    """SCOWL level of a lemma; a phrase (FLAG_OFFICER) is as familiar as its rarest word."""
    if lemma in levels or "_" not in lemma:
        return levels.get(lemma, 100)
    return max(levels.get(part, 100) for part in lemma.split("_") if part) + 5


def lemma_words(synset):
    return [w for w, _ in synset.words if w == w.lower()]


def readable(lemma):
    return textrules.to_display(lemma.replace("_", " "))


def main_sense_of(wn, word, synset):
    """True when the synset is the word's first sense, or its second with some tagged use:
    PRECEDE's synset also holds FORGO, and TRAILER's holds POKE, whose everyday meanings are
    others."""
    offsets = wn.index.get(word, {}).get(synset.file_pos(), [])
    if offsets[:1] == [synset.offset]:
        return True
    if offsets[1:2] != [synset.offset]:
        return False
    lex_id = next((i for w, i in synset.words if w.lower() == word), None)
    return wn.sense_count(word, synset, lex_id) > 0


def mainly(wn, word, pos):
    """True unless the word is used more in another part of speech: GENTLE is a verb in
    MOLLIFY's synset, but a player reads it as an adjective."""
    usage = {}
    for p, offsets in wn.index.get(word, {}).items():
        total = 0
        for offset in offsets:
            syn = wn.synset(p, offset)
            if syn is not None:
                lex_id = next((i for w, i in syn.words if w.lower() == word), None)
                total += wn.sense_count(word, syn, lex_id)
        usage[p] = total
    return usage.get(pos, 0) >= max(usage.values(), default=0)


def synonym_hint(wn, sense, answers, stems, levels, answer_level):
    """ANOTHER WORD FOR ... from the sense's synset: its most familiar other word, and one
    no rarer than the answer (MASTICATION does not help with CHEWING)."""
    options = []
    for word in lemma_words(sense.synset):
        if word == sense.lemma:
            continue
        if not main_sense_of(wn, word, sense.synset) or not mainly(wn, word, sense.synset.file_pos()):
            continue
        text = readable(word)
        if textrules.gives_away(text, answers, stems) or family.family_words_in(text):
            continue
        level = phrase_level(word, levels)
        if level > max(35, answer_level):
            continue
        options.append((level, len(word), text))
    if not options:
        return None
    options.sort()
    return "ANOTHER WORD FOR " + options[0][2]


def noun_depth(wn, synset):
    """Fewest hypernym steps from the synset up to the top of the noun tree."""
    depth = 0
    level = [synset]
    visited = {synset.offset}
    while level:
        parents = []
        for syn in level:
            ups = [wn.synset(pos, off) for sym, off, pos, _, _ in syn.pointers if sym in ("@", "@i")]
            ups = [u for u in ups if u is not None]
            if not ups:
                return depth
            for u in ups:
                if u.offset not in visited:
                    visited.add(u.offset)
                    parents.append(u)
        level = parents
        depth += 1
    return depth


def related_hint(wn, sense, answers, stems, levels, answer_level, kinds=None):
    """A KIND OF ... (nouns), A WAY TO ... (verbs), or THE OPPOSITE OF ... (adjectives).
    `kinds` counts the bare one-word A KIND OF hints already given: one shared by more than
    MAX_SAME_KIND days says too little ("A KIND OF TREE")."""
    syn = sense.synset
    if syn.pos in ("a", "s"):
        for sym, offset, pos, source, target in syn.pointers:
            if sym == "!" and source in (0, sense.word_number):
                other = wn.synset(pos, offset)
                if other is None:
                    continue
                word = other.words[target - 1][0] if target else other.words[0][0]
                text = readable(word)
                if (word == word.lower() and not textrules.gives_away(text, answers, stems)
                        and not family.family_words_in(text)):
                    return "THE OPPOSITE OF " + text
        return None
    for sym, offset, pos, _, _ in syn.pointers:
        if sym not in ("@", "@i"):
            continue
        other = wn.synset(pos, offset)
        if other is None:
            continue
        if syn.pos == "n" and noun_depth(wn, other) <= SHALLOW_NOUN_DEPTH:
            continue
        vague = VAGUE_HYPERNYMS if syn.pos == "n" else VAGUE_VERB_HYPERNYMS
        for word in lemma_words(other):
            if word in vague or phrase_level(word, levels) > max(35, answer_level):
                continue
            text = readable(word)
            if textrules.gives_away(text, answers, stems) or family.family_words_in(text):
                continue
            if syn.pos == "n":
                if kinds is not None and " " not in text and kinds.get(text, 0) >= MAX_SAME_KIND:
                    continue
                return "A KIND OF " + text
            return "A WAY TO " + text
    return None


ADVERB_HINT = "ADVERB FROM A WORD MEANING: "


def adverb_source(wn, sense):
    """SenseInfo of the adjective an adverb sense derives from (WordNet's pertainym), as a
    one-element list, or []."""
    syn = sense.synset
    if syn.pos != "r":
        return []
    for sym, offset, pos, source, target in syn.pointers:
        if sym == "\\" and source in (0, sense.word_number):
            adj = wn.synset(pos, offset)
            if adj is None or not target:
                continue
            written, lex_id = adj.words[target - 1]
            if written != written.lower():
                continue
            base = wordnet.Sense(written, adj, target, written, 0)
            info = lexicon.describe_sense(wn, base, written)
            return [info] if info is not None else []
    return []


def hint_for(wn, candidate, sense, levels, kinds=None):
    """The hint speaks of the main answer's shown sense. It never holds an answer, a word
    sharing the start of an answer or its lemma, a blank, or a family-list word; the fallback
    is a gloss of a usable sense that needs no blanking, or for an adverb the gloss of its
    adjective (EAGERLY: its own gloss is "WITH EAGERNESS; IN AN EAGER MANNER")."""
    primary = candidate.primary
    answers = candidate.answers
    stems = [l for m in candidate.members for l in m.lemmas]
    if not primary.inflection:
        for choice in (synonym_hint(wn, sense.sense, answers, stems, levels, primary.level),
                       related_hint(wn, sense.sense, answers, stems, levels, primary.level, kinds)):
            # The frame words count too: "ANOTHER WORD FOR EVERMORE" reads FOREVER.
            if choice and fair_hint(choice, answers, stems):
                return choice
    prefix = INFLECTION_HINT.get(sense_inflection(primary, sense), "")
    adjective = adverb_source(wn, sense.sense)
    # Another sense only when the corpus uses it (so it passed the quarter rule on counts):
    # HEATHER's yarn is no hint for the plant.
    for other in [sense] + [s for s in primary.senses if s is not sense and s.count > 0] + adjective:
        text = (ADVERB_HINT if other in adjective else prefix) + other.text
        if fair_hint(text, answers, stems):
            return text
    return None


def sense_inflection(member, sense):
    """The form the answer is of the sense shown: OUTLAWS is a plural noun when the noun's
    sense is shown, though the verb's -S form ranks first."""
    if sense.lemma == member.word:
        return ""
    if sense.pos == "n":
        return "PLURAL"
    if sense.pos in ("a", "s"):
        return "SUPERLATIVE" if member.word.endswith("st") else "COMPARATIVE"
    if member.word.endswith("ing"):
        return "ING"
    if member.word.endswith("s") and member.inflection == "PRESENT":
        return "PRESENT"
    return "PAST" if member.inflection in ("PAST", "PRESENT") else member.inflection


def fair_hint(text, answers, stems=()):
    return (textrules.BLANK not in text and not textrules.gives_away(text, answers, stems)
            and not family.family_words_in(text))


# Ending bonus of the difficulty: a real inflection's ending (-ING, -ED, -S) is easy to place.
INFLECTION_ENDINGS = frozenset({"PLURAL", "PAST", "ING", "PRESENT"})


def difficulty_score(candidate):
    """Higher is harder: the subtitle frequency of the commonest answer (in bits), easier
    with several answers and with the ending of a real inflection."""
    best = max(m.frequency for m in candidate.members)
    score = -math.log2(best + 1)
    if candidate.primary.inflection in INFLECTION_ENDINGS:
        score -= 1
    if len(candidate.members) > 1:
        score -= 1
    return score


# Shares of the bank, easiest first: difficulty is relative to the bank's own words.
DIFFICULTY_SHARES = (("EASY", 0.35), ("MEDIUM", 0.40), ("HARD", 0.25))


def assign_difficulties(built):
    """Sets `difficulty` on (candidate, record) pairs by their place in difficulty order."""
    ordered = sorted(built, key=lambda cr: (difficulty_score(cr[0]), cr[0].key))
    start = 0
    for n, (name, share) in enumerate(DIFFICULTY_SHARES):
        end = len(ordered) if n == len(DIFFICULTY_SHARES) - 1 else start + round(share * len(ordered))
        for _, record in ordered[start:end]:
            record["difficulty"] = name
        start = end


def build_puzzle(wn, candidate, levels, seed, kinds=None):
    """OrderedDict in the bank's field order (difficulty still empty), or None when some rule
    cannot be met."""
    answers = candidate.answers
    record = OrderedDict()
    try:
        hidden = [w.upper() for w in candidate.spellings]
        record["anagram"] = scramble(candidate.key.upper(), hidden, seed_for(candidate.key, seed))
    except ValueError:
        return None
    primary_sense = None
    for n, member in enumerate(candidate.members, start=1):
        text, sense = definition(member, answers)
        if text is None:
            return None
        if n == 1:
            primary_sense = sense
        record["s%d" % n] = member.word.upper()
        record["d%d" % n] = text
    hint = hint_for(wn, candidate, primary_sense, levels, kinds)
    if not hint:
        return None
    record["hint"] = hint
    record["difficulty"] = ""
    return record


def rank_key(candidate, record):
    """Best set first: a definition of the day's word needing no blank, then familiarity."""
    frequency, minus_count, word = familiarity(candidate.primary)
    blanks = textrules.BLANK in record["d1"]
    return (blanks, frequency, minus_count, word)


def spacing_keys(candidate, record):
    """What two days within SPACING_DAYS may not share: the day's word's lemmas and stems,
    the hint text and every definition text."""
    keys = {("lemma", l.upper()) for l in candidate.primary.lemmas}
    keys |= {("lemma", s) for s in textrules.suffix_stems(record["s1"])}
    keys.add(("hint", record["hint"]))
    keys |= {("definition", record["d%d" % n]) for n in range(1, 7) if ("d%d" % n) in record}
    return keys


def space_days(items, keys_of, gap=SPACING_DAYS):
    """Reorders items so that no two within `gap` places share a key: each day takes the
    first waiting item that fits. Returns (ordered, left out)."""
    waiting = list(items)
    keys = [keys_of(item) for item in waiting]
    last_day = {}
    ordered = []
    while waiting:
        day = len(ordered)
        for i, item_keys in enumerate(keys):
            if all(day - last_day.get(k, -gap) >= gap for k in item_keys):
                break
        else:
            break
        ordered.append(waiting.pop(i))
        for k in keys.pop(i):
            last_day[k] = day
    return ordered, waiting


def build_bank(wn, words, levels, seed, limit=None, stats=None, spellings=None, standard=None,
               frequencies=None, dictionary=None):
    """The bank's records in day order. `words` are the seven-letter words of the large lists,
    `spellings` every word of them (default: `words`), `standard` the words of the
    standard-size lists, `frequencies` the subtitle counts, `dictionary` the second
    dictionary. `limit` keeps only the best-ranked sets."""
    stats = stats if stats is not None else defaultdict(int)
    spellings = frozenset(spellings if spellings is not None else words)
    built = []
    kinds = {}
    for candidate in collect_candidates(wn, words, levels, stats, spellings, standard, frequencies, dictionary):
        record = build_puzzle(wn, candidate, levels, seed, kinds)
        if record is None:
            stats["sets without a fair definition or hint"] += 1
            continue
        if record["hint"].startswith("A KIND OF "):
            kind = record["hint"][len("A KIND OF "):]
            kinds[kind] = kinds.get(kind, 0) + 1
        built.append((candidate, record))
    built.sort(key=lambda cr: rank_key(*cr))
    if limit is not None and len(built) > limit:
        stats["fair sets left out by the limit"] += len(built) - limit
        built = built[:limit]
    assign_difficulties(built)
    SplitMix64(seed).shuffle(built)
    ordered, left_out = space_days(built, lambda cr: spacing_keys(*cr))
    if left_out:
        stats["sets left out by the spacing"] += len(left_out)
    return [record for _, record in ordered]
