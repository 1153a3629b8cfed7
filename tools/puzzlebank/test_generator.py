"""The generator end to end on a small WordNet and SCOWL written in WordNet's own file
formats: which sets become puzzles and what their lines say."""

import contextlib
import gzip
import json
import io
import os
import shutil
import tempfile
import unittest
from collections import defaultdict

import bankfile
import builder
import gcide
import puzzlebank
import wordlists
import wordnet

POS_NAMES = {"n": "noun", "v": "verb", "a": "adj", "r": "adv"}


class FakeWordNet:
    """Writes synsets as data.*/index.* lines. Offsets are just unique numbers: the reader
    keys synsets by the offset written in each line."""

    def __init__(self):
        self.synsets = []  # (pos, offset, lexfile, words, pointers, frames, gloss)
        self.next_offset = 100
        self.counts = []

    def add(self, pos, words, gloss, lexfile=0, pointers=(), frames=()):
        offset = self.next_offset
        self.next_offset += 100
        self.synsets.append((pos, offset, lexfile, list(words), list(pointers), list(frames), gloss))
        return offset

    def count(self, lemma, pos, lexfile, lex_id, n):
        ss_type = {"n": 1, "v": 2, "a": 3, "r": 4}[pos]
        self.counts.append("%s%%%d:%02d:%02d:: 1 %d" % (lemma, ss_type, lexfile, lex_id, n))

    def write(self, directory):
        index = defaultdict(list)
        data = defaultdict(list)
        for pos, offset, lexfile, words, pointers, frames, gloss in self.synsets:
            file_pos = "a" if pos == "s" else pos
            fields = ["%08d" % offset, "%02d" % lexfile, pos, "%02x" % len(words)]
            for w in words:
                fields += [w, "0"]
                index[(w.lower(), file_pos)].append(offset)
            fields.append("%03d" % len(pointers))
            for pointer in pointers:
                sym, target, tpos = pointer[:3]
                words_field = pointer[3] if len(pointer) > 3 else "0000"
                fields += [sym, "%08d" % target, tpos, words_field]
            if pos == "v":
                fields.append("%02d" % len(frames))
                for f in frames:
                    fields += ["+", "%02d" % f, "00"]
            data[file_pos].append(" ".join(fields) + " | " + gloss + "  ")
        for pos, name in POS_NAMES.items():
            with open(os.path.join(directory, "data." + name), "w") as fh:
                fh.write("  1 This line stands for the licence header.\n")
                fh.write("\n".join(data[pos]) + ("\n" if data[pos] else ""))
            with open(os.path.join(directory, "index." + name), "w") as fh:
                fh.write("  1 header\n")
                for (lemma, p), offsets in sorted(index.items()):
                    if p == pos:
                        fh.write("%s %s %d 0 %d 0 %s  \n" % (lemma, p, len(offsets), len(offsets),
                                                              " ".join("%08d" % o for o in offsets)))
            with open(os.path.join(directory, name + ".exc"), "w") as fh:
                if pos == "v":
                    fh.write("forgave forgive\n")
        with open(os.path.join(directory, "cntlist.rev"), "w") as fh:
            fh.write("\n".join(self.counts) + "\n")


