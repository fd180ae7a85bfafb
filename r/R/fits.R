#' A fitted model as Tarnex takes it
#'
#' Describes one fitted latent class or latent profile model by what the
#' comparison needs: its log-likelihood, number of free parameters, number of
#' cases and number of classes, and its posterior class probabilities where
#' there are any. `tarnex_compare()` takes a list of these beside the fits it
#' knows itself (mclust's and flexmix's), so that a fit of any package can be
#' compared: give the numbers the fit holds, as its package reports them.
#' The BIC is computed by Tarnex as \eqn{-2 LL + p \ln N}{-2 LL + p ln N}, and
#' the entropy, AvePP, OCC and class sizes from `z`.
#'
#' @param logLik The log-likelihood: a number, or a `logLik` object (as
#'   `stats::logLik()` returns), whose `df` and `nobs` attributes then give
#'   `df` and `n` unless they are given.
#' @param df The number of free parameters.
#' @param n The number of cases the model was fitted to.
#' @param K The number of classes.
#' @param z The posterior class probabilities: a matrix of `n` rows (cases, or
#'   response patterns with `weights`) and `K` columns, or `NULL`.
#' @param weights Frequency weights of the rows of `z`, or `NULL`.
#' @param label What sets the model apart from the others of its K (its
#'   covariance structure or constraints: "equal variances", "VVV", ...).
#'   Models of one label form a series.
#' @param data_set The data the model was fitted to, where models of several
#'   data sets are compared: models of different data are never compared with
#'   each other.
#' @return An object of class `tarnex_fit`.
#' @examples
#' # A fit of a package Tarnex does not know, here one of mclust's:
#' if (requireNamespace("mclust", quietly = TRUE)) {
#'   library(mclust)
#'   m <- Mclust(faithful, G = 2, modelNames = "VVV", verbose = FALSE)
#'   tarnex_fit(m$loglik, df = m$df, n = m$n, K = m$G, z = m$z)
#' }
#' # poLCA's fits (not run here):
#' # tarnex_fit(fit$llik, df = fit$npar, n = fit$Nobs, K = ncol(fit$posterior),
#' #            z = fit$posterior)
#' @export
tarnex_fit <- function(logLik, df = NULL, n = NULL, K, z = NULL, weights = NULL,
                       label = "", data_set = NULL) {
  if (inherits(logLik, "logLik")) {
    if (is.null(df)) df <- attr(logLik, "df")
    if (is.null(n)) n <- attr(logLik, "nobs")
    logLik <- as.numeric(logLik)
  }
  one_number(logLik, "logLik")
  one_number(df, "df")
  one_number(n, "n")
  one_number(K, "K")
  if (!is.null(z)) z <- posterior_matrix(z, "z")
  if (!is.null(weights) && (!is.numeric(weights) || is.null(z) || length(weights) != nrow(z)))
    stop("tarnex_fit(): weights must be numbers, one for each row of z", call. = FALSE)
  one_text(label, "label")
  if (!is.null(data_set)) one_text(data_set, "data_set")
  structure(list(logLik = as.numeric(logLik), df = as.numeric(df), n = as.numeric(n),
                 K = as.numeric(K), z = z, weights = if (!is.null(weights)) as.numeric(weights),
                 label = label, data_set = data_set, bic = NULL, bic_scale = "usual"),
            class = "tarnex_fit")
}

#' @export
print.tarnex_fit <- function(x, ...) {
  cat("A fit for Tarnex: K = ", format(x$K), ", N = ", format(x$n), ", LL = ",
      format(x$logLik, digits = 10), ", p = ", format(x$df),
      if (nzchar(x$label)) paste0(" (", x$label, ")"),
      if (is.null(x$z)) ", no posterior probabilities" else
        paste0(", posterior probabilities of ", nrow(x$z), " rows"),
      "\n", sep = "")
  invisible(x)
}

one_number <- function(value, name) {
  if (is.null(value) || !is.numeric(value) || length(value) != 1)
    stop("tarnex_fit(): ", name, " must be one number", call. = FALSE)
}

one_text <- function(value, name) {
  if (!is.character(value) || length(value) != 1 || is.na(value))
    stop("tarnex_fit(): ", name, " must be one text", call. = FALSE)
}

# A matrix of posteriors as the core reads it: doubles, cases by classes.
posterior_matrix <- function(z, name) {
  if (is.data.frame(z)) z <- as.matrix(z)
  if (!is.matrix(z) || !is.numeric(z))
    stop(name, " must be a numeric matrix of posterior probabilities, a row per case and a ",
         "column per class", call. = FALSE)
  if (!is.double(z)) storage.mode(z) <- "double"
  z
}

