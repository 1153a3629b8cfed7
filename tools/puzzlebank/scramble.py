"""The puzzle's shown letters: a seeded scramble in which no answer can be read, forwards or
backwards, and which shares as short a run of letters with any answer as we can find."""

import blocklist
from rng import SplitMix64

ATTEMPTS = 400
# A run of three letters in answer order is acceptable; shorter is better.
GOOD_ENOUGH = 2


def longest_shared_run(scrambled, answers):
    """Length of the longest run of letters that the scramble shares with an answer read
    forwards or backwards."""
    best = 0
    for answer in answers:
        for word in (answer, answer[::-1]):
            for i in range(len(scrambled)):
                for j in range(i + best + 1, len(scrambled) + 1):
                    if scrambled[i:j] in word:
                        best = j - i
                    else:
                        break
    return best


def scramble(letters, answers, seed):
    """Returns the scrambled letters. Raises ValueError when no order avoids every answer
    (only possible for words such as AAAAAAA)."""
    rng = SplitMix64(seed)
    tiles = list(letters)
    best = None
    best_run = None
    for _ in range(ATTEMPTS):
        rng.shuffle(tiles)
        candidate = "".join(tiles)
        if any(candidate == a or candidate == a[::-1] for a in answers):
            continue
        if blocklist.is_blocked(candidate):  # the shown letters must not read as a slur either
            continue
        run = longest_shared_run(candidate, answers)
        if best_run is None or run < best_run:
            best, best_run = candidate, run
            if run <= GOOD_ENOUGH:
                break
    if best is None:
        raise ValueError("no scramble avoids the answers of " + letters)
    return best