def make_lexicon(directory):
    wn = FakeWordNet()
    person = wn.add("n", ["person"], "a human being")
    fisher = wn.add("n", ["fisher", "fisherman"], "someone who fishes", pointers=[("@", person, "n")])
    wn.add("n", ["angler"], 'someone who fishes with a hook and line; "the angler\'s rod"',
           pointers=[("@", fisher, "n")])
    # A transitive verb, an intransitive one, and one that takes both frames.
    wn.add("v", ["abandon", "forsake"], "leave someone who needs or counts on you", frames=[8, 9])
    wn.add("v", ["wriggle", "wiggle"], "move to and fro", frames=[1, 2])
    wn.add("v", ["balance", "equalize"], "bring into balance or equilibrium", frames=[2, 8])
    wn.add("v", ["forgive"], "stop blaming or grant forgiveness", lexfile=31, frames=[9])
    wn.add("v", ["forgive"], "excuse a fault or an offence", lexfile=32, frames=[9])
    wn.count("forgive", "v", 31, 0, 3)
    wn.count("forgive", "v", 32, 0, 3)
    # The planet is a proper noun; only the element may define the word.
    wn.add("n", ["Mercury"], "the smallest planet and the nearest to the sun")
    wn.add("n", ["mercury", "quicksilver"], "a heavy silvery toxic metallic element")
    wn.count("mercury", "n", 0, 0, 12)
    # STAINED is defined but SAINTED, as common, is not: the set must go.
    wn.add("a", ["stained"], "marked or dyed or discolored with foreign matter")
    # A slur, marked by WordNet's usage domain.
    slur = wn.add("n", ["ethnic_slur"], "a slur on someone's race or language")
    wn.add("n", ["greaser"], "a person with oily hair", pointers=[(";u", slur, "n")])
    wn.add("n", ["bastard"], "the illegitimate offspring of unmarried parents")
    wn.add("r", ["forever", "evermore"], "for a limitless time")
    # GENTLE is mostly an adjective, so it is no fair synonym of the verb MOLLIFY.
    wn.add("v", ["mollify", "gentle", "pacify"], "cause to be more favorably inclined", frames=[9])
    wn.add("a", ["gentle"], "soft and mild; not harsh or stern or severe")
    wn.count("gentle", "a", 0, 0, 10)
    # An adverb whose own gloss leans on its adjective: the hint explains the adjective.
    eager = wn.add("a", ["eager"], "having or showing keen interest")
    wn.add("r", ["eagerly"], "with eagerness; in an eager manner", pointers=[("\\", eager, "a", "0101")])
    # Two hardly used senses: the one with a use beats the unused noun that comes first.
    wn.add("n", ["audible"], "a football play changed orally at the line of scrimmage")
    wn.add("a", ["audible"], "heard or perceptible by the ear")
    wn.count("audible", "a", 0, 0, 2)
    # CABBAGE is mainly a noun: its used noun sense beats its one verb sense and its
    # self-referring first one.
    wn.add("n", ["cabbage"], "any of various types of cabbage", lexfile=20)
    wn.add("n", ["cabbage"], "leaves eaten as a cooked vegetable", lexfile=13)
    wn.count("cabbage", "n", 13, 0, 4)
    wn.add("v", ["cabbage", "pilfer"], "make off with belongings of others", frames=[8])
    # DEVICES is a lemma of its own, but only for an idiom: the plural of DEVICE defines it.
    wn.add("n", ["device"], "an instrumentality invented for a particular purpose")
    wn.count("device", "n", 0, 0, 5)
    wn.add("n", ["devices"], "an inclination or desire; used in the plural in `left to your own devices'")
    # PAINTER: WordNet lists the boat's rope first, but the tagged corpus hardly uses it; a
    # sense used less than a quarter as often as the main one is never shown.
    wn.add("n", ["painter"], "a line that is attached to the bow of a boat", lexfile=6)
    wn.add("n", ["painter"], "an artist who works in oils", lexfile=18)
    wn.count("painter", "n", 6, 0, 2)
    wn.count("painter", "n", 18, 0, 40)
    # HOPEFUL: its antonym shares its stem, so the hint is the gloss.
    hopeless = wn.add("a", ["hopeless"], "without hope")
    wn.add("a", ["hopeful"], "full of optimism about what is to come", pointers=[("!", hopeless, "a", "0101")])
    # POTLESS and TOPLESS: the commoner one is on the family list, so the other is the day's
    # word and TOPLESS only a further answer.
    wn.add("a", ["potless"], "having no cooking vessel")
    wn.add("a", ["topless"], "wearing nothing on the upper body")
    # RELIGHT: only the second dictionary defines it. ZOOMING: only WordNet defines it, but
    # it is in no standard-size list, so it cannot be the day's word.
    wn.add("v", ["zoom"], "move along very quickly", frames=[1])
    wn.write(directory)


def write_gcide(directory, entries):
    """gcide.index and gcide.dict.dz as dictd lays them out: the index gives each headword's
    offset and length in base 64."""
    def b64(n):
        digits = ""
        while True:
            digits = gcide.B64[n % 64] + digits
            n //= 64
            if n == 0:
                return digits
    data = b""
    index = []
    for head, text in entries:
        raw = text.encode("latin-1")
        index.append("%s\t%s\t%s" % (head, b64(len(data)), b64(len(raw))))
        data += raw
    with open(os.path.join(directory, "gcide.index"), "w") as fh:
        fh.write("\n".join(sorted(index)) + "\n")
    with gzip.open(os.path.join(directory, "gcide.dict.dz"), "wb") as fh:
        fh.write(data)


