"""Text rules of the bank: turning a WordNet gloss into the capitals the game can draw,
blanking answers out of definitions, and telling whether a text gives an answer away."""

import re

# Characters the game's small bitmap fonts draw (besides A-Z and digits). "|" starts a new
# line and "{}[]*" draw ordinal suffixes and a star, so none of those may appear.
PUNCTUATION = "&'():,-=!%.+?\";/"
ALLOWED = frozenset("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 " + PUNCTUATION)
# The fonts have no underscore, so a blanked word is shown as dots.
BLANK = "..."

# The classes the definition popup knows (the last four only from the second dictionary).
CLASSES = ("NOUN", "VERB", "VERB-TRANSITIVE", "VERB-INTRANSITIVE", "ADJECTIVE", "ADVERB", "PRONOUN",
           "PREPOSITION", "CONJUNCTION", "INTERJECTION")

LEADING_LABEL = re.compile(r"^\s*\(([^)]*)\)\s*")
LETTER_RUN = re.compile(r"[A-Z]+")


def definition_part(gloss):
    """The defining part of a gloss: WordNet appends quoted example sentences after "; "."""
    parts = gloss.split(";")
    kept = []
    for part in parts:
        if part.strip().startswith('"'):
            break
        kept.append(part)
    text = ";".join(kept).strip() if kept else gloss.strip()
    return text.rstrip(" ;,")


USAGE_NOTE = re.compile(
    r"^\s*(used (especially |chiefly |mainly )?(of|for|with|in) [^;]{1,40}"
    r"|(informal|formal|colloquial)( terms?)?);\s*",
    re.I)


def strip_usage_note(text):
    """Drops an opening "used of animals;" or "informal terms;" note, which reads badly as
    the start of a definition."""
    return USAGE_NOTE.sub("", text, count=1)


def leading_label(text):
    """The domain label a gloss starts with, such as "law" in "(law) ...", or None."""
    m = LEADING_LABEL.match(text)
    return m.group(1) if m else None


def has_unsupported(text):
    """True when the upper-cased text holds a character the fonts lack (before cleaning)."""
    return any(ch not in ALLOWED for ch in text.replace("`", "'").upper())


def to_display(text):
    """Upper case, WordNet's `quotes' as apostrophes, characters the fonts lack dropped,
    blanks collapsed."""
    text = text.replace("`", "'").upper()
    text = "".join(ch if ch in ALLOWED else " " for ch in text)
    text = re.sub(r"([,;])(?=[A-Z0-9(])", r"\1 ", text)  # "SPIN,WIND" reads "SPIN, WIND"
    text = re.sub(r" +", " ", text).strip()
    # Dropped characters can leave a blank before punctuation.
    return re.sub(r" ([,;:.!?)])", r"\1", text)


# A long definition is cut at its first "; " when what comes before it says enough.
SHORTEN_ABOVE = 100
SHORTEN_KEEP_AT_LEAST = 30


def shorten(text):
    """Keeps the first clause of a long gloss (the rest usually adds detail or usage notes)."""
    if len(text) <= SHORTEN_ABOVE:
        return text
    cut = text.find("; ", SHORTEN_KEEP_AT_LEAST)
    return text[:cut] if cut > 0 else text


def blank_words(text, words):
    """Replaces every letter run containing one of `words` (upper case) with BLANK."""
    words = [w.upper() for w in words if w]

    def replace(m):
        token = m.group(0)
        return BLANK if any(w in token for w in words) else token

    return LETTER_RUN.sub(replace, text)


def blank_exact(text, words):
    """Replaces every letter run equal to one of `words` (for stems too short to search
    inside longer words: TAP, but not TAPE)."""
    words = {w.upper() for w in words if w}
    return LETTER_RUN.sub(lambda m: BLANK if m.group(0) in words else m.group(0), text)


def letters_only(text):
    return re.sub(r"[^A-Z]", "", text.upper())


def contains_answer(text, answers):
    """True when any answer appears in the text, ignoring blanks and punctuation between
    letters (so "ANG LERS" still counts)."""
    upper = text.upper()
    squeezed = letters_only(upper)
    return any(a.upper() in upper or a.upper() in squeezed for a in answers)


def common_prefix(a, b):
    n = 0
    for x, y in zip(a, b):
        if x != y:
            break
        n += 1
    return n


