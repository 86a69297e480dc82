// Socket buffers and the packet coding.
//
// A socket buffer is a fixed block tied to a descriptor: filled from it by
// sockbuf_read, flushed to it by sockbuf_flush, or, when LOCKED, a queue in
// memory only. Packets are appended by packet_encode and taken apart by
// packet_decode with a small format language; integers travel big-endian and
// a packet has no length header.
//
// Results: -1 failure, 0 nothing done now, a positive value when done. Misuse
// is refused or repaired with one line through write_plain_log; nothing here
// stops the program.
//
// The descriptor I/O of a buffer can be replaced (sockbuf_set_io), so the
// packet layer can be driven from memory without sockets (memory_stream_type).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int32_t SOCKBUF_READABLE = 0x01;
constexpr int32_t SOCKBUF_WRITABLE = 0x02;
constexpr int32_t SOCKBUF_LOCKED = 0x04;
constexpr int32_t SOCKBUF_DATAGRAM = 0x10;

// The encoder never writes the last bytes of a block.
constexpr int32_t SOCKBUF_SPARE = 8;
// Longest texts of %s and %S, the NUL included.
constexpr int32_t PACKET_TEXT_SHORT = 80;
constexpr int32_t PACKET_TEXT_LONG = 256;
// The text a decode target receives when the data ends inside a text.
constexpr const char *PACKET_TEXT_ERROR = "ErRoR";

// Descriptor I/O of a buffer. Both work like recv and send: the bytes moved,
// 0 at the end of the stream, -1 with errno set (EAGAIN: nothing now).
struct sockbuf_io_type {
    int32_t (*receive)(void *context, int32_t sock, uint8_t *block, int32_t capacity);
    int32_t (*send)(void *context, int32_t sock, const uint8_t *bytes, int32_t count);
    void *context;
};

struct sockbuf_type {
    int32_t sock;   // descriptor; -1 for a memory-only buffer
    uint8_t *buf;   // the data block, owned; null when none
    int32_t size;   // capacity of the block
    int32_t len;    // bytes held from buf on
    uint8_t *ptr;   // read position: buf <= ptr <= buf + len
    int32_t state;  // SOCKBUF_* bits
    const sockbuf_io_type *io; // null: the socket library
    int64_t dropped; // bytes dropped from the block's front so far: buf[0] is
                     // byte number `dropped` of everything the buffer held
};

// Calls of sockbuf_read that found no free room.
extern int32_t read_full_count;

int32_t sockbuf_init(sockbuf_type *sb, int32_t sock, int32_t size, int32_t state);
int32_t sockbuf_cleanup(sockbuf_type *sb);
int32_t sockbuf_clear(sockbuf_type *sb);
int32_t sockbuf_advance(sockbuf_type *sb, int32_t count);
int32_t sockbuf_write(sockbuf_type *sb, const void *bytes, int32_t count);
int32_t sockbuf_flush(sockbuf_type *sb);
int32_t sockbuf_read(sockbuf_type *sb);
int32_t sockbuf_copy(sockbuf_type *dest, const sockbuf_type *src, int32_t count);
// The read position as a place in the stream of everything the buffer held.
// Unlike ptr it stays valid when a read moves the unread bytes to the block's
// front (sockbuf_read, and so packet_decode, may do that), so a packet's start
// is kept this way across anything that can read more.
int64_t sockbuf_position(const sockbuf_type *sb);
// The byte at a stream position: null when it was dropped from the block or
// lies past the data held (the end of the data itself is a valid place).
uint8_t *sockbuf_at(const sockbuf_type *sb, int64_t position);
// Replaces the descriptor I/O (null restores the socket library). The io
// record must outlive its use by the buffer.
void sockbuf_set_io(sockbuf_type *sb, const sockbuf_io_type *io);

// Appends the values of the format: %c (1 byte), %hd %hu (2), %d %u %ld %lu
// (4; every one of these takes a 32-bit int argument), %s (a text, at most 80
// bytes) and %S (at most 256). A text of the limit's length or longer leaves
// exactly the limit's bytes and no NUL. Either every field is appended or
// none: when they do not all fit the result is -1 (0 for a datagram buffer)
// and the buffer is unchanged. Result: the bytes appended; -1 on a format error.
int32_t packet_encode(sockbuf_type *sb, const char *fmt, ...);
// A value of a packet whose format was taken apart beforehand: a number
// (the 32 bits of the int packet_encode would take) or a text.
union packet_value {
    uint32_t number;
    const char *text;
};
// packet_encode of a format already taken apart into one code per value
// ('c', 'h', 'l', 's', 'S', as packet_format_codes gives them): the same
// bytes and the same result, without reading the format text again.
int32_t packet_encode_values(sockbuf_type *sb, const char *codes, int count,
                             const packet_value *values);

