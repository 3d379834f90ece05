#!/usr/bin/env python3
"""Designs the lookup tables of the tube and transformer curves and writes them as C++ arrays.

    python3 tools/generate_curve_tables.py            # rewrites engine/curves/ShaperTables.cpp and
                                                      # engine/curves/AnalogTubeTables.cpp
    python3 tools/generate_curve_tables.py --check    # only designs and verifies, writes nothing

The build never runs this script: its output is committed, so a change to a table is a visible
diff of generated data. Pure Python 3, no third-party modules.

What is fixed and what is designed
----------------------------------
Every table has fixed anchors: sizes, position scales, end values, signs, a few exact entries
("rows"), slopes, the position and value of the extrema of the analog curves, and a handful of
curve outputs that the product promises (for example warm(0.1) = 0.15918). Everything between
the anchors is designed here as a smooth curve:

* 200-point tables, in chain order. The first stages come first: kPre1_pos and kPre2 are splines
  (least squared third differences) through their rows and stated slopes; kPre3 and kM2 are
  integrals of analytic slope shapes solved through their rows, because their shapes (an
  overshooting slope, a steep knee) would make a spline ripple. Then kLUT_A, the output stage,
  is a spline (least squared second differences) through its rows, its end slope and every
  promised output: a lookup is a linear interpolation of two entries, and with the first stages
  final the position each promised output reads in kLUT_A is known, so each promise is a linear
  equation on two entries. kPre1_neg comes last and carries warm(-0.1), which needs the final
  kLUT_A. kPOST_pos is -kLUT_A.
* 4097-point tables: each side of the origin is a smooth clipper with a knee plus an overshoot
  bump, y = s0 x / (1 + (s0 x / E)^n)^(1/n) + D (x/c)^3 exp((3/m)(1 - (x/c)^m)), whose
  parameters are solved so that the curve meets its anchors exactly (for kSat25 the shared knee
  is solved so that the band module's antiderivative of analog25 over [-12, 12] is 15.521).

After rounding to single precision the script re-runs every promised output through a faithful
model of the C++ curve (same operations, same order, same precisions) and fails loudly if one
misses its stated digits or if a stated shape property (sign, monotonic growth, position of an
extremum, ...) does not hold.
"""

import math
import os
import struct
import sys

# ---------------------------------------------------------------------------------------------
# Single precision helpers


def f32(v):
    """Rounds a Python float (double) to the nearest single-precision value."""
    return struct.unpack('<f', struct.pack('<f', v))[0]


def f32_bits(v):
    return struct.unpack('<I', struct.pack('<f', v))[0]


def f32_from_bits(b):
    return struct.unpack('<f', struct.pack('<I', b))[0]


def f32_step(v, ulps):
    """The single-precision value `ulps` steps away from the positive value v."""
    return f32_from_bits(f32_bits(f32(v)) + ulps)


def c_float(v):
    """Shortest decimal that reads back as the same single-precision value, as a C++ literal."""
    v = f32(v)
    if v == 0.0:
        return '0.0f' if math.copysign(1.0, v) > 0 else '-0.0f'
    for digits in range(6, 10):
        text = '%.*g' % (digits, v)
        if f32(float(text)) == v:
            break
    if 'e' not in text and '.' not in text:
        text += '.0'
    return text + 'f'


# ---------------------------------------------------------------------------------------------
# Constants shared with the C++ curves (engine/curves/ConsoleGains.h, engine/curves/CurveLookup.h)

S142 = f32(142.143)          # 142.14300537109375
S281 = f32(281.471)          # 281.47100830078125
G_DOFF = 0.31622776601683794  # -10 dB
OC = 211.34890398366477       # +46.5 dB
S_GAIN = 3.1622776601683795   # +10 dB
C0 = 375.8374042884443        # +51.5 dB
C1 = 794.3282347242813        # +58 dB
C2 = 530.8844442309885        # +54.5 dB
C3 = 630.957344480193         # +56 dB

ANALOG_STEP = 24.0 / 4096.0
ANALOG_POSITION_SCALE = f32(4096.0 / 24.0)  # 170.666672

# ---------------------------------------------------------------------------------------------
# Small dense linear algebra


def solve_linear(matrix, rhs):
    """Gaussian elimination with partial pivoting; matrix is a list of rows (copied)."""
    n = len(rhs)
    a = [list(row) + [rhs[i]] for i, row in enumerate(matrix)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(a[r][col]))
        if a[pivot][col] == 0.0:
            raise ValueError('singular system')
        a[col], a[pivot] = a[pivot], a[col]
        prow = a[col]
        inv = 1.0 / prow[col]
        for r in range(col + 1, n):
            row = a[r]
            factor = row[col] * inv
            if factor != 0.0:
                for k in range(col, n + 1):
                    row[k] -= factor * prow[k]
    x = [0.0] * n
    for r in range(n - 1, -1, -1):
        s = a[r][n]
        for k in range(r + 1, n):
            s -= a[r][k] * x[k]
        x[r] = s / a[r][r]
    return x


