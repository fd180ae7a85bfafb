#!/usr/bin/python3
"""Makes the study tree the selection tests read: data drawn from a known
mixture of three profiles, in two sample sizes and two separations, each
replication fitted with K = 1 to 4 profiles by scikit-learn's Gaussian
mixture, written as Mplus-shaped outputs (one folder per replication, its data
file beside them) and as one long table as pandas writes it. models.json lists
every model as it was printed, for the tests to compute what to expect on
their own. Some replications carry what a careful analyst looks for: a missing
K, a best log-likelihood not replicated, an estimation that broke off, and one
copied under another name (the same numbers, another data set).

    make_study.py FOLDER [REPLICATIONS]
"""

import json
import math
import shutil
import sys
from pathlib import Path

import numpy as np
from scipy.stats import chi2
from sklearn.mixture import GaussianMixture

sys.path.insert(0, str(Path(__file__).resolve().parent))
from mplusshape import Fit, output  # noqa: E402

TRUE_K = 3
INDICATORS = 4
WEIGHTS = [0.40, 0.35, 0.25]
PROFILES = np.array([[0, 0, 0, 0], [1, 1, 0, 0], [0, 1, 1, 1]], dtype=float)
SIZES = [200, 600]
SEPARATIONS = ["1.5", "3"]
WITH_TESTS = ("600", "3")  # the condition whose outputs carry TECH11 and TECH14


def draw(rng, n, separation):
    labels = rng.choice(TRUE_K, size=n, p=WEIGHTS)
    return PROFILES[labels] * float(separation) + rng.normal(size=(n, INDICATORS))


def fitted(data, k, seed):
    model = GaussianMixture(n_components=k, covariance_type="diag", n_init=3,
                            random_state=seed, reg_covar=1e-6).fit(data)
    n = len(data)
    ll = float(model.score(data) * n)
    parameters = 2 * k * INDICATORS + k - 1
    z = model.predict_proba(data)
    modal = z.argmax(axis=1)
    entropy = None
    if k > 1:
        nats = -np.sum(np.where(z > 0, z * np.log(np.clip(z, 1e-300, None)), 0.0))
        entropy = 1 - nats / (n * math.log(k))
    avepp = [[float(z[modal == c, j].mean()) if np.any(modal == c) else 0.0 for j in range(k)]
             for c in range(k)]
    return Fit(k, n, ll, parameters, model.means_.tolist(), model.covariances_.tolist(),
               model.weights_.tolist(), entropy, z.sum(axis=0).tolist(),
               [int(np.sum(modal == c)) for c in range(k)], avepp)


def printed(fit):
    """The figures as the output prints them: what the tests compute from."""
    return {"N": fit.n, "K": fit.k, "LL": f"{fit.ll:.3f}", "parameters": fit.parameters,
            "AIC": f"{fit.aic():.3f}", "BIC": f"{fit.bic():.3f}", "SABIC": f"{fit.sabic():.3f}",
            "entropy": None if fit.entropy is None else f"{fit.entropy:.3f}",
            "LMR": None if not fit.lmr else f"{fit.lmr[1]:.4f}",
            "BLRT": None if not fit.blrt else f"{fit.blrt[0]:.4f}"}


def main():
    folder = Path(sys.argv[1])
    replications = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    if folder.exists():
        shutil.rmtree(folder)
    outputs = folder / "outputs"
    rng = np.random.default_rng(20261219)
    models, table = [], []
    for n in SIZES:
        for separation in SEPARATIONS:
            condition = {"n": str(n), "sep": separation}
            for rep in range(1, replications + 1):
                data = draw(rng, n, separation)
                here = outputs / f"n{n}" / f"sep{separation}" / f"rep{rep:03d}"
                here.mkdir(parents=True)
                np.savetxt(here / "data.dat", data, fmt="%.4f")
                fits = [fitted(data, k, rep * 17 + k) for k in range(1, 5)]
                tests = (str(n), separation) == WITH_TESTS
                for previous, fit in zip(fits, fits[1:]):
                    # p-values from a chi-square approximation of the LRT: numbers
                    # of the right kind for the decisions, not a real bootstrap.
                    statistic = max(0.0, 2 * (fit.ll - previous.ll))
                    df = fit.parameters - previous.parameters
                    vlmr = float(chi2.sf(statistic, df))
                    fit.lmr = (vlmr, min(1.0, vlmr * 1.05), previous.ll)
                    fit.blrt = (float(chi2.sf(statistic, df + 1)), previous.ll)
                for fit in fits:
                    k = fit.k
                    special = None
                    if (n, separation, rep, k) == (200, "1.5", 2, 3):
                        special = "missing"
                    elif (n, separation, rep, k) == (200, "3", 3, 4):
                        special = "not replicated"
                    elif (n, separation, rep, k) == (600, "1.5", 4, 4):
                        special = "not terminated"
                    record = {"condition": condition, "rep": f"{rep:03d}",
                              "file": str(here / f"lpa_c{k}.out"), "special": special,
                              **printed(fit)}
                    if not tests:
                        record["LMR"] = record["BLRT"] = None
                    models.append(record)
                    if special == "missing":
                        continue
                    text = output(fit, f"LPA with {k} classes", "data.dat", INDICATORS,
                                  replicated=special != "not replicated",
                                  terminated=special != "not terminated",
                                  tech=tests and k > 1)
                    (here / f"lpa_c{k}.out").write_text(text)
                    if special == "not terminated":
                        continue
                    p = printed(fit)
                    table.append([str(n), separation, f"rep{rep:03d}", k, n, p["LL"],
                                  p["parameters"], p["BIC"], p["SABIC"], p["AIC"],
                                  p["entropy"] or "", (p["LMR"] or "") if tests else "",
                                  (p["BLRT"] or "") if tests else ""])
    # The same numbers under another name: another replication's folder.
    copied = outputs / "n600" / "sep3" / "rep999"
    shutil.copytree(outputs / "n600" / "sep3" / "rep001", copied)
    for record in list(models):
        if record["condition"] == {"n": "600", "sep": "3"} and record["rep"] == "001":
            models.append({**record, "rep": "999",
                           "file": record["file"].replace("rep001", "rep999")})
    table += [row[:2] + ["rep999"] + row[3:] for row in table
              if row[:3] == ["600", "3", "rep001"]]
    header = ["n", "separation", "Replication", "K", "N", "LL", "npar", "BIC", "SABIC", "AIC",
              "Entropy", "LMR_p", "BLRT_p"]
    with open(folder / "study.csv", "w") as out:
        out.write(",".join(header) + "\n")
        for row in table:
            out.write(",".join(str(cell) for cell in row) + "\n")
    (folder / "models.json").write_text(json.dumps({"true_k": TRUE_K, "models": models}, indent=1))


if __name__ == "__main__":
    main()
