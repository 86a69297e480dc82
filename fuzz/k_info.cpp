/*
 * Parses the input with parse_k_info; k_head goes by address because it is read only after the
 * parse.
 */
#include "data/info_objects.h"
#include "object/object_kind.h"
#include "info_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_info_parser(data, size, alloc_k_info, parse_k_info, &k_head);
    return 0;
}
