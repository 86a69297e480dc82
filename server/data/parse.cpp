/*
 * Turns a data file of V, N and tag lines into records for a parser that supplies its own tags and
 * callbacks. parse_info_file drives the work: it pulls lines through read_info_line, insists on a
 * V line, lets parse_record_header move the current index and hands other lines to parse_line.
 * Names and descriptions go into two character blocks whose fill counts sit in the header; records
 * hold offsets into them. The line and record counters are globals, so log_parse_error has to run
 * before another file is parsed.
 */
#include "data/parse.h"

#include "core/files.h"
#include "core/log.h"

#include <cstring>

uint32_t name_block_size = INFO_NAME_BLOCK_SIZE;
uint32_t text_block_size = INFO_TEXT_BLOCK_SIZE;
int16_t parse_error_line = -1;
int16_t parse_error_record = -1;

const char *parse_error_text(int code)
{
    static const char *const texts[] = {
        "parse error",
        "obsolete file",
        "missing record header",
        "non-sequential records",
        "invalid flag specification",
        "undefined directive",
        "out of memory",
    };
    // Code 1 is texts[0] and code 7 is texts[6]; 0 and negative codes fall through.
    if (code >= 1 && code <= 7)
        return texts[code - 1];
    return "unknown";
}

void init_info_header(info_header_type *head, uint32_t max_records, uint32_t record_size)
{
    std::memset(head, 0, sizeof *head);
    head->version[0] = 4;
    head->version[1] = 4;
    head->version[2] = 0;
    head->version[3] = 0;
    head->max_records = max_records;
    head->record_size = record_size;
    head->header_size = sizeof *head;
    head->array_bytes = max_records * record_size;
}

// One line into buf. False at the end of input; a line that ends the input
// early (too long for the buffer, or the last one without a line end) is
// reported, since the records after it are lost.
static bool read_info_line(FILE *fp, char *buf, const char *file_name)
{
    int c = std::fgetc(fp);
    if (c == EOF) {
        buf[0] = '\0';
        return false;
    }
    // The peeked character goes back so the line is read whole. The peek separates a normal end of
    // input, which is silent, from a line that breaks off, which is logged.
    std::ungetc(c, fp);
    if (read_text_line(fp, buf, PARSE_LINE_SIZE, false) == 0)
        return true;
    // parse_error_line still names the last good line, so a break in the very first line gives -1
    // + 1 = 0.
    int line = parse_error_line + 1;
    if (std::feof(fp))
        server_log("Warning: line %d of '%s' has no line end; the file ends before it.\n", line,
                   file_name);
    else
        server_log("Warning: line %d of '%s' is longer than %d characters; the file ends before it.\n",
                   line, file_name, PARSE_LINE_SIZE - 1);
    return false;
}

// The leading decimal digits of s; a number past the int range stays above
// every capacity.
static long leading_number(const char *s)
{
    long n = 0;
    while (*s >= '0' && *s <= '9') {
        // Digits are dropped once n has nine of them, so n stays below 1000000000 and cannot
        // overflow: "12345678901" gives 123456789.
        if (n < 100000000)
            n = n * 10 + (*s - '0');
        s++;
    }
    return n;
}

// *used is the index of the last text's closing NUL, so a new text starts one behind it and offset
// 0 stays free to mean "no text". From *used 0, "Ab" lands at offset 1 and *used becomes 3; a
// joined "cd" then starts at 3, over the NUL, and *used becomes 5.
static int store_in_block(char *block, uint32_t size, uint32_t *used, uint32_t *offset,
                          const char *text, bool join)
{
    size_t len = std::strlen(text);
    if ((uint64_t)*used + len + 8 > size)
        return PARSE_ERROR_OUT_OF_MEMORY;
    if (!join || *offset == 0) {
        (*used)++;
        *offset = *used;
    }
    std::memcpy(block + *used, text, len + 1);
    *used += (uint32_t)len;
    return 0;
}

int store_info_text(const info_parser_type &p, uint32_t *offset, const char *text, bool join)
{
    if (!p.text_block)
        return PARSE_ERROR_OUT_OF_MEMORY;
    return store_in_block(p.text_block, text_block_size, &p.head->text_bytes_used, offset, text,
                          join);
}

