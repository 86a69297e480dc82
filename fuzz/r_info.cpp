#include "data/info_monsters.h"
#include "info_input.h"

#include <vector>

// A race with more weapon hands than arms stops the server by design, so the
// input's E lines are turned into comments before the parse.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> text(data, data + size);
    for (size_t i = 0; i + 1 < text.size(); i++)
        if (text[i] == 'E' && text[i + 1] == ':' && (i == 0 || text[i - 1] == '\n'))
            text[i] = '#';
    fuzz_info_parser(text.data(), text.size(), alloc_r_info, parse_r_info, &r_head);
    return 0;
}
