"""Rules of the bank's text, scramble and file format (no WordNet needed)."""

import json
import unittest

import gzip
import os
import tempfile

import bankfile
import builder
import family
import gcide
import lexicon
import textrules
import wordlists
from rng import SplitMix64
from scramble import longest_shared_run, scramble


def record(**fields):
    base = {"anagram": "GLNARES", "s1": "ANGLERS", "d1": "(NOUN) SOMEONE WHO FISHES", "hint": "FISHERMEN",
            "difficulty": "EASY"}
    base.update(fields)
    order = [k for k in bankfile.FIELD_ORDER if k in base]
    order += [k for k in base if k not in bankfile.FIELD_ORDER]
    return {k: base[k] for k in order if base[k] is not None}


class TextRulesTest(unittest.TestCase):
    def test_definition_part_drops_examples(self):
        cases = [
            ('someone who fishes with a hook and line; "the angler\'s rod"',
             "someone who fishes with a hook and line"),
            ("remove; take away; \"extract a tooth\"; \"pull it\"", "remove; take away"),
            ("plain gloss", "plain gloss"),
        ]
        for gloss, expected in cases:
            self.assertEqual(textrules.definition_part(gloss), expected)

    def test_display_text_is_drawable(self):
        cases = [
            ("`hemato-' is a combining form", "'HEMATO-' IS A COMBINING FORM"),
            ("costs $5 [approx] {or} more*", "COSTS 5 APPROX OR MORE"),
            ("a | b ~ c", "A B C"),
        ]
        for text, expected in cases:
            shown = textrules.to_display(text)
            self.assertEqual(shown, expected)
            self.assertTrue(all(ch in textrules.ALLOWED for ch in shown))

    def test_blank_words_hides_every_form(self):
        text = textrules.blank_words("AN ANGLER'S ROD; ANGLERS FISH", ["ANGLER"])
        self.assertEqual(text, "AN ...'S ROD; ... FISH")

    def test_contains_answer_sees_through_spacing(self):
        self.assertTrue(textrules.contains_answer("ANOTHER WORD FOR EVERMORE", ["FOREVER"]))
        self.assertTrue(textrules.contains_answer("WITH ANGLERS", ["ANGLERS"]))
        self.assertFalse(textrules.contains_answer("SOMEONE WHO FISHES", ["ANGLERS"]))

    def test_gives_away_catches_stems(self):
        cases = [
            ("AN ARTIST WHO PAINTS", ["PAINTER"], [], True),  # PAINT... shares five letters
            ("NOT HAVING BEEN MOVED", ["UNMOVED"], [], True),  # a word inside the answer
            ("A PERSON WHO OPERATES A FARM", ["FARMERS"], ["farmer"], True),
            ("A KIND OF FISHER", ["ANGLERS"], ["angler"], False),
            ("THE ACT OF RESTING", ["RESPECT"], [], False),
            ("NEXT TO WHERE YOU SLEEP", ["BEDSIDE"], [], False),
            ("THE SPACE BY A BED", ["BEDSIDE"], [], True),  # BED starts it
            ("SPACE BY THE SIDE OF A BED", ["BEDSIDE"], [], True),  # SIDE is part of it
            ("A BED ON ONE SID", ["BEDSID"], [], True),  # two words spell it
            ("A KIND OF BOW", ["RAINBOW"], [], True),
            ("THE ACT OF CARING", ["THERAPY"], [], False),
            ("VERB, -ING FORM: BE AWARE OF A FACT", ["KNOWING"], ["know"], False),
            # Relatives by a suffix share four leading letters.
            ("THE OPPOSITE OF HOPELESS", ["HOPEFUL"], ["hopeful"], True),
            ("IN AN INSECURELY SHAKY MANNER", ["SHAKILY"], ["shakily"], True),
            ("A PERSON WHO MAKES PLANS", ["PLANNER"], ["planner"], True),
            ("ONE WHO DRAWS UP SCHEMES", ["PLANNER"], ["planner"], False),
            # A word ending as a compound answer does gives its second half away.
            ("ANOTHER WORD FOR OVERCOAT", ["TOPCOAT"], [], True),
            ("THE OPPOSITE OF INSIDE", ["OUTSIDE"], [], True),
            ("VERB, PAST FORM: BE ORIENTED", ["FRONTED"], [], False),  # FRONT is too short to split
            ("A FORMATION OF ROCKS", ["STATION"], [], False),  # -TION is a common ending
        ]
        for text, answers, stems, expected in cases:
            self.assertEqual(textrules.gives_away(text, answers, stems), expected, text)

    def test_short_stems_are_blanked_only_as_whole_words(self):
        self.assertEqual(textrules.blank_exact("CUT A THREAD WITH A TAP; TAPE", ["TAP"]),
                         "CUT A THREAD WITH A ...; TAPE")
        self.assertTrue(textrules.gives_away("WITH A TAP", ["TAPPING"], ["tap"]))
        self.assertFalse(textrules.gives_away("WITH A TAPE", ["TAPPING"], ["tap"]))

    def test_false_bases_are_refused(self):
        spellings = {"stripped", "hopping", "hoped"}
        cases = [
            ("striped", "strip", True),  # STRIP's form is STRIPPED
            ("striped", "stripe", False),
            ("hoping", "hop", True),
            ("needing", "need", False),  # no single vowel before the last consonant
            ("showing", "show", False),  # W is never doubled
            ("hoped", "hope", False),
        ]
        for word, base, expected in cases:
            self.assertEqual(lexicon.misread_base(word, base, spellings), expected, (word, base))

    def test_shorten_keeps_first_clause_of_long_gloss(self):
        long = ("A NEW TRIAL IN WHICH ISSUES ALREADY LITIGATED ARE REEXAMINED BY THE SAME COURT; "
                "OCCURS WHEN THE INITIAL TRIAL IS FOUND TO HAVE BEEN IMPROPER")
        self.assertEqual(textrules.shorten(long),
                         "A NEW TRIAL IN WHICH ISSUES ALREADY LITIGATED ARE REEXAMINED BY THE SAME COURT")
        self.assertEqual(textrules.shorten("SHORT; GLOSS"), "SHORT; GLOSS")

    def test_usage_note_is_dropped(self):
        self.assertEqual(textrules.strip_usage_note("used of animals; provided with protective covering"),
                         "provided with protective covering")
        self.assertEqual(textrules.strip_usage_note("informal terms; strikingly unconventional"),
                         "strikingly unconventional")
        self.assertEqual(textrules.strip_usage_note("informal terms for money"), "informal terms for money")


