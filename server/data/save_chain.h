// The byte chain every binary save file goes through: four plain header bytes
// (format 4.3.0 and a random chain start), then each byte stored XORed with
// the byte stored before it, integers little-endian, strings 0-terminated,
// with two running sums on each side.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

constexpr uint8_t SAVEFILE_VERSION_MAJOR = 4;
constexpr uint8_t SAVEFILE_VERSION_MINOR = 3;
constexpr uint8_t SAVEFILE_VERSION_PATCH = 0;

struct savefile_header_type {
    uint8_t major;
    uint8_t minor;
    uint8_t patch;
    uint8_t chain_start;
};

struct save_writer_state {
    FILE *stream;   // when null, the stored bytes go to the memory below
    std::vector<uint8_t> *memory;
    uint8_t chain;
    uint32_t plain_sum;
    uint32_t stored_sum;
};

struct save_reader_state {
    FILE *stream;
    uint8_t chain;
    uint32_t stored_sum;
    uint32_t plain_sum;
    // Set once a read went past the end of the file (or the stream failed).
    // The bytes decoded meanwhile are the chain's run of 0xFF stored bytes;
    // every owner of a file checks this flag before it trusts what it read.
    bool at_end;
};

extern save_writer_state save_writer;
extern save_reader_state save_reader;

// Writes the header (4, 3, 0, random) and resets the writer state.
void start_save_writer(FILE *stream);
// The same into memory: the header and every stored byte are appended to
// *out, which the caller owns. The fast way for the game loop, which hands
// the bytes to the save writer.
void start_save_writer_in_memory(std::vector<uint8_t> *out);
// Ends a writing into memory, so no later byte lands in the caller's vector.
void stop_save_writer_in_memory();

inline void write_save_byte(uint8_t v)
{
    uint8_t s = (uint8_t)(save_writer.chain ^ v);
    if (save_writer.stream)
        std::fputc(s, save_writer.stream);
    else if (save_writer.memory)
        save_writer.memory->push_back(s);
    save_writer.chain = s;
    save_writer.plain_sum += v;
    save_writer.stored_sum += s;
}
inline void write_save_u16(uint16_t v)
{
    write_save_byte((uint8_t)(v & 0xFF));
    write_save_byte((uint8_t)(v >> 8));
}

inline void write_save_s16(int16_t v)
{
    write_save_u16((uint16_t)v);
}

inline void write_save_u32(uint32_t v)
{
    for (int i = 0; i < 4; i++)
        write_save_byte((uint8_t)(v >> (8 * i)));
}

inline void write_save_s32(int32_t v)
{
    write_save_u32((uint32_t)v);
}
void write_save_string(const char *text);

// Reads the 4 header bytes plainly into *header, sets the chain byte and
// resets the sums. False when the file is shorter than its header.
bool start_save_reader(FILE *stream, savefile_header_type *header);
// Sets up the reader for a header its owner has read by other means.
void start_save_reader_after_header(FILE *stream, uint8_t chain_start);
void read_save_byte(uint8_t *v);
void read_save_u16(uint16_t *v);
void read_save_s16(int16_t *v);
void read_save_u32(uint32_t *v);
void read_save_s32(int32_t *v);
void read_save_string(char *buf, size_t n);
