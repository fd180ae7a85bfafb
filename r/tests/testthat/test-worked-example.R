# The worked example of the help text: the published figures of four models.
example <- data.frame(N = 1377, K = 1:4, BIC = c(32374, 32062, 31892, 31832),
                      Entropy = c("1.00", ".747", ".774", ".794"))

test_that("the worked example gives the published figures", {
  x <- suppressWarnings(tarnex_compare(example))
  expect_equal(round(x$tarnex, 1), c(32374.0, 32545.0, 32575.8, 32618.5))
  expect_equal(x$K[x$preferred], 1)
  # Each step rounded to double on its own, in the order of the formula.
  expect_identical(x$tarnex[2], 32062 + (2 * (1 - 0.747) * 1377) * log(2))
})

test_that("the worked example equals tarnex-cli to the last bit", {
  skip_without_cli()
  x <- suppressWarnings(tarnex_compare(example))
  cli <- cli_json(table_file(example))
  expect_identical(x$tarnex, vapply(cli$models, `[[`, numeric(1), "tarnex"))
  expect_identical(x$rounding_band, vapply(cli$models, `[[`, numeric(1), "rounding_band"))
  expect_same_as_cli(x, cli, ignore = "source")
})