class ScrambleTest(unittest.TestCase):
    def test_splitmix64_reference_value(self):
        # First output of SplitMix64 seeded with 0 (published reference value).
        self.assertEqual(SplitMix64(0).next(), 0xE220A8397B1DCDAF)

    def test_scramble_hides_answers_and_is_repeatable(self):
        for answers in (["ANGLERS"], ["STUMBLE", "TUMBLES"], ["PARSING", "SPARING", "RASPING", "PARINGS"]):
            letters = "".join(sorted(answers[0]))
            for seed in range(50):
                shown = scramble(letters, answers, seed)
                self.assertEqual(sorted(shown), sorted(letters))
                for a in answers:
                    self.assertNotEqual(shown, a)
                    self.assertNotEqual(shown, a[::-1])
                self.assertLessEqual(longest_shared_run(shown, answers), 3)
                self.assertEqual(shown, scramble(letters, answers, seed))

    def test_scramble_refuses_letters_that_cannot_hide(self):
        with self.assertRaises(ValueError):
            scramble("AAAAAAA", ["AAAAAAA"], 1)

    def test_scramble_never_reads_as_a_blocked_stem(self):
        for seed in range(200):
            self.assertNotIn("NIGG", scramble("ONGOING", ["ONGOING"], seed))

    def test_longest_shared_run(self):
        self.assertEqual(longest_shared_run("ANGLERS", ["ANGLERS"]), 7)
        self.assertEqual(longest_shared_run("SRELGNA", ["ANGLERS"]), 7)  # reversed
        self.assertEqual(longest_shared_run("GLNARES", ["ANGLERS"]), 2)