def newton_solve(equations, start, iterations=200):
    """Solves equations(params) = 0 (as many equations as params) by damped Newton steps."""
    x = list(start)

    def size(values):
        return max(abs(v) for v in values)

    residual = equations(x)
    for _ in range(iterations):
        if size(residual) < 1e-15:
            break
        n = len(x)
        jacobian = [[0.0] * n for _ in residual]
        for j in range(n):
            delta = 1e-7 * max(1e-3, abs(x[j]))
            probe = list(x)
            probe[j] += delta
            shifted = equations(probe)
            for i in range(len(residual)):
                jacobian[i][j] = (shifted[i] - residual[i]) / delta
        step = solve_linear(jacobian, [-r for r in residual])
        damping = 1.0
        while True:
            candidate = [x[i] + damping * step[i] for i in range(n)]
            try:
                candidate_residual = equations(candidate)
                if size(candidate_residual) < size(residual) or damping < 1e-4:
                    break
            except (ValueError, OverflowError, ZeroDivisionError):
                pass
            damping *= 0.5
        x, residual = candidate, candidate_residual
    if size(residual) > 1e-12:
        raise RuntimeError('no solution found, residual %g' % size(residual))
    return x


# ---------------------------------------------------------------------------------------------
# Models of the C++ lookups and curves (same operations, same order, same precision)


def lookup200(table, position):
    """The 200-point lookup in double precision: last entry from 199 on, first for NaN."""
    if not position >= 0.0:
        return table[0]
    if position >= 199.0:
        return table[199]
    i = int(position)
    f = position - i
    return table[i + 1] * f + (1.0 - f) * table[i]


def signbit(v):
    return math.copysign(1.0, v) < 0.0


def with_sign_of(magnitude, v):
    return math.copysign(abs(magnitude), v)


def warm_model(t, x):
    b = f32(f32(x) * f32(1.5)) * 1.5
    first = t['kPre1_neg'] if signbit(b) else t['kPre1_pos']
    y1 = lookup200(first, abs(b) * S142)
    h = with_sign_of(y1, b) * G_DOFF
    second = t['kPOST_pos'] if signbit(h) else t['kLUT_A']
    y2 = lookup200(second, abs(h) * S281)
    return f32(with_sign_of(y2, h) / G_DOFF / 1.5 * OC * 1.2732)


def mode0_model(t, x):
    v = lookup200(t['kLUT_A'], abs(x) * S281)
    return f32(with_sign_of(v, x) * 0.1 * C0)


def mode1_model(t, x):
    b = x * S_GAIN
    first = t['kPre1_neg'] if signbit(b) else t['kPre1_pos']
    y1 = lookup200(first, abs(b) * S142)
    y2 = lookup200(t['kLUT_A'], abs(y1) * S281)
    return f32(with_sign_of(y2, b) * 0.1 * C1)


def mode23_model(t, x, first_name, gain):
    b = x * S_GAIN
    a = abs(b)
    y1 = lookup200(t[first_name], (a / (3.0 + a)) * S142)
    y2 = lookup200(t['kLUT_A'], abs(y1) * S281)
    return f32(with_sign_of(y2, b) * 0.1 * gain)


def uk73_model(t, x):
    a = abs(x * 1.5)
    y1 = lookup200(t['kPre2'], (a / (3.0 + a)) * S142)
    m = abs(y1) / 1.5
    y2 = lookup200(t['kLUT_A'], m * S281)
    return f32(with_sign_of(y2, x) / 1.5 * OC * 0.8852)


def uk4k_model(t, x):
    a = abs((x / 10.0) * 1.5)
    y1 = lookup200(t['kM2'], (a / (3.0 + a)) * S142)
    m = abs(y1) * 1.5 * G_DOFF
    y2 = lookup200(t['kLUT_A'], m * S281)
    return f32(with_sign_of(y2, x) / G_DOFF / 1.5 * OC * 1.1065)


def analog_model(table, x):
    """The 4097-point lookup, every operation rounded to single precision."""
    x = f32(x)
    if x <= -12.0:
        return table[0]
    if x >= 12.0:
        return table[4096]
    p = f32(f32(x + 12.0) * ANALOG_POSITION_SCALE)
    if p >= 4096.0:
        return table[4096]
    i = int(p)
    f = f32(p - i)
    return f32(table[i] + f32(f32(table[i + 1] - table[i]) * f))


def inverse_lookup200(table, value):
    """The position at which the (increasing) table's linear interpolation reaches value."""
    for i in range(199):
        lo, hi = table[i], table[i + 1]
        if lo <= value <= hi:
            return i + (value - lo) / (hi - lo)
    raise ValueError('value %g outside the table' % value)


# ---------------------------------------------------------------------------------------------
# 200-point tables: smoothest entries that honour linear anchors


