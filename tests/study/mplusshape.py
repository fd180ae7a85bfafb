"""Writes the results of a fitted latent profile model as an Mplus output
would print them: the input echo, the summary of the analysis with the sample
statistics, the random starts, the fit information, the class counts, the
classification tables, the model results and their standardisations, and
TECH11/TECH14 where asked for. The layout follows what Mplus 8 writes; the
numbers are those given.

Used by the study tree of the tests (models fitted by scikit-learn) and by the
benchmark's trees (numbers varied around such fits)."""

import math


def _f(value, width=10, decimals=3):
    return f"{value:{width}.{decimals}f}"


class Fit:
    """What an output reports of one model. means and variances are lists per
    class of lists per indicator; weights are the class proportions; posterior,
    modal and avepp the classification's tables (class counts by posteriors, by
    most likely class, and the average posterior probabilities)."""

    def __init__(self, k, n, ll, parameters, means, variances, weights, entropy=None,
                 posterior_counts=None, modal_counts=None, avepp=None, lmr=None, blrt=None):
        self.k, self.n, self.ll, self.parameters = k, n, ll, parameters
        self.means, self.variances, self.weights = means, variances, weights
        self.entropy = entropy
        self.posterior_counts = posterior_counts or [w * n for w in weights]
        self.modal_counts = modal_counts or [round(w * n) for w in weights]
        self.avepp = avepp or [[1.0 if i == j else 0.0 for j in range(k)] for i in range(k)]
        self.lmr, self.blrt = lmr, blrt  # (vlmr p, lmr p, ll of K-1) and (p, ll of K-1)

    def aic(self):
        return -2 * self.ll + 2 * self.parameters

    def bic(self):
        return -2 * self.ll + self.parameters * math.log(self.n)

    def sabic(self):
        return -2 * self.ll + self.parameters * math.log((self.n + 2) / 24)


