#' tarnex: choose the number of classes of latent class and profile models
#'
#' Compares candidate models by Tarnex = BIC + 2 (1 - entropy) N ln K and the
#' other criteria, from the fits held in R, fit tables and Mplus outputs. Start
#' with [tarnex_compare()].
#'
#' @keywords internal
#' @useDynLib tarnex, .registration = TRUE, .fixes = ""
"_PACKAGE"
