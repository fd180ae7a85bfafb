skip_if_not_installed("flexmix")
suppressPackageStartupMessages(library(flexmix))

npreg_fits <- function() {
  data("NPreg", package = "flexmix", envir = environment())
  set.seed(1)
  suppressWarnings(flexmix::stepFlexmix(yn ~ x + I(x^2), data = NPreg, k = 1:3, nrep = 2,
                                        verbose = FALSE))
}

test_that("a stepFlexmix fit: one model per K, the BIC as BIC() gives it", {
  s <- npreg_fits()
  x <- tarnex_compare(s)
  models <- s@models
  expect_equal(x$K, unname(vapply(models, function(m) m@k, numeric(1))))
  expect_equal(x$BIC, unname(vapply(models, BIC, numeric(1))), tolerance = 1e-12)
  expect_equal(x$N, rep(200, 3))
  for (i in which(x$K > 1))
    expect_equal(x$posterior_entropy[i], relative_entropy(flexmix::posterior(models[[i]])),
                 tolerance = 1e-12)
  expect_match(x$source, "^s@models\\[\\[[123]\\]\\]$")
  # One flexmix fit alone is a model as well.
  one <- tarnex_compare(models[[2]])
  expect_equal(one$BIC, x$BIC[2])
  expect_equal(one$entropy, x$entropy[2])
})

test_that("the flexmix fits equal tarnex-cli on the same numbers", {
  skip_without_cli()
  s <- npreg_fits()
  x <- tarnex_compare(s, criteria = c("CAIC", "CLC"))
  table <- data.frame(N = x$N, K = x$K, LL = x$LL, p = x$parameters, BIC = x$BIC)
  posteriors <- unlist(lapply(which(x$K > 1), function(i) c(
    "--posteriors", paste0(posterior_file(flexmix::posterior(s@models[[i]])), "=", i))))
  expect_same_as_cli(x, cli_json("--criteria", "caic,clc", posteriors, table_file(table)))
})

test_that("tarnex_fit() takes a fit's logLik, whose df and nobs it reads", {
  s <- npreg_fits()
  m <- s@models[[3]]
  fit <- tarnex_fit(logLik(m), K = 3, z = flexmix::posterior(m), label = "quadratic")
  expect_equal(fit$df, attr(logLik(m), "df"))
  expect_equal(fit$n, 200)
  x <- tarnex_compare(list(fit))
  expect_equal(x$BIC, BIC(m), tolerance = 1e-12)
  expect_equal(x$label, "quadratic")
  expect_error(tarnex_fit("-1130", df = 5, n = 10, K = 2), "logLik must be one number")
  expect_error(tarnex_fit(-1130, df = 5, n = 10, K = 2, z = matrix(0.5, 10, 2), weights = 1:3),
               "weights must be numbers, one for each row of z")
})
