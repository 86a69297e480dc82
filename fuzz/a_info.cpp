/*
 * Parses each input with parse_a_info, calling alloc_a_info first every time.
 */
#include "data/info_objects.h"
#include "object/artifact.h"
#include "info_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_info_parser(data, size, alloc_a_info, parse_a_info, &a_head);
    return 0;
}
