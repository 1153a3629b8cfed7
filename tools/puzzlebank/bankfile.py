"""The bank file: one compact JSON object per line, ASCII only, fields in a fixed order; and
the checks every line of a committed bank must pass."""

import json
import re

import blocklist
import family
import textrules

ANSWER = re.compile(r"^[A-Z]{7}$")
DIFFICULTIES = ("EASY", "MEDIUM", "HARD")
FIELD_ORDER = ["anagram"] + [f for n in range(1, 7) for f in ("s%d" % n, "d%d" % n)] + ["hint", "difficulty"]
MINIMUM_PUZZLES = 1826
SPACING_DAYS = 180
MAX_SAME_KIND = 2
KIND_PREFIX = "A KIND OF "
# The form a hint names, and the class the day's definition must then have.
FORM_CLASSES = (("PLURAL NOUN: ", "NOUN"), ("VERB, ", "VERB"), ("COMPARATIVE ADJECTIVE: ", "ADJECTIVE"),
                ("SUPERLATIVE ADJECTIVE: ", "ADJECTIVE"))


def encode(record):
    return json.dumps(record, ensure_ascii=True, separators=(",", ":"))


def write(path, records):
    with open(path, "w", encoding="ascii", newline="\n") as fh:
        for record in records:
            fh.write(encode(record) + "\n")


def check_record(record):
    """List of problems with one decoded line (empty when it is valid)."""
    problems = []
    if not isinstance(record, dict):
        return ["not a JSON object"]
    keys = list(record.keys())
    unknown = [k for k in keys if k not in FIELD_ORDER]
    if unknown:
        problems.append("unknown fields " + ",".join(unknown))
    if [k for k in FIELD_ORDER if k in record] != keys:
        problems.append("fields out of order")
    for k, v in record.items():
        if not isinstance(v, str):
            problems.append(k + " is not a text")
    if problems:
        return problems

    answers = []
    for n in range(1, 7):
        s, d = record.get("s%d" % n), record.get("d%d" % n)
        if s is None and d is None:
            # Answers are numbered without gaps.
            if any(("s%d" % m) in record or ("d%d" % m) in record for m in range(n + 1, 7)):
                problems.append("gap before s%d" % (n + 1))
            break
        if s is None or d is None:
            problems.append("s%d and d%d must come together" % (n, n))
            continue
        if not ANSWER.match(s):
            problems.append("s%d is not seven letters A-Z" % n)
        answers.append(s)
    if not answers:
        problems.append("no answer")
        return problems
    if len(set(answers)) != len(answers):
        problems.append("repeated answer")

    anagram = record.get("anagram", "")
    if not ANSWER.match(anagram):
        problems.append("anagram is not seven letters A-Z")
    letters = sorted(anagram)
    for a in answers:
        if sorted(a) != letters:
            problems.append(a + " is not made of the anagram's letters")
        if a == anagram or a[::-1] == anagram:
            problems.append("the anagram reads as " + a)

    for n, a in enumerate(answers, start=1):
        d = record["d%d" % n]
        cls = d[1 : d.find(")")] if d.startswith("(") and ")" in d else None
        if cls not in textrules.CLASSES:
            problems.append("d%d does not start with a known class" % n)
        if textrules.contains_answer(d, answers):
            problems.append("d%d contains an answer" % n)
        if any(ch not in textrules.ALLOWED for ch in d):
            problems.append("d%d has characters the fonts lack" % n)
        if len(d) <= len(cls or "") + 3:
            problems.append("d%d is empty" % n)

    hint = record.get("hint")
    if not hint:
        problems.append("no hint")
    else:
        if textrules.contains_answer(hint, answers):
            problems.append("the hint contains an answer")
        elif textrules.gives_away(hint, answers):
            problems.append("the hint gives an answer away")
        if textrules.BLANK in hint:
            problems.append("the hint holds a blank")
        if any(ch not in textrules.ALLOWED for ch in hint):
            problems.append("the hint has characters the fonts lack")
    form = next((cls for start, cls in FORM_CLASSES if isinstance(hint, str) and hint.startswith(start)), None)
    if form and not record["d1"].startswith("(" + form):
        problems.append("the hint names a form of another class than d1")
    if family.is_family_word(answers[0]):
        problems.append("s1 is on the family list")
    for field in ["d%d" % n for n in range(1, len(answers) + 1)] + ["hint"]:
        if isinstance(record.get(field), str) and family.family_words_in(record[field]):
            problems.append(field + " holds a family-list word")
    # The answers and the scramble on screen are whole words to the block list, stems included.
    for field in ["anagram"] + ["s%d" % n for n in range(1, len(answers) + 1)]:
        if isinstance(record.get(field), str) and blocklist.is_blocked(record[field]):
            problems.append(field + " is blocked")
    for field in ["d%d" % n for n in range(1, len(answers) + 1)] + ["hint"]:
        if isinstance(record.get(field), str) and blocklist.blocked_words_in(record[field]):
            problems.append(field + " holds a blocked word")
    if record.get("difficulty") not in DIFFICULTIES:
        problems.append("difficulty is not one of " + ", ".join(DIFFICULTIES))
    return problems


