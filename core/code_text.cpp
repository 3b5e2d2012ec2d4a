// Lookup in code-to-text tables.
#include "core/code_text.h"

const char *code_text(const CodeText *table, uint32_t code, uint32_t end_code)
{
    const CodeText *row = table;
    while (row->code != code && row->code != end_code)
        ++row;
    return row->text;
}
