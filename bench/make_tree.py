#!/usr/bin/python3
"""Makes a study tree for the benchmark: OUTPUTS Mplus-shaped outputs of real
shapes (K = 1 to 6 latent profile models of 4 to 12 indicators, 15 to 60 kB,
one in ten with TECH11 and TECH14), in folders n{n}/sep{sep}/rep{rep}/, the
numbers varied around those of a fitted model. The layout is the tests' own
(tests/study/mplusshape.py).

    make_tree.py FOLDER OUTPUTS
"""

import math
import random
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "study"))
from mplusshape import Fit, output  # noqa: E402


def fit(rng, k, n, indicators, ll1):
    weights = [rng.uniform(0.5, 1.5) for _ in range(k)]
    total = sum(weights)
    weights = [w / total for w in weights]
    ll = ll1 + (k - 1) * n * rng.uniform(0.15, 0.25) - (k - 1) ** 2 * rng.uniform(5, 20)
    means = [[rng.gauss(c, 1) for _ in range(indicators)] for c in range(k)]
    variances = [[rng.uniform(0.5, 1.5) for _ in range(indicators)] for _ in range(k)]
    avepp = [[0.0] * k for _ in range(k)]
    for c in range(k):
        for j in range(k):
            avepp[c][j] = rng.uniform(0.85, 0.95) if c == j else rng.uniform(0, 0.1) / max(1, k - 1)
    modal = [round(w * n) for w in weights]
    modal[-1] += n - sum(modal)
    result = Fit(k, n, ll, 2 * k * indicators + k - 1, means, variances, weights,
                 rng.uniform(0.6, 0.95) if k > 1 else None, [w * n for w in weights], modal, avepp)
    return result


def main():
    folder, count = Path(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(2026)
    conditions = [(n, sep) for n in (200, 500, 1000) for sep in ("1", "2")]
    written = 0
    rep = 0
    while written < count:
        rep += 1
        n, sep = conditions[rep % len(conditions)]
        here = folder / f"n{n}" / f"sep{sep}" / f"rep{rep:05d}"
        here.mkdir(parents=True, exist_ok=True)
        indicators = 4 + (rep * 7) % 9
        tech = rep % 10 == 0
        ll1 = -n * indicators * 1.4
        previous = None
        for k in range(1, 7):
            if written == count:
                break
            model = fit(rng, k, n, indicators, ll1)
            if previous:
                p = math.exp(-max(0.0, model.ll - previous.ll) / 50)
                model.lmr = (p, min(1.0, p * 1.05), previous.ll)
                model.blrt = (p, previous.ll)
            text = output(model, f"LPA with {k} classes", "data.dat", indicators,
                          tech=tech and k > 1, starts=90 + indicators * 10)
            (here / f"lpa_c{k}.out").write_text(text)
            previous = model
            written += 1


if __name__ == "__main__":
    main()
