skip_if_not_installed("mclust")
# Mclust() finds its own functions only where mclust is attached.
suppressPackageStartupMessages(library(mclust))

faithful_fits <- function() {
  lapply(1:4, function(k) mclust::Mclust(faithful, G = k, modelNames = "EEE", verbose = FALSE))
}

# The fits as the CLI reads them: the same numbers in a table, each fit's z in a file.
cli_of_fits <- function(x, fits, ...) {
  table <- data.frame(label = x$label, N = x$N, K = x$K, LL = x$LL, p = x$parameters,
                      BIC = x$BIC)
  posteriors <- unlist(lapply(seq_along(fits), function(i) {
    if (fits[[i]]$G > 1) c("--posteriors", paste0(posterior_file(fits[[i]]$z), "=", i))
  }))
  cli_json(..., posteriors, table_file(table))
}

test_that("a list of Mclust fits: the BIC in the usual form, the entropy from z", {
  fits <- faithful_fits()
  x <- tarnex_compare(fits)
  expect_s3_class(x, "tarnex_comparison")
  expect_equal(x$K, 1:4)
  bic <- vapply(fits, function(m) -2 * m$loglik + m$df * log(m$n), numeric(1))
  expect_equal(x$BIC, bic, tolerance = 1e-12)
  expect_equal(x$BIC, -vapply(fits, `[[`, numeric(1), "bic"), tolerance = 1e-12)
  expect_true(is.na(x$entropy[1]))
  for (k in 2:4) {
    z <- fits[[k]]$z
    # The entropy compared is printed with the decimals its interval covers.
    expect_equal(x$posterior_entropy[k], relative_entropy(z), tolerance = 1e-12)
    expect_equal(x$entropy[k], relative_entropy(z), tolerance = 1e-9)
    expect_equal(x$classification[[k]]$avepp, average_posteriors(z), tolerance = 1e-12)
    expect_equal(x$classification[[k]]$proportions, unname(colMeans(z)), tolerance = 1e-12)
    expect_equal(x$classification[[k]]$cases, 272)
  }
  expect_equal(x$tarnex, x$BIC + 2 * (1 - ifelse(is.na(x$entropy), 1, x$entropy)) * 272 *
                 log(x$K), tolerance = 1e-12)
  expect_equal(x$source, paste0("fits[[", 1:4, "]]"))
  expect_equal(attr(x, "preferred")[["272"]]$BIC$K, 3)
})

test_that("the Mclust fits of faithful equal tarnex-cli on the same numbers", {
  skip_without_cli()
  fits <- faithful_fits()
  x <- tarnex_compare(fits)
  expect_same_as_cli(x, cli_of_fits(x, fits))
})

test_that("one Mclust fit gives every model of its BIC matrix, its chosen one with z", {
  data <- iris[, 1:4]
  m <- mclust::Mclust(data, G = 1:5, verbose = FALSE)
  expect_warning(x <- tarnex_compare(m), "posterior probabilities of its chosen model alone")
  expect_equal(nrow(x), sum(!is.na(m$BIC)))
  chosen <- which(x$label == m$modelName & x$K == m$G)
  expect_length(chosen, 1)
  expect_equal(x$posterior_entropy[chosen], relative_entropy(m$z), tolerance = 1e-12)
  expect_true(all(is.na(x$posterior_entropy[-chosen])))
  # Every BIC is mclust's, negated: each cell of the matrix.
  cells <- mapply(function(model, k) m$BIC[as.character(k), model], x$label, x$K)
  expect_equal(x$BIC, -unname(cells), tolerance = 1e-12)
  expect_equal(attr(x, "preferred")[["150"]]$BIC$label, m$modelName)
  expect_equal(attr(x, "preferred")[["150"]]$BIC$K, m$G)
})

test_that("an mclustBIC matrix is one series per covariance model, on mclust's scale", {
  data(diabetes, package = "mclust", envir = environment())
  b <- mclust::mclustBIC(diabetes[, -1], G = 1:4, modelNames = c("EII", "VVV"), verbose = FALSE)
  expect_warning(x <- tarnex_compare(b), "no column gives entropy")
  expect_equal(nrow(x), sum(!is.na(b)))
  expect_setequal(unique(x$label), c("EII", "VVV"))
  expect_true(all(vapply(x$conversions, function(c) any(grepl("mclust", c)), logical(1))))
  best <- which(b == max(b, na.rm = TRUE), arr.ind = TRUE)
  expect_equal(attr(x, "preferred")[["145"]]$BIC$K, as.numeric(rownames(b)[best[1, 1]]))
  expect_equal(attr(x, "preferred")[["145"]]$BIC$label, colnames(b)[best[1, 2]])
  expect_null(attr(x, "preferred")[["145"]]$tarnex)
})

test_that("the Mclust fits of diabetes equal tarnex-cli on the same numbers", {
  skip_without_cli()
  data(diabetes, package = "mclust", envir = environment())
  fits <- lapply(1:4, function(k)
    mclust::Mclust(diabetes[, -1], G = k, modelNames = "VVV", verbose = FALSE))
  x <- tarnex_compare(fits, criteria = "all")
  expect_true("AWE" %in% names(x))
  expect_same_as_cli(x, cli_of_fits(x, fits, "--criteria", "all"))
})
