/*
 * Runs parse_ba_info over the input and aborts on a result outside 0 to 7.
 */
#include "data/info_misc.h"
#include "object/building.h"
#include "info_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_info_parser(data, size, alloc_ba_info, parse_ba_info, &ba_head);
    return 0;
}