# Three-letter words too common to give away an answer that starts or ends with them (ING is
# the hint's own "-ING FORM", which tells the ending on purpose).
SHORT_WORDS = frozenset("THE AND FOR ARE BUT NOT ONE ALL ANY CAN HAS HIS HER ITS OUT USE WAY WHO ING".split())


# A hint word that starts with the same four letters as an answer or its lemma gives it away:
# it is the stem itself or a relative by a suffix (HOPELESS for HOPEFUL, SHAKY for SHAKILY,
# PLANS for PLANNER). Strict on purpose: a word that merely looks alike is a poor hint too.
SHARED_START = 4


def suffix_stems(word):
    """The stems a word can be read as by stripping one inflection (FLASHES: FLASH, FLASHE):
    two words with a stem in common are forms of one lemma."""
    word = word.upper()
    stems = {word}
    for suffix in ("IES", "IED", "IER", "IEST", "ILY"):
        if word.endswith(suffix) and len(word) - len(suffix) >= 3:
            stems.add(word[: -len(suffix)] + "Y")
    for suffix in ("ING", "EST", "ED", "ER", "ES", "S", "D", "LY"):
        if word.endswith(suffix) and len(word) - len(suffix) >= 4:
            stem = word[: -len(suffix)]
            stems.add(stem)
            if len(stem) >= 5 and stem[-1] == stem[-2] and stem[-1] not in "AEIOUS":
                stems.add(stem[:-1])
    return stems


# Endings that many unrelated words share: a hint word ending so tells nothing.
COMMON_ENDINGS = frozenset(
    """TION SION MENT NESS LESS ABLE IBLE ALLY ICAL ENCE ANCE IOUS EOUS IOUS OUSY SHIP HOOD WARD
    WISE LIKE ATOR ETTE ISTS ISMS ARIES ITIS OLOGY LOGY GRAPH IZER ISER ERY ATIC ETIC INGS ANTS
    ENTS ENCY ANCY IANS IENT IANT IZED ISED IFIC ULAR ALLY ATED ATES ATER LITY RITY NITY THER TTLE
    FECT""".split())


def compound_tail(answer):
    """The last four letters of an answer's stem when they may be a word of its own that a hint
    would give away (COAT of TOPCOAT, in OVERCOAT), else None."""
    stem = min(suffix_stems(answer), key=lambda s: (len(s), s))  # FRONTED: FRONT, not FRONTE
    if len(stem) >= 6 and stem[-4:] not in COMMON_ENDINGS:
        return stem[-4:]
    return None


def gives_away(text, answers, stems=()):
    """Stricter test for hints: besides the answers themselves, no word of the text may share
    four leading letters with an answer or a stem, be a stem, or be a four-letter-or-longer
    part of one (SIDE for BEDSIDE); nor may two of its words spell an answer."""
    if contains_answer(text, answers):
        return True
    roots = [a.upper() for a in answers] + [s.upper() for s in stems if s]
    for token in LETTER_RUN.findall(text.upper()):
        for root in roots:
            if token == root:
                return True  # a short stem itself: TAP for TAPPING
            if len(token) >= 4 and root.startswith(token):
                return True
            if common_prefix(token, root) >= SHARED_START:
                return True
            if len(root) >= 4 and root in token:
                return True
            if len(token) >= 4 and token in root:
                return True  # SIDE for BEDSIDE, FISH for CATFISH
            at_edge = root.startswith(token) or root.endswith(token)
            if len(token) == 3 and token not in SHORT_WORDS and at_edge:
                return True  # BOW for RAINBOW
    # A word holding the end of a compound answer: OVERCOAT for TOPCOAT, SICKNESS for AIRSICK.
    tails = [compound_tail(a) for a in answers]
    for token in LETTER_RUN.findall(text.upper()):
        if any(tail and tail in token for tail in tails):
            return True
    # Two words of the text that spell an answer: BED and SIDE for BEDSIDE.
    tokens = set(LETTER_RUN.findall(text.upper()))
    for answer in answers:
        answer = answer.upper()
        for cut in range(2, len(answer) - 1):
            if answer[:cut] in tokens and answer[cut:] in tokens:
                return True
    return False


def blank_give_aways(text, answers, stems=()):
    """Blanks each word of the text that gives an answer away (see gives_away)."""

    def replace(m):
        token = m.group(0)
        return BLANK if gives_away(token, answers, stems) else token

    return LETTER_RUN.sub(replace, text)