class BankFileTest(unittest.TestCase):
    def test_valid_record(self):
        self.assertEqual(bankfile.check_record(record()), [])
        two = record(s2="LARGENS", d2="(VERB-TRANSITIVE) MAKES LARGER")
        self.assertEqual(bankfile.check_record(two), [])

    def test_invalid_records(self):
        cases = [
            (record(anagram="ANGLERS"), "reads as"),
            (record(anagram="GLNAREX"), "not made of"),
            (record(s1="ANGLER"), "seven letters"),
            (record(d1="SOMEONE WHO FISHES"), "known class"),
            (record(d1="(NOUN) A GROUP OF ANGLERS"), "d1 contains an answer"),
            (record(d1="(PRONOUNS) SOMEONE"), "known class"),
            (record(hint="IN AN ... MANNER"), "hint holds a blank"),
            (record(hint="VERB, -S FORM: PEOPLE WHO FISH"), "form of another class"),
            (record(s1="TOPLESS", anagram="SPLOTES", d1="(ADJECTIVE) WEARING NOTHING ON TOP"), "s1 is on the family list"),
            (record(hint="A FORM OF TORTURE"), "hint holds a family-list word"),
            (record(d1="(NOUN) SOMEONE WHO IS AN IDIOT"), "d1 holds a family-list word"),
            (record(d1="(NOUN) FISH_ER"), "fonts lack"),
            (record(hint="ONE OF THE ANGLERS"), "hint contains"),
            (record(hint="PEOPLE WHO ANGLE"), "gives an answer away"),
            (record(hint="A | B"), "fonts lack"),
            (record(hint=""), "no hint"),
            (record(difficulty="AVERAGE"), "difficulty"),
            (record(s3="LARGENS", d3="(NOUN) X"), "gap"),
            (record(s2="LARGENS"), "together"),
            (record(extra="1"), "unknown fields"),
            ({"s1": "ANGLERS", "anagram": "GLNARES", "d1": "(NOUN) X", "hint": "H", "difficulty": "EASY"},
             "order"),
            (record(hint="NOT A CHINK OF LIGHT"), "hint holds a blocked word"),
            (record(d1="(NOUN) SOME BASTARDS"), "d1 holds a blocked word"),
        ]
        for rec, expected in cases:
            problems = bankfile.check_record(rec)
            self.assertTrue(any(expected in p for p in problems), "%s: %s" % (expected, problems))

    def test_running_text_is_not_searched_for_stems(self):
        self.assertEqual(bankfile.check_record(record(hint="FISH OF SALTWATER")), [])

    def test_whole_bank(self):
        lines = [bankfile.encode(record())]
        self.assertEqual(bankfile.validate_lines(lines, minimum=1), [])
        self.assertIn("fewer than", bankfile.validate_lines(lines, minimum=2)[0])
        again = bankfile.encode(record(anagram="SELGNAR"))
        self.assertTrue(any("same letters" in p for p in bankfile.validate_lines(lines + [again], minimum=1)))
        spaced = json.dumps(record())
        self.assertTrue(any("compact" in p for p in bankfile.validate_lines([spaced], minimum=1)))
        self.assertTrue(any("not JSON" in p for p in bankfile.validate_lines(["{oops"], minimum=0)))


def filler_word(n):
    """A distinct seven-letter word of consonants that no suffix rule touches."""
    letters = "BCFHJKMPQVWXZ"
    word = ""
    for _ in range(6):
        word += letters[n % 13]
        n //= 13
    return "Q" + word


def day(hint, s1="ANGLERS", d1="(NOUN) SOMEONE WHO FISHES"):
    letters = sorted(s1)
    return record(anagram="".join(letters[1:] + letters[:1]), s1=s1, d1=d1, hint=hint)


