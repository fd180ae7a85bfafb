#' Compare candidate models and choose the number of classes
#'
#' Compares latent class or latent profile models of each data set and N by
#' Tarnex = BIC + 2 (1 - entropy) N ln K (smaller is better), the BIC, the
#' SABIC and AIC where given, the criteria asked for, and the LMR and BLRT
#' p-values where given. Every figure is computed by the same C++ core as the
#' Tarnex desktop program and `tarnex-cli`, with the same guards and words.
#'
#' `x` (and further objects in `...`) may be:
#' * a data.frame of fits, one row per model, its columns named as fit tables
#'   name them (`K`, `Classes`, `nclass`, `G`; `N`, `Obs`, `Observations`;
#'   `BIC`; `Entropy`; `LL`, `LogLik`; `p`, `npar`, `Parameters`; `SABIC`,
#'   `aBIC`; `AIC`; `LMR p`, `T11_LMR_PValue`; `BLRT p`, `BLRT_PValue`;
#'   `Model`, `Label`, `Title`; `Data set`, `Replication`; ...), as
#'   MplusAutomation's `readModels()` summaries have them. Numbers stored as
#'   doubles are taken at full precision (their shortest text), so their
#'   rounding bands are those of full precision; text columns keep their
#'   printed rounding. Counts must be whole, entropies within 0 to 1; a
#'   model given twice is named.
#' * paths of Mplus outputs (a folder stands for its `.out` files), fit tables
#'   or Tarnex session files.
#' * fits: a list of `Mclust` fits; one `Mclust` fit, whose `$BIC` gives every
#'   K and covariance model and whose `z` the chosen one (the others are
#'   compared without entropy, and a warning says so); an `mclustBIC` matrix,
#'   one series per covariance model on mclust's scale; `flexmix` and
#'   `stepFlexmix` fits; and [tarnex_fit()] for a fit of any other package.
#'   The entropy, AvePP, OCC and class sizes come from each fit's posterior
#'   probabilities.
#'
#' Where the data cannot settle a question (a column `df` that may be degrees
#' of freedom, a comma that may be a decimal comma), `tarnex_compare()`
#' stops and names the argument that settles it. What the numbers prove is
#' taken and said in a warning: a BIC that LL and p show to be on mclust's
#' scale. Rows that cannot be read are each named in a warning.
#'
#' @param x A data.frame, a character vector of paths, or fits (see Details).
#' @param ... Further fits, data.frames or paths, compared with `x`.
#' @param bic_scale `"auto"`: the usual scale, unless LL and p prove mclust's
#'   (2 LL - p ln N, larger is better); `"usual"`; or `"mclust"`, whose BIC's
#'   negative is used. Fits and mclust's BIC matrices are always read on
#'   their own scale.
#' @param columns A named character vector, `c(HEADER = "quantity")`: reads
#'   the column HEADER as the quantity (`"parameters"`, `"N"`, `"K"`,
#'   `"label"`, `"data set"`, `"ignored"`, ...).
#' @param decimal_comma `NA` to tell a decimal comma from the numbers, `TRUE`
#'   to read "1.234,5" as 1234.5, `FALSE` to read "1,234.5" as 1234.5.
#' @param n N for every row of a data.frame that has no N column.
#' @param criteria Further criteria to compute: any of `"CAIC"`, `"AIC3"`,
#'   `"AICc"`, `"HQ"`, `"KIC"`, `"CLC"`, `"AWE"`, `"AWE_no_EN"`, `"NEC"`,
#'   or `"all"` (see [tarnex_criteria()]).
#' @param alpha The significance level of the LMR and BLRT decisions.
#' @return A data.frame of class `tarnex_comparison`, one row per model, its
#'   columns those of `tarnex-cli --format json` (the classification, the
#'   conversions and the warnings of each model as list-columns), with the
#'   attributes `preferred` (the K each criterion prefers, by N, as the
#'   CLI's JSON gives it), `decisions` (the same by data set and N),
#'   `warnings`, `report_check` (what the reporting checklists ask that the
#'   table does not hold) and `summary` (the lines the Models window shows).
#' @seealso [summary.tarnex_comparison()], [plot.tarnex_comparison()],
#'   [tarnex_export()], [tarnex_methods_text()]
#' @examples
#' fits <- data.frame(K = 1:4, N = 272,
#'                    BIC = c(2607.6, 2325.2, 2314.3, 2331.2),
#'                    Entropy = c(NA, 0.95, 0.87, 0.84))
#' tarnex_compare(fits)
#'
#' if (requireNamespace("mclust", quietly = TRUE)) {
#'   library(mclust)
#'   fits <- lapply(1:4, function(k)
#'     Mclust(faithful, G = k, modelNames = "EEE", verbose = FALSE))
#'   x <- tarnex_compare(fits)
#'   summary(x)
#' }
#' @export
tarnex_compare <- function(x, ..., bic_scale = c("auto", "usual", "mclust"), columns = NULL,
                           decimal_comma = NA, n = NULL, criteria = NULL, alpha = 0.05) {
  bic_scale <- match.arg(bic_scale)
  settings <- table_settings(bic_scale, columns, decimal_comma, n)
  check_alpha(alpha)
  criteria <- criteria_names(criteria)
  given <- c(list(x), list(...))
  named <- names(given)
  if (!is.null(named) && any(nzchar(named[-1])))
    stop("tarnex_compare(): further fits are given unnamed in ...; ",
         "no argument is called ", paste0("\u201c", named[nzchar(named)][1], "\u201d"),
         call. = FALSE)
  calls <- c(deparse1(substitute(x)),
             vapply(as.list(substitute(list(...)))[-1], deparse1, character(1)))
  inputs <- inputs_of(given, calls, settings)
  for (note in inputs$notes) warning(note, call. = FALSE)
  result <- .Call(tarnex_compare_, inputs$sources, inputs$posteriors, criteria, alpha)
  comparison_of(result, criteria, alpha)
}

