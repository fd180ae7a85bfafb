#' The selection table of a simulation study
#'
#' For each condition of a class-enumeration simulation study and each
#' criterion, the share of data sets (replications) in which the criterion
#' chose each K; with the K that generated the data, the share correct (with
#' Wilson's 95 % interval), under and over. Each data set is decided by the
#' same comparison as [tarnex_compare()]'s, and the likelihood-ratio tests by
#' their p-values at `alpha`.
#'
#' `x` is a long data.frame, one row per model: its data set in a column such
#' as `Replication`, `Rep` or `Data set` (without one, the rows of each
#' condition are one data set), the columns of its condition named in
#' `conditions`, and the true K in a column `true_k` or given as `true_k`.
#'
#' @param x A data.frame of the study's models.
#' @param conditions The names of the columns that make a condition.
#' @param true_k The K that generated every data set, where `x` has no
#'   `true_k` column: a whole number from 1 to 1,000 (as K is).
#' @param exclude Why a data set is left out of the shares: any of
#'   `"incomplete"` (a K of its condition's range is missing),
#'   `"not-replicated"`, `"not-terminated"`, `"conflicting"` (two rows of
#'   one K and label), `"cut-short"`, or `"none"`.
#' @param alpha The significance level of the LMR and BLRT decisions.
#' @param criteria Further criteria, as [tarnex_compare()] takes them.
#' @param bic_scale,columns,decimal_comma,n As [tarnex_compare()] takes them.
#' @return A data.frame of class `tarnex_selection`, one row per condition
#'   and criterion, its columns those of `tarnex-cli selection --format csv`:
#'   the condition, `criterion`, `data_sets`, `counted`, the share choosing
#'   each K (`K1`, `K2`, ...), and with a true K `correct`, `correct_low`,
#'   `correct_high`, `under` and `over`. Its attribute `data_sets` holds each
#'   data set's decisions; `print()` shows the table as a paper prints it, and
#'   [tarnex_export()] writes it.
#' @examples
#' study <- data.frame(
#'   n = rep(c(200, 500), each = 6), rep = rep(rep(1:2, each = 3), 2), K = 1:3,
#'   N = rep(c(200, 500), each = 6),
#'   BIC = c(900, 850, 870, 910, 860, 840, 2200, 2100, 2120, 2210, 2150, 2080),
#'   Entropy = c(NA, 0.8, 0.7))
#' tarnex_selection(study, conditions = "n", true_k = 2)
#' @export
tarnex_selection <- function(x, conditions = character(), true_k = NULL,
                             exclude = c("incomplete", "not-replicated", "not-terminated",
                                         "conflicting", "cut-short"),
                             alpha = 0.05, criteria = NULL,
                             bic_scale = c("auto", "usual", "mclust"), columns = NULL,
                             decimal_comma = NA, n = NULL) {
  if (!is.data.frame(x)) stop("x must be a data.frame, one row per model", call. = FALSE)
  if (!is.character(conditions)) stop("conditions must be names of columns", call. = FALSE)
  if (!is.character(exclude)) stop("exclude must be reasons, as texts", call. = FALSE)
  check_alpha(alpha)
  settings <- table_settings(match.arg(bic_scale), columns, decimal_comma, n)
  source <- c(list(kind = "table", name = deparse1(substitute(x)), frame = x, fits = FALSE),
              settings)
  result <- .Call(tarnex_selection_, source, enc2utf8(conditions), true_k, exclude, alpha,
                  criteria_names(criteria))
  if (length(result$ambiguities)) stop(paste(result$ambiguities, collapse = "\n"), call. = FALSE)
  for (line in c(result$warnings, result$problems)) warning(line, call. = FALSE)
  text_columns <- stats::setNames(rep("character", length(conditions) + 1),
                                  c(conditions, "criterion"))
  table <- utils::read.csv(text = result$csv, check.names = FALSE, colClasses = text_columns,
                           encoding = "UTF-8")
  data_sets <- utils::read.csv(text = result$data_sets, check.names = FALSE,
                               colClasses = "character", encoding = "UTF-8")
  structure(table, class = c("tarnex_selection", "data.frame"), data_sets = data_sets,
            texts = result[c("table", "csv", "markdown", "latex", "json", "picture")])
}

#' @export
print.tarnex_selection <- function(x, ...) {
  cat(attr(x, "texts")$table)
  invisible(x)
}

# The selection table in a format of its exports.
selection_text <- function(x, format) {
  texts <- attr(x, "texts")
  key <- switch(format, table = , txt = "table", csv = "csv", md = , markdown = "markdown",
                tex = , latex = "latex", json = "json", svg = "picture", NA_character_)
  if (is.na(key))
    stop("format: \u201c", format, "\u201d is no format of the selection table; give table, ",
         "csv, md, tex, json or svg, or a file ending in .txt, .csv, .md, .tex, .json or .svg",
         call. = FALSE)
  texts[[key]]
}

#' @export
as.data.frame.tarnex_selection <- function(x, ...) {
  attributes(x) <- attributes(x)[c("names", "row.names")]
  class(x) <- "data.frame"
  x
}
