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