def output(fit, title, data_file, indicators, replicated=True, terminated=True,
           tech=False, statistics=None, starts=50):
    """The text of the output. statistics: per indicator (mean, minimum, maximum,
    variance) for the sample statistics."""
    k, names = fit.k, [f"Y{i + 1}" for i in range(indicators)]
    lines = ["Mplus VERSION 8.10 (Linux)", "MUTHEN & MUTHEN", "12/19/2026   9:14 AM", "",
             "INPUT INSTRUCTIONS", "",
             f"  TITLE: {title}",
             f'  DATA: FILE = "{data_file}";',
             f"  VARIABLE: NAMES = y1-y{indicators};",
             f"    USEVARIABLES = y1-y{indicators};",
             f"    CLASSES = c({k});",
             "  ANALYSIS: TYPE = MIXTURE;",
             f"    STARTS = {starts * 4} {starts};",
             "  OUTPUT: TECH11 TECH14;" if tech else "  OUTPUT: SAMPSTAT;",
             "", "", "", "INPUT READING TERMINATED NORMALLY", "", "", "", title, "",
             "SUMMARY OF ANALYSIS", "",
             "Number of groups                                                 1",
             f"Number of observations                                      {fit.n:5d}", "",
             f"Number of dependent variables                                   {indicators:2d}",
             "Number of independent variables                                  0",
             "Number of continuous latent variables                            0",
             "Number of categorical latent variables                           1", "",
             "Observed dependent variables", "", "  Continuous"]
    for start in range(0, indicators, 6):
        lines.append("   " + "".join(f"{name:<12}" for name in names[start:start + 6]).rstrip())
    lines += ["", "Categorical latent variables", "   C", "", "",
              "Estimator                                                      MLR",
              "Information matrix                                        OBSERVED",
              "Optimization Specifications for the Quasi-Newton Algorithm for",
              "Continuous Outcomes",
              "  Maximum number of iterations                                 100",
              "  Convergence criterion                                  0.100D-05",
              "Optimization Specifications for the EM Algorithm",
              "  Maximum number of iterations                                 500",
              "  Convergence criteria",
              "    Loglikelihood change                                 0.100D-06",
              "    Relative loglikelihood change                        0.100D-06",
              "    Derivative                                           0.100D-05",
              "Optimization algorithm                                         EMA",
              "Random Starts Specifications",
              f"  Number of initial stage random starts                      {starts * 4:4d}",
              f"  Number of final stage optimizations                        {starts:4d}",
              "  Number of initial stage iterations                            10",
              "  Initial stage convergence criterion                    0.100D+01",
              "  Random starts scale                                    0.500D+01",
              "  Random seed for generating random starts                       0", "",
              "Input data file(s)", f"  {data_file}", "Input data format  FREE", "", "",
              "UNIVARIATE SAMPLE STATISTICS", "", "",
              "     UNIVARIATE HIGHER-ORDER MOMENT DESCRIPTIVE STATISTICS", "",
              "         Variable/         Mean/     Skewness/   Minimum/ % with                Percentiles",
              "        Sample Size      Variance    Kurtosis    Maximum  Min/Max      20%/60%    40%/80%    Median",
              ""]
    for i, name in enumerate(names):
        mean, low, high, variance = statistics[i] if statistics else (0.0, -3.0, 3.0, 1.0)
        lines.append(f"     {name:<8}           {mean:7.3f}       0.012      {low:6.3f}    0.20%"
                     f"      {mean - 0.8:6.3f}     {mean - 0.2:6.3f}     {mean:6.3f}")
        lines.append(f"             {fit.n:5d}.000     {variance:7.3f}      -0.113       {high:6.3f}"
                     f"    0.20%       {mean + 0.2:6.3f}      {mean + 0.8:6.3f}")
    lines += ["", "", "RANDOM STARTS RESULTS RANKED FROM THE BEST TO THE WORST LOGLIKELIHOOD VALUES",
              "", "Final stage loglikelihood values at local maxima, seeds, and initial stage start numbers:",
              ""]
    for start in range(starts):
        value = fit.ll if (replicated and start < 3) or start == 0 else fit.ll - 0.75 * start
        lines.append(f"           {value:10.3f}  {(start * 7919 + 253358) % 999983:6d}"
                     f"          {(start * 31) % (starts * 4) + 1:3d}")
    lines += [""]
    if replicated:
        lines += ["     THE BEST LOGLIKELIHOOD VALUE HAS BEEN REPLICATED.  RERUN WITH AT LEAST TWICE THE",
                  "     RANDOM STARTS TO CHECK THAT THE BEST LOGLIKELIHOOD IS STILL OBTAINED AND REPLICATED."]
    else:
        lines += ["     WARNING:  THE BEST LOGLIKELIHOOD VALUE WAS NOT REPLICATED.  THE",
                  "     SOLUTION MAY NOT BE TRUSTWORTHY DUE TO LOCAL MAXIMA.  INCREASE THE",
                  "     NUMBER OF RANDOM STARTS."]
    lines += ["", ""]
    if not terminated:
        lines += ["     THE MODEL ESTIMATION DID NOT TERMINATE NORMALLY DUE TO AN ERROR IN THE",
                  "     COMPUTATION.  CHANGE YOUR MODEL AND/OR STARTING VALUES.", "", "", "",
                  "MODEL RESULTS", "", "     UNDEFINED"]
        return "\n".join(lines + _footer()) + "\n"
    lines += ["THE MODEL ESTIMATION TERMINATED NORMALLY", "", "", "",
              "MODEL FIT INFORMATION", "",
              f"Number of Free Parameters                       {fit.parameters:4d}", "",
              "Loglikelihood", "",
              f"          H0 Value                       {fit.ll:10.3f}",
              "          H0 Scaling Correction Factor      1.0832",
              "            for MLR", "",
              "Information Criteria", "",
              f"          Akaike (AIC)                   {fit.aic():10.3f}",
              f"          Bayesian (BIC)                 {fit.bic():10.3f}",
              f"          Sample-Size Adjusted BIC       {fit.sabic():10.3f}",
              "            (n* = (n + 2) / 24)", "", "", ""]
    blocks = [("BASED ON THE ESTIMATED MODEL", [w * fit.n for w in fit.weights]),
              ("BASED ON ESTIMATED POSTERIOR PROBABILITIES", fit.posterior_counts)]
    for heading, counts in blocks:
        lines += ["FINAL CLASS COUNTS AND PROPORTIONS FOR THE LATENT CLASSES", heading, "",
                  "    Latent", "   Classes", ""]
        for c, count in enumerate(counts):
            lines.append(f"       {c + 1}        {count:9.5f}          {count / fit.n:.5f}")
        lines += ["", ""]
    if k > 1:
        lines += ["CLASSIFICATION QUALITY", "", f"     Entropy                         {fit.entropy:.3f}",
                  "", ""]
    lines += ["CLASSIFICATION OF INDIVIDUALS BASED ON THEIR MOST LIKELY LATENT CLASS MEMBERSHIP", "",
              "Class Counts and Proportions", "", "    Latent", "   Classes", ""]
    for c, count in enumerate(fit.modal_counts):
        lines.append(f"       {c + 1}              {count:3d}          {count / fit.n:.5f}")
    header = "        " + "".join(f"{c + 1:9d}" for c in range(k))
    lines += ["", "", "Average Latent Class Probabilities for Most Likely Latent Class Membership (Row)",
              "by Latent Class (Column)", "", header, ""]
    for c in range(k):
        lines.append(f"    {c + 1}   " + "".join(f"{value:9.3f}" for value in fit.avepp[c]))
    lines += ["", "", "Classification Probabilities for the Most Likely Latent Class Membership (Column)",
              "by Latent Class (Row)", "", header, ""]
    for c in range(k):
        lines.append(f"    {c + 1}   " + "".join(f"{value:9.3f}" for value in fit.avepp[c]))
    lines += ["", "", "Logits for the Classification Probabilities for the Most Likely Latent Class Membership (Column)",
              "by Latent Class (Row)", "", header, ""]
    for c in range(k):
        row = fit.avepp[c]
        last = max(row[-1], 1e-9)
        lines.append(f"    {c + 1}   " + "".join(f"{math.log(max(value, 1e-9) / last):9.3f}"
                                              for value in row))
    lines += ["", ""]
    lines += _results(fit, names, "MODEL RESULTS", 1.0)
    lines += ["Categorical Latent Variables", "", " Means"]
    for c in range(k - 1):
        logit = math.log(fit.weights[c] / fit.weights[-1])
        lines.append(f"    C#{c + 1:<14}{logit:10.3f}  {0.121:9.3f}  {logit / 0.121:9.3f}  {0.000:9.3f}")
    lines += ["", "", "QUALITY OF NUMERICAL RESULTS", "",
              "     Condition Number for the Information Matrix              0.123E-02",
              "       (ratio of smallest to largest eigenvalue)", "", "",
              "STANDARDIZED MODEL RESULTS", "", ""]
    for kind in ("STDYX", "STDY", "STD"):
        lines += [f"{kind} Standardization", ""]
        lines += _results(fit, names, None, 0.5)[2:]
    lines += ["R-SQUARE", "", "Class 1", "", "", "", ""]
    if tech and k > 1:
        vlmr, lmr, ll0 = fit.lmr
        difference = 2 * (fit.ll - ll0)
        lines += ["TECHNICAL 11 OUTPUT", "",
                  "     Random Starts Specifications for the k-1 Class Analysis Model",
                  f"        Number of initial stage random starts                 {starts * 4:4d}",
                  f"        Number of final stage optimizations                   {starts:4d}", "", "", "",
                  f"     VUONG-LO-MENDELL-RUBIN LIKELIHOOD RATIO TEST FOR {k - 1} (H0) VERSUS {k} CLASSES", "",
                  f"          H0 Loglikelihood Value                   {ll0:10.3f}",
                  f"          2 Times the Loglikelihood Difference       {difference:9.3f}",
                  f"          Difference in the Number of Parameters          {2 * indicators + 1:3d}",
                  "          Mean                                           9.511",
                  "          Standard Deviation                            11.204",
                  f"          P-Value                                       {vlmr:.4f}", "",
                  "     LO-MENDELL-RUBIN ADJUSTED LRT TEST", "",
                  f"          Value                                     {difference * 0.97:9.3f}",
                  f"          P-Value                                       {lmr:.4f}", "", "", "",
                  "TECHNICAL 14 OUTPUT", "",
                  "     Random Starts Specifications for the k-1 Class Analysis Model",
                  f"        Number of initial stage random starts                 {starts * 4:4d}",
                  f"        Number of final stage optimizations                   {starts:4d}", "",
                  "     Random Starts Specification for the k-1 Class Model for Generated Data",
                  "        Number of initial stage random starts                   0",
                  "        Number of final stage optimizations for the",
                  "           initial stage random starts                          0", "",
                  f"     PARAMETRIC BOOTSTRAPPED LIKELIHOOD RATIO TEST FOR {k - 1} (H0) VERSUS {k} CLASSES", "",
                  f"          H0 Loglikelihood Value                   {fit.blrt[1]:10.3f}",
                  f"          2 Times the Loglikelihood Difference       {difference:9.3f}",
                  f"          Difference in the Number of Parameters          {2 * indicators + 1:3d}",
                  f"          Approximate P-Value                           {fit.blrt[0]:.4f}",
                  "          Successful Bootstrap Draws                        20", "", ""]
    return "\n".join(lines + _footer()) + "\n"


