"""Builds the puzzles: groups the dictionary's seven-letter words into anagram sets, keeps the
sets every member of which WordNet defines, writes definitions, hints and difficulties, and
orders the bank by a seeded shuffle."""

from collections import OrderedDict, defaultdict

import blocklist
import lexicon
import wordnet
import textrules
from rng import SplitMix64, seed_for
from scramble import scramble

WORD_LENGTH = 7
MAX_ANSWERS = 6
# A word this common that WordNet cannot define would be a fair guess the game rejects, so
# its whole set is dropped; rarer undefined words are simply not answers.
MUST_DEFINE_LEVEL = 50
# The most familiar answer of a puzzle must be at least this common (SCOWL level).
MAX_PRIMARY_LEVEL = 50
# Inflected forms (plurals, past tenses) as the main answer are less satisfying: stricter.
MAX_INFLECTED_PRIMARY_LEVEL = 35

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
        self.members = members  # WordInfo, most familiar first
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


def collect_candidates(wn, words, levels, stats, spellings=frozenset()):
    """Every anagram set that may become a puzzle, most familiar first."""
    candidates = []
    for key, group in sorted(group_sets(words).items()):
        infos = [lexicon.describe_word(wn, w, levels.get(w, lexicon.DEFAULT_LEVEL), spellings) for w in group]
        if any(blocklist.is_blocked(i.word) or i.barred for i in infos):
            stats["blocked sets"] += 1
            continue
        if any(not i.defined and i.level <= MUST_DEFINE_LEVEL for i in infos):
            stats["sets with an undefined common word"] += 1
            continue
        members = sorted((i for i in infos if i.defined), key=lexicon.WordInfo.familiarity)
        if not members:
            continue
        if len(members) > MAX_ANSWERS:
            stats["sets with too many answers"] += 1
            continue
        primary = members[0]
        limit = MAX_INFLECTED_PRIMARY_LEVEL if primary.inflection else MAX_PRIMARY_LEVEL
        if primary.level > limit:
            stats["sets too obscure"] += 1
            continue
        candidates.append(Candidate(key, members, group))
    candidates.sort(key=lambda c: c.primary.familiarity())
    return candidates


def definition(member, answers):
    """'(CLASS) GLOSS' for an answer, with every answer and the answer's lemma blanked; the
    first sense (in order of preference) that can be shown that way."""
    hidden = answers + [l.upper() for l in member.lemmas if len(l) >= 4]
    short = [l.upper() for l in member.lemmas if len(l) < 4]
    for sense in member.senses:
        text = textrules.blank_words(sense.text, hidden)
        text = textrules.blank_exact(text, short)
        if textrules.letters_only(text) == "":
            continue
        if textrules.contains_answer(text, answers):
            continue
        return "(" + sense.cls + ") " + text, sense
    return None, None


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
    group = "a" if synset.pos in ("a", "s") else synset.pos
    return wn.counts.get((word, group, synset.lexfile, lex_id), 0) > 0


def mainly(wn, word, pos):
    """True unless the word is used more in another part of speech: GENTLE is a verb in
    MOLLIFY's synset, but a player reads it as an adjective."""
    usage = {}
    for p, offsets in wn.index.get(word, {}).items():
        total = 0
        for offset in offsets:
            syn = wn.synset(p, offset)
            lex_id = next((i for w, i in syn.words if w.lower() == word), None) if syn else None
            group = "a" if p in ("a", "s") else p
            total += wn.counts.get((word, group, syn.lexfile if syn else -1, lex_id), 0)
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
        if textrules.gives_away(text, answers, stems):
            continue
        level = levels.get(word, 100 if "_" not in word else 90)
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


