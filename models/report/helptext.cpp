/*
 * Assembles the program's help text from fixed paragraphs and two lists kept elsewhere. Three
 * static lists hold the prose; between them go the lines of criteriaHelpLines() and the entries of
 * references, so a criterion or a work added there appears here without a change. The order of the
 * pieces carries meaning: the introduction ends in a colon that the criteria lines answer, and the
 * middle list ends in the heading under which the references stand. The pieces are gathered as
 * single lines and joined at the end.
 */
#include "helptext.h"

#include "columns.h"
#include "references.h"

#include <vector>

// Each call builds and returns a new string, while the static lists are constructed once, on the
// first call.
std::string helpText()
{
    // Each element is one line. Adjacent literals join, so only a comma ends a paragraph, and a
    // lost one would run two paragraphs together without a compile error. The example's figures
    // are plain text, not computed here, and must change along with the formula. At K = 3: 2 * (1
    // - 0.774) * 1377 * ln 3 = 683.8, and 31,892 + 683.8 = 32,575.8.
    static const std::vector<std::string> lines{
        "Tarnex",
        "",
        "Tarnex adds to a model's Bayesian information criterion (BIC) a penalty for an "
        "uncertain classification, following the criterion that Biernacki, Celeux and Govaert "
        "introduced (Biernacki et al., 2000). It helps to decide how many classes or profiles to "
        "keep when enumerating classes in latent class and latent profile analysis and other "
        "mixture models (Nylund-Gibson & Choi, 2018).",
        "",
        "The BIC is among the most widely used criteria for class enumeration, and the model with "
        "the smallest BIC is usually taken to have the right number of classes (Nylund et al., "
        "2007; Nylund-Gibson & Choi, 2018). The BIC penalises the number of free parameters and "
        "the sample size, but when classes overlap or the assumptions of the model do not hold "
        "exactly, it can point to more classes than the data separate (Biernacki et al., 2000). "
        "Tarnex penalises poor separation between the classes as well. It therefore prefers "
        "models whose clusters are clearly apart, and in practice it selects as many clusters as "
        "the BIC or fewer (Bouveyron et al., 2019). As with the BIC, the smallest value marks the "
        "number of classes to select.",
        "",
        "In the simulations of Biernacki et al. (2000), the criterion behind Tarnex held up "
        "better than the BIC when the mixture model's assumptions were violated: the entropy "
        "term offsets the BIC's readiness to add components that only mend the shape of the "
        "distribution, and when the components overlap little the two criteria agree. Baudry "
        "(2015) showed in theory that criteria built on the classification aim at "
        "well-separated clusters rather than at the number of mixture components. Keep in mind "
        "that entropy tells how precisely persons are assigned to classes, not how many classes "
        "there are (Masyn, 2013).",
        "",
        "Following McLachlan and Peel (2000), Tarnex is approximated from the BIC and the entropy "
        "of the classification, where log is the natural logarithm:",
        "     Tarnex = BIC + (2 * (1 - entropy) * N) * log (# classes)",
        "",
        "Example: the figures below were published in 2017 for a latent profile analysis of 1377 "
        "participants; the last column gives the published value of the criterion.",
        "  N\tClass\tBIC\tEntropy\tTarnex",
        "1377\t  1\t32,374\t1.00\t32,374",
        "1377\t  2\t32,062\t.747\t32,545",
        "1377\t  3\t31,892\t.774\t32,576",
        "1377\t  4\t31,832\t.794\t32,616",
        "For comparison, this program gives 32,374.0, 32,545.0, 32,575.8, and 32,618.5.",
        "",
        "Where a model's posterior class probabilities are at hand (Open posteriors... in the "
        "Models window), its entropy is computed from them, with an interval for values printed "
        "rounded, and so is how well each class is told apart: the average posterior "
        "probability (AvePP) of the cases most likely in it, and the odds of correct "
        "classification (OCC), which are thought too low below 0.70 and 5 (Nagin, 2005).",
        "",
        "Where the p-values of the likelihood-ratio tests are given (LMR, Lo et al., 2001; BLRT), "
        "each decides within a series of models of one data set: the p-value of K classes tests "
        "K - 1 against K, and the K before the first test that does not reject at .05 is kept, "
        "or the largest K fitted when every test rejects (Nylund et al., 2007).",
        "",
        "Further criteria, on request (Criteria in the Models window), from the log-likelihood "
        "LL, the number of parameters p (given, or (BIC + 2 LL) / ln N when that is whole), N "
        "and EN = (1 - entropy) * N * log K; for each, the smallest value is preferred:",
    };
    // The criteria's formulas come from their entries in the column registry.
    static const std::vector<std::string> afterCriteria{
        "The BIC weight is what the class-enumeration literature tabulates as cmP, and BF K:K+1 "
        "its Bayes factor BF.",
        "",
        "References",
    };
    // The parentheses of the first element matter: braces would make a string of two characters,
    // the one with code 72 and an asterisk, instead of a row of 72. The version in the citation is
    // literal text, so it has to be kept in step by hand.
    static const std::vector<std::string> tail{
        std::string(72, '*'),
        "",
        "To cite this program: The Tarnex authors (2026). Tarnex (Version 1.1) [Computer "
        "software]. The Tarnex authors.",
        "",
        "Tarnex comes without any warranty, express or implied, including the implied "
        "warranties of merchantability and fitness for a particular purpose. Use it with care "
        "and with professional judgement; it is meant for users who have the qualifications to "
        "interpret its results. Decisions and reports based on its results are the user's "
        "responsibility alone. The authors accept no liability to the user or to any third "
        "party for the user's use of the program, nor for any damage arising from a "
        "miscalculation or from misuse.",
    };
    // A copy, since the lines added below belong to this call alone and the static list must stay
    // as it is.
    std::vector<std::string> text = lines;
    for (const std::string& line : criteriaHelpLines())
        text.push_back(line);
    text.insert(text.end(), afterCriteria.begin(), afterCriteria.end());
    // An empty line follows each entry, the last included, which sets the entries apart and keeps
    // the row of asterisks off the list.
    for (const Reference& reference : references) {
        text.emplace_back(reference.entry);
        text.emplace_back();
    }
    text.insert(text.end(), tail.begin(), tail.end());
    std::string joined;
    // The break goes before each line but the first, so an empty line shows as two breaks in a
    // row.
    for (std::size_t i = 0; i < text.size(); ++i)
        joined += (i ? "\r\n" : "") + text[i];
    return joined;
}
