library(testthat)
library(tarnex)

test_check("tarnex")
