/*
 * Hands any bytes, unaltered, to fuzz_info_parser for parse_ow_info to read.
 */
#include "data/info_misc.h"
#include "info_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_info_parser(data, size, alloc_ow_info, parse_ow_info, &ow_head);
    return 0;
}
