#pragma once

#include "criterion.h"

#include <cstdint>

enum class KeyVerdict { accept, refuse };

// Whether an input field lets a key through. Whole-number fields (N, classes)
// take digits and the editing keys; the decimal fields (BIC, entropy) also take
// the point. Codes: 8 Backspace, 9 Tab, 127 Delete, 28 Left, 29 Right.
KeyVerdict keyFilterVerdict(InputField field, std::int64_t code);