GCIDE_ENTRIES = [
    ("Regnal", 'Regnal \\Reg"nal\\, n. [L. regnum a reign.]\n   A year counted from the start of a reign.\n   [1913 Webster]\n'),
    ("Relight", 'Relight \\Re*light"\\, v. t.\n   To light or kindle anew.\n   [1913 Webster]\n'),
]

# word -> SCOWL level; every one is in the large lists.
WORDS = {
    "anglers": 35, "regnals": 95, "abandon": 20, "wriggle": 35, "balance": 10, "forgave": 35,
    "mercury": 35, "stained": 35, "sainted": 35, "greaser": 50, "bastard": 35, "forever": 10,
    "devices": 20, "mollify": 35, "eagerly": 20, "audible": 20, "cabbage": 20, "painter": 20,
    "hopeful": 20, "potless": 50, "topless": 35, "relight": 60, "zooming": 50,
}
# Not in the standard-size lists (so never the day's word).
LARGE_ONLY = {"regnals", "relight", "zooming"}
# Occurrences in the subtitle corpus.
FREQUENCIES = {w: 500 for w in WORDS}
FREQUENCIES.update({"topless": 900, "potless": 30, "regnals": 0, "audible": 40, "eagerly": 60})
# Levels of words that are no seven-letter puzzle words but may appear in hints.
HINT_WORDS = {"quicksilver": 35, "forsake": 20, "evermore": 35, "fisherman": 20, "gentle": 20, "pacify": 35,
              "equalize": 35}


def write_inputs(root):
    """The word lists, SCOWL, GCIDE, WordNet and the frequencies, in the packages' layouts."""
    paths = {name: os.path.join(root, name) for name in ("wordnet", "scowl", "dict", "dictd")}
    for path in paths.values():
        os.makedirs(path)
    make_lexicon(paths["wordnet"])
    by_level = defaultdict(list)
    for word, level in list(WORDS.items()) + list(HINT_WORDS.items()):
        by_level[level].append(word)
    for level, words in by_level.items():
        # The levels come from every SCOWL list, regional ones too.
        name = "british-words.%d" if level == 60 else "english-words.%d"
        with open(os.path.join(paths["scowl"], name % level), "w") as fh:
            fh.write("\n".join(sorted(words)) + "\n")
    # Capitalised, possessive and short entries are not puzzle words; accents are folded.
    extra = ["Mercury", "angler's", "angler", "Bristol"]
    for name in wordlists.LARGE_LISTS:
        with open(os.path.join(paths["dict"], name), "w", encoding="utf-8") as fh:
            fh.write("\n".join(sorted(WORDS) + extra) + "\n")
    for name in wordlists.STANDARD_LISTS:
        with open(os.path.join(paths["dict"], name), "w", encoding="utf-8") as fh:
            fh.write("\n".join(sorted(set(WORDS) - LARGE_ONLY) + extra) + "\n")
    write_gcide(paths["dictd"], GCIDE_ENTRIES)
    paths["frequencies"] = os.path.join(root, "index.json")
    with open(paths["frequencies"], "w") as fh:
        json.dump([{"word": w, "count": c} for w, c in sorted(FREQUENCIES.items())], fh)
    return paths


class GeneratorTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="puzzlebank-test-")
        cls.paths = write_inputs(cls.root)
        cls.wn = wordnet.load(cls.paths["wordnet"])
        cls.levels = wordlists.load_levels(cls.paths["scowl"])
        large = wordlists.load_lists(wordlists.list_paths(cls.paths["dict"], wordlists.LARGE_LISTS))
        cls.spellings = large
        cls.words = wordlists.of_length(large, 7)
        cls.standard = wordlists.of_length(
            wordlists.load_lists(wordlists.list_paths(cls.paths["dict"], wordlists.STANDARD_LISTS)), 7)
        cls.frequencies = wordlists.load_frequencies(cls.paths["frequencies"])
        cls.dictionary = gcide.load(cls.paths["dictd"])
        cls.stats = defaultdict(int)
        cls.records = cls.build(seed=7, stats=cls.stats)
        cls.by_answer = {r["s1"]: r for r in cls.records}

    @classmethod
    def build(cls, seed, stats=None):
        return builder.build_bank(cls.wn, cls.words, cls.levels, seed=seed, stats=stats, spellings=cls.spellings,
                                  standard=cls.standard, frequencies=cls.frequencies, dictionary=cls.dictionary)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def test_every_line_follows_the_rules(self):
        for r in self.records:
            self.assertEqual(bankfile.check_record(r), [], r)
        self.assertEqual(bankfile.validate_lines([bankfile.encode(r) for r in self.records], minimum=1), [])
        numbered = list(enumerate(self.records, start=1))
        self.assertEqual(bankfile.answer_problems(numbered, self.spellings), [])

    def test_which_sets_become_puzzles(self):
        self.assertEqual(sorted(self.by_answer),
                         ["ABANDON", "ANGLERS", "AUDIBLE", "BALANCE", "CABBAGE", "DEVICES", "EAGERLY",
                          "FOREVER", "FORGAVE", "HOPEFUL", "MERCURY", "MOLLIFY", "PAINTER", "POTLESS",
                          "WRIGGLE"])
        # GREASER's slur and BASTARD's blocklist entry drop their sets; SAINTED is a word no
        # dictionary defines, so STAINED goes too (a player typing SAINTED would be turned away).
        self.assertEqual(self.stats["sets with a blocked word"], 2)
        self.assertEqual(self.stats["sets with a word no dictionary defines"], 1)
        # RELIGHT (second dictionary only) and ZOOMING (in no standard-size list) cannot be the
        # day's word, and their sets have no other.
        self.assertEqual(self.stats["sets without a common day's word"], 2)

    def test_every_word_of_the_lists_is_an_answer(self):
        anglers = self.by_answer["ANGLERS"]
        self.assertEqual(anglers["d1"], "(NOUN) SOMEONE WHO FISHES WITH A HOOK AND LINE")
        self.assertEqual(anglers["hint"], "PLURAL NOUN: SOMEONE WHO FISHES WITH A HOOK AND LINE")
        # REGNALS is rare and WordNet lacks it: the second dictionary defines it by its singular.
        self.assertEqual((anglers["s2"], anglers["d2"]), ("REGNALS", "(NOUN) A YEAR COUNTED FROM THE START OF A REIGN"))

    def test_family_word_is_a_further_answer_only(self):
        potless = self.by_answer["POTLESS"]
        self.assertEqual(potless["s2"], "TOPLESS")  # commoner, but on the family list
        self.assertNotIn("TOPLESS", self.by_answer)

    def test_word_classes_from_frames(self):
        self.assertTrue(self.by_answer["ABANDON"]["d1"].startswith("(VERB-TRANSITIVE) "))
        self.assertTrue(self.by_answer["WRIGGLE"]["d1"].startswith("(VERB-INTRANSITIVE) "))
        self.assertTrue(self.by_answer["FORGAVE"]["d1"].startswith("(VERB-TRANSITIVE) "))
        self.assertTrue(self.by_answer["FOREVER"]["d1"].startswith("(ADVERB) "))
        self.assertEqual(self.by_answer["AUDIBLE"]["d1"], "(ADJECTIVE) HEARD OR PERCEPTIBLE BY THE EAR")
        self.assertEqual(self.by_answer["CABBAGE"]["d1"], "(NOUN) LEAVES EATEN AS A COOKED VEGETABLE")

    def test_main_sense_by_tagged_counts(self):
        # The rope is WordNet's first sense but used 2 times against 40: never shown.
        painter = self.by_answer["PAINTER"]
        self.assertEqual(painter["d1"], "(NOUN) AN ARTIST WHO WORKS IN OILS")
        self.assertNotIn("BOAT", painter["hint"])

    def test_definitions_and_hints(self):
        # The answer inside its own gloss is blanked in the definition; the hint never has a blank.
        self.assertEqual(self.by_answer["BALANCE"]["d1"], "(VERB) BRING INTO ... OR EQUILIBRIUM")
        self.assertEqual(self.by_answer["BALANCE"]["hint"], "ANOTHER WORD FOR EQUALIZE")
        # A proper-noun sense is never used.
        self.assertEqual(self.by_answer["MERCURY"]["d1"], "(NOUN) A HEAVY SILVERY TOXIC METALLIC ELEMENT")
        self.assertEqual(self.by_answer["MERCURY"]["hint"], "ANOTHER WORD FOR QUICKSILVER")
        self.assertEqual(self.by_answer["ABANDON"]["hint"], "ANOTHER WORD FOR FORSAKE")
        self.assertEqual(self.by_answer["MOLLIFY"]["hint"], "ANOTHER WORD FOR PACIFY")
        self.assertEqual(self.by_answer["EAGERLY"]["hint"],
                         "ADVERB FROM A WORD MEANING: HAVING OR SHOWING KEEN INTEREST")
        # "ANOTHER WORD FOR EVERMORE" would read FOREVER across its blank.
        self.assertEqual(self.by_answer["FOREVER"]["hint"], "FOR A LIMITLESS TIME")
        # "THE OPPOSITE OF HOPELESS" holds HOPEFUL's stem.
        self.assertEqual(self.by_answer["HOPEFUL"]["hint"], "FULL OF OPTIMISM ABOUT WHAT IS TO COME")
        # FORGIVENESS would give FORGAVE away: the other sense of FORGIVE (as used), a whole gloss.
        self.assertEqual(self.by_answer["FORGAVE"]["hint"], "VERB, PAST FORM: EXCUSE A FAULT OR AN OFFENCE")
        self.assertEqual(self.by_answer["DEVICES"]["d1"],
                         "(NOUN) AN INSTRUMENTALITY INVENTED FOR A PARTICULAR PURPOSE")
        for r in self.records:
            self.assertNotIn("...", r["hint"], r)

    def test_same_seed_same_bytes(self):
        again = self.build(seed=7)
        self.assertEqual([bankfile.encode(r) for r in again], [bankfile.encode(r) for r in self.records])
        other = self.build(seed=8)
        self.assertEqual(sorted(r["s1"] for r in other), sorted(self.by_answer))

    def test_cli_generate_and_validate(self):
        with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
            self.check_cli()

    def inputs(self):
        return ["--wordnet", self.paths["wordnet"], "--lists", self.paths["dict"], "--scowl", self.paths["scowl"],
                "--gcide", self.paths["dictd"], "--frequencies", self.paths["frequencies"]]

    def check_cli(self):
        out = os.path.join(self.root, "bank.jsonl")
        args = ["generate", "--out", out, "--minimum", "1", "--seed", "7"] + self.inputs()
        self.assertEqual(puzzlebank.main(args), 0)
        with open(out) as fh:
            self.assertEqual(fh.read(), "".join(bankfile.encode(r) + "\n" for r in self.records))
        self.assertEqual(puzzlebank.main(["validate", out, "--minimum", "1"]), 0)
        self.assertEqual(puzzlebank.main(["validate", out, "--minimum", "1", "--lists", self.paths["dict"]]), 0)
        self.assertEqual(puzzlebank.main(["report", out, "--lists", self.paths["dict"], "--frequencies",
                                          self.paths["frequencies"], "--sample", "3"]), 0)
        # Fewer puzzles than five years' worth: the committed bank's check fails.
        self.assertEqual(puzzlebank.main(["validate", out]), 1)
        self.assertEqual(puzzlebank.main(["generate", "--out", out] + self.inputs()), 1)
        missing = os.path.join(self.root, "nothing")
        self.assertEqual(puzzlebank.main(["generate", "--out", out, "--minimum", "1"] + self.inputs()
                                         + ["--gcide", missing]), 2)
        self.assertEqual(puzzlebank.main(["validate", missing]), 1)
        # A bank that drops a word of the lists fails the check with the lists.
        with open(out) as fh:
            lines = fh.read().splitlines()
        cut = [json.loads(l) for l in lines]
        for r in cut:
            if r["s1"] == "ANGLERS":
                del r["s2"], r["d2"]
        bankfile.write(out, cut)
        self.assertEqual(puzzlebank.main(["validate", out, "--minimum", "1", "--lists", self.paths["dict"]]), 1)


if __name__ == "__main__":
    unittest.main()
