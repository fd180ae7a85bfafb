#' The classification quality of posterior class probabilities
#'
#' Computes from one matrix of posterior class probabilities (a row per case,
#' a column per class, as mclust's `$z`, poLCA's `$posterior` and flexmix's
#' `posterior()` hold them) the relative entropy E = 1 - EN / (N ln K) with
#' its interval, the Entropy R-squared, the classification error, and for
#' each class its proportion, its modal count, its average posterior
#' probability (AvePP) and its odds of correct classification (OCC). The
#' matrix is read where R holds it, with no copy.
#'
#' @param z A numeric matrix (or data.frame) of posterior probabilities.
#' @param weights Frequency weights of the rows (one row per response
#'   pattern), or `NULL` for one case per row.
#' @return A list with the keys of `tarnex-cli`'s JSON `classification`:
#'   `basis`, `cases`, `classes`, `entropy`, `entropy_interval`, `entropy_r2`,
#'   `classification_error`, `proportions`, `modal_counts`, `avepp`, `occ`
#'   (`NA` where a class has no modal case, or where the odds are infinite,
#'   which `occ_infinite` then says).
#' @examples
#' z <- rbind(c(0.9, 0.1), c(0.2, 0.8), c(0.95, 0.05))
#' tarnex_posteriors(z)$entropy
#' @export
tarnex_posteriors <- function(z, weights = NULL) {
  z <- posterior_matrix(z, "z")
  if (!is.null(weights)) {
    if (!is.numeric(weights) || length(weights) != nrow(z))
      stop("weights must be numbers, one for each row of z", call. = FALSE)
    weights <- as.double(weights)
  }
  result <- .Call(tarnex_posteriors_, z, weights)
  if (is.null(result$classification))
    stop("z: ", if (length(result$problems)) result$problems[1] else "holds no row",
         call. = FALSE)
  for (line in result$problems) warning("z: ", line, call. = FALSE)
  result$classification[names(result$classification) != "source"]
}
