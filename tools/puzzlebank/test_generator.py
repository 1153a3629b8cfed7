"""The generator end to end on a small WordNet and SCOWL written in WordNet's own file
formats: which sets become puzzles and what their lines say."""

import contextlib
import io
import os
import shutil
import tempfile
import unittest
from collections import defaultdict

import bankfile
import builder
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
    wn.add("v", ["balance"], "bring into balance or equilibrium", frames=[2, 8])
    wn.add("v", ["forgive"], "stop blaming or grant forgiveness", frames=[9])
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
    # CABBAGE is mainly a noun: its plain noun sense beats its one verb sense, first or not.
    wn.add("n", ["cabbage"], "any of various types of cabbage")
    wn.add("n", ["cabbage"], "leaves eaten as a cooked vegetable")
    wn.add("v", ["cabbage", "pilfer"], "make off with belongings of others", frames=[8])
    # DEVICES is a lemma of its own, but only for an idiom: the plural of DEVICE defines it.
    wn.add("n", ["device"], "an instrumentality invented for a particular purpose")
    wn.count("device", "n", 0, 0, 5)
    wn.add("n", ["devices"], "an inclination or desire; used in the plural in `left to your own devices'")
    wn.write(directory)


WORDS = {
    "anglers": 35, "regnals": 95, "abandon": 20, "wriggle": 35, "balance": 10, "forgave": 35,
    "mercury": 35, "stained": 35, "sainted": 35, "greaser": 50, "bastard": 35, "forever": 10,
    "devices": 20, "mollify": 35, "eagerly": 20, "audible": 20, "cabbage": 20,
}
# Levels of words that are no seven-letter puzzle words but may appear in hints.
HINT_WORDS = {"quicksilver": 35, "forsake": 20, "evermore": 35, "fisherman": 20, "gentle": 20, "pacify": 35}


class GeneratorTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="puzzlebank-test-")
        cls.wn_dir = os.path.join(cls.root, "wordnet")
        cls.scowl_dir = os.path.join(cls.root, "scowl")
        os.makedirs(cls.wn_dir)
        os.makedirs(cls.scowl_dir)
        make_lexicon(cls.wn_dir)
        by_level = defaultdict(list)
        for word, level in list(WORDS.items()) + list(HINT_WORDS.items()):
            by_level[level].append(word)
        for level, words in by_level.items():
            with open(os.path.join(cls.scowl_dir, "english-words.%d" % level), "w") as fh:
                fh.write("\n".join(sorted(words)) + "\n")
        cls.dict_path = os.path.join(cls.root, "words")
        with open(cls.dict_path, "w") as fh:
            # Capitalised, possessive and short entries are not puzzle words.
            fh.write("\n".join(sorted(WORDS) + ["Mercury", "angler's", "angler", "Bristol"]) + "\n")
        cls.wn = wordnet.load(cls.wn_dir)
        cls.levels = wordlists.load_levels(cls.scowl_dir)
        cls.words = wordlists.load_dictionary(cls.dict_path, 7)
        cls.stats = defaultdict(int)
        cls.records = builder.build_bank(cls.wn, cls.words, cls.levels, seed=7, stats=cls.stats)
        cls.by_answer = {r["s1"]: r for r in cls.records}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def test_every_line_follows_the_rules(self):
        for r in self.records:
            self.assertEqual(bankfile.check_record(r), [], r)
        self.assertEqual(bankfile.validate_lines([bankfile.encode(r) for r in self.records], minimum=1), [])

    def test_which_sets_become_puzzles(self):
        self.assertEqual(sorted(self.by_answer),
                         ["ABANDON", "ANGLERS", "AUDIBLE", "BALANCE", "CABBAGE", "DEVICES", "EAGERLY",
                          "FOREVER", "FORGAVE", "MERCURY", "MOLLIFY", "WRIGGLE"])
        # GREASER's slur and BASTARD's blocklist entry drop their sets;
        # SAINTED is common and undefined, so STAINED goes too.
        self.assertEqual(self.stats["blocked sets"], 2)
        self.assertEqual(self.stats["sets with an undefined common word"], 1)

    def test_rare_undefined_word_is_no_answer(self):
        anglers = self.by_answer["ANGLERS"]
        self.assertNotIn("s2", anglers)  # REGNALS is rare and undefined
        # ... but still a word, so the scramble must not show it either.
        candidates = builder.collect_candidates(self.wn, self.words, self.levels, defaultdict(int))
        by_key = {c.key: c for c in candidates}
        self.assertEqual(by_key["aeglnrs"].spellings, ["anglers", "regnals"])
        self.assertEqual(anglers["d1"], "(NOUN) SOMEONE WHO FISHES WITH A HOOK AND LINE")
        self.assertEqual(anglers["hint"], "PLURAL NOUN: SOMEONE WHO FISHES WITH A HOOK AND LINE")

    def test_word_classes_from_frames(self):
        self.assertTrue(self.by_answer["ABANDON"]["d1"].startswith("(VERB-TRANSITIVE) "))
        self.assertTrue(self.by_answer["WRIGGLE"]["d1"].startswith("(VERB-INTRANSITIVE) "))
        self.assertTrue(self.by_answer["FORGAVE"]["d1"].startswith("(VERB-TRANSITIVE) "))
        self.assertTrue(self.by_answer["FOREVER"]["d1"].startswith("(ADVERB) "))
        self.assertEqual(self.by_answer["AUDIBLE"]["d1"], "(ADJECTIVE) HEARD OR PERCEPTIBLE BY THE EAR")
        self.assertEqual(self.by_answer["CABBAGE"]["d1"], "(NOUN) LEAVES EATEN AS A COOKED VEGETABLE")

    def test_definitions_and_hints(self):
        # The answer inside its own gloss is blanked.
        self.assertEqual(self.by_answer["BALANCE"]["d1"], "(VERB) BRING INTO ... OR EQUILIBRIUM")
        # A proper-noun sense is never used.
        self.assertEqual(self.by_answer["MERCURY"]["d1"], "(NOUN) A HEAVY SILVERY TOXIC METALLIC ELEMENT")
        self.assertEqual(self.by_answer["MERCURY"]["hint"], "ANOTHER WORD FOR QUICKSILVER")
        self.assertEqual(self.by_answer["ABANDON"]["hint"], "ANOTHER WORD FOR FORSAKE")
        self.assertEqual(self.by_answer["MOLLIFY"]["hint"], "ANOTHER WORD FOR PACIFY")
        self.assertEqual(self.by_answer["EAGERLY"]["hint"],
                         "ADVERB FROM A WORD MEANING: HAVING OR SHOWING KEEN INTEREST")
        # "ANOTHER WORD FOR EVERMORE" would read FOREVER across its blank.
        self.assertEqual(self.by_answer["FOREVER"]["hint"], "FOR A LIMITLESS TIME")
        self.assertEqual(self.by_answer["FORGAVE"]["hint"], "VERB, PAST FORM: STOP BLAMING OR GRANT ...")
        self.assertEqual(self.by_answer["DEVICES"]["d1"],
                         "(NOUN) AN INSTRUMENTALITY INVENTED FOR A PARTICULAR PURPOSE")

    def test_same_seed_same_bytes(self):
        again = builder.build_bank(self.wn, self.words, self.levels, seed=7)
        self.assertEqual([bankfile.encode(r) for r in again], [bankfile.encode(r) for r in self.records])
        other = builder.build_bank(self.wn, self.words, self.levels, seed=8)
        self.assertEqual(sorted(r["s1"] for r in other), sorted(self.by_answer))

    def test_cli_generate_and_validate(self):
        with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
            self.check_cli()

    def check_cli(self):
        out = os.path.join(self.root, "bank.jsonl")
        args = ["generate", "--out", out, "--wordnet", self.wn_dir, "--dict", self.dict_path,
                "--scowl", self.scowl_dir, "--minimum", "1", "--seed", "7"]
        self.assertEqual(puzzlebank.main(args), 0)
        with open(out) as fh:
            self.assertEqual(fh.read(), "".join(bankfile.encode(r) + "\n" for r in self.records))
        self.assertEqual(puzzlebank.main(["validate", out, "--minimum", "1"]), 0)
        # Fewer puzzles than five years' worth: the committed bank's check fails.
        self.assertEqual(puzzlebank.main(["validate", out]), 1)
        self.assertEqual(puzzlebank.main(["generate", "--out", out, "--wordnet", self.wn_dir, "--dict",
                                          self.dict_path, "--scowl", self.scowl_dir]), 1)
        missing = os.path.join(self.root, "nothing")
        self.assertEqual(puzzlebank.main(["generate", "--out", out, "--wordnet", missing]), 2)
        self.assertEqual(puzzlebank.main(["validate", missing]), 1)


if __name__ == "__main__":
    unittest.main()
