"""Country flags, simplified but recognisable, and the country names the game shows.

Each flag is drawn in a unit square (x right, y down) and framed with rounded corners; the game
shows them square at icon size, so emblems are reduced to their main shapes."""
import math

import cairo

from draw import rounded_rect, set_col, star_path

FRAME = 40  # base frame size of a flag, units: the game shows flags at 18 units

# lower-case code, English name in capitals (letters the small fonts carry)
COUNTRIES = sorted([
    ("ad", "ANDORRA"), ("ae", "UNITED ARAB EMIRATES"), ("af", "AFGHANISTAN"), ("ag", "ANTIGUA AND BARBUDA"),
    ("ai", "ANGUILLA"), ("al", "ALBANIA"), ("am", "ARMENIA"), ("ao", "ANGOLA"), ("aq", "ANTARCTICA"),
    ("ar", "ARGENTINA"), ("as", "AMERICAN SAMOA"), ("at", "AUSTRIA"), ("au", "AUSTRALIA"), ("aw", "ARUBA"),
    ("ax", "ALAND ISLANDS"), ("az", "AZERBAIJAN"), ("ba", "BOSNIA AND HERZEGOVINA"), ("bb", "BARBADOS"),
    ("bd", "BANGLADESH"), ("be", "BELGIUM"), ("bf", "BURKINA FASO"), ("bg", "BULGARIA"), ("bh", "BAHRAIN"),
    ("bi", "BURUNDI"), ("bj", "BENIN"), ("bl", "SAINT BARTHELEMY"), ("bm", "BERMUDA"), ("bn", "BRUNEI"),
    ("bo", "BOLIVIA"), ("bq", "CARIBBEAN NETHERLANDS"), ("br", "BRAZIL"), ("bs", "BAHAMAS"), ("bt", "BHUTAN"),
    ("bv", "BOUVET ISLAND"), ("bw", "BOTSWANA"), ("by", "BELARUS"), ("bz", "BELIZE"), ("ca", "CANADA"),
    ("cc", "COCOS (KEELING) ISLANDS"), ("cd", "DR CONGO"), ("cf", "CENTRAL AFRICAN REPUBLIC"), ("cg", "CONGO"),
    ("ch", "SWITZERLAND"), ("ci", "COTE D'IVOIRE"), ("ck", "COOK ISLANDS"), ("cl", "CHILE"), ("cm", "CAMEROON"),
    ("cn", "CHINA"), ("co", "COLOMBIA"), ("cr", "COSTA RICA"), ("cu", "CUBA"), ("cv", "CAPE VERDE"),
    ("cw", "CURACAO"), ("cx", "CHRISTMAS ISLAND"), ("cy", "CYPRUS"), ("cz", "CZECHIA"), ("de", "GERMANY"),
    ("dj", "DJIBOUTI"), ("dk", "DENMARK"), ("dm", "DOMINICA"), ("do", "DOMINICAN REPUBLIC"), ("dz", "ALGERIA"),
    ("ec", "ECUADOR"), ("ee", "ESTONIA"), ("eg", "EGYPT"), ("eh", "WESTERN SAHARA"), ("er", "ERITREA"),
    ("es", "SPAIN"), ("et", "ETHIOPIA"), ("fi", "FINLAND"), ("fj", "FIJI"), ("fk", "FALKLAND ISLANDS"),
    ("fm", "MICRONESIA"), ("fo", "FAROE ISLANDS"), ("fr", "FRANCE"), ("ga", "GABON"), ("gb", "UNITED KINGDOM"),
    ("gd", "GRENADA"), ("ge", "GEORGIA"), ("gf", "FRENCH GUIANA"), ("gg", "GUERNSEY"), ("gh", "GHANA"),
    ("gi", "GIBRALTAR"), ("gl", "GREENLAND"), ("gm", "GAMBIA"), ("gn", "GUINEA"), ("gp", "GUADELOUPE"),
    ("gq", "EQUATORIAL GUINEA"), ("gr", "GREECE"), ("gs", "SOUTH GEORGIA"), ("gt", "GUATEMALA"), ("gu", "GUAM"),
    ("gw", "GUINEA-BISSAU"), ("gy", "GUYANA"), ("hk", "HONG KONG"), ("hm", "HEARD AND MCDONALD ISLANDS"),
    ("hn", "HONDURAS"), ("hr", "CROATIA"), ("ht", "HAITI"), ("hu", "HUNGARY"), ("id", "INDONESIA"),
    ("ie", "IRELAND"), ("il", "ISRAEL"), ("im", "ISLE OF MAN"), ("in", "INDIA"),
    ("io", "BRITISH INDIAN OCEAN TERRITORY"), ("iq", "IRAQ"), ("ir", "IRAN"), ("is", "ICELAND"), ("it", "ITALY"),
    ("je", "JERSEY"), ("jm", "JAMAICA"), ("jo", "JORDAN"), ("jp", "JAPAN"), ("ke", "KENYA"),
    ("kg", "KYRGYZSTAN"), ("kh", "CAMBODIA"), ("ki", "KIRIBATI"), ("km", "COMOROS"),
    ("kn", "SAINT KITTS AND NEVIS"), ("kp", "NORTH KOREA"), ("kr", "SOUTH KOREA"), ("kw", "KUWAIT"),
    ("ky", "CAYMAN ISLANDS"), ("kz", "KAZAKHSTAN"), ("la", "LAOS"), ("lb", "LEBANON"), ("lc", "SAINT LUCIA"),
    ("li", "LIECHTENSTEIN"), ("lk", "SRI LANKA"), ("lr", "LIBERIA"), ("ls", "LESOTHO"), ("lt", "LITHUANIA"),
    ("lu", "LUXEMBOURG"), ("lv", "LATVIA"), ("ly", "LIBYA"), ("ma", "MOROCCO"), ("mc", "MONACO"),
    ("md", "MOLDOVA"), ("me", "MONTENEGRO"), ("mf", "SAINT MARTIN"), ("mg", "MADAGASCAR"),
    ("mh", "MARSHALL ISLANDS"), ("mk", "NORTH MACEDONIA"), ("ml", "MALI"), ("mm", "MYANMAR"), ("mn", "MONGOLIA"),
    ("mo", "MACAO"), ("mp", "NORTHERN MARIANA ISLANDS"), ("mq", "MARTINIQUE"), ("mr", "MAURITANIA"),
    ("ms", "MONTSERRAT"), ("mt", "MALTA"), ("mu", "MAURITIUS"), ("mv", "MALDIVES"), ("mw", "MALAWI"),
    ("mx", "MEXICO"), ("my", "MALAYSIA"), ("mz", "MOZAMBIQUE"), ("na", "NAMIBIA"), ("nc", "NEW CALEDONIA"),
    ("ne", "NIGER"), ("nf", "NORFOLK ISLAND"), ("ng", "NIGERIA"), ("ni", "NICARAGUA"), ("nl", "NETHERLANDS"),
    ("no", "NORWAY"), ("np", "NEPAL"), ("nr", "NAURU"), ("nu", "NIUE"), ("nz", "NEW ZEALAND"), ("om", "OMAN"),
    ("pa", "PANAMA"), ("pe", "PERU"), ("pf", "FRENCH POLYNESIA"), ("pg", "PAPUA NEW GUINEA"),
    ("ph", "PHILIPPINES"), ("pk", "PAKISTAN"), ("pl", "POLAND"), ("pm", "SAINT PIERRE AND MIQUELON"),
    ("pn", "PITCAIRN"), ("pr", "PUERTO RICO"), ("ps", "PALESTINE"), ("pt", "PORTUGAL"), ("pw", "PALAU"),
    ("py", "PARAGUAY"), ("qa", "QATAR"), ("re", "REUNION"), ("ro", "ROMANIA"), ("rs", "SERBIA"),
    ("ru", "RUSSIA"), ("rw", "RWANDA"), ("sa", "SAUDI ARABIA"), ("sb", "SOLOMON ISLANDS"), ("sc", "SEYCHELLES"),
    ("sd", "SUDAN"), ("se", "SWEDEN"), ("sg", "SINGAPORE"), ("sh", "SAINT HELENA"), ("si", "SLOVENIA"),
    ("sj", "SVALBARD AND JAN MAYEN"), ("sk", "SLOVAKIA"), ("sl", "SIERRA LEONE"), ("sm", "SAN MARINO"),
    ("sn", "SENEGAL"), ("so", "SOMALIA"), ("sr", "SURINAME"), ("ss", "SOUTH SUDAN"),
    ("st", "SAO TOME AND PRINCIPE"), ("sv", "EL SALVADOR"), ("sx", "SINT MAARTEN"), ("sy", "SYRIA"),
    ("sz", "ESWATINI"), ("tc", "TURKS AND CAICOS ISLANDS"), ("td", "CHAD"), ("tf", "FRENCH SOUTHERN TERRITORIES"),
    ("tg", "TOGO"), ("th", "THAILAND"), ("tj", "TAJIKISTAN"), ("tk", "TOKELAU"), ("tl", "TIMOR-LESTE"),
    ("tm", "TURKMENISTAN"), ("tn", "TUNISIA"), ("to", "TONGA"), ("tr", "TURKEY"), ("tt", "TRINIDAD AND TOBAGO"),
    ("tv", "TUVALU"), ("tw", "TAIWAN"), ("tz", "TANZANIA"), ("ua", "UKRAINE"), ("ug", "UGANDA"),
    ("um", "US MINOR OUTLYING ISLANDS"), ("us", "UNITED STATES"), ("uy", "URUGUAY"), ("uz", "UZBEKISTAN"),
    ("va", "VATICAN CITY"), ("vc", "SAINT VINCENT AND THE GRENADINES"), ("ve", "VENEZUELA"),
    ("vg", "BRITISH VIRGIN ISLANDS"), ("vi", "US VIRGIN ISLANDS"), ("vn", "VIETNAM"), ("vu", "VANUATU"),
    ("wf", "WALLIS AND FUTUNA"), ("ws", "SAMOA"), ("xk", "KOSOVO"), ("ye", "YEMEN"), ("yt", "MAYOTTE"),
    ("za", "SOUTH AFRICA"), ("zm", "ZAMBIA"), ("zw", "ZIMBABWE"),
])

W, K = "#ffffff", "#000000"
RED, BLUE, NAVY, GREEN, YEL = "#d52b1e", "#0039a6", "#012169", "#007a3d", "#fcd116"
SKY = "#75aadb"

MAPLE = [(0, -1), (0.12, -0.74), (0.3, -0.82), (0.24, -0.36), (0.5, -0.62), (0.56, -0.48), (0.86, -0.54),
         (0.74, -0.26), (0.88, -0.2), (0.48, 0.14), (0.54, 0.3), (0.06, 0.24), (0.06, 0.62), (-0.06, 0.62),
         (-0.06, 0.24), (-0.54, 0.3), (-0.48, 0.14), (-0.88, -0.2), (-0.74, -0.26), (-0.86, -0.54),
         (-0.56, -0.48), (-0.5, -0.62), (-0.24, -0.36), (-0.3, -0.82), (-0.12, -0.74)]