class Anchors:
    """Linear equations on the entries of one table: sum(coef * T[i]) = value."""

    def __init__(self):
        self.rows = []

    def entry(self, index, value):
        self.rows.append(({index: 1.0}, value))

    def interpolated(self, position, value):
        i = int(position)
        f = position - i
        self.rows.append(({i: 1.0 - f, i + 1: f}, value))

    def slope(self, lower, upper, value_per_index):
        """Mean slope between two entries (per index)."""
        self.rows.append(({upper: 1.0 / (upper - lower), lower: -1.0 / (upper - lower)}, value_per_index))


DIFFERENCE_STENCILS = {2: (1.0, -2.0, 1.0), 3: (-1.0, 3.0, -3.0, 1.0)}


def smoothest_table(size, anchors, order=3):
    """Minimises the sum of squared differences of the given order of the entries subject to the
    anchors.

    Solved through its KKT system. Order 3 gives a discrete quintic-like spline, smooth in value,
    slope and curvature; order 2 a discrete cubic spline, which rings less between anchors that
    sit close together.
    """
    stencil = DIFFERENCE_STENCILS[order]
    m = len(anchors.rows)
    n = size + m
    kkt = [[0.0] * n for _ in range(n)]
    rhs = [0.0] * n
    for i in range(size - order):
        for a, ca in enumerate(stencil):
            for b, cb in enumerate(stencil):
                kkt[i + a][i + b] += 2.0 * ca * cb
    for k, (coefs, value) in enumerate(anchors.rows):
        for index, coef in coefs.items():
            kkt[size + k][index] = coef
            kkt[index][size + k] = coef
        rhs[size + k] = value
    solution = solve_linear(kkt, rhs)[:size]
    solution[0] = 0.0  # exactly, not to rounding
    return solution


def to_f32(values):
    return [f32(v) for v in values]


# Stated rows: index -> value (all are exact single-precision values).
ROWS = {
    'kLUT_A': {1: 9.60174366e-05, 50: 0.00473003602, 100: 0.00921048597, 142: 0.0127875339, 199: 0.0173792802},
    'kPre1_pos': {1: -0.0010161543, 50: -0.0510698073, 100: -0.102634713, 142: -0.146277413, 199: -0.205873519},
    'kPre1_neg': {1: 0.00101581798, 50: 0.0502348319, 100: 0.0993292257, 142: 0.139686123, 199: 0.193174049},
    'kPre2': {1: 0.00510026561, 50: 0.246085912, 100: 0.468357325, 142: 0.638196886, 199: 0.833320618},
    'kPre3': {1: 0.00365264737, 50: 0.21455957, 100: 0.428433746, 142: 0.607270002, 199: 0.848785102},
    'kM2': {1: 0.0221616179, 50: 0.162384614, 100: 0.168749556, 142: 0.170024469, 199: 0.171552971},
}

# Promised curve outputs: (curve, input, expected, absolute tolerance of the stated digits).
PROMISED = [
    ('warm', 0.1, 0.15918, 5e-6),
    ('warm', -0.1, -0.15752, 5e-6),
    ('warm', 1.0, 1.0000173, 5e-8),
    ('warm', 0.6223, 1.0000173, 5e-8),
    ('warm', 1e9, 1.0000173, 5e-8),
    ('warm', -1.0, -0.93868, 5e-6),
    ('warm', -0.6223, -0.93868, 5e-6),
    ('mode0', 0.707, 0.653178, 5e-7),
    ('mode0', -1.0, -0.653178, 5e-7),
    ('mode1', 0.44272, 0.43359, 5e-6),
    ('mode1', 1.0, 0.43359, 5e-6),
    ('mode1', -0.44272, -0.40762, 5e-6),
    ('mode1', -1.0, -0.40762, 5e-6),
    ('mode2', 12.0, 0.79354, 5e-6),
    ('mode2', 100.0, 0.83609, 5e-6),
    ('uk73', 12.0, 1.2011, 5e-5),
    ('uk4k', 12.0, 1.0297, 5e-5),
]

WARM_GAIN = 1.0 / G_DOFF / 1.5 * OC * 1.2732
UK73_GAIN = OC * 0.8852 / 1.5
UK4K_GAIN = OC * 1.1065 / G_DOFF / 1.5


def curve_output(tables, name, x):
    x = f32(x)
    if name == 'warm':
        return warm_model(tables, x)
    if name == 'mode0':
        return mode0_model(tables, x)
    if name == 'mode1':
        return mode1_model(tables, x)
    if name == 'mode2':
        return mode23_model(tables, x, 'kPre2', C2)
    if name == 'mode3':
        return mode23_model(tables, x, 'kPre3', C3)
    if name == 'uk73':
        return uk73_model(tables, x)
    if name == 'uk4k':
        return uk4k_model(tables, x)
    raise KeyError(name)


