#pragma once

#include "comparison.h"
#include "fittable.h"
#include "tableinputs.h"

#include <cpp11/R.hpp>

#include <string>
#include <vector>

// The arguments of the R functions as the core takes them; each refusal an R
// error that names the argument.

// How the messages name tarnex_compare()'s arguments.
const SettingNames& argumentNames();

// An element of a named list, or R_NilValue.
SEXP element(SEXP list, const char* name);

// bic_scale, columns, decimal and n of a source, as a table's options.
TableOptions tableOptionsOf(SEXP source);
// criteria: names of criteria on request, or "all".
std::vector<Criterion> criteriaOf(SEXP names);
