// Feeds fuzz input to a data-file parser as an open file and checks that the
// parse kept inside its blocks.
#pragma once

#include "core/log.h"
#include "data/parse.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

inline void fuzz_info_parser(const uint8_t *data, size_t size, void (*alloc)(),
                             int (*parser)(FILE *, char *), info_header_type **head)
{
    static bool quiet = false;
    if (!quiet) {
        log_open_at("/dev/null");
        quiet = true;
    }
    alloc();
    FILE *fp = std::tmpfile();
    if (!fp)
        return;
    std::fwrite(data, 1, size, fp);
    std::rewind(fp);
    char buf[PARSE_LINE_SIZE];
    int err = parser(fp, buf);
    std::fclose(fp);
    if (err < 0 || err > 7)
        std::abort();
    if ((*head)->name_bytes_used > name_block_size || (*head)->text_bytes_used > text_block_size)
        std::abort();
}