class F:
    """Flag drawing vocabulary in the unit square."""

    def __init__(self, ctx):
        self.c = ctx

    def _col(self, col):
        set_col(self.c, col)

    def bg(self, col):
        self._col(col)
        self.c.rectangle(0, 0, 1, 1)
        self.c.fill()
        return self

    def rect(self, col, x, y, w, h):
        self._col(col)
        self.c.rectangle(x, y, w, h)
        self.c.fill()
        return self

    def h(self, *cols, w=None):
        w = w or [1] * len(cols)
        tot, y = float(sum(w)), 0.0
        for col, k in zip(cols, w):
            self.rect(col, 0, y, 1, k / tot + 0.002)
            y += k / tot
        return self

    def v(self, *cols, w=None):
        w = w or [1] * len(cols)
        tot, x = float(sum(w)), 0.0
        for col, k in zip(cols, w):
            self.rect(col, x, 0, k / tot + 0.002, 1)
            x += k / tot
        return self

    def poly(self, col, pts):
        self._col(col)
        for i, p in enumerate(pts):
            (self.c.move_to if i == 0 else self.c.line_to)(*p)
        self.c.close_path()
        self.c.fill()
        return self

    def tri(self, col, depth=0.5, y0=0.0, y1=1.0):
        return self.poly(col, [(0, y0), (depth, (y0 + y1) / 2), (0, y1)])

    def circle(self, col, cx, cy, r):
        self._col(col)
        self.c.arc(cx, cy, r, 0, 2 * math.pi)
        self.c.fill()
        return self

    def ring(self, col, cx, cy, r, lw):
        self._col(col)
        self.c.new_path()
        self.c.arc(cx, cy, r, 0, 2 * math.pi)
        self.c.set_line_width(lw)
        self.c.stroke()
        return self

    def star(self, col, cx, cy, r, n=5, inner=0.382, rot=-90):
        self._col(col)
        star_path(self.c, cx, cy, r, r * inner, n, math.radians(rot))
        self.c.fill()
        return self

    def crescent(self, col, cx, cy, r, under, dx=0.25, k=0.8):
        """A crescent opening to the right: a disc less a shifted disc of the colour under it."""
        self.circle(col, cx, cy, r)
        return self.circle(under, cx + r * dx, cy, r * k)

    def cross(self, col, cx=0.5, cy=0.5, wv=0.2, wh=None):
        wh = wv if wh is None else wh
        self.rect(col, cx - wv / 2, 0, wv, 1)
        return self.rect(col, 0, cy - wh / 2, 1, wh)

    def nordic(self, bgc, c1, c2=None):
        self.bg(bgc)
        self.cross(c1, 0.36, 0.5, 0.22)
        if c2:
            self.cross(c2, 0.36, 0.5, 0.11)
        return self

    def line(self, col, pts, lw, cap=cairo.LINE_CAP_BUTT):
        self._col(col)
        self.c.new_path()
        for i, p in enumerate(pts):
            (self.c.move_to if i == 0 else self.c.line_to)(*p)
        self.c.set_line_width(lw)
        self.c.set_line_cap(cap)
        self.c.set_line_join(cairo.LINE_JOIN_ROUND)
        self.c.stroke()
        return self

    def saltire(self, col, lw=0.18):
        self.line(col, [(0, 0), (1, 1)], lw)
        return self.line(col, [(1, 0), (0, 1)], lw)

    def diag(self, col, lw, up=True):
        """A band across the flag, from the bottom hoist corner to the top fly corner (up) or the other."""
        return self.line(col, [(0, 1), (1, 0)] if up else [(0, 0), (1, 1)], lw)

    def maple(self, col, cx, cy, r):
        return self.poly(col, [(cx + x * r, cy + y * r) for x, y in MAPLE])

    def ujack(self, x=0, y=0, w=1, h=1):
        c = self.c
        c.save()
        c.rectangle(x, y, w, h)
        c.clip()
        self.rect(NAVY, x, y, w, h)
        self.line(W, [(x, y), (x + w, y + h)], h * 0.2)
        self.line(W, [(x + w, y), (x, y + h)], h * 0.2)
        self.line("#c8102e", [(x, y), (x + w, y + h)], h * 0.07)
        self.line("#c8102e", [(x + w, y), (x, y + h)], h * 0.07)
        self.rect(W, x + w / 2 - h * 0.17, y, h * 0.34, h)
        self.rect(W, x, y + h / 2 - h * 0.17, w, h * 0.34)
        self.rect("#c8102e", x + w / 2 - h * 0.1, y, h * 0.2, h)
        self.rect("#c8102e", x, y + h / 2 - h * 0.1, w, h * 0.2)
        c.restore()
        return self

    def ensign(self, badge=None, field=NAVY):
        """British ensign: a field with the Union Jack in the canton and a badge on the fly."""
        self.bg(field)
        self.ujack(0, 0, 0.5, 0.5)
        if badge:
            badge(self)
        return self

    def shield(self, col, cx, cy, w, h, edge=None):
        pts = [(cx - w / 2, cy - h / 2), (cx + w / 2, cy - h / 2), (cx + w / 2, cy + h * 0.1),
               (cx, cy + h / 2), (cx - w / 2, cy + h * 0.1)]
        if edge:
            self.line(edge, pts + [pts[0]], w * 0.12)
        return self.poly(col, pts)


def _us(f):
    f.h(*(["#b22234", W] * 6 + ["#b22234"]))
    f.rect("#3c3b6e", 0, 0, 0.5, 7 / 13)
    for i in range(5):
        for j in range(4):
            f.star(W, 0.07 + j * 0.12 + (0.06 if i % 2 else 0), 0.06 + i * 0.1, 0.035)
    return f


def _gb(f):
    return f.ujack()


def _in(f):
    f.h("#ff9933", W, "#138808")
    f.ring("#000080", 0.5, 0.5, 0.12, 0.03)
    for i in range(12):
        a = i * math.pi / 12
        f.line("#000080", [(0.5 - 0.12 * math.cos(a), 0.5 - 0.12 * math.sin(a)),
                           (0.5 + 0.12 * math.cos(a), 0.5 + 0.12 * math.sin(a))], 0.012)
    return f.circle("#000080", 0.5, 0.5, 0.03)


def _cn(f):
    f.bg("#de2910").star("#ffde00", 0.25, 0.27, 0.15)
    for cx, cy, rot in ((0.5, 0.1, -60), (0.6, 0.22, -80), (0.6, 0.38, -100), (0.5, 0.5, -120)):
        f.star("#ffde00", cx, cy, 0.05, rot=rot)
    return f


def _br(f):
    f.bg("#009c3b").poly("#ffdf00", [(0.08, 0.5), (0.5, 0.14), (0.92, 0.5), (0.5, 0.86)])
    f.circle("#002776", 0.5, 0.5, 0.2)
    f.line(W, [(0.31, 0.45), (0.5, 0.47), (0.69, 0.56)], 0.04)
    return f


def _jp(f):
    return f.bg(W).circle("#bc002d", 0.5, 0.5, 0.26)


def _kr(f):
    f.bg(W)
    c = f.c
    c.save()
    c.translate(0.5, 0.5)
    c.rotate(math.radians(33.7))
    set_col(c, "#cd2e3a")
    c.arc(0, 0, 0.22, math.pi, 2 * math.pi)
    c.fill()
    set_col(c, "#0047a0")
    c.arc(0, 0, 0.22, 0, math.pi)
    c.fill()
    f.circle("#cd2e3a", -0.11, 0, 0.11)
    f.circle("#0047a0", 0.11, 0, 0.11)
    c.restore()
    for cx, cy, a in ((0.18, 0.2, -56), (0.82, 0.8, -56), (0.82, 0.2, 56), (0.18, 0.8, 56)):
        c.save()
        c.translate(cx, cy)
        c.rotate(math.radians(a))
        for k in (-0.05, 0, 0.05):
            f.rect(K, -0.09, k - 0.017, 0.18, 0.034)
        c.restore()
    return f


def _kp(f):
    f.h("#024fa2", W, "#ed1c27", W, "#024fa2", w=[6, 1, 17, 1, 6])
    return f.circle(W, 0.33, 0.5, 0.16).star("#ed1c27", 0.33, 0.5, 0.15)


def _za(f):
    f.h("#e03c31", "#001489")
    f.poly(W, [(0, 0), (0.5, 0.5), (0, 1), (0, 0.85), (0.35, 0.5), (0, 0.15)])
    f.line(W, [(0, -0.05), (0.5, 0.5), (1.05, 0.5)], 0.34)
    f.line(W, [(0, 1.05), (0.5, 0.5)], 0.34)
    f.line("#007749", [(0, -0.05), (0.5, 0.5), (1.05, 0.5)], 0.2)
    f.line("#007749", [(0, 1.05), (0.5, 0.5)], 0.2)
    f.poly("#ffb81c", [(0, 0.12), (0.36, 0.5), (0, 0.88)])
    return f.poly(K, [(0, 0.2), (0.29, 0.5), (0, 0.8)])


def _ca(f):
    return f.v("#d80621", W, "#d80621", w=[1, 2, 1]).maple("#d80621", 0.5, 0.52, 0.22)


def _au(f):
    f.bg(NAVY).ujack(0, 0, 0.5, 0.5)
    f.star(W, 0.25, 0.75, 0.1, 7, 0.45)
    for cx, cy, r in ((0.75, 0.82, 0.055), (0.58, 0.45, 0.05), (0.75, 0.2, 0.05), (0.88, 0.4, 0.05),
                      (0.8, 0.55, 0.03)):
        f.star(W, cx, cy, r, 7 if r > 0.03 else 5, 0.45)
    return f


def _nz(f):
    f.bg(NAVY).ujack(0, 0, 0.5, 0.5)
    for cx, cy in ((0.75, 0.2), (0.62, 0.45), (0.88, 0.42), (0.75, 0.8)):
        f.star(W, cx, cy, 0.075)
        f.star("#c8102e", cx, cy, 0.05)
    return f


def _mx(f):
    f.v("#006847", W, "#ce1126")
    f.circle("#8c6a3a", 0.5, 0.48, 0.09)
    return f.line("#006847", [(0.4, 0.58), (0.5, 0.62), (0.6, 0.58)], 0.04, cairo.LINE_CAP_ROUND)


def _ar(f):
    return f.h(SKY, W, SKY).circle("#f6b40e", 0.5, 0.5, 0.08)


def _tr(f):
    f.bg("#e30a17").crescent(W, 0.4, 0.5, 0.22, "#e30a17", 0.28, 0.8)
    return f.star(W, 0.66, 0.5, 0.1, rot=180)