// Cuts "N:index:name" at its second colon, in place. After an error further down, buf therefore
// ends behind the number. A missing or empty name is refused.
static int parse_record_header(char *buf, const info_parser_type &p, int *index)
{
    char *colon = std::strchr(buf + 2, ':');
    if (!colon || !colon[1])
        return PARSE_ERROR_GENERIC;
    *colon = '\0';
    const char *name = colon + 1;
    long i = leading_number(buf + 2);

    switch (p.index_rule) {
    case INDEX_RISING:
        if (i <= *index)
            return PARSE_ERROR_NON_SEQUENTIAL_RECORDS;
        break;
    case INDEX_NOT_FALLING:
        if (i < *index)
            return PARSE_ERROR_NON_SEQUENTIAL_RECORDS;
        break;
    // Counting starts at 1, so record 0 stays unfilled under this rule.
    case INDEX_COUNTED:
        i = *index < 0 ? 1 : *index + 1;
        break;
    case INDEX_ANY:
        break;
    }
    if (i >= (long)p.head->max_records)
        return PARSE_ERROR_OBSOLETE_FILE;

    *index = (int)i;
    parse_error_record = (int16_t)i;

    if ((uint64_t)p.head->name_bytes_used + std::strlen(name) + 8 > name_block_size)
        return PARSE_ERROR_OUT_OF_MEMORY;
    // A record met again keeps its first name: writing a longer one in its
    // place would run over the names stored after it.
    if (p.name_of(*index) == 0) {
        uint32_t offset = 0;
        int err = store_in_block(p.name_block, name_block_size, &p.head->name_bytes_used, &offset,
                                 name, false);
        if (err)
            return err;
        p.set_name_of(*index, offset);
    }
    // Runs for a record met again as well, which sets its defaults anew although its name is kept.
    if (p.new_record)
        p.new_record(*index);
    return 0;
}

int parse_info_file(FILE *fp, char *buf, const info_parser_type &p)
{
    parse_error_record = -1;
    parse_error_line = -1;
    p.head->name_bytes_used = 0;
    p.head->text_bytes_used = 0;
    int index = -1;
    bool version = false;

    if (p.start) {
        int err = p.start();
        if (err)
            return err;
    }

    while (read_info_line(fp, buf, p.file_name)) {
        parse_error_line++;
        if (!buf[0] || buf[0] == '#')
            continue;
        if (buf[1] != ':')
            return PARSE_ERROR_GENERIC;

        if (buf[0] == 'V') {
            int v1, v2, v3;
            if (std::sscanf(buf + 2, "%d.%d.%d", &v1, &v2, &v3) != 3 &&
                p.version_rule == VERSION_THREE_NUMBERS)
                return PARSE_ERROR_OBSOLETE_FILE;
            version = true;
            continue;
        }
        if (!version)
            return PARSE_ERROR_OBSOLETE_FILE;

        if (buf[0] == 'N') {
            int err = parse_record_header(buf, p, &index);
            if (err)
                return err;
            continue;
        }

        // strchr would also match the closing NUL of the tag list, but empty lines were skipped
        // above, so buf[0] is a real character here.
        if (index < 0 && !(p.headerless_tags && std::strchr(p.headerless_tags, buf[0])))
            return PARSE_ERROR_MISSING_RECORD_HEADER;
        int err = p.parse_line(buf, index);
        if (err)
            return err;
    }

    // The counts held the index of the last NUL; one more makes them sizes that include byte 0.
    // This has to wait until the last line is stored, since store_in_block relies on the index.
    p.head->name_bytes_used++;
    p.head->text_bytes_used++;
    if (!version)
        return PARSE_ERROR_OBSOLETE_FILE;
    if (p.finish)
        return p.finish(index);
    return 0;
}

int flag_bit_of(const flag_name_table &names, const char *word)
{
    for (int i = 0; i < 32; i++)
        if (names[i] && std::strcmp(names[i], word) == 0)
            return i;
    return -1;
}

bool grab_flag_word(const char *word, const flag_table_ref *tables, int count)
{
    for (int t = 0; t < count; t++) {
        int bit = flag_bit_of(*tables[t].names, word);
        if (bit >= 0) {
            *tables[t].flags |= 1u << bit;
            return true;
        }
    }
    return false;
}

void log_parse_error(const char *file_name, int code, const char *buf, parse_report_style style)
{
    server_log(style == REPORT_DF ? "Error %d at line %d df '%s'.\n" : "Error %d at line %d of '%s'.\n",
               code, (int)parse_error_line, file_name);
    server_log("Record %d contains a '%s' error.\n", (int)parse_error_record, parse_error_text(code));
    server_log("Parsing '%s'.\n", buf);
}
