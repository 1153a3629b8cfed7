"""A small seeded generator (SplitMix64) so that the bank's bytes depend only on the seed,
not on the Python version's random module."""

MASK = (1 << 64) - 1


class SplitMix64:
    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def below(self, n):
        """Uniform integer in [0, n), without modulo bias."""
        if n <= 0:
            raise ValueError("n must be positive")
        limit = (1 << 64) - ((1 << 64) % n)
        while True:
            x = self.next()
            if x < limit:
                return x % n

    def shuffle(self, items):
        """Fisher-Yates, in place."""
        for i in range(len(items) - 1, 0, -1):
            j = self.below(i + 1)
            items[i], items[j] = items[j], items[i]


def seed_for(text, base_seed):
    """A per-item seed from a text (FNV-1a), so one item's scramble does not depend on the
    others."""
    h = 0xCBF29CE484222325 ^ (base_seed & MASK)
    for byte in text.encode("ascii"):
        h ^= byte
        h = (h * 0x100000001B3) & MASK
    return h