def _pk(f):
    f.v(W, "#01411c", w=[1, 3])
    f.crescent(W, 0.6, 0.52, 0.24, "#01411c", 0.3, 0.82)
    return f.star(W, 0.72, 0.38, 0.08, rot=-60)


def _bd(f):
    return f.bg("#006a4e").circle("#f42a41", 0.45, 0.5, 0.26)


def _ng(f):
    return f.v("#008751", W, "#008751")


def _eth(f):
    f.h("#078930", "#fcdd09", "#da121a")
    f.circle("#0f47af", 0.5, 0.5, 0.2)
    return f.star("#fcdd09", 0.5, 0.51, 0.14, inner=0.5)


def _ph(f):
    f.h("#0038a8", "#ce1126")
    f.tri(W, 0.6)
    f.circle("#fcd116", 0.2, 0.5, 0.08)
    for cx, cy in ((0.06, 0.13), (0.06, 0.87), (0.47, 0.5)):
        f.star("#fcd116", cx, cy, 0.045)
    return f


def _eg(f):
    f.h("#ce1126", W, K)
    return f.circle("#c09300", 0.5, 0.5, 0.08)


def _vn(f):
    return f.bg("#da251d").star("#ffff00", 0.5, 0.52, 0.3)


def _cd(f):
    f.bg("#007fff")
    f.diag("#f7d618", 0.42)
    f.diag("#ce1021", 0.3)
    return f.star("#f7d618", 0.2, 0.2, 0.14)


def _ir(f):
    f.h("#239f40", W, "#da0000")
    return f.circle("#da0000", 0.5, 0.5, 0.1).circle(W, 0.5, 0.5, 0.06).rect("#da0000", 0.485, 0.4, 0.03, 0.2)


def _th(f):
    return f.h("#a51931", "#f4f5f8", "#2d2a4a", "#f4f5f8", "#a51931", w=[1, 1, 2, 1, 1])


def _tz(f):
    f.bg("#1eb53a").poly("#00a3dd", [(1, 0), (1, 1), (0, 1)])
    f.diag(YEL, 0.42)
    return f.diag(K, 0.3)


def _ke(f):
    f.h(K, W, "#bb0000", W, "#006600", w=[6, 1, 6, 1, 6])
    c = f.c
    c.save()
    c.translate(0.5, 0.5)
    c.scale(0.16, 0.34)
    set_col(c, "#bb0000")
    c.arc(0, 0, 1, 0, 2 * math.pi)
    c.fill()
    c.restore()
    return f.rect(K, 0.47, 0.3, 0.06, 0.4)


def _co(f):
    return f.h("#fcd116", "#003893", "#ce1126", w=[2, 1, 1])


def _es(f):
    f.h("#aa151b", "#f1bf00", "#aa151b", w=[1, 2, 1])
    return f.shield("#aa151b", 0.3, 0.5, 0.13, 0.18, "#f1bf00")


def _ug(f):
    f.h(K, "#fcdc04", "#d90000", K, "#fcdc04", "#d90000")
    return f.circle(W, 0.5, 0.5, 0.17).circle("#9ca69c", 0.5, 0.5, 0.08)


def _dz(f):
    f.v("#006233", W)
    f.crescent("#d21034", 0.5, 0.5, 0.22, W, 0.3, 0.8)
    return f.star("#d21034", 0.62, 0.5, 0.1, rot=180)


def _sd(f):
    f.h("#d21034", W, K).tri("#007229", 0.45)
    return f


def _iq(f):
    f.h("#ce1126", W, K)
    return f.line("#007a3d", [(0.3, 0.5), (0.7, 0.5)], 0.08, cairo.LINE_CAP_ROUND)


def _af(f):
    f.v(K, "#d32011", "#007a36")
    return f.ring(W, 0.5, 0.5, 0.14, 0.05)


def _pl(f):
    return f.h(W, "#dc143c")


def _ma(f):
    f.bg("#c1272d")
    c = f.c
    set_col(c, "#006233")
    star_path(c, 0.5, 0.52, 0.25, 0.25 * 0.382, 5, -math.pi / 2)
    c.set_line_width(0.05)
    c.stroke()
    return f


def _sa(f):
    f.bg("#006c35")
    f.line(W, [(0.22, 0.4), (0.78, 0.4)], 0.1, cairo.LINE_CAP_ROUND)
    return f.line(W, [(0.22, 0.66), (0.78, 0.66)], 0.04, cairo.LINE_CAP_ROUND)


def _uz(f):
    f.h("#0099b5", W, "#1eb53a")
    f.rect("#ce1126", 0, 0.32, 1, 0.03).rect("#ce1126", 0, 0.65, 1, 0.03)
    return f.crescent(W, 0.18, 0.16, 0.11, "#0099b5", 0.3, 0.8)


def _pe(f):
    return f.v("#d91023", W, "#d91023")


def _ao(f):
    f.h("#cc092f", K)
    f.circle("#ffcb00", 0.5, 0.5, 0.16).circle("#cc092f", 0.5, 0.5, 0.12)
    return f.star("#ffcb00", 0.44, 0.42, 0.06)


def _my(f):
    f.h(*(["#cc0001", W] * 7))
    f.rect("#010066", 0, 0, 0.55, 8 / 14)
    f.crescent("#ffcc00", 0.2, 0.29, 0.17, "#010066", 0.3, 0.82)
    return f.star("#ffcc00", 0.4, 0.29, 0.1, 14, 0.45)


def _mz(f):
    f.h("#007168", W, K, W, "#fce100", w=[6, 1, 6, 1, 6])
    return f.tri("#d21034", 0.5).star("#fce100", 0.17, 0.5, 0.12)


def _gh(f):
    return f.h("#ce1126", "#fcd116", "#006b3f").star(K, 0.5, 0.5, 0.16)


def _ye(f):
    return f.h("#ce1126", W, K)


def _np(f):
    f.bg(W)
    f.poly("#dc143c", [(0.08, 0.02), (0.9, 0.45), (0.38, 0.45), (0.9, 0.98), (0.08, 0.98)])
    f.poly("#003893", [(0.08, 0.02), (0.9, 0.45), (0.38, 0.45), (0.9, 0.98), (0.08, 0.98)])
    f.poly("#dc143c", [(0.13, 0.11), (0.76, 0.42), (0.28, 0.42), (0.76, 0.93), (0.13, 0.93)])
    f.crescent(W, 0.3, 0.28, 0.08, "#dc143c", 0.0, 0.0)
    return f.star(W, 0.3, 0.72, 0.09, 12, 0.6)


def _ve(f):
    f.h("#ffcc00", "#00247d", "#cf142b")
    for i in range(8):
        a = math.radians(200 + i * 140 / 7)
        f.star(W, 0.5 + 0.2 * math.cos(a), 0.62 + 0.2 * math.sin(a), 0.035)
    return f


def _mg(f):
    return f.h("#fc3d32", "#007e3a").rect(W, 0, 0, 0.36, 1)


def _cm(f):
    return f.v("#007a5e", "#ce1126", "#fcd116").star("#fcd116", 0.5, 0.5, 0.12)


def _ci(f):
    return f.v("#f77f00", W, "#009e60")


def _tw(f):
    f.bg("#fe0000").rect("#000095", 0, 0, 0.55, 0.55)
    return f.star(W, 0.275, 0.275, 0.17, 12, 0.6).circle("#000095", 0.275, 0.275, 0.085).circle(W, 0.275, 0.275,
                                                                                                     0.07)


def _ne(f):
    return f.h("#e05206", W, "#0db02b").circle("#e05206", 0.5, 0.5, 0.1)


def _lk(f):
    f.bg("#ffbe29").rect("#00534e", 0.06, 0.06, 0.16, 0.88).rect("#eb7400", 0.22, 0.06, 0.16, 0.88)
    f.rect("#8d153a", 0.42, 0.06, 0.52, 0.88)
    return f.circle("#ffbe29", 0.68, 0.5, 0.12)


def _bf(f):
    return f.h("#ef2b2d", "#009e49").star("#fcd116", 0.5, 0.5, 0.15)


def _ml(f):
    return f.v("#14b53a", "#fcd116", "#ce1126")


def _cl(f):
    f.h(W, "#d52b1e").rect("#0039a6", 0, 0, 0.4, 0.5)
    return f.star(W, 0.2, 0.25, 0.12)


def _ro(f):
    return f.v("#002b7f", "#fcd116", "#ce1126")


def _kz(f):
    f.bg("#00afca").circle("#fec50c", 0.55, 0.45, 0.15)
    return f.rect("#fec50c", 0.08, 0.1, 0.05, 0.8)


def _zm(f):
    f.bg("#198a00").rect("#de2010", 0.58, 0.4, 0.14, 0.6).rect(K, 0.72, 0.4, 0.14, 0.6)
    f.rect("#ef7d00", 0.86, 0.4, 0.14, 0.6)
    return f.circle("#ef7d00", 0.78, 0.22, 0.08)


def _ec(f):
    return f.h("#ffd100", "#034ea2", "#ed1c24", w=[2, 1, 1]).circle("#8b5a2b", 0.5, 0.48, 0.1)


def _sy(f):
    f.h("#007a3d", W, K)
    for cx in (0.3, 0.5, 0.7):
        f.star("#ce1126", cx, 0.5, 0.08)
    return f


def _nl(f):
    return f.h("#ae1c28", W, "#21468b")


def _sn(f):
    return f.v("#00853f", "#fdef42", "#e31b23").star("#00853f", 0.5, 0.5, 0.12)


def _kh(f):
    f.h("#032ea1", "#e00025", "#032ea1", w=[1, 2, 1])
    f.rect(W, 0.3, 0.42, 0.4, 0.14).rect(W, 0.36, 0.34, 0.06, 0.1).rect(W, 0.58, 0.34, 0.06, 0.1)
    return f.rect(W, 0.46, 0.28, 0.08, 0.16)


def _td(f):
    return f.v("#002664", "#fecb00", "#c60c30")


def _so(f):
    return f.bg("#4189dd").star(W, 0.5, 0.5, 0.25)


def _zw(f):
    f.h("#319208", "#ffd200", "#de2010", K, "#de2010", "#ffd200", "#319208")
    f.poly(K, [(0, 0), (0.52, 0.5), (0, 1)])
    f.poly(W, [(0, 0.04), (0.47, 0.5), (0, 0.96)])
    return f.star("#de2010", 0.17, 0.5, 0.1)


def _gn(f):
    return f.v("#ce1126", "#fcd116", "#009460")


def _rw(f):
    f.h("#00a1de", "#00a1de", "#fad201", "#20603d")
    return f.star("#fad201", 0.78, 0.22, 0.12, 24, 0.6).circle("#00a1de", 0.78, 0.22, 0.05).circle(
        "#fad201", 0.78, 0.22, 0.04)


def _bj(f):
    return f.h("#fcd116", "#e8112d").rect("#008751", 0, 0, 0.4, 1)


