// The family file-type codes of the transfer kinds (0 = not offered).
#include "core/models.h"

namespace {
// One table per family, indexed by FileKind and read through a shared bounds-checked lookup, so
// the entries must stay in the order of the enum.
const uint8_t o9500_codes[FILE_KIND_COUNT] = {3, 5, 2, 4, 92, 126, 127, 116, 1, 9};
const uint8_t o9550_codes[FILE_KIND_COUNT] = {3, 0, 2, 0, 0, 26, 27, 16, 1, 31};
const uint8_t o9400_codes[FILE_KIND_COUNT] = {3, 5, 2, 4, 0, 0, 0, 0, 1, 0};
const uint8_t am3440_codes[FILE_KIND_COUNT] = {23, 0, 13, 0, 0, 26, 27, 16, 11, 25};

uint8_t code_of(const uint8_t *codes, FileKind kind)
{
    int k = (int)kind;
    // FileKind's underlying type is int, so a cast number may lie outside 0..9; it reads as not
    // offered.
    if (k < 0 || k >= FILE_KIND_COUNT)
        return 0;
    return codes[k];
}
}

uint8_t o9500_file_kind_code(Box *, FileKind kind) { return code_of(o9500_codes, kind); }
uint8_t o9550_file_kind_code(Box *, FileKind kind) { return code_of(o9550_codes, kind); }
uint8_t o9400_file_kind_code(Box *, FileKind kind) { return code_of(o9400_codes, kind); }
uint8_t am3440_file_kind_code(Box *, FileKind kind) { return code_of(am3440_codes, kind); }
