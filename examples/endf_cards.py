"""Reading the cards of an ENDF-6 tape, for the scripts that make the demo's
data files (python3 examples/<folder>/<script>.py, or from their own folder;
each puts examples/ on sys.path to import this).  Python 3 standard library
only.
"""


def endf_float(field):
    """A real of an 11-column ENDF field: 1.0499999-4, -13378500.0, .001288109,
    0.000000+0; 0.0 when blank."""
    s = field.strip()
    if not s:
        return 0.0
    for i in range(len(s) - 1, 0, -1):
        if s[i] in "+-" and s[i - 1] not in "eE":
            return float(s[:i] + "E" + s[i:])
    return float(s)


def fields(card, count=6):
    """The first count 11-column fields of a card, as text."""
    return [card[11 * k:11 * k + 11] for k in range(count)]


def section_cards(path, mat, mf, mt):
    """The cards (80 columns) of section (MAT, MF, MT) of a tape, head card
    first; an empty list when the tape has no such section."""
    key = (str(mat), str(mf), str(mt))
    cards = []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n").ljust(80)
            if (line[66:70].strip(), line[70:72].strip(), line[72:75].strip()) == key:
                cards.append(line)
    return cards


def mf3_tab1(path, mat, mt):
    """The TAB1 of MF3/MT of a material: lists of X (eV) and Y (barns)."""
    cards = section_cards(path, mat, 3, mt)
    if len(cards) < 3:
        raise SystemExit(f"MAT {mat} MF 3 MT {mt} not on {path}")
    nr = int(cards[1][44:55])
    np_ = int(cards[1][55:66])
    nums = []
    for card in cards[2 + (2 * nr + 5) // 6:]:
        for field in fields(card):
            if len(nums) < 2 * np_:
                nums.append(endf_float(field))
    if len(nums) != 2 * np_:
        raise SystemExit(f"MAT {mat} MT {mt}: {len(nums) // 2} points, {np_} expected")
    return nums[0::2], nums[1::2]
