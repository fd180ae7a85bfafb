# The same numbers through tarnex-cli, where TARNEX_CLI names the built one
# (./test.sh does): every figure must be the one the CLI writes.

skip_without_cli <- function() {
  skip_if(!nzchar(Sys.getenv("TARNEX_CLI")), "TARNEX_CLI does not name tarnex-cli")
  skip_if_not_installed("jsonlite")
}

# tarnex-cli's JSON for these arguments; its standard error as an attribute.
cli_json <- function(...) {
  err <- tempfile()
  out <- system2(Sys.getenv("TARNEX_CLI"), c("--format", "json", ...), stdout = TRUE,
                 stderr = err)
  structure(jsonlite::fromJSON(paste(out, collapse = "\n"), simplifyVector = FALSE),
            stderr = readLines(err, warn = FALSE))
}

# A table's text as the package hands it to the reader, in a file for the CLI.
table_file <- function(frame) {
  file <- tempfile(fileext = ".tsv")
  writeBin(charToRaw(tarnex:::table_text(frame)), file)
  file
}

# Posteriors at full precision (17 significant digits read back to the same doubles).
posterior_file <- function(z) {
  file <- tempfile(fileext = ".csv")
  writeLines(apply(matrix(sprintf("%.17g", z), nrow(z)), 1, paste, collapse = ","), file)
  file
}

# Where the two must differ: where a row came from.
where_from <- c("source", "conversions")

# Two figures alike: both absent, or numbers within 1e-9 relative, or equal.
same_value <- function(r, cli) {
  if (is.null(cli) || (length(cli) == 1 && is.atomic(cli) && is.na(cli)))
    return(length(r) == 0 || all(is.na(r)))
  if (is.list(cli) && !is.null(names(cli))) {
    keys <- setdiff(names(cli), "source")
    return(all(vapply(keys, function(k) same_value(r[[k]], cli[[k]]), logical(1))))
  }
  cli <- unlist(cli)
  if (length(cli) == 0) return(length(unlist(r)) == 0)
  if (is.numeric(cli)) {
    r <- as.numeric(r)
    return(length(r) == length(cli) &&
           all(ifelse(is.na(r), is.na(cli), abs(r - cli) <= 1e-9 * pmax(1, abs(cli)))))
  }
  identical(as.vector(unlist(r)), as.vector(cli))
}

# Every model's every key of the CLI's JSON equals the comparison's column.
expect_same_as_cli <- function(x, cli, ignore = where_from) {
  expect_equal(nrow(x), length(cli$models))
  for (i in seq_along(cli$models)) {
    for (key in setdiff(names(cli$models[[i]]), ignore)) {
      value <- x[[key]][i]
      if (is.list(value)) value <- value[[1]]
      expect_true(same_value(value, cli$models[[i]][[key]]),
                  label = paste0("model ", i, ", ", key, ": ", format(value), " vs ",
                                 format(unlist(cli$models[[i]][[key]]))))
    }
  }
  expect_equal(attr(x, "preferred"), cli$preferred)
  expect_equal(attr(x, "report_check"), as.character(unlist(cli$report_check)))
}

# The relative entropy and AvePP computed here from z, as the literature defines them.
relative_entropy <- function(z) {
  en <- -sum(ifelse(z > 0, z * log(z), 0))
  1 - en / (nrow(z) * log(ncol(z)))
}
average_posteriors <- function(z) {
  modal <- max.col(z, ties.method = "first")
  vapply(seq_len(ncol(z)), function(k) mean(z[modal == k, k]), numeric(1))
}
