# Calls a careless or hostile user makes. Each runs in a child R, so that a
# crash (a read past the end of a vector, an R internal error) fails its case
# instead of ending the whole run; what the child said is held against the
# sentence the core should give.

run_child <- function(code) {
  script <- tempfile(fileext = ".R")
  writeLines(c(
    sprintf(".libPaths(c(%s))", paste0('"', .libPaths(), '"', collapse = ", ")),
    "suppressPackageStartupMessages(library(tarnex))",
    "options(warn = 1)",
    "result <- tryCatch({",
    code,
    '  "finished"',
    '}, error = function(e) paste("error:", conditionMessage(e)))',
    'cat("RESULT:", result, "\\n")'
  ), script)
  out <- suppressWarnings(system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", script),
                                  stdout = TRUE, stderr = TRUE))
  status <- attr(out, "status")
  list(status = if (is.null(status)) 0L else status, text = paste(out, collapse = "\n"))
}

hostile <- list(
  list("weights shorter than z, set after tarnex_fit()",
       'p <- runif(2e6); fit <- tarnex_fit(-1e4, df = 5, n = 2e6, K = 2, z = cbind(p, 1 - p))
        fit$weights <- 1; tarnex_compare(fit)',
       "the weights must be one number for each of the 2000000 rows of the posteriors, not 1"),
  list("weights that are texts",
       'fit <- tarnex_fit(-100, df = 5, n = 2, K = 2, z = diag(2)); fit$weights <- c("a", "b")
        tarnex_compare(fit)',
       "the weights must be numbers, one for each of the 2 rows of the posteriors, not texts"),
  list("a factor code far beyond its levels",
       'd <- data.frame(K = 1:4, N = 100, BIC = 10:7, Entropy = c(NA, .8, .8, .8))
        d$Label <- structure(c(1L, 2L, 1L, 1000000000L), levels = c("a", "b"), class = "factor")
        tarnex_compare(d)',
       "factor whose code 1000000000 in row 4 names none of its 2 levels"),
  list("a factor code just beyond its levels",
       'd <- data.frame(K = 1:4, N = 100, BIC = 10:7, Entropy = c(NA, .8, .8, .8))
        d$Label <- structure(c(1L, 2L, 1L, 5L), levels = c("a", "b"), class = "factor")
        tarnex_compare(d)',
       "factor whose code 5 in row 4 names none of its 2 levels"),
  list("a factor without levels",
       'd <- data.frame(K = 1:2, N = 100, BIC = 10:9, Entropy = c(NA, .8))
        d$Label <- structure(c(1L, 1L), class = "factor"); tarnex_compare(d)',
       "is a factor without levels"),
  list("a frame without names",
       'd <- data.frame(K = 1:2, N = 100, BIC = 10:9); names(d) <- NULL; tarnex_compare(d)',
       "has columns without names"),
  list("a hand-made z without dimensions",
       'fit <- tarnex_fit(-100, df = 5, n = 2, K = 2, z = diag(2)); fit$z <- c(.5, .5)
        tarnex_compare(fit)',
       "fit$z must be a matrix of posterior probabilities"),
  list("a z that is a list",
       'fit <- tarnex_fit(-100, df = 5, n = 2, K = 2, z = diag(2)); fit$z <- list(1)
        tarnex_compare(fit)',
       "must be a numeric matrix of posterior probabilities (a row per case, a column per class), not a list"),
  list("a missing weight",
       'fit <- tarnex_fit(-100, df = 5, n = 3, K = 2, z = matrix(.5, 3, 2))
        fit$weights <- c(1, NA, 1); tarnex_compare(fit)',
       "fit$z, row 2: the weight is missing (NA or NaN), not a positive number"),
  list("an infinite weight",
       'fit <- tarnex_fit(-100, df = 5, n = 3, K = 2, z = matrix(.5, 3, 2))
        fit$weights <- c(1, Inf, 1); tarnex_compare(fit)',
       "fit$z, row 2: the weight Inf is not a positive number"),
  list("a z of no rows",
       'fit <- tarnex_fit(-100, df = 5, n = 3, K = 2, z = matrix(.5, 3, 2))
        fit$z <- matrix(numeric(0), 0, 2); tarnex_compare(fit)',
       "fit$z has 0 rows and 2 columns: no posterior probabilities to read"),
  list("a z of no columns",
       'tarnex_posteriors(matrix(numeric(0), 3, 0))',
       "z has 3 rows and 0 columns: no posterior probabilities to read"),
  list("a K of a billion in a study",
       'd <- data.frame(rep = 1, K = c(1:3, 1e9), N = 1377, BIC = c(32374, 32062, 31892, 31832),
                        Entropy = c(NA, .747, .774, .794)); print(tarnex_selection(d))',
       "K = 1000000000 is past the limit of 1,000 classes"),
  list("a K of twenty million in a study",
       'd <- data.frame(rep = 1, K = c(1:3, 2e7), N = 1377, BIC = c(32374, 32062, 31892, 31832),
                        Entropy = c(NA, .747, .774, .794)); print(tarnex_selection(d))',
       "K = 20000000 is past the limit of 1,000 classes"),
  list("a true K of 1e300",
       'd <- data.frame(rep = 1, K = 1:4, N = 1377, BIC = c(32374, 32062, 31892, 31832),
                        Entropy = c(NA, .747, .774, .794)); print(tarnex_selection(d, true_k = 1e300))',
       "true_k takes a number of classes from 1 to 1,000, not 1e+300")
)

test_that("bad calls are refused in the core's words, and never take R down", {
  for (case in hostile) {
    got <- run_child(case[[2]])
    expect_equal(got$status, 0L, label = paste(case[[1]], ": the child's exit status"))
    expect_true(grepl(case[[3]], got$text, fixed = TRUE),
                label = paste0(case[[1]], ": ", got$text))
    expect_false(grepl("can only be applied to|CHARSXP|caught segfault", got$text),
                 label = paste0(case[[1]], " names R's internals: ", got$text))
  }
})

test_that("mclust's fits of one class are no tie", {
  skip_if_not_installed("mclust")
  got <- run_child('suppressPackageStartupMessages(library(mclust))
    x <- suppressWarnings(tarnex_compare(Mclust(faithful, G = 1, verbose = FALSE)))
    cat(attr(x, "summary"), sep = "\\n")')
  expect_equal(got$status, 0L)
  expect_true(grepl("Nothing to choose between yet", got$text, fixed = TRUE), label = got$text)
  expect_false(grepl("tie within rounding", got$text, fixed = TRUE), label = got$text)
})