def _bi(f):
    f.bg("#ce1126").poly("#1eb53a", [(0, 0), (0.5, 0.5), (0, 1)]).poly("#1eb53a", [(1, 0), (0.5, 0.5), (1, 1)])
    f.saltire(W, 0.14)
    f.circle(W, 0.5, 0.5, 0.22)
    for cx, cy in ((0.5, 0.4), (0.41, 0.56), (0.59, 0.56)):
        f.star("#ce1126", cx, cy, 0.06, 6, 0.5)
    return f


def _tn(f):
    f.bg("#e70013").circle(W, 0.5, 0.5, 0.25)
    f.crescent("#e70013", 0.48, 0.5, 0.18, W, 0.3, 0.8)
    return f.star("#e70013", 0.57, 0.5, 0.08, rot=180)


def _bo(f):
    return f.h("#d52b1e", "#f9e300", "#007934")


def _be(f):
    return f.v(K, "#fdda24", "#ef3340")


def _ht(f):
    return f.h("#00209f", "#d21034").rect(W, 0.33, 0.38, 0.34, 0.24).circle("#016a16", 0.5, 0.5, 0.07)


def _cu(f):
    f.h("#002a8f", W, "#002a8f", W, "#002a8f")
    return f.tri("#cf142b", 0.55).star(W, 0.18, 0.5, 0.11)


def _ss(f):
    f.h(K, W, "#da121a", W, "#078930", w=[6, 1, 6, 1, 6])
    return f.tri("#0f47af", 0.5).star("#fcdd09", 0.16, 0.5, 0.1)


def _do(f):
    f.bg(W)
    for x, y, col in ((0, 0, "#002d62"), (0.58, 0.58, "#002d62"), (0.58, 0, "#ce1126"), (0, 0.58, "#ce1126")):
        f.rect(col, x, y, 0.42, 0.42)
    return f.shield("#002d62", 0.5, 0.5, 0.1, 0.12)


def _cz(f):
    return f.h(W, "#d7141a").tri("#11457e", 0.55)


def _gr(f):
    f.h(*(["#0d5eaf", W] * 4 + ["#0d5eaf"]))
    f.rect("#0d5eaf", 0, 0, 5 / 9, 5 / 9)
    return f.rect(W, 2 / 9, 0, 1 / 9, 5 / 9).rect(W, 0, 2 / 9, 5 / 9, 1 / 9)


def _jo(f):
    return f.h(K, W, "#007a3d").tri("#ce1126", 0.55).star(W, 0.18, 0.5, 0.08, 7, 0.45)


def _pt(f):
    f.v("#046a38", "#da291c", w=[2, 3])
    return f.circle("#ffe900", 0.4, 0.5, 0.14).shield("#da291c", 0.4, 0.5, 0.14, 0.17, W)


def _az(f):
    f.h("#0092bc", "#e4002b", "#00af66")
    f.crescent(W, 0.45, 0.5, 0.12, "#e4002b", 0.3, 0.8)
    return f.star(W, 0.58, 0.5, 0.06, 8, 0.5)


def _se(f):
    return f.nordic("#006aa7", "#fecc00")


def _hn(f):
    f.h("#0073cf", W, "#0073cf")
    for cx, cy in ((0.5, 0.5), (0.33, 0.42), (0.33, 0.58), (0.67, 0.42), (0.67, 0.58)):
        f.star("#0073cf", cx, cy, 0.05)
    return f


def _ae(f):
    return f.h("#00732f", W, K).rect("#ff0000", 0, 0, 0.3, 1)


def _hu(f):
    return f.h("#ce2939", W, "#477050")


def _tj(f):
    f.h("#cc0000", W, "#006600", w=[2, 3, 2])
    f.rect("#f8c300", 0.42, 0.47, 0.16, 0.1)
    for i in range(7):
        a = math.radians(200 + i * 140 / 6)
        f.star("#f8c300", 0.5 + 0.15 * math.cos(a), 0.5 + 0.15 * math.sin(a), 0.03)
    return f


def _by(f):
    f.h("#c8313e", "#4aa657", w=[2, 1])
    f.rect(W, 0, 0, 0.2, 1)
    for i in range(6):
        f.poly("#c8313e", [(0.1, 0.04 + i * 0.16), (0.17, 0.12 + i * 0.16), (0.1, 0.2 + i * 0.16),
                           (0.03, 0.12 + i * 0.16)])
    return f


def _at(f):
    return f.h("#ed2939", W, "#ed2939")


def _pg(f):
    f.bg(K).poly("#ce1126", [(0, 0), (1, 0), (1, 1)])
    for cx, cy in ((0.22, 0.5), (0.32, 0.62), (0.22, 0.8), (0.12, 0.62), (0.25, 0.68)):
        f.star(W, cx, cy, 0.045)
    return f.circle("#fcd116", 0.7, 0.3, 0.1)


def _rs(f):
    f.h("#c6363c", "#0c4076", W)
    return f.shield("#c6363c", 0.32, 0.48, 0.18, 0.24, "#edb92e")


def _il(f):
    f.bg(W).rect("#0038b8", 0, 0.1, 1, 0.13).rect("#0038b8", 0, 0.77, 1, 0.13)
    c = f.c
    set_col(c, "#0038b8")
    c.set_line_width(0.035)
    for rot in (-90, 90):
        pts = [(0.5 + 0.17 * math.cos(math.radians(rot + k * 120)), 0.5 + 0.17 * math.sin(math.radians(rot + k * 120)))
               for k in range(3)]
        c.move_to(*pts[0])
        c.line_to(*pts[1])
        c.line_to(*pts[2])
        c.close_path()
        c.stroke()
    return f


def _ch(f):
    return f.bg("#da291c").cross(W, 0.5, 0.5, 0.18).rect("#da291c", 0, 0, 1, 0.2).rect("#da291c", 0, 0.8, 1, 0.2) \
        .rect("#da291c", 0, 0, 0.2, 1).rect("#da291c", 0.8, 0, 0.2, 1)


def _tg(f):
    f.h("#006a4e", YEL, "#006a4e", YEL, "#006a4e")
    return f.rect("#d21034", 0, 0, 0.5, 0.6).star(W, 0.25, 0.3, 0.16)


def _sl(f):
    return f.h("#1eb53a", W, "#0072c6")


def _la(f):
    return f.h("#ce1126", "#002868", "#ce1126", w=[1, 2, 1]).circle(W, 0.5, 0.5, 0.18)


def _py(f):
    return f.h("#d52b1e", W, "#0038a8").ring("#0038a8", 0.5, 0.5, 0.09, 0.025)


def _ly(f):
    f.h("#e70013", K, "#239e46", w=[1, 2, 1])
    f.crescent(W, 0.47, 0.5, 0.14, K, 0.3, 0.8)
    return f.star(W, 0.6, 0.5, 0.07, rot=180)


def _lb(f):
    f.h("#ed1c24", W, "#ed1c24", w=[1, 2, 1])
    return f.poly("#00a651", [(0.5, 0.3), (0.68, 0.64), (0.32, 0.64)]).rect("#00a651", 0.47, 0.62, 0.06, 0.08)


def _sv(f):
    return f.h("#0047ab", W, "#0047ab").circle("#e7c600", 0.5, 0.5, 0.1).circle(W, 0.5, 0.5, 0.07)


def _ni(f):
    return f.h("#0067c6", W, "#0067c6").poly("#3e9a2f", [(0.5, 0.4), (0.59, 0.58), (0.41, 0.58)])


def _kg(f):
    return f.bg("#e8112d").star("#ffef00", 0.5, 0.5, 0.28, 40, 0.7).circle("#e8112d", 0.5, 0.5, 0.14).circle(
        "#ffef00", 0.5, 0.5, 0.12)


def _tm(f):
    f.bg("#00843d").rect("#d22630", 0.16, 0, 0.2, 1)
    for i in range(5):
        f.poly("#ffc72c", [(0.26, 0.08 + i * 0.18), (0.33, 0.15 + i * 0.18), (0.26, 0.22 + i * 0.18),
                           (0.19, 0.15 + i * 0.18)])
    return f.crescent(W, 0.6, 0.22, 0.12, "#00843d", 0.3, 0.8)


def _dk(f):
    return f.nordic("#c8102e", W)


def _sg(f):
    f.h("#ef3340", W)
    f.crescent(W, 0.22, 0.25, 0.15, "#ef3340", 0.3, 0.82)
    for i in range(5):
        a = math.radians(-90 + i * 72)
        f.star(W, 0.37 + 0.08 * math.cos(a), 0.25 + 0.08 * math.sin(a), 0.03)
    return f


def _fi(f):
    return f.nordic(W, "#002f6c")


def _sk(f):
    f.h(W, "#0b4ea2", "#ee1c25")
    f.shield("#ee1c25", 0.35, 0.48, 0.24, 0.34, W)
    # double cross over blue hills
    f.rect(W, 0.33, 0.34, 0.04, 0.24).rect(W, 0.28, 0.38, 0.14, 0.035).rect(W, 0.26, 0.45, 0.18, 0.035)
    return f.circle("#0b4ea2", 0.35, 0.63, 0.07)


def _no(f):
    return f.nordic("#ba0c2f", W, "#00205b")


def _om(f):
    f.h(W, "#db161b", "#008000")
    return f.rect("#db161b", 0, 0, 0.3, 1).line(W, [(0.08, 0.08), (0.22, 0.22)], 0.03).line(
        W, [(0.22, 0.08), (0.08, 0.22)], 0.03)


def _ps(f):
    return f.h(K, W, "#007a3d").tri("#ce1126", 0.5)


def _cr(f):
    return f.h("#002b7f", W, "#ce1126", W, "#002b7f", w=[1, 1, 2, 1, 1])


def _lr(f):
    f.h(*(["#bf0a30", W] * 5 + ["#bf0a30"]))
    return f.rect("#002868", 0, 0, 0.45, 5 / 11).star(W, 0.225, 0.23, 0.14)


def _ie(f):
    return f.v("#169b62", W, "#ff883e")


def _cf(f):
    f.h("#003082", W, "#289728", "#ffce00")
    return f.rect("#d21034", 0.42, 0, 0.16, 1).star("#ffce00", 0.18, 0.12, 0.08)


def _mr(f):
    f.bg("#00a95c").rect("#d01c1f", 0, 0, 1, 0.14).rect("#d01c1f", 0, 0.86, 1, 0.14)
    c = f.c
    set_col(c, "#ffd700")
    c.arc(0.5, 0.42, 0.24, math.radians(20), math.radians(160))
    c.arc_negative(0.5, 0.32, 0.22, math.radians(150), math.radians(30))
    c.close_path()
    c.fill()
    return f.star("#ffd700", 0.5, 0.42, 0.09)


def _pa(f):
    f.bg(W).rect("#d21034", 0.5, 0, 0.5, 0.5).rect("#005293", 0, 0.5, 0.5, 0.5)
    return f.star("#005293", 0.25, 0.25, 0.1).star("#d21034", 0.75, 0.75, 0.1)