def with_rows(name):
    anchors = Anchors()
    anchors.entry(0, 0.0)
    for index, value in ROWS[name].items():
        anchors.entry(index, f32(value))
    return anchors


def warm_first_position(x):
    return abs(f32(f32(x) * f32(1.5)) * 1.5) * S142


def squashed_position(a):
    return (a / (3.0 + a)) * S142


def natural_first_stage(name, slope_anchor):
    """A first-stage table from its rows and its stated slope alone."""
    anchors = with_rows(name)
    slope_anchor(anchors)
    return to_f32(smoothest_table(200, anchors))


def kpre1_pos_slopes(anchors):
    anchors.slope(198, 199, -0.1490 / S142)


def kpre1_neg_slopes(anchors):
    anchors.slope(198, 199, 0.1316 / S142)


def kpre2_slopes(anchors):
    anchors.slope(141, 143, 0.547 / S142)


def design_output_table(pre1_pos, pre2, m2):
    """kLUT_A, the output stage of every 200-point curve.

    Besides its own rows and end slope it carries the promised outputs that read it at a known
    position: warm's and mode1's saturation (the first stage then reads its last entry), warm(0.1)
    and the outputs of mode2, uk73 and uk4k (read through the first stages, which are final).
    Together the warm values say that this table's slope first rises a little, to about 0.0274
    near entry 2, before it falls towards 0.0220. The anchors near entries 2, 17, 18 and 22 sit
    close together, so this table is a cubic spline: with it the slope falls steadily from entry 2
    on, where a smoother spline would ripple between them.
    """
    anchors = with_rows('kLUT_A')
    for first_end, result in ((ROWS['kPre1_pos'][199], 1.0000173), (ROWS['kPre1_neg'][199], -0.93868)):
        anchors.interpolated(abs(f32(first_end)) * G_DOFF * S281, abs(result) / WARM_GAIN)
    for first_end, result in ((ROWS['kPre1_pos'][199], 0.43359), (ROWS['kPre1_neg'][199], -0.40762)):
        anchors.interpolated(abs(f32(first_end)) * S281, abs(result) / (0.1 * C1))

    y1 = lookup200(pre1_pos, warm_first_position(0.1))
    anchors.interpolated(abs(y1) * G_DOFF * S281, 0.15918 / WARM_GAIN)

    for x, result in ((12.0, 0.79354), (100.0, 0.83609)):
        y1 = lookup200(pre2, squashed_position(abs(x * S_GAIN)))
        anchors.interpolated(abs(y1) * S281, result / (0.1 * C2))
    y1 = lookup200(pre2, squashed_position(abs(12.0 * 1.5)))
    anchors.interpolated(abs(y1) / 1.5 * S281, 1.2011 / UK73_GAIN)
    y1 = lookup200(m2, squashed_position(abs((12.0 / 10.0) * 1.5)))
    anchors.interpolated(abs(y1) * 1.5 * G_DOFF * S281, 1.0297 / UK4K_GAIN)

    anchors.slope(198, 199, 0.0220 / S281)
    return to_f32(smoothest_table(200, anchors, order=2))


def tune_to_promise(tables, name, index_a, index_b, curve, x, expected, tolerance):
    """Moves two neighbouring entries by a few units in the last place until the promised output
    lands on its stated digits (only needed where the digits outnumber single precision)."""
    table = tables[name]
    original = (table[index_a], table[index_b])
    best = None
    for da in range(-4, 5):
        for db in range(-4, 5):
            table[index_a] = f32_step(original[0], da)
            table[index_b] = f32_step(original[1], db)
            error = abs(curve_output(tables, curve, x) - expected)
            key = (error > tolerance, abs(da) + abs(db), error)
            if best is None or key < best[0]:
                best = (key, table[index_a], table[index_b])
    table[index_a], table[index_b] = best[1], best[2]


def first_stage_value(output_table, y2):
    """The magnitude a first stage must deliver so that kLUT_A returns y2."""
    return inverse_lookup200(output_table, y2) / S281


def design_kpre1_neg(output_table):
    """kPre1_neg from its rows and end slope, and warm(-0.1), which it carries alone (the natural
    table misses it by less than 1e-4)."""
    anchors = with_rows('kPre1_neg')
    kpre1_neg_slopes(anchors)
    magnitude = first_stage_value(output_table, 0.15752 / WARM_GAIN) / G_DOFF
    anchors.interpolated(warm_first_position(-0.1), magnitude)
    return to_f32(smoothest_table(200, anchors))


def integral_of_decays(p, tau):
    return tau * (1.0 - math.exp(-p / tau))


def integral_of_step_down(p, centre, width):
    """Integral from 0 to p of 1 / (1 + exp((q - centre) / width))."""
    def antiderivative(q):
        z = (q - centre) / width
        softplus = z + math.log1p(math.exp(-z)) if z > 0 else math.log1p(math.exp(z))
        return q - width * softplus
    return antiderivative(p) - antiderivative(0.0)


