"""Rules of the bank's text, scramble and file format (no WordNet needed)."""

import json
import unittest

import bankfile
import lexicon
import textrules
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
            (record(d1="(PRONOUN) SOMEONE"), "known class"),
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


if __name__ == "__main__":
    unittest.main()