def _kw(f):
    return f.h("#007a3d", W, "#ce1126").poly(K, [(0, 0), (0.3, 0.33), (0.3, 0.67), (0, 1)])


def _hr(f):
    f.h("#ff0000", W, "#171796")
    f.shield(W, 0.5, 0.5, 0.24, 0.3, "#ff0000")
    for i in range(3):
        for j in range(3):
            if (i + j) % 2 == 0:
                f.rect("#ff0000", 0.38 + j * 0.08, 0.35 + i * 0.07, 0.08, 0.07)
    return f


def _md(f):
    return f.v("#0046ae", "#ffd200", "#cc092f").shield("#8b5a2b", 0.5, 0.5, 0.14, 0.2, "#cc092f")


def _ge(f):
    f.bg(W).cross("#ff0000", 0.5, 0.5, 0.2)
    for cx, cy in ((0.2, 0.2), (0.8, 0.2), (0.2, 0.8), (0.8, 0.8)):
        f.rect("#ff0000", cx - 0.02, cy - 0.09, 0.04, 0.18).rect("#ff0000", cx - 0.09, cy - 0.02, 0.18, 0.04)
    return f


def _er(f):
    f.bg("#ea0437").poly("#4189dd", [(0, 1), (1, 1), (1, 0.5), (0, 0.5)]).poly("#12ad2b", [(0, 0), (1, 0),
                                                                                            (1, 0.5)])
    f.poly("#12ad2b", [(0, 0), (1, 0), (1, 0.5), (0, 0.5)])
    f.poly("#ea0437", [(0, 0), (1, 0.5), (0, 1)])
    return f.ring("#ffc726", 0.25, 0.5, 0.12, 0.035)


def _uy(f):
    f.h(*([W, "#0038a8"] * 4 + [W]))
    return f.rect(W, 0, 0, 0.45, 5 / 9).star("#fcd116", 0.22, 0.27, 0.15, 16, 0.6)


def _mn(f):
    f.v("#c4272f", "#015197", "#c4272f")
    return f.circle("#f9cf02", 0.165, 0.33, 0.06).rect("#f9cf02", 0.11, 0.42, 0.11, 0.35)


def _ba(f):
    f.bg("#002395").poly("#fecb00", [(0.25, 0), (0.8, 0), (0.8, 0.75)])
    for i in range(7):
        f.star(W, 0.18 + i * 0.1, 0.02 + i * 0.12, 0.045)
    return f


def _am(f):
    return f.h("#d90012", "#0033a0", "#f2a800")


def _jm(f):
    f.bg("#009b3a").poly(K, [(0, 0), (0.5, 0.5), (0, 1)]).poly(K, [(1, 0), (0.5, 0.5), (1, 1)])
    return f.saltire("#fed100", 0.16)


def _qa(f):
    f.bg("#8a1538")
    pts = [(0, 0), (0.3, 0)]
    for i in range(9):
        pts += [(0.42, (i + 0.5) / 9), (0.3, (i + 1) / 9)]
    pts += [(0, 1)]
    return f.poly(W, pts)


def _al(f):
    f.bg("#e41e20")
    c = f.c
    set_col(c, K)
    c.move_to(0.5, 0.22)
    for x, y in ((0.62, 0.3), (0.82, 0.24), (0.74, 0.42), (0.88, 0.46), (0.66, 0.56), (0.58, 0.76), (0.5, 0.68),
                 (0.42, 0.76), (0.34, 0.56), (0.12, 0.46), (0.26, 0.42), (0.18, 0.24), (0.38, 0.3)):
        c.line_to(x, y)
    c.close_path()
    c.fill()
    return f


def _lt(f):
    return f.h("#fdb913", "#006a44", "#c1272d")


def _na(f):
    f.bg("#003580").poly("#009543", [(0, 1), (1, 1), (1, 0)])
    f.diag(W, 0.4)
    f.diag("#d21034", 0.3)
    return f.star("#ffce00", 0.2, 0.2, 0.12, 12, 0.6)


def _gm(f):
    return f.h("#ce1126", W, "#0c1c8c", W, "#3a7728", w=[6, 1, 4, 1, 6])


def _bw(f):
    return f.h("#75aadb", W, K, W, "#75aadb", w=[9, 1, 4, 1, 9])


def _ga(f):
    return f.h("#009e60", "#fcd116", "#3a75c4")


def _ls(f):
    f.h("#00209f", W, "#009543", w=[3, 4, 3])
    return f.poly(K, [(0.5, 0.32), (0.62, 0.62), (0.38, 0.62)])


def _mk(f):
    f.bg("#d20000")
    for i in range(8):
        a = math.radians(i * 45 + 22.5)
        f.poly("#ffe600", [(0.5, 0.5), (0.5 + 0.8 * math.cos(a - 0.12), 0.5 + 0.8 * math.sin(a - 0.12)),
                           (0.5 + 0.8 * math.cos(a + 0.12), 0.5 + 0.8 * math.sin(a + 0.12))])
    return f.circle("#d20000", 0.5, 0.5, 0.14).circle("#ffe600", 0.5, 0.5, 0.11)


def _si(f):
    f.h(W, "#0000ff", "#ff0000")
    return f.shield("#0000ff", 0.3, 0.38, 0.2, 0.26, "#ff0000").poly(W, [(0.22, 0.44), (0.3, 0.32), (0.38, 0.44)])


def _gw(f):
    return f.h("#fcd116", "#009e49").rect("#ce1126", 0, 0, 0.36, 1).star(K, 0.18, 0.5, 0.12)


def _lv(f):
    return f.h("#9e3039", W, "#9e3039", w=[2, 1, 2])


def _bh(f):
    f.bg("#ce1126")
    pts = [(0, 0), (0.3, 0)]
    for i in range(5):
        pts += [(0.45, (i + 0.5) / 5), (0.3, (i + 1) / 5)]
    return f.poly(W, pts + [(0, 1)])


def _gq(f):
    f.h("#3e9a00", W, "#e32118")
    return f.tri("#0073ce", 0.32).circle("#8b8b8b", 0.55, 0.5, 0.06)


def _tt(f):
    f.bg("#ce1126")
    f.line(W, [(0, 0), (1, 1)], 0.42)
    return f.line(K, [(0, 0), (1, 1)], 0.32)


def _ee(f):
    return f.h("#0072ce", K, W)


def _mu(f):
    return f.h("#ea2839", "#1a206d", "#ffd500", "#00a551")


def _cy(f):
    f.bg(W).poly("#d57800", [(0.2, 0.45), (0.35, 0.3), (0.6, 0.32), (0.8, 0.25), (0.72, 0.45), (0.45, 0.55)])
    f.line("#4e5b31", [(0.38, 0.68), (0.5, 0.72), (0.62, 0.68)], 0.04, cairo.LINE_CAP_ROUND)
    return f


def _sz(f):
    f.h("#3e5eb9", "#ffd900", "#b10c0c", "#ffd900", "#3e5eb9", w=[3, 1, 6, 1, 3])
    c = f.c
    c.save()
    c.translate(0.5, 0.5)
    c.scale(0.3, 0.14)
    set_col(c, W)
    c.arc(0, 0, 1, math.pi / 2, 3 * math.pi / 2)
    c.fill()
    set_col(c, K)
    c.arc(0, 0, 1, -math.pi / 2, math.pi / 2)
    c.fill()
    c.restore()
    return f


def _dj(f):
    return f.h("#6ab2e7", "#12ad2b").tri(W, 0.55).star("#d7141a", 0.18, 0.5, 0.08)


def _fj(f):
    f.bg("#62b5e5").ujack(0, 0, 0.5, 0.5)
    return f.shield(W, 0.74, 0.6, 0.26, 0.34, "#ce1126").rect("#ce1126", 0.61, 0.43, 0.26, 0.08)


def _km(f):
    f.h("#ffc61e", W, "#ce1126", "#3a75c4")
    f.tri("#3d8e33", 0.5)
    f.crescent(W, 0.17, 0.5, 0.14, "#3d8e33", 0.32, 0.8)
    for i in range(4):
        f.star(W, 0.25, 0.39 + i * 0.075, 0.025)
    return f


def _bt(f):
    f.bg("#ff4e12").poly("#ffd520", [(0, 0), (1, 0), (0, 1)])
    return f.line(W, [(0.25, 0.72), (0.45, 0.45), (0.62, 0.5), (0.78, 0.28)], 0.08, cairo.LINE_CAP_ROUND)


def _sb(f):
    f.bg("#0051ba").poly("#215b33", [(0, 1), (1, 1), (1, 0)])
    f.diag("#fcd116", 0.1)
    for cx, cy in ((0.1, 0.1), (0.3, 0.1), (0.2, 0.2), (0.1, 0.3), (0.3, 0.3)):
        f.star(W, cx, cy, 0.05)
    return f


def _me(f):
    f.bg("#c40308").rect("#d3ae3b", 0, 0, 1, 0.06).rect("#d3ae3b", 0, 0.94, 1, 0.06)
    f.rect("#d3ae3b", 0, 0, 0.06, 1).rect("#d3ae3b", 0.94, 0, 0.06, 1)
    return f.circle("#d3ae3b", 0.5, 0.48, 0.17).shield("#1d5e91", 0.5, 0.52, 0.14, 0.16)


def _lu(f):
    return f.h("#ed2939", W, "#00a1de")


def _sr(f):
    f.h("#377e3f", W, "#b40a2d", W, "#377e3f", w=[2, 1, 4, 1, 2])
    return f.star("#ecc81d", 0.5, 0.5, 0.16)


def _cv(f):
    f.h("#003893", "#003893", "#003893", W, "#cf2027", W, "#003893", "#003893", w=[2, 2, 2, 1, 1, 1, 2, 1])
    for i in range(10):
        a = i * 2 * math.pi / 10
        f.star("#f7d116", 0.38 + 0.17 * math.cos(a), 0.62 + 0.17 * math.sin(a), 0.03)
    return f


def _mv(f):
    f.bg("#d21034").rect("#007e3a", 0.2, 0.2, 0.6, 0.6)
    return f.crescent(W, 0.5, 0.5, 0.18, "#007e3a", 0.35, 0.82)


def _mt(f):
    f.v(W, "#cf142b")
    return f.rect("#a0a0a0", 0.08, 0.08, 0.14, 0.04).rect("#a0a0a0", 0.13, 0.03, 0.04, 0.14)


def _bn(f):
    f.bg("#f7e017")
    f.line(W, [(0, 0.2), (1, 0.75)], 0.18)
    f.line(K, [(0, 0.36), (1, 0.9)], 0.14)
    return f.circle("#cf1126", 0.5, 0.5, 0.14).crescent("#cf1126", 0.5, 0.56, 0.16, "#cf1126")


def _bz(f):
    f.h("#ce1126", "#003f87", "#003f87", "#003f87", "#003f87", "#003f87", "#003f87", "#ce1126")
    return f.circle(W, 0.5, 0.5, 0.25).ring("#3a7728", 0.5, 0.5, 0.22, 0.04)


