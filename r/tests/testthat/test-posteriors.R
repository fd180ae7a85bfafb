test_that("tarnex_posteriors() gives the classification of a matrix as R holds it", {
  set.seed(3)
  raw <- matrix(stats::rexp(300), 100, 3)
  z <- raw / rowSums(raw)
  q <- tarnex_posteriors(z)
  expect_equal(q$classes, 3)
  expect_equal(q$cases, 100)
  expect_equal(q$entropy, relative_entropy(z), tolerance = 1e-12)
  expect_equal(q$avepp, average_posteriors(z), tolerance = 1e-12)
  expect_equal(q$proportions, colMeans(z), tolerance = 1e-12)
  expect_equal(q$modal_counts, as.numeric(tabulate(max.col(z), 3)))
  expect_true(q$entropy_interval[1] <= q$entropy && q$entropy <= q$entropy_interval[2])
  # A data.frame and integer weights are the same numbers.
  expect_equal(tarnex_posteriors(as.data.frame(z))$entropy, q$entropy)
  doubled <- tarnex_posteriors(z, weights = rep(2L, 100))
  expect_equal(doubled$cases, 200)
  expect_equal(doubled$entropy, q$entropy, tolerance = 1e-12)
})

test_that("rows that are no posteriors are named, and a matrix of none refused", {
  z <- rbind(c(0.9, 0.1), c(0.6, 0.6), c(0.2, 0.8))
  expect_warning(q <- tarnex_posteriors(z), "row 2")
  expect_equal(q$cases, 2)
  expect_error(tarnex_posteriors(matrix("a", 2, 2)), "numeric matrix")
  expect_error(tarnex_posteriors(matrix(c(0.5, NA), 1, 2)), "z: row 1")
  expect_error(tarnex_posteriors(diag(2), weights = 1), "one for each row")
})

test_that("posteriors of another model are refused, never given to it", {
  fit <- tarnex_fit(-1000, df = 7, n = 300, K = 2, z = matrix(0.5, 150, 2))
  expect_warning(x <- tarnex_compare(list(fit)), "N = 150")
  expect_null(x$classification[[1]])
})

test_that("the posteriors of a matrix equal tarnex-cli's of the same numbers in a file", {
  skip_without_cli()
  set.seed(4)
  raw <- matrix(stats::rexp(600), 200, 3)
  z <- raw / rowSums(raw)
  table <- data.frame(K = 3, N = 200, BIC = 1234.5)
  cli <- cli_json("--posteriors", posterior_file(z), table_file(table))
  expect_true(same_value(tarnex_posteriors(z), cli$models[[1]]$classification))
})