def design_kpre3():
    """kPre3 as the integral of a slope that starts at 0.519, overshoots to about 0.62 and then
    settles slowly: slope(p) = k0 + k1 p + A e^(-p/t) + B (p/t) e^(-p/t), solved through the rows.

    A spline through the rows would carry the overshoot on as a ripple past entry 50, where the
    slope is meant to stay at about 0.60.
    """
    rows = ROWS['kPre3']

    def value(p, params):
        k0, k1, a, b, tau = params
        decay = math.exp(-p / tau)
        return k0 * p + k1 * p * p / 2.0 + a * tau * (1.0 - decay) + b * tau * (1.0 - decay * (1.0 + p / tau))

    params = newton_solve(lambda q: [value(i, q) - rows[i] for i in (1, 50, 100, 142, 199)],
                          [0.61 / 142.0, 0.0, -0.1 / 142.0, 0.1 / 142.0, 5.0])
    return to_f32([value(i, params) for i in range(200)])


def km2_value(p, params):
    a, tau, b, centre, width, drift = params
    return a * integral_of_decays(p, tau) + b * integral_of_step_down(p, centre, width) + drift * p


def design_km2():
    """kM2 as the integral of a slope made of a fast decay (the steep start), a step down near
    entry 100 and a constant drift, solved through the rows.

    The rows leave the table rising by 0.0064 between entries 50 and 100 but by only 0.0013 between
    100 and 142: the table runs almost straight from 50 to 100 and flattens within a few entries
    after 100 (the width of that step is the one free choice). Entries past 142 are never read.
    uk4k(12) reads this table at 53.3; kLUT_A carries that promise.
    """
    rows = ROWS['kM2']
    width = 2.0

    def equations(q):
        params = (q[0], q[1], q[2], q[3], width, q[4])
        return [km2_value(i, params) - rows[i] for i in (1, 50, 100, 142, 199)]

    q = newton_solve(equations, [0.0236, 6.6, 1.0e-4, 100.0, 2.7e-5])
    params = (q[0], q[1], q[2], q[3], width, q[4])
    if min(params) <= 0.0:
        raise RuntimeError('kM2 shape lost its meaning: %r' % (params,))
    return to_f32([km2_value(i, params) for i in range(200)])


def negated(table):
    """Entry by entry -table, keeping the first entry +0 like every other table."""
    return [-v if v != 0.0 else 0.0 for v in table]


def design_200_point_tables():
    tables = {
        'kPre1_pos': natural_first_stage('kPre1_pos', kpre1_pos_slopes),
        'kPre2': natural_first_stage('kPre2', kpre2_slopes),
        'kPre3': design_kpre3(),
        'kM2': design_km2(),
    }
    tables['kLUT_A'] = design_output_table(tables['kPre1_pos'], tables['kPre2'], tables['kM2'])
    tables['kPre1_neg'] = design_kpre1_neg(tables['kLUT_A'])
    for name, rows in ROWS.items():
        for index, value in rows.items():
            tables[name][index] = f32(value)
    # Entries 18 and 19 of kLUT_A carry warm's positive saturation, stated to 8 digits.
    tables['kPOST_pos'] = negated(tables['kLUT_A'])
    tune_to_promise(tables, 'kLUT_A', 18, 19, 'warm', 1.0, 1.0000173, 5e-8)
    tables['kPOST_pos'] = negated(tables['kLUT_A'])
    return tables


# ---------------------------------------------------------------------------------------------
# 4097-point tables


def analog_side(x, params):
    """One side of an analog tube curve for x >= 0: a knee clipper plus an overshoot bump."""
    s0, ceiling, knee, bump, bump_at, bump_sharpness = params
    if x <= 0.0:
        return 0.0
    clipper = s0 * x / (1.0 + (s0 * x / ceiling) ** knee) ** (1.0 / knee)
    r = x / bump_at
    return clipper + bump * r ** 3 * math.exp((3.0 / bump_sharpness) * (1.0 - r ** bump_sharpness))


def read_as_table(x, side):
    """What the 4097-point lookup returns at x > 0 for a table sampled from this side: the chord
    between the two neighbouring entries, not the curve itself (they differ by up to 6e-6 at a
    knee, more than the digits a promised output is stated with)."""
    position = f32(f32(f32(x) + 12.0) * ANALOG_POSITION_SCALE)
    i = int(position)
    f = f32(position - i)
    return analog_side(index_x(i), side) * (1.0 - f) + analog_side(index_x(i + 1), side) * f


def derivative(f, x, h=1e-6):
    return (f(x + h) - f(x - h)) / (2.0 * h)


def simpson(f, a, b, intervals=4000):
    h = (b - a) / intervals
    total = f(a) + f(b)
    for i in range(1, intervals):
        total += (4.0 if i % 2 else 2.0) * f(a + i * h)
    return total * h / 3.0


