/*
 * Carries texts and JSON values between R and the core. valueOf walks a JSON value recursively;
 * arrays go to vectorOf, which asks kindOf whether one atomic vector can hold them and otherwise
 * builds a list whose elements go back through valueOf. columnsOf turns records sideways and hands
 * each key's values to the same vectorOf, so arrays and columns treat nulls alike. Values are
 * passed as pointers into the JSON, which must outlive the call.
 */
#include "rvalues.h"

#include <cpp11/doubles.hpp>
#include <cpp11/logicals.hpp>

#include <cpp11/R.hpp>

namespace {

using json = nlohmann::ordered_json;

enum class Kind { numbers, texts, flags, mixed };

// The one kind of every value that is not null; numbers where all are null.
template <typename Values>
Kind kindOf(const Values& values)
{
    bool numbers = false, texts = false, flags = false, other = false;
    for (const json* value : values) {
        if (value->is_null())
            continue;
        numbers = numbers || value->is_number();
        texts = texts || value->is_string();
        flags = flags || value->is_boolean();
        other = other || value->is_structured();
    }
    // A nested array or object needs a list even on its own. Otherwise the kinds are counted: [1,
    // null] has one and becomes numbers, [1, "a"] has two and becomes mixed.
    if (other || int(numbers) + int(texts) + int(flags) > 1)
        return Kind::mixed;
    return texts ? Kind::texts : flags ? Kind::flags : Kind::numbers;
}

SEXP vectorOf(const std::vector<const json*>& values)
{
    const R_xlen_t size = R_xlen_t(values.size());
    switch (kindOf(values)) {
    case Kind::numbers: {
        cpp11::writable::doubles out(size);
        for (R_xlen_t i = 0; i < size; ++i)
            out[i] = values[i]->is_null() ? NA_REAL : values[i]->get<double>();
        return out;
    }
    case Kind::texts: {
        cpp11::writable::strings out(size);
        // The bytes are marked as UTF-8; unmarked, R would read them in the session's own
        // encoding.
        for (R_xlen_t i = 0; i < size; ++i)
            out[i] = values[i]->is_null()
                         ? cpp11::r_string(NA_STRING)
                         : cpp11::r_string(Rf_mkCharCE(values[i]->get_ref<const std::string&>().c_str(),
                                                        CE_UTF8));
        return out;
    }
    case Kind::flags: {
        cpp11::writable::logicals out(size);
        for (R_xlen_t i = 0; i < size; ++i)
            out[i] = values[i]->is_null() ? cpp11::r_bool(NA_LOGICAL)
                                          : cpp11::r_bool(values[i]->get<bool>());
        return out;
    }
    case Kind::mixed:
        break;
    }
    // In a list a null stays as a NULL element, so positions still match the source.
    cpp11::writable::list out(size);
    for (R_xlen_t i = 0; i < size; ++i)
        out[i] = valueOf(*values[i]);
    return out;
}

} // namespace

std::string utf8(SEXP charsxp)
{
    // NA_STRING is a single shared object, so comparing pointers is enough. Translating it would
    // give the letters "NA", the same as a real text "NA".
    return charsxp == NA_STRING ? std::string() : std::string(Rf_translateCharUTF8(charsxp));
}

std::string firstText(SEXP strings, const std::string& otherwise)
{
    // The type is tested first because STRING_ELT is valid only on a character vector. NULL also
    // ends here, while an empty first text is returned as it is.
    if (TYPEOF(strings) != STRSXP || Rf_xlength(strings) < 1 || STRING_ELT(strings, 0) == NA_STRING)
        return otherwise;
    return utf8(STRING_ELT(strings, 0));
}

cpp11::writable::strings textsOf(const std::vector<std::string>& texts)
{
    cpp11::writable::strings out(R_xlen_t(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i)
        out[R_xlen_t(i)] = cpp11::r_string(Rf_mkCharCE(texts[i].c_str(), CE_UTF8));
    return out;
}

SEXP valueOf(const json& value)
{
    if (value.is_null())
        return R_NilValue;
    if (value.is_number())
        return cpp11::as_sexp(value.get<double>());
    if (value.is_boolean())
        return cpp11::as_sexp(value.get<bool>());
    if (value.is_string())
        return textsOf({value.get<std::string>()});
    if (value.is_array()) {
        // Handled before vectorOf, where kindOf would find no value and settle on numbers, giving
        // an empty double vector.
        if (value.empty())
            return cpp11::writable::strings(R_xlen_t(0));
        std::vector<const json*> values;
        for (const json& element : value)
            values.push_back(&element);
        return vectorOf(values);
    }
    cpp11::writable::list out(R_xlen_t(value.size()));
    std::vector<std::string> names;
    R_xlen_t i = 0;
    for (const auto& [key, element] : value.items()) {
        out[i++] = valueOf(element);
        names.push_back(key);
    }
    out.names() = textsOf(names);
    return out;
}

cpp11::writable::list columnsOf(const json& records)
{
    std::vector<std::string> keys;
    // The first record alone decides the columns and their order, and front() needs at least one
    // record.
    if (!records.empty()) {
        for (const auto& [key, element] : records.front().items())
            keys.push_back(key);
    }
    // Stands in for a key that a record lacks, so the gap is treated like a null: {a:1, b:"x"} and
    // {a:2} give a = c(1, 2) and b = c("x", NA).
    static const json null;
    cpp11::writable::list out(R_xlen_t(keys.size()));
    // Reused for each key; the inner loop overwrites all its slots.
    std::vector<const json*> values(records.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
        for (std::size_t row = 0; row < records.size(); ++row) {
            const auto found = records[row].find(keys[k]);
            values[row] = found == records[row].end() ? &null : &*found;
        }
        out[R_xlen_t(k)] = vectorOf(values);
    }
    out.names() = textsOf(keys);
    return out;
}
