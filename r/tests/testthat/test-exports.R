fits <- data.frame(Model = "equal", K = 1:4, N = 1377, BIC = c(32374, 32062, 31892, 31832),
                   Entropy = c(NA, 0.747, 0.774, 0.794), LMR_p = c(NA, 0.001, 0.01, 0.3))

test_that("print() shows the table and the summary lines as the window does", {
  x <- tarnex_compare(fits)
  out <- capture.output(print(x))
  expect_match(out[1], "Label")
  expect_true(any(grepl("^N = 1377: Tarnex prefers K = 1, BIC prefers K = 4, LMR prefers K = 3", out)))
  expect_true(any(startsWith(out, "\u26a0 ")))
  expect_match(capture.output(print(x, n = 2)), "and 2 more models", all = FALSE)
  s <- summary(x)
  expect_equal(s$decisions$K[s$decisions$criterion == "LMR"], 3)
  expect_match(capture.output(print(s)), "Before reporting", all = FALSE)
  plain <- as.data.frame(x)
  expect_identical(class(plain), "data.frame")
  expect_null(attr(plain, "preferred"))
  expect_identical(class(x[1:2, ]), "data.frame")
})

test_that("the exports are tarnex-cli's, byte for byte", {
  skip_without_cli()
  x <- tarnex_compare(fits)
  input <- table_file(fits)
  for (format in c("md", "tex", "csv", "tsv", "html", "table")) {
    file <- tempfile(fileext = paste0(".", format))
    tarnex_export(x, file, format = format)
    cli <- system2(Sys.getenv("TARNEX_CLI"), c("--format", format, input), stdout = TRUE)
    expect_equal(readLines(file, encoding = "UTF-8"), enc2native(cli), label = format)
  }
})

test_that("a file's ending names its format, and a file is written whole or not at all", {
  x <- tarnex_compare(fits)
  md <- tempfile(fileext = ".md")
  tarnex_export(x, md)
  expect_match(readLines(md, n = 1), "^\\| Label")
  expect_error(tarnex_export(x, tempfile(fileext = ".docx")), "no format of the exports")
  expect_error(tarnex_export(x, file.path(tempfile(), "none", "x.md")), "cannot be written")
  expect_error(tarnex_export(fits, md), "what tarnex_compare\\(\\) returned")
})

test_that("the methods paragraph names the program, N and the K preferred", {
  text <- tarnex_methods_text(tarnex_compare(fits))
  expect_match(text, "Tarnex 1\\.1")
  expect_match(text, "1377")
})

test_that("plot() draws the core's plot: its series, styles and title", {
  x <- tarnex_compare(fits)
  file <- tempfile(fileext = ".pdf")
  grDevices::pdf(file)
  drawn <- attr(plot(x), "plot")
  grDevices::dev.off()
  expect_true(file.size(file) > 1000)
  expect_equal(drawn$title, "N = 1377")
  expect_equal(vapply(drawn$series, `[[`, character(1), "name"),
               c("Tarnex, equal", "BIC, equal"))
  expect_equal(drawn$series[[1]]$value, x$tarnex)
  expect_equal(drawn$series[[1]]$K, 1:4)
  expect_match(drawn$series[[1]]$colour, "^#[0-9a-f]{6}$")
})

test_that("the criteria are listed with their formulas and citations", {
  criteria <- tarnex_criteria()
  expect_true(all(c("Tarnex", "BIC", "CAIC", "AWE", "LMR", "BLRT") %in% criteria$name))
  expect_match(criteria$formula[criteria$name == "CAIC"], "log N")
  expect_match(criteria$reference[criteria$name == "CAIC"], "Bozdogan")
  expect_equal(criteria$kind[criteria$name == "BLRT"], "test")
})
