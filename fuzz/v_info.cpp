/*
 * Feeds each fuzz input to the shared harness using the v_info allocator and parser.
 */
#include "data/info_terrain.h"
#include "info_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_info_parser(data, size, alloc_v_info, parse_v_info, &v_head);
    return 0;
}