def _results(fit, names, heading, scale):
    lines = [heading or "", ""] if heading else ["", ""]
    lines += ["                                                    Two-Tailed",
              "                    Estimate       S.E.  Est./S.E.    P-Value", ""]
    for c in range(fit.k):
        lines += [f"Latent Class {c + 1}", "", " Means"]
        for i, name in enumerate(names):
            mean = fit.means[c][i] * scale
            se = 0.05 + 0.01 * i
            lines.append(f"    {name:<14}{mean:10.3f}  {se:9.3f}  {mean / se:9.3f}  {0.0:9.3f}")
        lines += ["", " Variances"]
        for i, name in enumerate(names):
            variance = fit.variances[c][i] * scale
            se = 0.04 + 0.01 * i
            lines.append(f"    {name:<14}{variance:10.3f}  {se:9.3f}  {variance / se:9.3f}  {0.0:9.3f}")
        lines += ["", ""]
    return lines


def _footer():
    return ["", "     Beginning Time:  09:14:01", "        Ending Time:  09:14:09",
            "       Elapsed Time:  00:00:08", "", "", "MUTHEN & MUTHEN", "3463 Stoner Ave.",
            "Los Angeles, CA  90066", "", "Tel: (310) 391-9971", "Fax: (310) 391-8971",
            "Web: www.StatModel.com", "Support: Support@StatModel.com", "",
            "Copyright (c) 1998-2026 Muthen & Muthen"]
