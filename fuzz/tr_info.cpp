/*
 * Feeds each fuzz input to the shared harness using the tr_info allocator and parser.
 */
#include "data/info_terrain.h"
#include "info_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_info_parser(data, size, alloc_tr_info, parse_tr_info, &tr_head);
    return 0;
}
