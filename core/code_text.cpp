// Lookup in code-to-text tables.
#include "core/code_text.h"

// Linear scans over tables closed by an end row: a miss stops on that row and gives its text, so
// no length is passed, and a table lacking its end row would be read past its end.
const char *code_text(const CodeText *table, uint32_t code, uint32_t end_code)
{
    const CodeText *row = table;
    while (row->code != code && row->code != end_code)
        ++row;
    return row->text;
}

namespace {
// The row of value's low byte, or the code-0 end row.
const CodeText *row_low_byte(const CodeText *table, long value)
{
    const CodeText *row = table;
    while (row->code != 0 && (row->code & 0xff) != ((unsigned long)value & 0xff))
        ++row;
    return row;
}
}

const char *code_text_low_byte(const CodeText *table, long value) { return row_low_byte(table, value)->text; }

const char *code_text_chained(const CodeText *first, const CodeText *then, long value)
{
    const CodeText *row = first ? row_low_byte(first, value) : nullptr;
    // Stopping on first's end row counts as a miss, so its default text is not used.
    return row && row->code != 0 ? row->text : code_text_low_byte(then, value);
}