def _bs(f):
    f.h("#00abc9", "#fae042", "#00abc9")
    return f.tri(K, 0.5)


def _is(f):
    return f.nordic("#02529c", W, "#dc1e35")


def _vu(f):
    f.h("#d21034", "#009543")
    f.poly(K, [(0, 0), (0.55, 0.5), (0, 1)])
    f.line("#fdce12", [(0, 0.02), (0.52, 0.5), (1, 0.5)], 0.06)
    f.line("#fdce12", [(0, 0.98), (0.52, 0.5)], 0.06)
    f.poly(K, [(0, 0.08), (0.45, 0.5), (0, 0.92)])
    return f.ring("#fdce12", 0.18, 0.5, 0.09, 0.03)


def _bb(f):
    f.v("#00267f", "#ffc726", "#00267f")
    return f.line(K, [(0.38, 0.32), (0.42, 0.55), (0.5, 0.6), (0.58, 0.55), (0.62, 0.32)], 0.04).line(
        K, [(0.5, 0.3), (0.5, 0.72)], 0.05)


def _st(f):
    f.h("#12ad2b", "#ffce00", "#12ad2b", w=[2, 3, 2])
    return f.tri("#d21034", 0.3).star(K, 0.45, 0.5, 0.08).star(K, 0.7, 0.5, 0.08)


def _ws(f):
    f.bg("#ce1126").rect("#002b7f", 0, 0, 0.5, 0.5)
    for cx, cy, r in ((0.25, 0.1, 0.05), (0.38, 0.22, 0.05), (0.12, 0.25, 0.05), (0.25, 0.4, 0.06),
                      (0.32, 0.3, 0.03)):
        f.star(W, cx, cy, r)
    return f


def _lc(f):
    f.bg("#66ccff").poly(W, [(0.5, 0.15), (0.75, 0.85), (0.25, 0.85)])
    f.poly(K, [(0.5, 0.22), (0.7, 0.85), (0.3, 0.85)])
    return f.poly("#fcd116", [(0.5, 0.5), (0.75, 0.85), (0.25, 0.85)])


def _kn(f):
    f.bg("#009e49").poly("#ce1126", [(1, 0), (1, 1), (0, 1)])
    f.diag("#fcd116", 0.44)
    f.diag(K, 0.32)
    return f.star(W, 0.36, 0.64, 0.07, rot=-45).star(W, 0.64, 0.36, 0.07, rot=-45)


def _vc(f):
    f.v("#002674", "#fcd116", "#009e60", w=[1, 2, 1])
    for cx, cy in ((0.4, 0.4), (0.6, 0.4), (0.5, 0.6)):
        f.poly("#009e60", [(cx, cy - 0.09), (cx + 0.06, cy), (cx, cy + 0.09), (cx - 0.06, cy)])
    return f


def _gd(f):
    f.bg("#ce1126").rect("#fcd116", 0.1, 0.1, 0.8, 0.8)
    f.poly("#007a5e", [(0.1, 0.1), (0.5, 0.5), (0.1, 0.9)]).poly("#007a5e", [(0.9, 0.1), (0.5, 0.5), (0.9, 0.9)])
    f.circle("#ce1126", 0.5, 0.5, 0.1).star("#fcd116", 0.5, 0.5, 0.07)
    for x in (0.3, 0.5, 0.7):
        f.star("#fcd116", x, 0.05, 0.035).star("#fcd116", x, 0.95, 0.035)
    return f


def _ag(f):
    f.bg("#ce1126")
    f.poly(K, [(0.0, 0), (1.0, 0), (0.5, 1)])
    f.star("#fcd116", 0.5, 0.3, 0.18, 16, 0.55)
    f.poly("#0072c6", [(0.28, 0.42), (0.72, 0.42), (0.62, 0.62), (0.38, 0.62)])
    f.poly(W, [(0.38, 0.62), (0.62, 0.62), (0.5, 1)])
    return f.poly("#ce1126", [(0, 0), (0.5, 1), (0, 1)]).poly("#ce1126", [(1, 0), (0.5, 1), (1, 1)])


def _dm(f):
    f.bg("#006b3f").cross(YEL, 0.5, 0.5, 0.1).rect(K, 0.45, 0, 0.033, 1).rect(K, 0, 0.45, 1, 0.033)
    f.rect(W, 0.517, 0, 0.033, 1).rect(W, 0, 0.517, 1, 0.033)
    return f.circle("#d41c30", 0.5, 0.5, 0.2).circle("#006b3f", 0.5, 0.5, 0.07)


def _sc(f):
    f.bg("#003f87")
    f.poly("#fcd856", [(0, 1), (0.33, 0), (0.67, 0)])
    f.poly("#d62828", [(0, 1), (0.67, 0), (1, 0), (1, 0.33)])
    f.poly(W, [(0, 1), (1, 0.33), (1, 0.67)])
    return f.poly("#007a3d", [(0, 1), (1, 0.67), (1, 1)])


def _to(f):
    return f.bg("#c10000").rect(W, 0, 0, 0.5, 0.5).rect("#c10000", 0.21, 0.08, 0.08, 0.34).rect("#c10000", 0.08, 0.21,
                                                                                                 0.34, 0.08)


def _ki(f):
    f.bg("#ce1126").rect("#003f87", 0, 0.55, 1, 0.45)
    for i in range(3):
        f.line(W, [(0, 0.62 + i * 0.13), (0.25, 0.58 + i * 0.13), (0.5, 0.62 + i * 0.13), (0.75, 0.58 + i * 0.13),
                   (1, 0.62 + i * 0.13)], 0.05)
    f.circle("#fcd116", 0.5, 0.5, 0.13).rect("#ce1126", 0, 0.5, 1, 0.05)
    return f


def _mh(f):
    f.bg("#003893")
    f.line("#dd7500", [(0, 0.92), (1, 0.2)], 0.1)
    f.line(W, [(0, 0.82), (1, 0.1)], 0.1)
    return f.star(W, 0.26, 0.26, 0.16, 24, 0.45)


def _fm(f):
    f.bg("#75b2dd")
    for cx, cy in ((0.5, 0.3), (0.3, 0.5), (0.7, 0.5), (0.5, 0.7)):
        f.star(W, cx, cy, 0.08)
    return f


def _pw(f):
    return f.bg("#0099ff").circle("#ffde00", 0.44, 0.5, 0.24)


def _tv(f):
    f.bg("#00bfff").ujack(0, 0, 0.5, 0.5)
    for cx, cy in ((0.6, 0.6), (0.7, 0.8), (0.85, 0.55), (0.9, 0.2), (0.75, 0.35), (0.62, 0.9), (0.55, 0.75),
                   (0.92, 0.7), (0.8, 0.1)):
        f.star("#ffce00", cx, cy, 0.04)
    return f


def _nr(f):
    f.bg("#002b7f").rect("#ffc61e", 0, 0.46, 1, 0.08)
    return f.star(W, 0.28, 0.72, 0.1, 12, 0.5)


def _xk(f):
    f.bg("#244aa5").poly("#d0a650", [(0.3, 0.35), (0.5, 0.3), (0.7, 0.38), (0.66, 0.62), (0.5, 0.72),
                                     (0.34, 0.6)])
    for i in range(6):
        f.star(W, 0.25 + i * 0.1, 0.2 - 0.06 * math.sin(math.pi * (i + 0.5) / 6), 0.04)
    return f


def _va(f):
    f.v("#ffe000", W)
    f.line("#ffe000", [(0.6, 0.35), (0.85, 0.7)], 0.05, cairo.LINE_CAP_ROUND)
    f.line("#b0b0b0", [(0.85, 0.35), (0.6, 0.7)], 0.05, cairo.LINE_CAP_ROUND)
    return f.poly("#ffe000", [(0.66, 0.3), (0.79, 0.3), (0.76, 0.2), (0.725, 0.16), (0.69, 0.2)])


def _sm(f):
    return f.h(W, "#5eb6e4").shield("#f1c400", 0.5, 0.5, 0.16, 0.22).shield("#5eb6e4", 0.5, 0.5, 0.1, 0.15)


def _mc(f):
    return f.h("#ce1126", W)


def _li(f):
    return f.h("#002b7f", "#ce1126").poly("#ffd83d", [(0.18, 0.36), (0.22, 0.22), (0.27, 0.3), (0.3, 0.18),
                                                      (0.33, 0.3), (0.38, 0.22), (0.42, 0.36)])


def _ad(f):
    return f.v("#10069f", "#fedd00", "#d50032").shield("#c7a200", 0.5, 0.5, 0.16, 0.22, "#d50032")


def _fr(f):
    return f.v("#0055a4", W, "#ef4135")


def _de(f):
    return f.h(K, "#dd0000", "#ffce00")


def _it(f):
    return f.v("#009246", W, "#ce2b37")


def _ru(f):
    return f.h(W, "#0039a6", "#d52b1e")


def _ua(f):
    return f.h("#0057b7", "#ffd700")


def _id(f):
    return f.h("#ff0000", W)


def _mm(f):
    return f.h("#fecb00", "#34b233", "#ea2839").star(W, 0.5, 0.55, 0.3)


def _bg(f):
    return f.h(W, "#00966e", "#d62612")


def _cg(f):
    f.bg("#009543").poly("#dc241f", [(1, 0), (1, 1), (0, 1)])
    return f.diag("#fbde4a", 0.34)


def _gt(f):
    return f.v("#4997d0", W, "#4997d0").circle("#6c9c3c", 0.5, 0.5, 0.1).circle(W, 0.5, 0.48, 0.07)


def _bm(f):
    return f.ensign(lambda g: g.shield(W, 0.74, 0.62, 0.26, 0.34, "#00693f").circle("#c8102e", 0.74, 0.6, 0.06),
                    field="#c8102e")


def _ky(f):
    return f.ensign(lambda g: g.shield(W, 0.74, 0.6, 0.24, 0.32, "#c8102e").rect("#1b3d8c", 0.64, 0.6, 0.2, 0.1))


def _vg(f):
    return f.ensign(lambda g: g.shield("#006a4e", 0.74, 0.6, 0.24, 0.32, W).rect("#fcd116", 0.72, 0.5, 0.04, 0.2))


def _tc(f):
    return f.ensign(lambda g: g.shield("#fcd116", 0.74, 0.6, 0.24, 0.32, W).circle("#f57e2b", 0.74, 0.56, 0.05))


def _ms(f):
    return f.ensign(lambda g: g.shield("#00a2e8", 0.74, 0.6, 0.24, 0.32, W).rect("#7b4a2a", 0.72, 0.54, 0.04, 0.2))


def _fk(f):
    return f.ensign(lambda g: g.shield("#1a5fb4", 0.74, 0.6, 0.24, 0.32, W).rect(W, 0.64, 0.64, 0.2, 0.05))


