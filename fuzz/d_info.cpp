/*
 * Parses the input with parse_d_info, then checks d_head's used bytes against the block sizes.
 */
#include "data/info_terrain.h"
#include "info_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_info_parser(data, size, alloc_d_info, parse_d_info, &d_head);
    return 0;
}