def index_x(index):
    return -12.0 + index * ANALOG_STEP


# Stated anchors per table: [0], minimum (index, value), [2049], maximum (index, value), [4096],
# and the promised outputs of the curve.
ANALOG = {
    'kSat25': dict(first=-0.881008983, minimum=(1716, -0.982773602), after_zero=0.00587998098,
                   maximum=(3310, 2.48713064), last=2.43648601),
    'kSat60': dict(first=-0.290205747, minimum=(1939, -0.322185099), after_zero=0.00588292303,
                   maximum=(2462, 0.815358877), last=0.800523579, promise=(0.5, 0.46927)),
    'kSat100': dict(first=-0.100538157, minimum=(2011, -0.111611083), after_zero=0.00592016848,
                    maximum=(2191, 0.282470405), last=0.277331412, promise=(1.0, 0.27856)),
}

# The band module's antiderivative of analog25 over [-12, 12].
ANALOG25_INTEGRAL = 15.521

# The knee sharpness of kSat60 and kSat100, and the bump sharpness where it is not solved for.
DEFAULT_KNEE = 3.0
DEFAULT_BUMP_SHARPNESS = 2.0


def design_analog(name):
    stated = ANALOG[name]
    max_x, max_value = index_x(stated['maximum'][0]), stated['maximum'][1]
    min_x, min_value = -index_x(stated['minimum'][0]), -stated['minimum'][1]
    last, first = stated['last'], -stated['first']

    def positive_equations(side):
        return [analog_side(ANALOG_STEP, side) - stated['after_zero'],
                analog_side(max_x, side) - max_value,
                derivative(lambda v: analog_side(v, side), max_x),
                analog_side(12.0, side) - last]

    def negative_equations(side):
        return [analog_side(min_x, side) - min_value,
                derivative(lambda v: analog_side(v, side), min_x),
                analog_side(12.0, side) - first]

    if 'promise' in stated:
        # Positive side: slope, ceiling, bump size, bump position and bump sharpness meet the
        # value after zero, the maximum, the end and the promised output.
        promise_x, promise_value = stated['promise']

        def positive(params):
            s0, ceiling, bump, bump_at, sharpness = params
            side = (s0, ceiling, DEFAULT_KNEE, bump, bump_at, sharpness)
            return positive_equations(side) + [read_as_table(promise_x, side) - promise_value]

        s0, ceiling, bump, bump_at, sharpness = newton_solve(positive, [1.0, last, 0.05 * last, max_x, 2.0])
        positive_side = (s0, ceiling, DEFAULT_KNEE, bump, bump_at, sharpness)

        def negative(params):
            ceiling_n, bump_n, bump_at_n = params
            return negative_equations((s0, ceiling_n, DEFAULT_KNEE, bump_n, bump_at_n, DEFAULT_BUMP_SHARPNESS))

        ceiling_n, bump_n, bump_at_n = newton_solve(negative, [first, 0.05 * first, min_x])
        negative_side = (s0, ceiling_n, DEFAULT_KNEE, bump_n, bump_at_n, DEFAULT_BUMP_SHARPNESS)
    else:
        # Both sides together: the shared knee sharpness meets the promised integral.
        def both(params):
            s0, ceiling, bump, bump_at, knee, ceiling_n, bump_n, bump_at_n = params
            pos = (s0, ceiling, knee, bump, bump_at, DEFAULT_BUMP_SHARPNESS)
            neg = (s0, ceiling_n, knee, bump_n, bump_at_n, DEFAULT_BUMP_SHARPNESS)
            integral = simpson(lambda v: analog_side(v, pos), 0.0, 12.0) - simpson(lambda v: analog_side(v, neg), 0.0, 12.0)
            return positive_equations(pos) + negative_equations(neg) + [integral - ANALOG25_INTEGRAL]

        s0, ceiling, bump, bump_at, knee, ceiling_n, bump_n, bump_at_n = newton_solve(
            both, [1.0, last, 0.05 * last, max_x, DEFAULT_KNEE, first, 0.05 * first, min_x])
        positive_side = (s0, ceiling, knee, bump, bump_at, DEFAULT_BUMP_SHARPNESS)
        negative_side = (s0, ceiling_n, knee, bump_n, bump_at_n, DEFAULT_BUMP_SHARPNESS)

    table = []
    for i in range(4097):
        x = index_x(i)
        if i == 2048:
            table.append(0.0)
        elif x > 0.0:
            table.append(f32(analog_side(x, positive_side)))
        else:
            table.append(f32(-analog_side(-x, negative_side)))
    # The stated entries are exact single-precision values; the solved curve meets them to
    # rounding, this makes them bit-exact.
    table[0] = f32(stated['first'])
    table[stated['minimum'][0]] = f32(stated['minimum'][1])
    table[2049] = f32(stated['after_zero'])
    table[stated['maximum'][0]] = f32(stated['maximum'][1])
    table[4096] = f32(stated['last'])
    return table, positive_side, negative_side