class BankOrderTest(unittest.TestCase):
    def test_repeats_too_close(self):
        fillers = [day("HINT %d" % n, filler_word(n), "(NOUN) DEFINITION %d" % n) for n in range(200)]
        cases = [
            (day("A FISHERMAN"), day("A FISHERMAN", d1="(NOUN) OTHER"), "same hint"),
            (day("ONE"), day("TWO"), "same definition"),
            (day("ONE", s1="FLASHES", d1="(VERB) A"), day("TWO", s1="FLASHED", d1="(VERB) B"), "same word"),
        ]
        for first, second, expected in cases:
            close = [(1, first)] + [(n + 2, r) for n, r in enumerate(fillers[:10])] + [(12, second)]
            problems = bankfile.bank_problems(close)
            self.assertTrue(any(expected in p and "line 12" in p for p in problems), (expected, problems))
            far = [(1, first)] + [(n + 2, r) for n, r in enumerate(fillers[:179])] + [(181, second)]
            self.assertEqual(bankfile.bank_problems(far), [], expected)

    def test_bare_kind_shared_by_three_days(self):
        # Two days may share it (far enough apart), a third may not; two words are not bare.
        self.assertEqual(bankfile.bare_kind("A KIND OF TREE"), "TREE")
        self.assertIsNone(bankfile.bare_kind("A KIND OF FRUIT TREE"))
        fillers = [(n, day("H%d" % n, filler_word(n), "(NOUN) F%d" % n)) for n in range(400)]
        bank = [(1, day("A KIND OF TREE", d1="(NOUN) A"))] + fillers[:180] + [(2, day("A KIND OF TREE", d1="(NOUN) B"))]
        self.assertEqual(bankfile.bank_problems(bank), [])
        bank += fillers[180:365] + [(3, day("A KIND OF TREE", d1="(NOUN) C"))]
        self.assertTrue(any("A KIND OF TREE" in p for p in bankfile.bank_problems(bank)))

    def test_space_days_keeps_repeats_apart(self):
        items = ["A", "A", "B", "C", "A", "D"] + ["X%d" % n for n in range(8)]
        ordered, left = builder.space_days(items, lambda i: {i}, gap=3)
        self.assertEqual(sorted(ordered + left), sorted(items))
        for n, item in enumerate(ordered):
            self.assertNotIn(item, ordered[max(0, n - 2):n])
        # Nothing can space three A within three days of five items: what cannot fit is left out.
        ordered, left = builder.space_days(["A", "A", "A", "B"], lambda i: {i}, gap=3)
        self.assertEqual((ordered, left), (["A", "B"], ["A", "A"]))

    def test_suffix_stems_join_forms_of_a_lemma(self):
        cases = [("FLASHES", "FLASHED", True), ("PLANNED", "PLANNER", True), ("CARRIED", "CARRIES", True),
                 ("CONTEST", "CONTENT", False), ("PARTIES", "PARTING", False),
                 ("HORIZON", "HORIZONS", True)]
        for a, b, related in cases:
            self.assertEqual(bool(textrules.suffix_stems(a) & textrules.suffix_stems(b)), related, (a, b))


class Member:
    def __init__(self, word, frequency, inflection=""):
        self.word, self.frequency, self.inflection = word, frequency, inflection


class Candidate:
    def __init__(self, *members):
        self.members = list(members)
        self.primary = members[0]


class DifficultyTest(unittest.TestCase):
    def test_score_follows_frequency_and_answers(self):
        common, rare = Candidate(Member("popcorn", 800)), Candidate(Member("numbest", 2))
        self.assertLess(builder.difficulty_score(common), builder.difficulty_score(rare))
        # A second answer, however rare the day's word, helps as much as its own frequency says.
        pair = Candidate(Member("salient", 30), Member("entails", 300))
        self.assertLess(builder.difficulty_score(pair), builder.difficulty_score(Candidate(Member("salient", 30))))

    def test_ending_bonus_only_for_real_inflections(self):
        nervous = Candidate(Member("nervous", 100))
        grapes = Candidate(Member("grapes", 100, "PLURAL"))
        plain = Candidate(Member("grapple", 100))
        self.assertEqual(builder.difficulty_score(nervous), builder.difficulty_score(plain))
        self.assertLess(builder.difficulty_score(grapes), builder.difficulty_score(plain))


class Sense:
    def __init__(self, count, hidden=False):
        self.count, self.hidden = count, hidden


class SenseTest(unittest.TestCase):
    def test_usable_senses_need_a_quarter_of_the_main_count(self):
        main, fair, stranger, hidden = Sense(40), Sense(10), Sense(9), Sense(12, hidden=True)
        self.assertEqual(lexicon.usable([stranger, main, fair, hidden]), [main, fair])
        # A refused main sense hands its place to no stranger sense.
        self.assertEqual(lexicon.usable([Sense(40, hidden=True), Sense(2)]), [])
        unused = [Sense(0), Sense(0)]
        self.assertEqual(lexicon.usable(unused), unused)


