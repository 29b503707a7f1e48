"""Folder names a user's machine can hold that the programs must carry unchanged into every
script, command line and registry value: each character PowerShell takes for a single quote, the
characters its scripts, cmd and the templates read as special, and text beyond ASCII. The one
list the tests draw such names from."""

NAMES = [
    ("apostrophe", "a'b"),
    ("left-quote", "a\u2018b"),
    ("right-quote", "a\u2019b"),
    ("low-quote", "a\u201ab"),
    ("reversed-quote", "a\u201bb"),
    ("all-quotes", "q'\u2018\u2019\u201a\u201b"),
    ("dollar", "a$b"),
    ("backtick", "a`b"),
    ("percent", "a%b%c"),
    ("placeholder", "a%sb"),
    ("semicolon", "a;b"),
    ("ampersand", "a&b"),
    ("script-characters", "a$b`c%d%se;f&g"),
    ("accented", "jo\u00e3o \u00c1rea"),
    ("beyond-bmp", "a\U0001F600b"),
]


def pick(*labels):
    """The (label, name) pairs of the given labels, in that order."""
    names = dict(NAMES)
    return [(label, names[label]) for label in labels]