// What an encoding that does not fit gives: -1, or 0 for a datagram buffer.
inline int32_t packet_full_result(const sockbuf_type *sb)
{
    return (sb->state & SOCKBUF_DATAGRAM) ? 0 : -1;
}

constexpr int packet_code_width(char code) { return code == 'c' ? 1 : code == 'h' ? 2 : 4; }

template <char CODE>
inline void put_packet_number(uint8_t *&out, uint32_t v)
{
    static_assert(CODE == 'c' || CODE == 'h' || CODE == 'l', "a number's code");
    constexpr int w = packet_code_width(CODE);
    for (int i = w - 1; i >= 0; i--)
        *out++ = (uint8_t)(v >> (8 * i));
}

// packet_encode_values for a packet of numbers alone, its codes known when
// compiling: one test of the room for the whole packet (the last number's
// test decides whether all fit), then the bytes. The same bytes and result.
template <char... CODES, typename... V>
inline int32_t packet_encode_numbers(sockbuf_type *sb, V... values)
{
    static_assert(sizeof...(CODES) == sizeof...(V) && sizeof...(V) > 0, "one value a code");
    constexpr int64_t width = (packet_code_width(CODES) + ...);
    const int64_t start = sb->len;
    if (!sb->buf || sb->len < 0 || sb->len > sb->size ||
        start + width >= (int64_t)sb->size - SOCKBUF_SPARE)
        return packet_full_result(sb);
    uint8_t *out = sb->buf + start;
    (put_packet_number<CODES>(out, values), ...);
    sb->len = (int32_t)(start + width);
    return (int32_t)width;
}
// Reads the values of the format from ptr on into targets: %c into uint8_t or
// char, %hd/%hu into int16_t/uint16_t, %d/%u/%ld/%lu into int32_t/uint32_t,
// %s into 80 bytes and %S into 256 bytes of text. ptr moves only when the
// whole format was decoded. Result: the number of conversions; 0 when the
// data is not all there yet (nothing consumed, the bytes kept); -1 on failure.
int32_t packet_decode(sockbuf_type *sb, const char *fmt, ...);

// Colour letters of the client's palette: -1 for an unknown letter, 'w' for an
// unknown number.
int color_letter_to_index(char letter);
char color_index_to_letter(int index);

// directory "/" file, or the file alone when it begins with '~' or '/' or the
// directory is empty; cut to capacity. Result 0.
int join_path(char *out, size_t capacity, const char *directory, const char *file);

constexpr int VERSION_MAJOR = 4;
constexpr int VERSION_MINOR = 4;
constexpr int VERSION_PATCH = 0;
// The protocol version a client must send: release 4.4.0.
constexpr uint16_t PROTOCOL_VERSION = 0x4403;
// "Quorvex 4.4.0-development" and the same with " (Compiled <date> <time>)";
// null until build_version_strings runs, then kept for the life of the process.
extern const char *short_version_text;
extern const char *version_text;
void build_version_strings();

// A byte stream in memory that a buffer can read from and flush to in place of
// a socket. Reads take at most read_chunk bytes at a time (0: no limit) from
// what was fed and give EAGAIN when nothing is waiting, or the end of the
// stream once closed; sends take at most send_room bytes in all (negative: no
// limit) and give EAGAIN when that room is used up. fail_errno set makes the
// next read or send fail with it.
struct memory_stream_type {
    std::string input;
    size_t input_pos = 0;
    size_t read_chunk = 0;
    bool closed = false;
    std::string output;
    long send_room = -1;
    int fail_errno = 0;
    int32_t reads = 0;   // receive calls made, for tests that count reads
    sockbuf_io_type io{}; // set by sockbuf_attach_memory
};
void memory_stream_feed(memory_stream_type *ms, const void *bytes, size_t count);
// Makes the buffer read from and flush to the stream.
void sockbuf_attach_memory(sockbuf_type *sb, memory_stream_type *ms);