# The arguments that say how a data.frame or file is read, checked.
table_settings <- function(bic_scale, columns, decimal_comma, n) {
  if (!is.null(columns) &&
      (!is.character(columns) || is.null(names(columns)) || any(!nzchar(names(columns)))))
    stop("columns must be a named character vector: c(HEADER = \"quantity\")", call. = FALSE)
  if (!is.logical(decimal_comma) || length(decimal_comma) != 1)
    stop("decimal_comma must be NA, TRUE or FALSE", call. = FALSE)
  if (!is.null(n) && (!is.numeric(n) || length(n) != 1 || is.na(n) || n < 1 || n != round(n)))
    stop("n must be a whole number of subjects", call. = FALSE)
  list(bic_scale = bic_scale, columns = columns,
       decimal = if (is.na(decimal_comma)) "auto" else if (decimal_comma) "comma" else "point",
       n = if (is.null(n)) "" else format(n, scientific = FALSE))
}

check_alpha <- function(alpha) {
  if (!is.numeric(alpha) || length(alpha) != 1 || is.na(alpha) || alpha <= 0 || alpha >= 1)
    stop("alpha must be a level between 0 and 1", call. = FALSE)
}

criteria_names <- function(criteria) {
  if (is.null(criteria)) return(character())
  if (!is.character(criteria)) stop("criteria must be names of criteria", call. = FALSE)
  criteria
}

