/*
 * Parses the input with parse_f_info, which gets an empty one as a stream already at its end.
 */
#include "data/info_terrain.h"
#include "info_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_info_parser(data, size, alloc_f_info, parse_f_info, &f_head);
    return 0;
}
