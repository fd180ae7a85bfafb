/*
 * Pairs the short form in which a text cites a work with the full entry for its reference list, in
 * one table fixed at compile time. Code that finds a citation in a text can go through the table
 * and print the entry beside it. Files that include the table share one copy, and nothing has to
 * be set up first.
 */
#pragma once

#include <array>
#include <string_view>

// The works the help text, the criteria and the methods paragraph cite: how a
// text cites each, and its entry as a reference list prints it. A text lists a
// work only when it cites it.
struct Reference
{
    // The year is needed to tell works apart: "Biernacki et al., 1999" and "Biernacki et al.,
    // 2000" differ in nothing else.
    std::string_view citation; // "Bozdogan, 1987"
    // A string literal, so nobody frees it. The pieces of a long entry are joined with nothing
    // between them: a piece that ends between two words carries the space itself.
    const char* entry;
};

// Sorted by the entry's authors, then the year: Celeux comes before Govaert, so the works of 1999
// and 2000 precede Biernacki & Govaert, 1997. The citations are thus not in string order, and a
// binary search on them would miss. The size must grow with the table: with too few entries the
// last elements have an empty citation and a null entry.
inline constexpr std::array<Reference, 17> references{{
    {"Banfield & Raftery, 1993",
     "Banfield, J. D., & Raftery, A. E. (1993). Biometrics, 49(3), 803-821. "
     "https://doi.org/10.2307/2532201"},
    {"Baudry, 2015",
     "Baudry, J.-P. (2015). Electronic Journal of Statistics, 9. "
     "https://doi.org/10.1214/15-EJS1026"},
    {"Biernacki et al., 1999",
     "Biernacki, C., Celeux, G., & Govaert, G. (1999). Pattern Recognition Letters, 20(3), "
     "267-272."},
    {"Biernacki et al., 2000",
     "Biernacki, C., Celeux, G., & Govaert, G. (2000). IEEE Transactions on Pattern Analysis "
     "and Machine Intelligence, 22(7), 719-725. https://doi.org/10.1109/34.865189"},
    {"Biernacki & Govaert, 1997",
     "Biernacki, C., & Govaert, G. (1997). Computing Science and Statistics, 29(2), 451-457."},
    {"Bouveyron et al., 2019",
     "Bouveyron, C., Celeux, G., Murphy, T. B., & Raftery, A. E. (2019). Model-Based "
     "Clustering and Classification for Data Science: With Applications in R. Cambridge "
     "University Press."},
    {"Bozdogan, 1987",
     "Bozdogan, H. (1987). Psychometrika, 52(3), 345-370. https://doi.org/10.1007/BF02294361"},
    {"Bozdogan, 1994",
     "Bozdogan, H. (1994). Mixture-model cluster analysis using model selection criteria and a "
     "new informational measure of complexity. In H. Bozdogan (Ed.), Proceedings of the First "
     "US/Japan Conference on the Frontiers of Statistical Modeling (Vol. 2, pp. 69-113). "
     "Kluwer."},
    {"Cavanaugh, 1999",
     "Cavanaugh, J. E. (1999). Statistics & Probability Letters, 42(4), 333-343."},
    {"Hannan & Quinn, 1979",
     "Hannan, E. J., & Quinn, B. G. (1979). Journal of the Royal Statistical Society: Series B, "
     "41(2), 190-195. https://doi.org/10.1111/j.2517-6161.1979.tb01072.x"},
    {"Hurvich & Tsai, 1989",
     "Hurvich, C. M., & Tsai, C.-L. (1989). Biometrika, 76(2), 297-307. "
     "https://doi.org/10.1093/biomet/76.2.297"},
    {"Lo et al., 2001",
     "Lo, Y., Mendell, N. R., & Rubin, D. B. (2001). Biometrika, 88(3), 767-778. "
     "https://doi.org/10.1093/biomet/88.3.767"},
    {"Masyn, 2013",
     "Masyn, K. E. (2013). Latent class analysis and finite mixture modeling. In T. D. Little "
     "(Ed.), The Oxford Handbook of Quantitative Methods (Vol. 2, pp. 551-611). Oxford "
     "University Press. https://doi.org/10.1093/oxfordhb/9780199934898.013.0025"},
    {"McLachlan & Peel, 2000",
     "McLachlan, G. J., & Peel, D. (2000). Finite Mixture Models. New York: Wiley. "
     "https://doi.org/10.1002/0471721182"},
    {"Nagin, 2005",
     "Nagin, D. S. (2005). Group-Based Modeling of Development. Cambridge, MA: Harvard "
     "University Press. https://doi.org/10.4159/9780674041318"},
    {"Nylund et al., 2007",
     "Nylund, K. L., Asparouhov, T., & Muth\u00e9n, B. O. (2007). Structural Equation "
     "Modeling, 14(4), 535-569. https://doi.org/10.1080/10705510701575396"},
    {"Nylund-Gibson & Choi, 2018",
     "Nylund-Gibson, K., & Choi, A. Y. (2018). Translational Issues in Psychological Science, "
     "4(4), 440-461. https://doi.org/10.1037/tps0000176"},
}};
