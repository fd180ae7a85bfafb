#pragma once

#include <array>
#include <string_view>

// The works the help text and the methods paragraph cite, as a reference list
// prints them.
inline constexpr std::array<const char*, 8> references{
    "Baudry, J.-P. (2015). Electronic Journal of Statistics, 9. "
    "https://doi.org/10.1214/15-EJS1026",
    "Biernacki, C., Celeux, G., & Govaert, G. (2000). IEEE Transactions on Pattern Analysis "
    "and Machine Intelligence, 22(7), 719-725. https://doi.org/10.1109/34.865189",
    "Bouveyron, C., Celeux, G., Murphy, T. B., & Raftery, A. E. (2019). Model-Based "
    "Clustering and Classification for Data Science: With Applications in R. Cambridge "
    "University Press.",
    "Masyn, K. E. (2013). Latent class analysis and finite mixture modeling. In T. D. Little "
    "(Ed.), The Oxford Handbook of Quantitative Methods (Vol. 2, pp. 551-611). Oxford "
    "University Press. https://doi.org/10.1093/oxfordhb/9780199934898.013.0025",
    "McLachlan, G. J., & Peel, D. (2000). Finite Mixture Models. New York: Wiley. "
    "https://doi.org/10.1002/0471721182",
    "Nagin, D. S. (2005). Group-Based Modeling of Development. Cambridge, MA: Harvard "
    "University Press. https://doi.org/10.4159/9780674041318",
    "Nylund, K. L., Asparouhov, T., & Muth\u00e9n, B. O. (2007). Structural Equation "
    "Modeling, 14(4), 535-569. https://doi.org/10.1080/10705510701575396",
    "Nylund-Gibson, K., & Choi, A. Y. (2018). Translational Issues in Psychological Science, "
    "4(4), 440-461. https://doi.org/10.1037/tps0000176",
};

// How a text cites each of them, in the order of the list above: the methods
// paragraph lists a work only when it cites it.
inline constexpr std::array<std::string_view, 8> citations{
    "Baudry, 2015",           "Biernacki et al., 2000", "Bouveyron et al., 2019",     "Masyn, 2013",
    "McLachlan & Peel, 2000", "Nagin, 2005",            "Nylund et al., 2007",
    "Nylund-Gibson & Choi, 2018",
};