def validate_lines(lines, minimum=MINIMUM_PUZZLES):
    """Problems of a whole bank given as lines of text; empty when it is valid."""
    problems = []
    seen = {}
    count = 0
    records = []
    for number, line in enumerate(lines, start=1):
        line = line.rstrip("\n")
        if not line.strip():
            problems.append("line %d: empty" % number)
            continue
        if any(ord(ch) > 126 or ord(ch) < 32 for ch in line):
            problems.append("line %d: not printable ASCII" % number)
        try:
            record = json.loads(line)
        except ValueError as e:
            problems.append("line %d: not JSON (%s)" % (number, e))
            continue
        count += 1
        own = check_record(record)
        for p in own:
            problems.append("line %d: %s" % (number, p))
        if not own:
            records.append((number, record))
        if isinstance(record, dict) and isinstance(record.get("anagram"), str):
            key = "".join(sorted(record["anagram"]))
            if key in seen:
                problems.append("line %d: same letters as line %d" % (number, seen[key]))
            else:
                seen[key] = number
            if encode(record) != line:
                problems.append("line %d: not in the compact form" % number)
    if count < minimum:
        problems.append("%d puzzles, fewer than %d" % (count, minimum))
    problems += bank_problems(records)
    return problems


def bare_kind(hint):
    """X of a hint "A KIND OF X" where X is one word, else None."""
    if hint.startswith(KIND_PREFIX) and " " not in hint[len(KIND_PREFIX):]:
        return hint[len(KIND_PREFIX):]
    return None


def spacing_keys(record):
    """What two days within SPACING_DAYS may not share: the day's word's stems (FLASHES and
    FLASHED), the hint text and the definition texts."""
    keys = {("word", s) for s in textrules.suffix_stems(record["s1"])}
    keys.add(("hint", record["hint"]))
    keys |= {("definition", record[f]) for f in ("d%d" % n for n in range(1, 7)) if f in record}
    return keys


def bank_problems(records):
    """The rules between lines: repeats too close in the day order, and bare A KIND OF hints
    shared by too many days. `records` are (line number, record) of the valid lines."""
    problems = []
    kinds = {}
    last = {}
    for day, (number, record) in enumerate(records):
        kind = bare_kind(record["hint"])
        if kind is not None:
            kinds.setdefault(kind, []).append(number)
        for key in sorted(spacing_keys(record)):
            if key in last and day - last[key][0] < SPACING_DAYS:
                problems.append("line %d: same %s as line %d, %d days before" % (
                    number, key[0], last[key][1], day - last[key][0]))
            last[key] = (day, number)
    for kind, numbers in sorted(kinds.items()):
        if len(numbers) > MAX_SAME_KIND:
            problems.append("lines %s: the same hint %s%s" % (",".join(map(str, numbers)), KIND_PREFIX, kind))
    return problems


def answer_problems(records, words):
    """Lines whose answers are not exactly the seven-letter words of `words` (the word lists)
    with their letters, or that would need more than six."""
    by_letters = {}
    for w in words:
        if len(w) == 7:
            by_letters.setdefault("".join(sorted(w.upper())), set()).add(w.upper())
    problems = []
    for number, record in records:
        answers = {record[f] for f in ("s%d" % n for n in range(1, 7)) if f in record}
        expected = by_letters.get("".join(sorted(record["anagram"])), set())
        for word in sorted(expected - answers):
            problems.append("line %d: %s is a word of the lists but no answer" % (number, word))
    return problems


def validate_file(path, minimum=MINIMUM_PUZZLES):
    try:
        with open(path, encoding="ascii", newline="") as fh:
            text = fh.read()
    except (OSError, UnicodeDecodeError) as e:
        return ["cannot read %s: %s" % (path, e)]
    if text and not text.endswith("\n"):
        return ["the last line has no line end"]
    if "\r" in text:
        return ["carriage returns in the file"]
    return validate_lines(text.split("\n")[:-1] if text else [], minimum)