def related_hint(wn, sense, answers, stems, levels, answer_level):
    """A KIND OF ... (nouns), A WAY TO ... (verbs), or THE OPPOSITE OF ... (adjectives)."""
    syn = sense.synset
    if syn.pos in ("a", "s"):
        for sym, offset, pos, source, target in syn.pointers:
            if sym == "!" and source in (0, sense.word_number):
                other = wn.synset(pos, offset)
                if other is None:
                    continue
                word = other.words[target - 1][0] if target else other.words[0][0]
                text = readable(word)
                if word == word.lower() and not textrules.gives_away(text, answers, stems):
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
            if word in vague or levels.get(word, 90 if "_" in word else 100) > max(35, answer_level):
                continue
            text = readable(word)
            if textrules.gives_away(text, answers, stems):
                continue
            if syn.pos == "n":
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


def hint_for(wn, candidate, sense, levels):
    """The hint speaks of the main answer. It never contains an answer nor a word sharing an
    answer's stem; the fallback is the definition itself with such words blanked."""
    primary = candidate.primary
    answers = candidate.answers
    stems = [l for m in candidate.members for l in m.lemmas]
    if not primary.inflection:
        for choice in (synonym_hint(wn, sense.sense, answers, stems, levels, primary.level),
                       related_hint(wn, sense.sense, answers, stems, levels, primary.level)):
            # The frame words count too: "ANOTHER WORD FOR EVERMORE" reads FOREVER.
            if choice and not textrules.gives_away(choice, answers, stems):
                return choice
    # The definition's own gloss, else another sense's when that one needs no blanking
    # (FARMERS: "A PERSON WHO OPERATES A ..." says less than a gloss left whole), else for an
    # adverb the gloss of its adjective (EAGERLY: "WITH ...; IN AN ... MANNER" says nothing).
    prefix = INFLECTION_HINT.get(primary.inflection, "")
    options = []
    adjective = adverb_source(wn, sense.sense)
    for other in [sense] + [s for s in primary.senses if s is not sense] + adjective:
        if other in adjective:
            prefix = ADVERB_HINT
        gloss = textrules.blank_give_aways(other.text, answers, stems)
        text = prefix + gloss
        if not textrules.letters_only(gloss.replace(textrules.BLANK, "")):
            continue
        if textrules.gives_away(text, answers, stems):
            continue
        if textrules.BLANK not in gloss:
            return text
        options.append(text)
    return options[0] if options else None


def difficulty_score(candidate):
    """Higher is harder. Familiarity counts most (SCOWL level, then how often WordNet's
    corpus uses the word); a common ending (-ING, -ED, -S) and a second answer make the
    letters easier to place."""
    primary = candidate.primary
    score = primary.level / 10.0 - 0.5 * min(primary.count.bit_length(), 6)
    if primary.word.endswith(("ing", "ed", "s")):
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


def build_puzzle(wn, candidate, levels, seed):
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
    hint = hint_for(wn, candidate, primary_sense, levels)
    if not hint:
        return None
    record["hint"] = hint
    record["difficulty"] = ""
    return record


# SCOWL levels added to a set's rank when its main definition or its hint had to be blanked.
BLANK_PENALTY = 10


def rank_key(candidate, record):
    level, minus_count, word = candidate.primary.familiarity()
    blanks = (textrules.BLANK in record["d1"]) + (textrules.BLANK in record["hint"])
    return (level + BLANK_PENALTY * blanks, minus_count, word)


def build_bank(wn, words, levels, seed, limit=None, stats=None, spellings=None):
    """The bank's records in day order. `words` are the seven-letter candidates, `spellings`
    every word of the dictionary (default: `words`). `limit` keeps only the best-ranked sets."""
    stats = stats if stats is not None else defaultdict(int)
    spellings = frozenset(spellings if spellings is not None else words)
    built = []
    for candidate in collect_candidates(wn, words, levels, stats, spellings):
        record = build_puzzle(wn, candidate, levels, seed)
        if record is None:
            stats["sets without a fair definition or hint"] += 1
            continue
        built.append((candidate, record))
    built.sort(key=lambda cr: rank_key(*cr))
    if limit is not None and len(built) > limit:
        stats["fair sets left out by the limit"] += len(built) - limit
        built = built[:limit]
    assign_difficulties(built)
    records = [record for _, record in built]
    SplitMix64(seed).shuffle(records)
    return records
