#' Write a comparison for a paper, or a methods paragraph
#'
#' `tarnex_export()` writes the comparison as the exports of every Tarnex
#' surface do: Markdown, LaTeX (booktabs), CSV (plain numbers at full
#' precision), TSV, HTML, JSON or the aligned text table. The file is
#' written whole or not at all. `tarnex_methods_text()` gives one paragraph
#' for a paper's methods section: the criterion's formula, N, the models
#' compared, the K each criterion prefers, every caveat that bears on the
#' decision, and the works it cites.
#'
#' @param x A comparison, as [tarnex_compare()] returns it, or a selection
#'   table, as [tarnex_selection()] returns it.
#' @param file The file to write.
#' @param format `"md"`, `"tex"`, `"csv"`, `"tsv"`, `"html"`, `"json"` or
#'   `"table"` (for a selection table: `"table"`, `"csv"`, `"md"`, `"tex"`,
#'   `"json"`, `"svg"`); by default the one `file`'s ending names.
#' @return `tarnex_export()` returns `file` invisibly; `tarnex_methods_text()`
#'   the paragraph.
#' @examples
#' x <- tarnex_compare(data.frame(K = 1:4, N = 272,
#'                                BIC = c(2607.6, 2325.2, 2314.3, 2331.2),
#'                                Entropy = c(NA, 0.95, 0.87, 0.84)))
#' file <- tempfile(fileext = ".md")
#' tarnex_export(x, file)
#' cat(readLines(file), sep = "\n")
#' cat(tarnex_methods_text(x))
#' @export
tarnex_export <- function(x, file, format = NULL) {
  if (!is.character(file) || length(file) != 1 || is.na(file))
    stop("file must be one path", call. = FALSE)
  ending <- tolower(sub(".*(\\.[^./\\\\]*)$", "\\1", basename(file)))
  if (!grepl("^\\.", ending)) ending <- ""
  if (inherits(x, "tarnex_selection")) {
    text <- selection_text(x, format %||% sub("^\\.", "", ending))
  } else {
    h <- held(x)
    format <- format %||% ending
    if (!nzchar(format))
      stop("file: say which format with format =, or end the name in .md, .tex, .csv, .tsv, ",
           ".html, .json or .txt", call. = FALSE)
    text <- .Call(tarnex_report_, h$session, h$criteria, h$alpha, format, 0L)
  }
  write_whole(text, file)
  invisible(file)
}

#' @rdname tarnex_export
#' @export
tarnex_methods_text <- function(x) {
  h <- held(x)
  version <- utils::packageVersion("tarnex")
  .Call(tarnex_methods_text_, h$session, h$criteria, h$alpha,
        paste0("Tarnex ", version$major, ".", version$minor))
}

# Written beside the file and then renamed over it: the old file stays whole
# until the new one is.
write_whole <- function(text, file) {
  folder <- dirname(file)
  partial <- tempfile(".tarnex-", tmpdir = folder)
  bytes <- charToRaw(enc2utf8(text))
  written <- tryCatch({
    connection <- file(partial, "wb")
    tryCatch(writeBin(bytes, connection), finally = close(connection))
    TRUE
  }, error = function(e) conditionMessage(e), warning = function(w) conditionMessage(w))
  if (!isTRUE(written) || !isTRUE(file.info(partial)$size == length(bytes)) ||
      !file.rename(partial, file)) {
    unlink(partial)
    stop(file, ": cannot be written", if (is.character(written)) paste0(" (", written, ")"),
         if (file.exists(file)) "; the file there is unchanged", call. = FALSE)
  }
}
