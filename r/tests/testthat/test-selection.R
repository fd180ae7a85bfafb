# A small study: two conditions of N, three replications each, K = 1 to 3.
study <- data.frame(
  n = rep(c("200", "500"), each = 9), Replication = rep(rep(1:3, each = 3), 2), K = 1:3,
  N = rep(c(200, 500), each = 9),
  BIC = c(900, 850, 870, 910, 860, 840, 905, 855, 860,
          2200, 2100, 2120, 2210, 2150, 2080, 2205, 2101, 2110),
  Entropy = c(NA, 0.8, 0.7), BLRT_p = c(NA, 0.01, 0.2, NA, 0.01, 0.03, NA, 0.02, 0.4),
  stringsAsFactors = FALSE)

test_that("the selection table gives each criterion's shares by condition", {
  s <- tarnex_selection(study, conditions = "n", true_k = 2)
  expect_s3_class(s, "tarnex_selection")
  bic <- s[s$criterion == "BIC", ]
  expect_equal(bic$n, c("200", "500"))
  expect_equal(bic$data_sets, c(3, 3))
  expect_equal(bic$correct, c(2 / 3, 2 / 3))
  expect_equal(bic$over, c(1 / 3, 1 / 3))
  expect_true(all(bic$correct_low < bic$correct & bic$correct < bic$correct_high))
  expect_equal(nrow(attr(s, "data_sets")), 6)
  expect_match(capture.output(print(s)), "BIC", all = FALSE)
  svg <- tempfile(fileext = ".svg")
  tarnex_export(s, svg)
  expect_match(readLines(svg, n = 1), "<svg")
  expect_error(tarnex_selection(study, conditions = "sep"), "no column \u201csep\u201d")
  with_column <- study
  with_column$true_k <- 2
  expect_error(tarnex_selection(with_column, conditions = "n", true_k = 2), "not both")
  expect_equal(tarnex_selection(with_column, conditions = "n")$correct, s$correct)
})

test_that("the selection table equals tarnex-cli's of the same table", {
  skip_without_cli()
  s <- tarnex_selection(study, conditions = "n", true_k = 2)
  cli <- system2(Sys.getenv("TARNEX_CLI"),
                 c("selection", "--format", "csv", "--condition", "n", "--true-k", "2",
                   table_file(study)), stdout = TRUE)
  theirs <- utils::read.csv(text = cli, colClasses = c(n = "character", criterion = "character"))
  expect_equal(as.data.frame(s), theirs, tolerance = 1e-12)
})