def _gs(f):
    return f.ensign(lambda g: g.shield("#1a5fb4", 0.74, 0.6, 0.22, 0.3, "#fcd116").circle("#2a7a3a", 0.74,
                                                                                                0.58, 0.06))


def _pn(f):
    return f.ensign(lambda g: g.shield("#2a8a3a", 0.74, 0.6, 0.24, 0.32, "#fcd116").rect("#1a5fb4", 0.64, 0.6,
                                                                                               0.2, 0.1))


def _sh(f):
    return f.ensign(lambda g: g.shield("#6ab2e7", 0.74, 0.6, 0.24, 0.32, W).rect("#fcd116", 0.64, 0.47, 0.2,
                                                                                       0.08))


def _ai(f):
    f.ensign(lambda g: g.shield(W, 0.74, 0.6, 0.24, 0.32))
    for cx, cy in ((0.74, 0.52), (0.68, 0.6), (0.8, 0.6)):
        f.circle("#f18800", cx, cy, 0.04)
    return f.rect("#00a2e8", 0.64, 0.66, 0.2, 0.06)


def _io(f):
    f.bg(W)
    for i in range(6):
        y = 0.08 + i * 0.16
        f.line("#1a3a8c", [(0, y), (0.25, y - 0.04), (0.5, y), (0.75, y - 0.04), (1, y)], 0.06)
    f.ujack(0, 0, 0.5, 0.5)
    return f.rect("#2a7a3a", 0.72, 0.5, 0.04, 0.35).circle("#2a7a3a", 0.74, 0.5, 0.08)


def _ck(f):
    f.bg(NAVY).ujack(0, 0, 0.5, 0.5)
    for i in range(15):
        a = i * 2 * math.pi / 15
        f.star(W, 0.73 + 0.17 * math.cos(a), 0.6 + 0.17 * math.sin(a), 0.03)
    return f


def _nu(f):
    f.bg("#fcd116").ujack(0, 0, 0.5, 0.5)
    return f.circle(NAVY, 0.25, 0.25, 0.08).star("#fcd116", 0.25, 0.25, 0.06)


def _hm(f):
    return _au(f)


def _cc(f):
    f.bg("#008000").circle("#ffe000", 0.3, 0.5, 0.16).circle("#008000", 0.3, 0.5, 0.1)
    f.rect("#8b5a2b", 0.29, 0.45, 0.03, 0.15).circle("#008000", 0.3, 0.44, 0.05)
    f.crescent("#ffe000", 0.78, 0.5, 0.1, "#008000", 0.3, 0.8)
    for cx, cy in ((0.78, 0.2), (0.68, 0.32), (0.9, 0.34), (0.78, 0.82)):
        f.star("#ffe000", cx, cy, 0.05, 7, 0.45)
    return f


def _cx(f):
    f.bg("#0021ad").poly("#1c8a42", [(0, 0), (1, 0), (1, 1)])
    f.circle("#ffc639", 0.5, 0.5, 0.14).poly("#1c8a42", [(0.44, 0.44), (0.56, 0.46), (0.54, 0.56), (0.46, 0.54)])
    for cx, cy in ((0.12, 0.6), (0.2, 0.78), (0.32, 0.88), (0.2, 0.92)):
        f.star(W, cx, cy, 0.04, 7, 0.45)
    return f


def _nf(f):
    f.v("#007934", W, "#007934", w=[7, 9, 7])
    return f.poly("#007934", [(0.5, 0.15), (0.62, 0.75), (0.38, 0.75)]).rect("#7b4a2a", 0.48, 0.75, 0.04, 0.1)


def _as(f):
    f.bg("#002b7f").poly(W, [(1, 0), (0, 0.5), (1, 1)]).poly("#bf0a30", [(1, 0.08), (0.16, 0.5), (1, 0.92)])
    return f.poly("#cda000", [(0.55, 0.5), (0.85, 0.38), (0.8, 0.5), (0.85, 0.62)])


def _gu(f):
    f.bg("#c62139").rect("#00297b", 0.05, 0.05, 0.9, 0.9)
    c = f.c
    c.save()
    c.translate(0.5, 0.5)
    c.scale(0.18, 0.28)
    set_col(c, "#c62139")
    c.arc(0, 0, 1, 0, 2 * math.pi)
    c.fill()
    set_col(c, "#7fc9ea")
    c.arc(0, 0, 0.85, 0, 2 * math.pi)
    c.fill()
    c.restore()
    return f.rect("#d8b048", 0.38, 0.58, 0.24, 0.07).rect("#2a7a3a", 0.49, 0.32, 0.03, 0.26)


def _mp(f):
    f.bg("#0071bc").circle("#ffa500", 0.5, 0.5, 0.3).circle("#0071bc", 0.5, 0.5, 0.25)
    return f.rect("#a0a0a0", 0.46, 0.35, 0.08, 0.35).star(W, 0.5, 0.5, 0.15)


def _pr(f):
    f.h("#ed0000", W, "#ed0000", W, "#ed0000")
    return f.tri("#0050f0", 0.55).star(W, 0.18, 0.5, 0.11)


def _vi(f):
    f.bg(W).poly("#f4c430", [(0.5, 0.25), (0.75, 0.4), (0.65, 0.6), (0.5, 0.7), (0.35, 0.6), (0.25, 0.4)])
    f.shield("#1a4a9c", 0.5, 0.5, 0.14, 0.2).rect("#c8102e", 0.43, 0.4, 0.14, 0.06)
    return f.line("#008000", [(0.2, 0.58), (0.3, 0.64)], 0.03).line("#1a4a9c", [(0.7, 0.64), (0.8, 0.58)], 0.03)


def _um(f):
    return _us(f)


def _aw(f):
    f.bg("#418fde").rect("#ffd100", 0, 0.66, 1, 0.06).rect("#ffd100", 0, 0.79, 1, 0.06)
    return f.star(W, 0.22, 0.26, 0.16, 4, 0.3).star("#ef3340", 0.22, 0.26, 0.12, 4, 0.3)


def _cw(f):
    f.bg("#002b7f").rect("#f9e814", 0, 0.6, 1, 0.13)
    return f.star(W, 0.14, 0.14, 0.06).star(W, 0.3, 0.3, 0.09)


def _sx(f):
    return f.h("#ed2939", "#002664").tri(W, 0.5).circle("#f9d90f", 0.17, 0.5, 0.08)


def _bq(f):
    f.bg(W).poly("#f9e300", [(0, 0), (0.45, 0), (0, 0.45)]).poly("#012a87", [(1, 0.55), (1, 1), (0.55, 1)])
    f.ring(K, 0.42, 0.5, 0.12, 0.02)
    return f.star("#dc171d", 0.42, 0.5, 0.07, 6, 0.45)


def _fo(f):
    return f.nordic(W, "#0065bd", "#ef303e")


def _gl(f):
    f.h(W, "#d00c33")
    c = f.c
    set_col(c, "#d00c33")
    c.arc(0.38, 0.5, 0.24, math.pi, 2 * math.pi)
    c.fill()
    set_col(c, W)
    c.arc(0.38, 0.5, 0.24, 0, math.pi)
    c.fill()
    return f


def _ax(f):
    return f.nordic("#0064ad", "#ffd300", "#da0e15")


def _gg(f):
    return f.bg(W).cross("#e8112d", 0.5, 0.5, 0.24).cross("#f9dd16", 0.5, 0.5, 0.08)


def _je(f):
    f.bg(W).saltire("#df112d", 0.14)
    return f.shield("#df112d", 0.5, 0.26, 0.14, 0.17, "#f9dd16")


def _im(f):
    f.bg("#cf142b")
    for i in range(3):
        a = math.radians(-90 + i * 120)
        f.line(W, [(0.5, 0.5), (0.5 + 0.22 * math.cos(a), 0.5 + 0.22 * math.sin(a)),
                   (0.5 + 0.22 * math.cos(a) + 0.1 * math.cos(a + 1.6),
                    0.5 + 0.22 * math.sin(a) + 0.1 * math.sin(a + 1.6))], 0.07, cairo.LINE_CAP_ROUND)
    return f.circle("#f9dd16", 0.5, 0.5, 0.05)


def _aq(f):
    f.bg("#3a7dce")
    return f.poly(W, [(0.3, 0.3), (0.45, 0.22), (0.6, 0.3), (0.75, 0.28), (0.78, 0.5), (0.68, 0.72),
                      (0.5, 0.75), (0.35, 0.68), (0.22, 0.55), (0.28, 0.45)])


def _eh(f):
    f.h(K, W, "#007a3d").tri("#c4111b", 0.5)
    f.crescent("#c4111b", 0.5, 0.5, 0.11, W, -0.3, 0.8)
    return f.star("#c4111b", 0.55, 0.5, 0.055)


def _hk(f):
    f.bg("#de2910")
    for i in range(5):
        a = math.radians(-90 + i * 72)
        c = f.c
        c.save()
        c.translate(0.5 + 0.12 * math.cos(a), 0.5 + 0.12 * math.sin(a))
        c.rotate(a + 0.5)
        c.scale(0.13, 0.07)
        set_col(c, W)
        c.arc(0, 0, 1, 0, 2 * math.pi)
        c.fill()
        c.restore()
        f.star("#de2910", 0.5 + 0.12 * math.cos(a), 0.5 + 0.12 * math.sin(a), 0.025)
    return f


def _mo(f):
    f.bg("#00785e")
    c = f.c
    set_col(c, W)
    c.arc(0.5, 0.5, 0.22, math.radians(20), math.radians(160))
    c.close_path()
    c.fill()
    f.poly(W, [(0.5, 0.34), (0.58, 0.5), (0.5, 0.6), (0.42, 0.5)])
    for i in range(5):
        a = math.radians(-150 + i * 30)
        f.star("#fbd116", 0.5 + 0.3 * math.cos(a), 0.5 + 0.3 * math.sin(a) + 0.05, 0.04 if i != 2 else 0.07)
    return f


def _nc(f):
    f.h("#0035ad", "#ed4135", "#00a651")
    f.circle("#ffde00", 0.36, 0.5, 0.22).ring(K, 0.36, 0.5, 0.22, 0.015)
    return f.rect(K, 0.34, 0.32, 0.04, 0.36).rect(K, 0.3, 0.38, 0.12, 0.05)


def _pf(f):
    f.h("#ce1126", W, "#ce1126", w=[1, 2, 1])
    f.circle("#ffce00", 0.5, 0.5, 0.16).rect("#ce1126", 0.34, 0.5, 0.32, 0.16)
    return f.rect("#003f87", 0.34, 0.56, 0.32, 0.05)


def _wf(f):
    f.bg("#ed2939")
    f.rect("#002395", 0, 0, 0.16, 0.42).rect(W, 0.16, 0, 0.16, 0.42).rect("#ed2939", 0.32, 0, 0.16, 0.42)
    f.rect(W, 0, 0.42, 0.48, 0.02).rect(W, 0.46, 0, 0.02, 0.44)
    c = f.c
    c.save()
    c.translate(0.72, 0.66)
    c.rotate(math.pi / 4)
    f.rect(W, -0.15, -0.05, 0.3, 0.1).rect(W, -0.05, -0.15, 0.1, 0.3)
    c.restore()
    return f