def band_module_integral(table):
    """What the band module's table build accumulates: the midpoint rule over 8192 steps."""
    step = 0.0029296875
    total = 0.0
    previous = -12.0
    for k in range(1, 8193):
        x = k * step - 12.0
        total += analog_model(table, f32((previous + x) * 0.5)) * step
        previous = x
    return total


# ---------------------------------------------------------------------------------------------
# Verification of everything stated


class Failures:
    def __init__(self):
        self.items = []

    def check(self, condition, message):
        if not condition:
            self.items.append(message)


def segment_slopes(table, scale):
    return [(table[i + 1] - table[i]) * scale for i in range(199)]


def verify_200(tables, failures):
    for name, rows in ROWS.items():
        table = tables[name]
        failures.check(len(table) == 200 and table[0] == 0.0, name + ': 200 entries starting with 0')
        for index, value in rows.items():
            failures.check(table[index] == f32(value), '%s[%d] is not %r' % (name, index, value))
    failures.check(all(a == -b for a, b in zip(tables['kPOST_pos'], tables['kLUT_A'])), 'kPOST_pos != -kLUT_A')
    failures.check(all(not signbit(tables[name][0]) for name in tables), 'first entries must be +0')

    lut = segment_slopes(tables['kLUT_A'], S281)
    failures.check(round(lut[0], 4) == 0.0270 and round(lut[-1], 4) == 0.0220, 'kLUT_A end slopes')
    failures.check(all(s > 0 for s in lut), 'kLUT_A must rise')
    failures.check(all(0.0219 < s < 0.0275 for s in lut), 'kLUT_A must stay nearly straight')
    failures.check(all(lut[i + 1] <= lut[i] + 2e-6 for i in range(2, 198)), 'kLUT_A slope must fall from entry 2')

    pos = [-s for s in segment_slopes(tables['kPre1_pos'], S142)]
    failures.check(round(pos[0], 4) == 0.1444 and round(pos[-1], 4) == 0.1490, 'kPre1_pos end slopes')
    failures.check(all(pos[i + 1] >= pos[i] - 1e-6 for i in range(198)), 'kPre1_pos slope must rise')
    neg = segment_slopes(tables['kPre1_neg'], S142)
    failures.check(round(neg[0], 4) == 0.1444 and round(neg[-1], 4) == 0.1316, 'kPre1_neg end slopes')
    failures.check(all(neg[i + 1] <= neg[i] + 1e-6 for i in range(198)), 'kPre1_neg slope must fall')

    pre2 = segment_slopes(tables['kPre2'], S142)
    failures.check(round(pre2[0], 3) == 0.725, 'kPre2 slope at 0')
    failures.check(round((tables['kPre2'][143] - tables['kPre2'][141]) / 2 * S142, 3) == 0.547, 'kPre2 slope at 142')
    failures.check(all(s > 0 for s in pre2), 'kPre2 must rise')

    pre3 = segment_slopes(tables['kPre3'], S142)
    failures.check(round(pre3[0], 3) == 0.519, 'kPre3 slope at 0')
    failures.check(all(0.58 <= s <= 0.62 for s in pre3[50:]), 'kPre3 slope about 0.60 from entry 50')
    failures.check(all(s > 0 for s in pre3), 'kPre3 must rise')

    m2 = segment_slopes(tables['kM2'], S142)
    failures.check(round(m2[0], 2) == 3.15, 'kM2 slope at 0')
    failures.check(all(s > 0 for s in m2), 'kM2 must rise')
    failures.check(all(m2[i + 1] <= m2[i] + 1e-5 for i in range(198)), 'kM2 must bend one way only')
    failures.check(all(0.16 <= v <= 0.1716 for v in tables['kM2'][50:]), 'kM2 about 0.17 from entry 50')

    for curve, x, expected, tolerance in PROMISED:
        got = curve_output(tables, curve, x)
        failures.check(abs(got - expected) <= tolerance, '%s(%r) = %.9g, expected %r' % (curve, x, got, expected))

    warm_slope = (curve_output(tables, 'warm', 1e-4)) / f32(1e-4)
    failures.check(abs(warm_slope - 1.576) < 5e-4, 'warm slope at 0 is %.5f' % warm_slope)
    for curve in ('mode2', 'mode3', 'uk73', 'uk4k'):
        previous = 0.0
        for k in range(1, 400):
            x = 0.05 * k
            y = curve_output(tables, curve, x)
            failures.check(y > previous, '%s must keep rising at %g' % (curve, x))
            previous = y


