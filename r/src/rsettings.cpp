/*
 * Turns the arguments of R calls into the options and criteria the core takes. tableOptionsOf()
 * and its helper element() look settings up by name, with R_NilValue for an absent one so that a
 * default applies. criteriaOf() does the same for criterion names, and an unknown quantity or
 * criterion ends in an R error that lists the known ones.
 */
#include "rsettings.h"

#include "columns.h"
#include "number.h"
#include "rchecks.h"
#include "rvalues.h"
#include "textlines.h"

#include <cpp11/protect.hpp>

const SettingNames& argumentNames()
{
    static const SettingNames names{
        [](const std::string& header, Meaning meaning) {
            std::string quoted;
            // The header lands inside an R string literal, so quotes and backslashes get a
            // backslash before them: P"1 is shown as "P\"1".
            for (const char c : header)
                quoted += c == '"' || c == '\\' ? std::string{'\\', c} : std::string{c};
            return "columns = c(\"" + quoted + "\" = \"" + meaningName(meaning) + "\")";
        },
        "decimal_comma = TRUE or decimal_comma = FALSE",
        "give N with n =",
        "columns =",
        "columns = c(HEADER = \"quantity\")",
        "bic_scale",
        "a fit's posterior probabilities give a model its entropy"};
    return names;
}

SEXP element(SEXP list, const char* name)
{
    const SEXP names = Rf_getAttrib(list, R_NamesSymbol);
    // A list without names skips the loop, as STRING_ELT cannot read R_NilValue; with duplicate
    // names the first match wins.
    for (R_xlen_t i = 0; names != R_NilValue && i < Rf_xlength(list); ++i) {
        if (std::string_view(CHAR(STRING_ELT(names, i))) == name)
            return VECTOR_ELT(list, i);
    }
    return R_NilValue;
}

TableOptions tableOptionsOf(SEXP source)
{
    TableOptions options;
    const std::string scale = firstText(element(source, "bic_scale"), "auto");
    // Only these exact spellings choose a scale: an absent setting or other text, such as "Usual",
    // becomes automatic without an error.
    options.bicScale = scale == "mclust" ? BicScale::mclust
                       : scale == "usual" ? BicScale::usual
                                          : BicScale::automatic;
    const std::string decimal = firstText(element(source, "decimal"), "auto");
    options.decimalMark = decimal == "comma"   ? DecimalMark::comma
                          : decimal == "point" ? DecimalMark::point
                                               : DecimalMark::automatic;
    options.n = firstText(element(source, "n"));
    const SEXP columns = element(source, "columns");
    if (columns != R_NilValue) {
        const SEXP headers = Rf_getAttrib(columns, R_NamesSymbol);
        // A vector without names has R_NilValue here, so the second test refuses it before
        // STRING_ELT reads the headers below.
        if (TYPEOF(columns) != STRSXP || TYPEOF(headers) != STRSXP)
            cpp11::stop("columns must be a named character vector: c(HEADER = \"quantity\")");
        for (R_xlen_t i = 0; i < Rf_xlength(columns); ++i) {
            const std::string quantity = utf8(STRING_ELT(columns, i));
            const auto meaning = meaningFromName(quantity);
            if (!meaning) {
                std::string known;
                for (const Meaning each : allMeanings())
                    known += (known.empty() ? "" : ", ") + std::string(meaningName(each));
                cpp11::stop("columns: \u201c%s\u201d is no quantity Tarnex reads; give one of %s",
                            quantity.c_str(), known.c_str());
            }
            options.meaningOf[utf8(STRING_ELT(headers, i))] = *meaning;
        }
    }
    return options;
}

std::vector<Criterion> criteriaOf(SEXP names)
{
    std::vector<Criterion> asked;
    // NULL passes this check and skips the loop, so the result is empty.
    if (names != R_NilValue && TYPEOF(names) != STRSXP)
        cpp11::stop("criteria must be names of criteria, not %s", typeWords(names).c_str());
    for (R_xlen_t i = 0; names != R_NilValue && i < Rf_xlength(names); ++i) {
        const std::string name = utf8(STRING_ELT(names, i));
        if (folded(name) == "all") {
            // Replaces what was gathered, so names before "all" are not listed twice; names after
            // it are still checked and appended.
            asked = criteriaOnRequest();
            continue;
        }
        const auto criterion = criterionOnRequest(name);
        if (!criterion)
            cpp11::stop("criteria: \u201c%s\u201d is no criterion Tarnex computes; give %s, or \"all\"",
                        name.c_str(), criteriaOnRequestNames().c_str());
        asked.push_back(*criterion);
    }
    return asked;
}