def _tf(f):
    f.bg("#002395").rect(W, 0, 0, 0.45, 0.45)
    f.rect("#002395", 0, 0, 0.15, 0.45).rect("#ed2939", 0.3, 0, 0.15, 0.45)
    for cx, cy in ((0.7, 0.65), (0.82, 0.55), (0.62, 0.8), (0.78, 0.85), (0.88, 0.72)):
        f.star(W, cx, cy, 0.04)
    return f


def _tk(f):
    f.bg("#00247d").poly("#fed100", [(0.3, 0.85), (0.9, 0.55), (0.92, 0.62), (0.38, 0.88)])
    for cx, cy in ((0.2, 0.25), (0.3, 0.45), (0.12, 0.42), (0.22, 0.62)):
        f.star(W, cx, cy, 0.05)
    return f


def _tl(f):
    f.bg("#dc241f").poly("#ffc726", [(0, 0), (0.6, 0.5), (0, 1)]).poly(K, [(0, 0), (0.35, 0.5), (0, 1)])
    return f.star(W, 0.13, 0.5, 0.08, rot=-70)


def _gf(f):
    f.bg("#078930").poly("#fcdd09", [(0, 0), (1, 0), (1, 1)])
    return f.star("#de2110", 0.5, 0.5, 0.14)


def _re(f):
    f.bg("#0a3a8e")
    for i in range(5):
        a = math.radians(-150 + i * 30)
        f.poly("#ffe600", [(0.5, 1.02), (0.5 + 0.9 * math.cos(a - 0.08), 1 + 0.9 * math.sin(a - 0.08)),
                           (0.5 + 0.9 * math.cos(a + 0.08), 1 + 0.9 * math.sin(a + 0.08))])
    f.poly("#e0302a", [(0, 1), (0.5, 0.5), (1, 1)])
    return f


def _bv(f):
    return _no(f)


def _sj(f):
    return _no(f)


def _yt(f):
    f.bg(W)
    f.shield("#0b4ea2", 0.5, 0.5, 0.4, 0.46, "#e31d1a")
    f.crescent(W, 0.44, 0.46, 0.1, "#0b4ea2", 0.3, 0.8)
    return f.rect("#e31d1a", 0.32, 0.62, 0.36, 0.04)


def _mq(f):
    f.bg("#e31d1a").poly("#00a650", [(0, 0), (1, 0), (0.5, 0.5)]).poly(K, [(0, 1), (1, 1), (0.5, 0.5)])
    return f.tri("#e31d1a", 0.5)


def _gp(f):
    f.bg("#d31118").rect("#0b4ea2", 0, 0, 1, 0.25)
    return f.circle("#fcd116", 0.5, 0.12, 0.07).star("#fcd116", 0.5, 0.6, 0.2, 12, 0.5)


def _mf(f):
    return _fr(f)


def _bl(f):
    f.bg(W).shield("#2d5fa8", 0.5, 0.5, 0.4, 0.5, "#d8a93a")
    return f.rect("#d8a93a", 0.3, 0.42, 0.4, 0.06).circle("#d31118", 0.5, 0.6, 0.07)


def _pm(f):
    f.bg("#0064b4").poly("#f8d800", [(0.2, 0.62), (0.5, 0.3), (0.78, 0.62)])
    return f.rect(W, 0, 0.7, 1, 0.1).rect("#0064b4", 0, 0.8, 1, 0.2).rect("#e31d1a", 0, 0, 0.22, 0.22)


def _gi(f):
    f.h(W, "#da000c", w=[2, 1])
    return f.rect("#da000c", 0.38, 0.3, 0.24, 0.3).rect("#da000c", 0.3, 0.22, 0.08, 0.14).rect(
        "#da000c", 0.62, 0.22, 0.08, 0.14).rect("#f8d800", 0.47, 0.7, 0.06, 0.2)


def _gy(f):
    f.bg("#009e49").poly(W, [(0, 0), (1, 0.5), (0, 1)]).poly("#fcd116", [(0, 0.04), (0.94, 0.5), (0, 0.96)])
    return f.poly(K, [(0, 0), (0.5, 0.5), (0, 1)]).poly("#ce1126", [(0, 0.06), (0.44, 0.5), (0, 0.94)])


FLAGS = {
    "ad": _ad, "ae": _ae, "af": _af, "ag": _ag, "ai": _ai, "al": _al, "am": _am, "ao": _ao, "aq": _aq, "ar": _ar,
    "as": _as, "at": _at, "au": _au, "aw": _aw, "ax": _ax, "az": _az, "ba": _ba, "bb": _bb, "bd": _bd, "be": _be,
    "bf": _bf, "bg": _bg, "bh": _bh, "bi": _bi, "bj": _bj, "bl": _bl, "bm": _bm, "bn": _bn, "bo": _bo, "bq": _bq,
    "br": _br, "bs": _bs, "bt": _bt, "bv": _bv, "bw": _bw, "by": _by, "bz": _bz, "ca": _ca, "cc": _cc, "cd": _cd,
    "cf": _cf, "cg": _cg, "ch": _ch, "ci": _ci, "ck": _ck, "cl": _cl, "cm": _cm, "cn": _cn, "co": _co, "cr": _cr,
    "cu": _cu, "cv": _cv, "cw": _cw, "cx": _cx, "cy": _cy, "cz": _cz, "de": _de, "dj": _dj, "dk": _dk, "dm": _dm,
    "do": _do, "dz": _dz, "ec": _ec, "ee": _ee, "eg": _eg, "eh": _eh, "er": _er, "es": _es, "et": _eth, "fi": _fi,
    "fj": _fj, "fk": _fk, "fm": _fm, "fo": _fo, "fr": _fr, "ga": _ga, "gb": _gb, "gd": _gd, "ge": _ge, "gf": _gf,
    "gg": _gg, "gh": _gh, "gi": _gi, "gl": _gl, "gm": _gm, "gn": _gn, "gp": _gp, "gq": _gq, "gr": _gr, "gs": _gs,
    "gt": _gt, "gu": _gu, "gw": _gw, "gy": _gy, "hk": _hk, "hm": _hm, "hn": _hn, "hr": _hr, "ht": _ht, "hu": _hu,
    "id": _id, "ie": _ie, "il": _il, "im": _im, "in": _in, "io": _io, "iq": _iq, "ir": _ir, "is": _is, "it": _it,
    "je": _je, "jm": _jm, "jo": _jo, "jp": _jp, "ke": _ke, "kg": _kg, "kh": _kh, "ki": _ki, "km": _km, "kn": _kn,
    "kp": _kp, "kr": _kr, "kw": _kw, "ky": _ky, "kz": _kz, "la": _la, "lb": _lb, "lc": _lc, "li": _li, "lk": _lk,
    "lr": _lr, "ls": _ls, "lt": _lt, "lu": _lu, "lv": _lv, "ly": _ly, "ma": _ma, "mc": _mc, "md": _md, "me": _me,
    "mf": _mf, "mg": _mg, "mh": _mh, "mk": _mk, "ml": _ml, "mm": _mm, "mn": _mn, "mo": _mo, "mp": _mp, "mq": _mq,
    "mr": _mr, "ms": _ms, "mt": _mt, "mu": _mu, "mv": _mv, "mw": None, "mx": _mx, "my": _my, "mz": _mz, "na": _na,
    "nc": _nc, "ne": _ne, "nf": _nf, "ng": _ng, "ni": _ni, "nl": _nl, "no": _no, "np": _np, "nr": _nr, "nu": _nu,
    "nz": _nz, "om": _om, "pa": _pa, "pe": _pe, "pf": _pf, "pg": _pg, "ph": _ph, "pk": _pk, "pl": _pl, "pm": _pm,
    "pn": _pn, "pr": _pr, "ps": _ps, "pt": _pt, "pw": _pw, "py": _py, "qa": _qa, "re": _re, "ro": _ro, "rs": _rs,
    "ru": _ru, "rw": _rw, "sa": _sa, "sb": _sb, "sc": _sc, "sd": _sd, "se": _se, "sg": _sg, "sh": _sh, "si": _si,
    "sj": _sj, "sk": _sk, "sl": _sl, "sm": _sm, "sn": _sn, "so": _so, "sr": _sr, "ss": _ss, "st": _st, "sv": _sv,
    "sx": _sx, "sy": _sy, "sz": _sz, "tc": _tc, "td": _td, "tf": _tf, "tg": _tg, "th": _th, "tj": _tj, "tk": _tk,
    "tl": _tl, "tm": _tm, "tn": _tn, "to": _to, "tr": _tr, "tt": _tt, "tv": _tv, "tw": _tw, "tz": _tz, "ua": _ua,
    "ug": _ug, "um": _um, "us": _us, "uy": _uy, "uz": _uz, "va": _va, "vc": _vc, "ve": _ve, "vg": _vg, "vi": _vi,
    "vn": _vn, "vu": _vu, "wf": _wf, "ws": _ws, "xk": _xk, "ye": _ye, "yt": _yt, "za": _za, "zm": _zm, "zw": _zw,
}


def _mw(f):
    f.h(K, "#ce1126", "#339e35")
    for i in range(11):
        a = math.radians(180 + i * 18)
        f.poly("#ce1126", [(0.5 + 0.12 * math.cos(a - 0.1), 0.34 + 0.12 * math.sin(a - 0.1)),
                           (0.5 + 0.22 * math.cos(a), 0.34 + 0.22 * math.sin(a)),
                           (0.5 + 0.12 * math.cos(a + 0.1), 0.34 + 0.12 * math.sin(a + 0.1))])
    c = f.c
    set_col(c, "#ce1126")
    c.arc(0.5, 0.34, 0.13, math.pi, 2 * math.pi)
    c.fill()
    return f


FLAGS["mw"] = _mw


def draw_flag(ctx, code, w, h):
    """Draws the flag of code in a (w x h) frame with rounded corners and a thin dark edge. Flat
    colours keep the four resolutions of the sheet small."""
    m = w * 0.04
    r = w * 0.12
    ctx.save()
    rounded_rect(ctx, m, m, w - 2 * m, h - 2 * m, r)
    ctx.clip()
    ctx.translate(m, m)
    ctx.scale(w - 2 * m, h - 2 * m)
    FLAGS[code](F(ctx))
    ctx.restore()
    rounded_rect(ctx, m, m, w - 2 * m, h - 2 * m, r)
    ctx.set_source_rgba(0.05, 0.05, 0.15, 0.55)
    ctx.set_line_width(w * 0.03)
    ctx.stroke()


assert set(FLAGS) == {c for c, _ in COUNTRIES}, set(FLAGS) ^ {c for c, _ in COUNTRIES}
