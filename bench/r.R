# The R package's figures beside tarnex-cli's on the same numbers:
#   Rscript bench/r.R LIBRARY CLI
# LIBRARY holds the installed package tarnex, CLI is the built tarnex-cli.
args <- commandArgs(trailingOnly = TRUE)
.libPaths(c(args[1], .libPaths()))
cli <- args[2]
suppressPackageStartupMessages(library(tarnex))

median_seconds <- function(runs, f) {
  median(vapply(seq_len(runs), function(i) system.time(f())[["elapsed"]], numeric(1)))
}
cli_seconds <- function(runs, arguments) {
  median_seconds(runs, function() system2(cli, arguments, stdout = FALSE, stderr = FALSE))
}
peak_mb <- function() {
  line <- grep("^VmHWM:", readLines("/proc/self/status"), value = TRUE)
  as.numeric(gsub("[^0-9]", "", line)) / 1024
}

# 10,000 models as the desktop's benchmark makes them: 400 labels with K = 1
# to 25 each, of one N, LL rising with K and BIC = -2 LL + p ln N.
n <- 1000
k <- rep(1:25, times = 400)
label <- rep(sprintf("model %03d", 1:400), each = 25)
p <- 5 * k - 1
ll <- -5000 + 900 * log(k) - rep(seq(0, 40, length.out = 400), each = 25)
models <- data.frame(Label = label, N = n, K = k, LL = ll, p = p,
                     BIC = -2 * ll + p * log(n),
                     Entropy = ifelse(k == 1, NA, pmax(0.5, 0.95 - 0.01 * k)))
table <- tempfile(fileext = ".tsv")
writeBin(charToRaw(tarnex:::table_text(models)), table)

compare <- median_seconds(5, function() tarnex_compare(models))
compare_cli <- cli_seconds(5, c("--format", "json", table))
cat(sprintf("tarnex_compare(), a data.frame of 10,000 models: %.0f ms (tarnex-cli --format json on the same table: %.0f ms, whole process)\n",
            compare * 1000, compare_cli * 1000))

# 1,000,000 cases of 10 classes, as mclust's $z holds them.
set.seed(1)
raw <- matrix(rexp(1e7), ncol = 10)
z <- raw / rowSums(raw)
rm(raw)
invisible(gc())
before <- peak_mb()
quality <- median_seconds(5, function() tarnex_posteriors(z))
grown <- peak_mb() - before
csv <- tempfile(fileext = ".csv")
write.table(z, csv, sep = ",", row.names = FALSE, col.names = FALSE)
model <- tempfile(fileext = ".tsv") # the model the posteriors belong to
writeLines(c("N\tK\tBIC", "1000000\t10\t2500000"), model)
quality_cli <- cli_seconds(3, c("--format", "json", "--posteriors", csv, model))
cat(sprintf("tarnex_posteriors(), 1,000,000 x 10 matrix (%.0f MB of doubles): %.0f ms, peak memory grown by %.1f MB (tarnex-cli --posteriors on it as a CSV of %.0f MB: %.0f ms)\n",
            object.size(z) / 2^20, quality * 1000, grown, file.size(csv) / 2^20,
            quality_cli * 1000))
unlink(c(table, csv, model))
