/*
 * Passes the raw bytes to fuzz_info_parser with s_info's allocator, parser and header.
 */
#include "data/info_misc.h"
#include "player/skills.h"
#include "info_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_info_parser(data, size, alloc_s_info, parse_s_info, &s_head);
    return 0;
}