# The sources the core reads: data.frames and paths as given, fits as the
# rows of a table R makes of them (one per BIC scale), each fit's posteriors
# named for the row they belong to.
inputs_of <- function(given, calls, settings) {
  sources <- list()
  posteriors <- list()
  notes <- character()
  add_source <- function(source) {
    sources[[length(sources) + 1]] <<- source
    length(sources)
  }
  for (i in seq_along(given)) {
    object <- given[[i]]
    name <- calls[i]
    if (is.data.frame(object) && !inherits(object, "tarnex_comparison")) {
      add_source(c(list(kind = "table", name = name, frame = object, fits = FALSE), settings))
    } else if (is.character(object)) {
      add_source(c(list(kind = "paths", paths = enc2utf8(path.expand(object))), settings))
    } else {
      found <- fits_of(object, name)
      notes <- c(notes, found$notes)
      scales <- vapply(found$fits, `[[`, character(1), "bic_scale")
      for (scale in unique(scales)) {
        which <- which(scales == scale)
        place <- add_source(fits_source(found$fits[which], found$names[which], scale, name))
        for (f in seq_along(which)) {
          fit <- found$fits[[which[f]]]
          if (is.null(fit$z)) next
          posteriors[[length(posteriors) + 1]] <- list(
            source = place, fit = f, z = fit$z, weights = fit$weights,
            name = paste0(found$names[which[f]], "$z"))
        }
      }
    }
  }
  list(sources = sources, posteriors = posteriors, notes = notes)
}

# Fits as the rows of a table, numbered in `.fit` so that their posteriors
# find them; the core computes the BIC from LL, p and N where none is given.
fits_source <- function(fits, names, scale, name) {
  column <- function(key) vapply(fits, function(f) as.numeric(f[[key]] %||% NA), numeric(1))
  frame <- data.frame(label = vapply(fits, `[[`, character(1), "label"),
                      N = column("n"), K = column("K"), LL = column("logLik"),
                      p = column("df"), stringsAsFactors = FALSE)
  sets <- vapply(fits, function(f) f$data_set %||% "", character(1))
  if (any(nzchar(sets))) frame[["data set"]] <- sets
  if (scale == "mclust") frame$BIC <- column("bic")
  frame[[".fit"]] <- seq_along(fits)
  list(kind = "table", name = name, frame = frame, fits = TRUE, fit_names = names,
       bic_scale = scale, columns = NULL, decimal = "point", n = "")
}

`%||%` <- function(a, b) if (is.null(a)) b else a

# The core's answer as R's data.frame, its figures untouched.
comparison_of <- function(result, criteria, alpha) {
  if (length(result$ambiguities))
    stop(paste(result$ambiguities, collapse = "\n"), call. = FALSE)
  for (line in result$reading_warnings) warning(line, call. = FALSE)
  models <- result$models
  rows <- if (length(models)) length(models[[1]]) else 0L
  if (rows == 0L)
    stop(if (length(result$problems)) paste(result$problems, collapse = "\n")
         else "no model to compare: the input holds none", call. = FALSE)
  for (line in result$problems) warning(line, call. = FALSE)
  models$data_set <- as.character(models$data_set)
  # A list-column whatever it holds, though no model has a classification.
  if (!is.list(models$classification)) models$classification <- vector("list", rows)
  frame <- structure(models, class = c("tarnex_comparison", "data.frame"),
                     row.names = .set_row_names(rows))
  attr(frame, "preferred") <- result$preferred
  attr(frame, "decisions") <- result$decisions
  attr(frame, "warnings") <- as.character(result$warnings)
  attr(frame, "report_check") <- as.character(result$report_check)
  attr(frame, "columns_left_out") <- structure(result$columns_left_out, class = "data.frame",
    row.names = .set_row_names(length(result$columns_left_out$header)))
  attr(frame, "summary") <- result$summary
  attr(frame, "session") <- result$session
  attr(frame, "criteria") <- criteria
  attr(frame, "alpha") <- alpha
  frame
}

# The comparison as the core holds it, for what is computed from it again.
held <- function(x) {
  if (!inherits(x, "tarnex_comparison") || is.null(attr(x, "session")))
    stop("x must be what tarnex_compare() returned", call. = FALSE)
  list(session = attr(x, "session"), criteria = attr(x, "criteria"), alpha = attr(x, "alpha"))
}

# A data.frame as the text of a fit table, as the core reads it.
table_text <- function(frame) .Call(tarnex_table_text_, frame)