# A fit whose BIC is given on mclust's scale and nothing else: a cell of a
# BIC matrix.
bic_only_fit <- function(bic, n, K, label) {
  structure(list(logLik = NA_real_, df = NA_real_, n = as.numeric(n), K = as.numeric(K),
                 z = NULL, weights = NULL, label = label, data_set = NULL,
                 bic = as.numeric(bic), bic_scale = "mclust"),
            class = "tarnex_fit")
}

# The fits an object stands for, named for the user; a note where some of
# them are compared with less than the others.
fits_of <- function(object, name) {
  if (inherits(object, "tarnex_fit"))
    return(list(fits = list(object), names = name, notes = character()))
  if (inherits(object, "Mclust")) return(mclust_fits(object, name))
  if (inherits(object, "mclustBIC")) return(mclust_bic_fits(object, name))
  if (inherits(object, "stepFlexmix")) {
    models <- methods::slot(object, "models")
    fits <- lapply(models, flexmix_fit)
    return(list(fits = fits, names = paste0(name, "@models[[", seq_along(fits), "]]"),
                notes = character()))
  }
  if (inherits(object, "flexmix"))
    return(list(fits = list(flexmix_fit(object)), names = name, notes = character()))
  if (is.list(object) && !is.data.frame(object) && length(object) > 0) {
    parts <- names(object)
    inner <- lapply(seq_along(object), function(i) {
      part <- if (!is.null(parts) && nzchar(parts[i])) paste0(name, "$", parts[i])
              else paste0(name, "[[", i, "]]")
      fits_of(object[[i]], part)
    })
    return(list(fits = do.call(c, lapply(inner, `[[`, "fits")),
                names = do.call(c, lapply(inner, `[[`, "names")),
                notes = do.call(c, lapply(inner, `[[`, "notes"))))
  }
  stop(name, ": tarnex_compare() takes a data.frame of fits, paths of Mplus outputs, or ",
       "fits (Mclust, mclustBIC, flexmix, stepFlexmix); for a fit of another package, give ",
       "tarnex_fit(logLik(fit), K = ..., z = ...)", call. = FALSE)
}

# One Mclust fit: its chosen model with its posteriors; where its BIC matrix
# holds more, every other model by its BIC alone.
mclust_fits <- function(m, name) {
  label <- m$modelName
  # One class has no covariance model ("XXX"): named after the column of
  # the BIC matrix that holds it, so that it begins that series.
  if (m$G == 1 && !is.null(m$BIC) && "1" %in% rownames(m$BIC)) {
    same <- which(!is.na(m$BIC["1", ]) & m$BIC["1", ] == m$bic)
    if (length(same)) label <- colnames(m$BIC)[same[1]]
  }
  chosen <- tarnex_fit(m$loglik, df = m$df, n = m$n, K = m$G, label = label,
                       z = if (m$G > 1) m$z)
  if (is.null(m$BIC)) return(list(fits = list(chosen), names = name, notes = character()))
  others <- mclust_bic_fits(m$BIC, paste0(name, "$BIC"))
  keep <- !vapply(others$fits, function(f) f$label == label && f$K == m$G, logical(1))
  if (!any(keep)) return(list(fits = list(chosen), names = name, notes = character()))
  # The chosen model's BIC is mclust's, as the others': one scale for the table.
  chosen$bic <- m$bic
  chosen$bic_scale <- "mclust"
  note <- paste0(name, ": an Mclust fit holds the posterior probabilities of its chosen model ",
                 "alone (", label, ", K = ", m$G, "): the other ", sum(keep),
                 " models of its BIC matrix are compared without entropy, by the BIC")
  list(fits = c(list(chosen), others$fits[keep]), names = c(name, others$names[keep]),
       notes = note)
}

# mclust's BIC matrix: one series per covariance model, on mclust's scale.
mclust_bic_fits <- function(b, name) {
  n <- attr(b, "n")
  if (is.null(n)) stop(name, ": an mclustBIC matrix without its n attribute", call. = FALSE)
  ks <- as.numeric(rownames(b))
  fits <- list()
  names <- character()
  for (model in colnames(b)) {
    for (i in seq_along(ks)) {
      if (is.na(b[i, model])) next
      fits[[length(fits) + 1]] <- bic_only_fit(b[i, model], n, ks[i], model)
      names <- c(names, paste0(name, "[\"", ks[i], "\", \"", model, "\"]"))
    }
  }
  list(fits = fits, names = names, notes = character())
}

flexmix_fit <- function(m) {
  k <- methods::slot(m, "k")
  # flexmix's logLik() is a method of its own generic, with df and nobs.
  log_lik <- get("logLik", envir = asNamespace("flexmix"))
  tarnex_fit(log_lik(m), K = k, z = if (k > 1) methods::slot(m, "posterior")$scaled)
}
