#' Print, summarise, plot and convert a comparison
#'
#' `print()` shows the table as `tarnex-cli` aligns it for a terminal (the
#' first `n` models) and under it the summary the Models window shows: the K
#' each criterion prefers for each data set and N, and every warning.
#' `summary()` gives the decisions as a data.frame with the warnings and the
#' report check. `plot()` draws the elbow plot of one data set and N, with the
#' lines, dashes, markers and rounding bands of every Tarnex surface.
#' `as.data.frame()` gives the models as a plain data.frame.
#'
#' @param x,object A comparison, as [tarnex_compare()] returns it.
#' @param n The most models `print()` shows.
#' @param data_set,N The data set and N whose models `plot()` draws; by
#'   default the group with the most models.
#' @param ... Passed on, or unused.
#' @return `print()` and `plot()` return `x` invisibly (`plot()` with the
#'   plot's data as the attribute `plot`); `summary()` an object of class
#'   `summary.tarnex_comparison`; `as.data.frame()` a data.frame.
#' @examples
#' x <- tarnex_compare(data.frame(K = 1:4, N = 272,
#'                                BIC = c(2607.6, 2325.2, 2314.3, 2331.2),
#'                                Entropy = c(NA, 0.95, 0.87, 0.84)))
#' print(x)
#' summary(x)
#' plot(x)
#' @name tarnex_comparison
NULL

#' @rdname tarnex_comparison
#' @export
print.tarnex_comparison <- function(x, n = 20, ...) {
  h <- held(x)
  rows <- length(x[[1]])
  cat(.Call(tarnex_report_, h$session, h$criteria, h$alpha, "aligned", as.integer(n)))
  if (rows > n) cat("... and ", rows - n, " more models\n", sep = "")
  cat("\n", paste0(attr(x, "summary"), "\n"), sep = "")
  invisible(x)
}

#' @rdname tarnex_comparison
#' @export
summary.tarnex_comparison <- function(object, ...) {
  held(object)
  rows <- list()
  for (decision in attr(object, "decisions")) {
    for (criterion in names(decision$preferred)) {
      chosen <- decision$preferred[[criterion]]
      rows[[length(rows) + 1]] <- data.frame(
        data_set = decision$data_set %||% NA_character_, N = decision$N,
        criterion = criterion, K = chosen$K, model = chosen$model, label = chosen$label,
        stringsAsFactors = FALSE)
    }
  }
  decisions <- if (length(rows)) do.call(rbind, rows) else
    data.frame(data_set = character(), N = numeric(), criterion = character(), K = numeric(),
               model = numeric(), label = character())
  structure(list(decisions = decisions, summary = attr(object, "summary"),
                 warnings = attr(object, "warnings"),
                 report_check = attr(object, "report_check")),
            class = "summary.tarnex_comparison")
}

#' @export
print.summary.tarnex_comparison <- function(x, ...) {
  cat(paste0(x$summary, "\n"), sep = "")
  if (length(x$report_check)) {
    cat("\nBefore reporting:\n")
    cat(paste0("  ", x$report_check, "\n"), sep = "")
  }
  invisible(x)
}

#' @rdname tarnex_comparison
#' @export
as.data.frame.tarnex_comparison <- function(x, ...) {
  keep <- c("names", "row.names")
  attributes(x) <- attributes(x)[keep]
  class(x) <- "data.frame"
  x
}

# A part of a comparison is no comparison: a plain data.frame.
#' @export
`[.tarnex_comparison` <- function(x, ...) {
  part <- NextMethod()
  if (is.data.frame(part)) as.data.frame.tarnex_comparison(part) else part
}

#' @rdname tarnex_comparison
#' @importFrom graphics plot
#' @export
plot.tarnex_comparison <- function(x, data_set = NULL, N = NULL, ...) {
  h <- held(x)
  p <- .Call(tarnex_plot_, h$session, h$criteria, h$alpha, data_set, N)
  draw_plot(p)
  invisible(structure(x, plot = p))
}

# The elbow plot in base graphics, from the core's data: the lines by
# criterion colour, label dashes and markers, each minimum ringed, Tarnex's
# rounding band as a bar, the legend below.
draw_plot <- function(p) {
  if (!p$drawn) {
    graphics::plot.new()
    graphics::text(0.5, 0.5, p$description)
    return(invisible())
  }
  named <- min(length(p$series), p$legend_lines)
  old <- graphics::par(mar = c(4.5 + ceiling(named / 2) * 1.2, 5, 2.5, 1))
  on.exit(graphics::par(old))
  xlim <- c(p$first_k, p$last_k)
  if (xlim[1] == xlim[2]) xlim <- xlim + c(-0.5, 0.5)
  graphics::plot.new()
  graphics::plot.window(xlim = xlim, ylim = c(p$low, p$high))
  graphics::abline(h = p$y_ticks$at, col = "#e3e3e3")
  graphics::box(col = "#999999")
  graphics::axis(2, at = p$y_ticks$at, labels = p$y_ticks$labels, las = 1, col = "#999999")
  graphics::axis(1, at = p$k_ticks$at, labels = p$k_ticks$labels, col = "#999999")
  graphics::title(main = p$title, font.main = 1)
  graphics::mtext("K (classes)", side = 1, line = 2.5)
  for (s in p$series) {
    lty <- line_type(s$dashes)
    graphics::lines(s$K, s$value, col = s$colour, lwd = 2, lty = lty)
    bands <- s$band > 0
    if (any(bands))
      graphics::segments(s$K[bands], s$value[bands] - s$band[bands], s$K[bands],
                         s$value[bands] + s$band[bands], col = s$colour)
    marker <- marker_of(s$marker)
    graphics::points(s$K, s$value, pch = marker$pch, col = s$colour,
                     bg = if (marker$open) "white" else s$colour, cex = 1.1)
    graphics::points(s$K[s$minimum], s$value[s$minimum], pch = 1, cex = 2.4, col = s$colour)
  }
  shown <- p$series[seq_len(named)]
  graphics::legend("top", inset = c(0, 1 + (3.5 / graphics::par("pin")[2]) / 6), xpd = NA,
                   legend = vapply(shown, `[[`, character(1), "name"),
                   col = vapply(shown, `[[`, character(1), "colour"),
                   lty = vapply(shown, function(s) line_type(s$dashes), character(1)),
                   lwd = 2, ncol = 2, bty = "n")
}

# Dashes in line widths as R's line type: a hex digit per dash and gap.
line_type <- function(dashes) {
  if (!length(dashes)) return("solid")
  if (length(dashes) %% 2) dashes <- rep(dashes, 2) # as SVG repeats an odd list
  paste(sprintf("%X", pmin(15, pmax(1, round(dashes)))), collapse = "")
}

marker_of <- function(marker) {
  switch(marker,
         disc = list(pch = 21, open = FALSE), square = list(pch = 22, open = FALSE),
         triangle = list(pch = 24, open = FALSE), diamond = list(pch = 23, open = FALSE),
         cross = list(pch = 4, open = FALSE), plus = list(pch = 3, open = FALSE),
         ring = list(pch = 21, open = TRUE), list(pch = 21, open = FALSE))
}
