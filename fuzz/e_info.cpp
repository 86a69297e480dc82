/*
 * Tries parse_e_info on any bytes; a result from 1 to 7 passes like 0.
 */
#include "data/info_objects.h"
#include "object/ego.h"
#include "info_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_info_parser(data, size, alloc_e_info, parse_e_info, &e_head);
    return 0;
}