class WordListTest(unittest.TestCase):
    def test_fold(self):
        cases = [("crèche", "creche"), ("ingénue", "ingenue"), ("encyclopædia", "encyclopaedia"),
                 ("angler", "angler"), ("Bartók", None), ("angler's", None), ("", None), ("co-op", None)]
        for word, expected in cases:
            self.assertEqual(wordlists.fold(word), expected, word)

    def test_levels_from_every_list(self):
        with tempfile.TemporaryDirectory() as root:
            for name, words in (("english-words.35", "sceptre\ncolor\n"), ("british-words.20", "colour\n"),
                                ("variant_1-words.50", "crèche\nsceptre\n"), ("README", "x\n"),
                                ("canadian-upper.10", "Ottawa\n")):
                with open(os.path.join(root, name), "w", encoding="utf-8") as fh:
                    fh.write(words)
            levels = wordlists.load_levels(root)
        self.assertEqual(levels, {"sceptre": 35, "color": 35, "colour": 20, "creche": 50})


class FamilyTest(unittest.TestCase):
    def test_family_words(self):
        for word in ("TOPLESS", "idiotic", "suicide", "urinate", "cripple", "kidnaps", "cadaver"):
            self.assertTrue(family.is_family_word(word), word)
        for word in ("executive", "psychology", "throttle", "mongolia", "feather"):
            self.assertFalse(family.is_family_word(word), word)
        self.assertEqual(family.family_words_in("EXTREME MENTAL RETARDATION; A HALF-WIT"), ["RETARDATION"])


ENTRIES = [
    ('Crouton \\Crou`ton"\\ (kr??`t?n"), n. [F. cro?ton, fr. cro?te a\n   crust.] (Cookery)\n   Bread cut in '
     'various forms, and fried lightly in butter or\n   oil, to garnish hashes, etc.\n   [1913 Webster]\n',
     "crouton", ("NOUN", "Bread cut in various forms, and fried lightly in butter or oil, to garnish hashes, etc",
                 False, True)),
    ('Click \\Click\\ (kl[i^]k), v. i. [imp. & p. p. {Clicked}\n   (kl[i^]kt); p. pr. & vb. n. {Clicking}.] '
     '[Prob. an\n   onomatopoetic word.]\n   To make a slight, sharp noise; to tick.\n   [1913 Webster]\n',
     "clicking", ("VERB", "To make a slight, sharp noise; to tick", True, False)),
    ('Spit \\Spit\\, v. t. [imp. & p. p. {Spitted}.]\n   1. To thrust a spit through.\n   [1913 Webster]\n'
     '   2. To spade; to dig. [Prov. Eng.]\n', "spitted", ("VERB", "To thrust a spit through", True, False)),
    ('Ostlery \\Ost"ler*y\\, n.\n   See {Hostelry}. [Obs.]\n   [1913 Webster]\n', "ostlery", None),
    ('Exculpable \\Ex*cul"pa*ble\\\n   Capable of being exculpated.\n', "exculpable", None),
    ('Click \\Click\\, v. i. [imp. & p. p. {Clicked}.]\n   To tick.\n', "clicking", None),
]


class GcideTest(unittest.TestCase):
    def test_parse_entry(self):
        for text, word, expected in ENTRIES:
            entry = gcide.parse_entry(text, word)
            got = None if entry is None else (entry.cls, entry.text, entry.inflected, entry.label)
            self.assertEqual(got, expected, text[:30])

    def test_load_reads_the_index(self):
        with tempfile.TemporaryDirectory() as root:
            text = ENTRIES[0][0].encode("latin-1")
            with open(os.path.join(root, "gcide.index"), "w") as fh:
                fh.write("Crouton\tA\t%s\n" % (gcide.B64[len(text) // 64] + gcide.B64[len(text) % 64]))
            with gzip.open(os.path.join(root, "gcide.dict.dz"), "wb") as fh:
                fh.write(text)
            dictionary = gcide.load(root)
            self.assertEqual([e.cls for e in dictionary.entries("crouton")], ["NOUN"])
            self.assertEqual(dictionary.entries("croutons"), [])
        self.assertIsNone(gcide.load(os.path.join(root, "gone")))


if __name__ == "__main__":
    unittest.main()
