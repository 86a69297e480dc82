// What every game data file shares: the line grammar (V and N lines, records,
// name and text blocks, flag lists), the error codes with their texts and the
// error report. Each file's parser describes its own tags in an
// info_parser_type and hands it to parse_info_file.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int PARSE_LINE_SIZE = 1024;

constexpr uint32_t INFO_NAME_BLOCK_SIZE = 20480;
constexpr uint32_t INFO_TEXT_BLOCK_SIZE = 61440;

enum {
    PARSE_ERROR_GENERIC = 1,
    PARSE_ERROR_OBSOLETE_FILE = 2,
    PARSE_ERROR_MISSING_RECORD_HEADER = 3,
    PARSE_ERROR_NON_SEQUENTIAL_RECORDS = 4,
    PARSE_ERROR_INVALID_FLAG = 5,
    PARSE_ERROR_UNDEFINED_DIRECTIVE = 6,
    PARSE_ERROR_OUT_OF_MEMORY = 7,
};

// The bookkeeping of one file's array.
struct info_header_type {
    uint8_t version[4];
    uint32_t max_records;
    uint32_t record_size;
    uint32_t header_size;
    uint32_t array_bytes;
    uint32_t name_bytes_used;
    uint32_t text_bytes_used;
};

// The block sizes of the file being parsed.
extern uint32_t name_block_size;
extern uint32_t text_block_size;
// The last line read (the first line is 0) and the current record, -1 before.
extern int16_t parse_error_line;
extern int16_t parse_error_record;

// "parse error", "obsolete file", ... for codes 1 to 7; "unknown" otherwise.
const char *parse_error_text(int code);

// Fills the fields the loader owns: version 4.4.0, capacity and sizes.
void init_info_header(info_header_type *head, uint32_t max_records, uint32_t record_size);

enum info_version_rule {
    VERSION_ANY,          // any V line will do
    VERSION_THREE_NUMBERS // "%d.%d.%d" must read three numbers
};

enum info_index_rule {
    INDEX_RISING,     // each N index above the previous one
    INDEX_NOT_FALLING,// equal to the previous one is allowed
    INDEX_COUNTED,    // the number is ignored: records count 1, 2, 3, ...
    INDEX_ANY         // no comparison
};

// One data file's parser: its tables and its own tags.
struct info_parser_type {
    const char *file_name; // "f_info.txt", for warnings
    info_header_type *head;
    char *name_block;
    char *text_block; // null for files without descriptions
    info_version_rule version_rule;
    info_index_rule index_rule;
    // Tags that may stand before the first record, or null.
    const char *headerless_tags;

    // The record's name offset and its setter.
    uint32_t (*name_of)(int index);
    void (*set_name_of)(int index, uint32_t offset);
    // After the common resets and before the first line (may be null).
    int (*start)();
    // Defaults of a record right after its N line (may be null).
    void (*new_record)(int index);
    // Any other line; index is the current record (-1 only for a headerless
    // tag). Returns an error code, 6 for a tag the file does not know.
    int (*parse_line)(char *buf, int index);
    // At the end of the file, after a V line was read (may be null).
    int (*finish)(int last_index);
};

// The common main loop: reads fp line by line into buf (PARSE_LINE_SIZE
// bytes) and returns 0 or the first error code. An overlong line or a last
// line without a line end ends the file there, with a warning in the log.
int parse_info_file(FILE *fp, char *buf, const info_parser_type &parser);

// Stores text in the parser's text block and sets *offset to it. With join
// set and a text already there, the new text continues the last one stored
// (written over its closing NUL). 7 when the block has no room.
int store_info_text(const info_parser_type &parser, uint32_t *offset, const char *text, bool join);

// Flag names: a table of 32 positions; null marks a position without a name.
typedef const char *const flag_name_table[32];

// The bit position of word in the table, -1 when it holds no such name.
int flag_bit_of(const flag_name_table &names, const char *word);

// A table and the flag word its matches set.
struct flag_table_ref {
    const flag_name_table *names;
    uint32_t *flags;
};

// Looks word up in the tables in order and sets the bit of the first match.
// False when no table holds it.
bool grab_flag_word(const char *word, const flag_table_ref *tables, int count);

// Splits list into words at spaces and '|' (a run of them is one gap; the
// list is cut with NULs as it goes) and hands each word to grab, which
// returns 0 or an error code. Returns the first error, else 0.
template <class F> int parse_flag_list(char *list, F grab)
{
    char *s = list;
    while (*s) {
        char *t = s;
        while (*t && *t != ' ' && *t != '|')
            t++;
        if (*t) {
            *t++ = '\0';
            while (*t == ' ' || *t == '|')
                t++;
        }
        int err = grab(s);
        if (err)
            return err;
        s = t;
    }
    return 0;
}

// The first report line's wording differs between files.
enum parse_report_style {
    REPORT_OF, // "Error %d at line %d of '%s'."
    REPORT_DF  // "Error %d at line %d df '%s'." (the dungeon-kind and action files)
};

// Writes the three report lines of a failed parse to the server log, each
// ending its line: the file's error line, the record and the code's text,
// and the line buffer.
void log_parse_error(const char *file_name, int code, const char *buf, parse_report_style style);
