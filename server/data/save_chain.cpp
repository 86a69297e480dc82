/*
 * Keeps the global writer and reader state of the save chain and turns stored bytes back into
 * values. A start function must set the chain byte and clear the sums before anything is written
 * or read. Every wider read goes through read_save_byte, so chain, sums and at_end stay right for
 * all types.
 */
#include "data/save_chain.h"

#include "core/rand.h"

save_writer_state save_writer;
save_reader_state save_reader;

void start_save_writer(FILE *stream)
{
    save_writer.stream = stream;
    save_writer.memory = nullptr;
    uint8_t r = (uint8_t)rand_int(256);
    std::fputc(SAVEFILE_VERSION_MAJOR, stream);
    std::fputc(SAVEFILE_VERSION_MINOR, stream);
    std::fputc(SAVEFILE_VERSION_PATCH, stream);
    std::fputc(r, stream);
    save_writer.chain = r;
    save_writer.plain_sum = 0;
    save_writer.stored_sum = 0;
}

void start_save_writer_in_memory(std::vector<uint8_t> *out)
{
    // write_save_byte tries the stream first, so a stream left set here would take the bytes meant
    // for memory.
    save_writer.stream = nullptr;
    save_writer.memory = out;
    uint8_t r = (uint8_t)rand_int(256);
    out->push_back(SAVEFILE_VERSION_MAJOR);
    out->push_back(SAVEFILE_VERSION_MINOR);
    out->push_back(SAVEFILE_VERSION_PATCH);
    out->push_back(r);
    save_writer.chain = r;
    save_writer.plain_sum = 0;
    save_writer.stored_sum = 0;
}

void stop_save_writer_in_memory()
{
    save_writer.memory = nullptr;
}

void write_save_string(const char *text)
{
    for (const char *p = text; *p; p++)
        write_save_byte((uint8_t)*p);
    write_save_byte(0);
}

bool start_save_reader(FILE *stream, savefile_header_type *header)
{
    uint8_t b[4];
    save_reader.stream = stream;
    save_reader.at_end = false;
    if (std::fread(b, 1, 4, stream) != 4) {
        save_reader.at_end = true;
        return false;
    }
    header->major = b[0];
    header->minor = b[1];
    header->patch = b[2];
    header->chain_start = b[3];
    start_save_reader_after_header(stream, b[3]);
    return true;
}

void start_save_reader_after_header(FILE *stream, uint8_t chain_start)
{
    save_reader.stream = stream;
    save_reader.chain = chain_start;
    save_reader.stored_sum = 0;
    save_reader.plain_sum = 0;
    save_reader.at_end = false;
}

void read_save_byte(uint8_t *v)
{
    int c = std::fgetc(save_reader.stream);
    if (c == EOF)
        save_reader.at_end = true;
    // Past the end the stored byte is the end code's low 8 bits, as the
    // format has always read it; at_end tells the owner the value is void.
    uint8_t s = (uint8_t)(c & 0xFF);
    *v = (uint8_t)(s ^ save_reader.chain);
    // The chain follows the stored byte, not the decoded one, as in the writer. With chain 0x5A a
    // stored 0x5B decodes to 0x01, and 0x5B is the next chain byte.
    save_reader.chain = s;
    save_reader.stored_sum += s;
    save_reader.plain_sum += *v;
}

void read_save_u16(uint16_t *v)
{
    // Two separate statements fix the order of the reads: 0x34 then 0x12 gives 0x1234.
    uint8_t lo, hi;
    read_save_byte(&lo);
    read_save_byte(&hi);
    *v = (uint16_t)(lo | (hi << 8));
}

void read_save_s16(int16_t *v)
{
    uint16_t u;
    read_save_u16(&u);
    *v = (int16_t)u;
}

void read_save_u32(uint32_t *v)
{
    uint32_t r = 0;
    for (int i = 0; i < 4; i++) {
        uint8_t b;
        read_save_byte(&b);
        // Widened before the shift, since a byte of 0x80 or more shifted by 24 would not fit an
        // int.
        r |= (uint32_t)b << (8 * i);
    }
    *v = r;
}

void read_save_s32(int32_t *v)
{
    uint32_t u;
    read_save_u32(&u);
    *v = (int32_t)u;
}

void read_save_string(char *buf, size_t n)
{
    size_t i = 0;
    uint8_t v;
    do {
        read_save_byte(&v);
        // Characters beyond the buffer are read but not stored: "abcdef" with n = 4 leaves "abc"
        // and consumes seven bytes. n must be at least 1.
        if (i < n)
            buf[i] = (char)v;
        i++;
        // Past the end of the file the second 0xFF stored byte decodes to 0,
        // so this loop always ends.
    } while (v != 0);
    buf[n - 1] = '\0';
}
