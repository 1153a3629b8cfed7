"""Words the bank never uses: slurs, obscenities and words whose everyday meaning is one.

WordNet marks some senses itself (usage domains "ethnic slur", "obscenity", ...); this list
catches what it misses. A set with a blocked member is dropped whole, so the word is never
an answer and never a rejected guess either.
"""

import re

BLOCKED_WORDS = frozenset(
    """
    asshole assholes bastard bastards bitched bitches bitchen blowjob boobies buggers buggery
    chink chinks chinked chinker chinkers chinkier chinking chinky coolies crapped crapper cretins cumshot darkeys darkies dildoes faggots faggoty fagging farting
    fuckers fucking fuckups gringos gyppies gypping gypsies handjob honkeys honkies hooters
    jackoff jerkoff jigaboo kaffirs moronic mulatto negroes negroid niggard niggers pissers pissing
    pissoff queered queerer queerly rednecks redneck redskin retards schmuck shitted shitter
    spastic titties twatted wankers wanking wetback whoring whorish
    """.split()
)

# Stems that have no innocent seven-letter use.
BLOCKED_STEMS = re.compile(r"fuck|shit|cunt|nigg|twat|wank|jizz|slut|whore|bitch|porn|dildo")


def is_blocked(word):
    word = word.lower()
    return word in BLOCKED_WORDS or BLOCKED_STEMS.search(word) is not None


def blocked_words_in(text):
    """The listed words of a running text (a definition, a hint), in order. Stems are not looked
    for inside its words: SALTWATER is innocent."""
    return [w for w in re.findall(r"[A-Za-z]+", text) if w.lower() in BLOCKED_WORDS]
