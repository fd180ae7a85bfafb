// The package's entry points, registered with R.
#include <cpp11/R.hpp>

#include <R_ext/Rdynload.h>

extern "C" {
// A changed parameter list must be changed in the definition, here and in the count below: with C
// linkage the linker compares names only.
SEXP tarnex_compare_(SEXP, SEXP, SEXP, SEXP);
SEXP tarnex_table_text_(SEXP);
SEXP tarnex_report_(SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP tarnex_methods_text_(SEXP, SEXP, SEXP, SEXP);
SEXP tarnex_plot_(SEXP, SEXP, SEXP, SEXP, SEXP);
SEXP tarnex_posteriors_(SEXP, SEXP);
SEXP tarnex_criteria_();
SEXP tarnex_selection_(SEXP, SEXP, SEXP, SEXP, SEXP, SEXP);
}

namespace {

// R checks the arguments of .Call against these counts. The null row ends the table, so it must
// stay last.
const R_CallMethodDef entries[] = {
    {"tarnex_compare_", reinterpret_cast<DL_FUNC>(&tarnex_compare_), 4},
    {"tarnex_table_text_", reinterpret_cast<DL_FUNC>(&tarnex_table_text_), 1},
    {"tarnex_report_", reinterpret_cast<DL_FUNC>(&tarnex_report_), 5},
    {"tarnex_methods_text_", reinterpret_cast<DL_FUNC>(&tarnex_methods_text_), 4},
    {"tarnex_plot_", reinterpret_cast<DL_FUNC>(&tarnex_plot_), 5},
    {"tarnex_posteriors_", reinterpret_cast<DL_FUNC>(&tarnex_posteriors_), 2},
    {"tarnex_criteria_", reinterpret_cast<DL_FUNC>(&tarnex_criteria_), 0},
    {"tarnex_selection_", reinterpret_cast<DL_FUNC>(&tarnex_selection_), 6},
    {nullptr, nullptr, 0}};

} // namespace

// R finds this by its name, R_init_ and the library's, when it loads the package.
extern "C" void R_init_tarnex(DllInfo* dll)
{
    R_registerRoutines(dll, nullptr, entries, nullptr, nullptr);
    // Only registered routines can be found, and R code must call them by symbol, not by a quoted
    // name.
    R_useDynamicSymbols(dll, FALSE);
    R_forceSymbols(dll, TRUE);
}
