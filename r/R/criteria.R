#' The criteria Tarnex computes
#'
#' Lists every criterion (smaller is better) and the likelihood-ratio tests
#' the comparison decides by, with its formula, what a model must give for a
#' value, and the work it comes from: the criteria computed always, and those
#' computed on request (`criteria =` of [tarnex_compare()]).
#'
#' @return A data.frame with the columns `name`, `key` (the name of its column
#'   in a comparison), `kind` (`"criterion"` or `"test"`), `formula`, `needs`,
#'   `citation`, `reference` and `on_request`.
#' @examples
#' tarnex_criteria()[, c("name", "formula")]
#' @export
tarnex_criteria <- function() {
  columns <- .Call(tarnex_criteria_)
  structure(columns, class = "data.frame", row.names = .set_row_names(length(columns$name)))
}
