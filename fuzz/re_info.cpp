/*
 * Hands the input to fuzz_info_parser unedited, where r_info's target masks E lines.
 */
#include "data/info_monsters.h"

#include "info_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_info_parser(data, size, alloc_re_info, parse_re_info, &re_head);
    return 0;
}