def verify_analog(name, table, failures):
    stated = ANALOG[name]
    failures.check(len(table) == 4097 and table[2048] == 0.0, name + ': 4097 entries, 0 at 2048')
    failures.check(table[0] == f32(stated['first']) and table[4096] == f32(stated['last']), name + ' ends')
    failures.check(table[2049] == f32(stated['after_zero']), name + '[2049]')
    low_index = min(range(4097), key=lambda i: (table[i], i))
    high_index = max(range(4097), key=lambda i: (table[i], -i))
    failures.check(low_index == stated['minimum'][0] and table[low_index] == f32(stated['minimum'][1]),
                   '%s minimum at %d' % (name, low_index))
    failures.check(high_index == stated['maximum'][0] and table[high_index] == f32(stated['maximum'][1]),
                   '%s maximum at %d' % (name, high_index))
    failures.check(sum(1 for i in range(4097) if table[i] == table[low_index]) == 1, name + ' unique minimum')
    failures.check(sum(1 for i in range(4097) if table[i] == table[high_index]) == 1, name + ' unique maximum')
    failures.check(all(table[i] < 0 for i in range(2048)) and all(table[i] > 0 for i in range(2049, 4097)),
                   name + ' keeps the sign of x')
    # Rises from the minimum to the maximum.
    low, high = stated['minimum'][0], stated['maximum'][0]
    failures.check(all(table[i + 1] > table[i] for i in range(low, high)), name + ' rises between its extrema')
    if 'promise' in stated:
        x, expected = stated['promise']
        got = analog_model(table, x)
        failures.check(abs(got - expected) <= 1e-6, '%s(%r) = %.9g, expected %r' % (name, x, got, expected))


# ---------------------------------------------------------------------------------------------
# Output


HEADER = '''// Generated by tools/generate_curve_tables.py - do not edit by hand; change the generator and
// run it again (python3 tools/generate_curve_tables.py), then review the diff.
'''


def format_array(name, values, per_line=6):
    lines = ['const float %s[%d] = {' % (name, len(values))]
    for start in range(0, len(values), per_line):
        chunk = values[start:start + per_line]
        lines.append('    ' + ', '.join(c_float(v) for v in chunk) + ',')
    lines.append('};')
    return '\n'.join(lines)


def write_shaper_tables(path, tables):
    parts = [HEADER, '#include "engine/curves/CurveTables.h"\n']
    parts.append('namespace scorvane::shaperluts\n{')
    for name in ('kLUT_A', 'kPre1_pos', 'kPre1_neg', 'kPre2', 'kPre3'):
        parts.append(format_array(name, tables[name]) + '\n')
    parts.append('} // namespace scorvane::shaperluts\n')
    parts.append('namespace scorvane::shaperluts2\n{')
    for name in ('kPOST_pos', 'kM2'):
        parts.append(format_array(name, tables[name]) + '\n')
    parts.append('} // namespace scorvane::shaperluts2\n')
    with open(path, 'w') as out:
        out.write('\n'.join(parts))


def write_analog_tables(path, analog, sides):
    parts = [HEADER, '#include "engine/curves/CurveTables.h"\n']
    parts.append('namespace scorvane::analogcurves::detail\n{')
    for name in ('kSat25', 'kSat60', 'kSat100'):
        positive, negative = sides[name]
        parts.append('// x > 0: knee clipper (slope %.6g, ceiling %.6g, knee %.4g) plus bump (%.6g at %.6g, sharpness %.4g)'
                     % (positive[0], positive[1], positive[2], positive[3], positive[4], positive[5]))
        parts.append('// x < 0: mirrored, ceiling %.6g, knee %.4g, bump %.6g at %.6g, sharpness %.4g'
                     % (negative[1], negative[2], negative[3], negative[4], negative[5]))
        parts.append(format_array(name, analog[name], per_line=8) + '\n')
    parts.append('} // namespace scorvane::analogcurves::detail\n')
    with open(path, 'w') as out:
        out.write('\n'.join(parts))


def main():
    check_only = '--check' in sys.argv[1:]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

    tables = design_200_point_tables()

    analog, sides = {}, {}
    for name in ANALOG:
        table, positive, negative = design_analog(name)
        analog[name] = table
        sides[name] = (positive, negative)

    failures = Failures()
    verify_200(tables, failures)
    for name, table in analog.items():
        verify_analog(name, table, failures)
    integral = band_module_integral(analog['kSat25'])
    failures.check(abs(integral - ANALOG25_INTEGRAL) <= 5e-4, 'analog25 integral %.6f' % integral)

    if failures.items:
        for message in failures.items:
            print('FAILED: ' + message, file=sys.stderr)
        return 1

    print('all stated values and shapes hold; analog25 integral %.6f' % integral)
    if not check_only:
        write_shaper_tables(os.path.join(root, 'engine', 'curves', 'ShaperTables.cpp'), tables)
        write_analog_tables(os.path.join(root, 'engine', 'curves', 'AnalogTubeTables.cpp'), analog, sides)
        print('wrote engine/curves/ShaperTables.cpp and engine/curves/AnalogTubeTables.cpp')
    return 0


if __name__ == '__main__':
    sys.exit(main())
