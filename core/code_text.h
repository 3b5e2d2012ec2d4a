// Code-to-text tables: the device's result codes, error-status values and
// transfer states. Each table ends with a row whose code marks its end and
// whose text is the default for codes the table does not list.
#pragma once

#include <cstdint>

struct CodeText {
    uint32_t code;
    const char *text;
};

// Scans from the first row to the first row of the code, or to the end row
// (code end_code), whose text it then gives.
const char *code_text(const CodeText *table, uint32_t code, uint32_t end_code);
// The device's result codes taken by their low byte: value's low byte against
// the low byte of each row's code, up to the code-0 row, whose text is the
// default.
const char *code_text_low_byte(const CodeText *table, long value);
// A table of further rows chained before the table it extends: first's text
// for value when first lists it (first may be null), else then's.
const char *code_text_chained(const CodeText *first, const CodeText *then, long value);
