# Data.frames of fits, with the header synonyms and guards of a paste.

test_that("the summaries of Mplus outputs read into R are a table like any other", {
  summaries <- data.frame(
    Title = c("LPA with 1 class", "LPA with 2 classes", "LPA with 3 classes"),
    LL = c(-3210.482, -3050.116, -3021.547), Parameters = c(8, 13, 18),
    AIC = c(6436.964, 6126.232, 6079.094), BIC = c(6470.681, 6181.021, 6154.955),
    aBIC = c(6445.289, 6139.758, 6097.821), Entropy = c(NA, 0.812, 0.774),
    Observations = 500, T11_LMR_PValue = c(NA, 0.0004, 0.2211),
    BLRT_PValue = c(NA, 0, 0), stringsAsFactors = FALSE)
  x <- tarnex_compare(summaries)
  expect_equal(x$K, 1:3)
  expect_equal(x$N, rep(500, 3))
  expect_equal(x$label, rep("LPA", 3))
  expect_equal(x$SABIC, summaries$aBIC)
  expect_equal(x$LMR_p, summaries$T11_LMR_PValue)
  # The LMR does not reject K = 2 against K = 3: it keeps 2; the BLRT goes on to 3.
  expect_equal(attr(x, "preferred")[["500"]]$LMR$K, 2)
  expect_equal(attr(x, "preferred")[["500"]]$BLRT$K, 3)
})

test_that("doubles are read at full precision, texts with their printed rounding", {
  full <- tarnex_compare(data.frame(K = 2:3, N = 500, BIC = c(4800.123456789, 4790.98765432),
                                    Entropy = c(0.8512345678, 0.8012345678)))
  printed <- tarnex_compare(data.frame(K = 2:3, N = 500, BIC = c("4800.1", "4791.0"),
                                       Entropy = c("0.85", "0.80")))
  expect_lt(max(full$rounding_band), 1e-6)
  # 0.05 of the BIC's last digit and 500 ln K times the entropy's, 0.01.
  expect_equal(printed$rounding_band, 0.05 + 500 * log(2:3) * 0.01, tolerance = 1e-12)
})

test_that("the guards of a paste hold, each problem a warning naming the row", {
  bad <- data.frame(K = c(1, 2, 3, 3.5), N = 300, BIC = c(900, 850, 860, 870),
                    Entropy = c(NA, 0.8, 1.3, 0.7))
  expect_warning(expect_warning(x <- tarnex_compare(bad), "entropy"), "whole")
  expect_true(is.na(x$tarnex[3]))
  expect_true(is.na(x$tarnex[4]))
  twice <- data.frame(K = c(1, 2, 2), N = 300, BIC = c(900, 850, 850),
                      Entropy = c(NA, 0.8, 0.8))
  expect_match(attr(tarnex_compare(twice), "warnings"), "twice", all = FALSE)
})

test_that("what the numbers cannot settle stops, naming the argument that settles it", {
  df <- data.frame(K = 2:3, N = 300, BIC = c(850, 840), Entropy = c(0.8, 0.7), df = c(11, 17))
  expect_error(tarnex_compare(df), 'columns = c\\("df" = "parameters"\\)')
  x <- tarnex_compare(df, columns = c(df = "parameters"))
  expect_equal(x$parameters, c(11, 17))
  both <- data.frame(K = 2:3, N = "1,377", BIC = c(32062, 31892), Entropy = c("0,747", "0,774"))
  expect_error(tarnex_compare(both), "decimal_comma = TRUE or decimal_comma = FALSE")
  comma <- data.frame(K = 2:3, N = 1377, BIC = c("32062,5", "31892,1"),
                      Entropy = c("0,747", "0,774"))
  expect_equal(tarnex_compare(comma, decimal_comma = TRUE)$BIC, c(32062.5, 31892.1))
  expect_error(tarnex_compare(data.frame(K = 2:3, BIC = c(850, 840), Entropy = c(0.8, 0.7))),
               "give N with n =")
  expect_equal(tarnex_compare(data.frame(K = 2:3, BIC = c(850, 840), Entropy = c(0.8, 0.7)),
                              n = 300)$N, c(300, 300))
  expect_error(tarnex_compare(df, columns = c(df = "degrees")), "no quantity Tarnex reads")
  expect_error(tarnex_compare(df, criteria = "XIC"), "no criterion Tarnex computes")
  expect_error(tarnex_compare(df, alpha = 2), "alpha must be a level between 0 and 1")
})

test_that("mclust's scale is taken where LL and p prove it, and refused where they contradict", {
  # 2 LL - p ln N for N = 150.
  mclust <- data.frame(G = 2:3, N = 150, LL = c(-843.2, -795.8), npar = c(11, 17),
                       BIC = c(-1741.52, -1676.78), Entropy = c(0.95, 0.93))
  expect_warning(x <- tarnex_compare(mclust), "mclust's scale")
  expect_equal(x$BIC, c(1741.52, 1676.78))
  expect_error(tarnex_compare(mclust, bic_scale = "usual"),
               "not read \\(leave out bic_scale")
})

test_that("a frame that cannot be a table says why", {
  listed <- data.frame(K = 2:3, N = 300, BIC = c(850, 840), Entropy = c(0.8, 0.7))
  listed$extra <- list(1, 2)
  expect_error(tarnex_compare(listed), "not one of numbers or texts")
  tab <- data.frame(label = c("a\tb", "c"), K = 2:3, N = 300, BIC = c(850, 840),
                    Entropy = c(0.8, 0.7))
  expect_error(tarnex_compare(tab), "tab or line end in row 1 of column")
  # Factors are read as their levels; R's row names are no data.
  factors <- data.frame(label = factor(c("equal", "free")), K = c(2, 2), N = 300,
                        BIC = c(850, 840), Entropy = c(0.8, 0.7), row.names = c("a", "b"))
  expect_equal(tarnex_compare(factors)$label, c("equal", "free"))
  expect_error(tarnex_compare(data.frame(K = integer(), N = integer(), BIC = numeric(),
                                         Entropy = numeric())), "no model")
})

test_that("data sets are compared apart, each deciding on its own", {
  two <- data.frame(Sample = rep(c("girls", "boys"), each = 3), K = 1:3, N = 400,
                    BIC = c(900, 850, 870, 900, 880, 860), Entropy = c(NA, 0.8, 0.8))
  x <- tarnex_compare(two)
  expect_equal(x$data_set, rep(c("girls", "boys"), each = 3))
  decisions <- summary(x)$decisions
  bic <- decisions[decisions$criterion == "BIC", ]
  expect_equal(bic$K[match(c("girls", "boys"), bic$data_set)], c(2, 3))
})
