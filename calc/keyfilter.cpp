/*
 * Judges each key from its code and the field alone: nothing of the text already typed is seen,
 * nor state kept.
 */
#include "keyfilter.h"

KeyVerdict keyFilterVerdict(InputField field, std::int64_t code)
{
    const bool digit = code > 47 && code < 58;
    const bool editingKey = code == 8 || code == 9 || code == 127 || code == 28 || code == 29;
    const bool decimalField = field == InputField::bicFld || field == InputField::entropyFld;
    const bool point = code == 46 && decimalField;
    return digit || editingKey || point ? KeyVerdict::accept : KeyVerdict::refuse;
}
