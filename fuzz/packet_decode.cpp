// Feeds packet_decode arbitrary packets through a read buffer: the first bytes
// choose the buffer's size, how the bytes arrive (whole, in small reads, or
// already queued in a memory-only buffer) and the format; the rest is the
// data. Every decode must keep the buffer's invariant, and a successful one
// must have consumed exactly what encoding its values again produces.
#include "core/sockbuf.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char *const CONVERSIONS[] = {"%c", "%hd", "%hu", "%d", "%u", "%ld", "%lu", "%s", "%S"};
const int CONVERSION_COUNT = 9;
// Each stays broken whatever follows it: none ends in a bare "%", "%h" or "%l".
const char *const BROKEN[] = {"%x", "%hs", "%lc", "d", "%y", "%hc"}; // picks 250 to 255
const int MAX_FIELDS = 12;

union field_type {
    uint8_t byte;
    uint16_t half;
    uint32_t word;
    char text[PACKET_TEXT_LONG];
};

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void check_invariant(const sockbuf_type &sb)
{
    check(sb.len >= 0 && sb.len <= sb.size);
    check(sb.ptr >= sb.buf && sb.ptr <= sb.buf + sb.len);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    int32_t capacity = 16 + data[0] * 4;
    bool locked = data[1] & 0x80;
    size_t chunk = data[1] & 0x0F;
    int fields = data[2] % (MAX_FIELDS + 1);
    size_t at = 3;

    std::string fmt;
    int kinds[MAX_FIELDS];
    bool broken = false;
    for (int i = 0; i < fields && at < size; i++, at++) {
        uint8_t pick = data[at];
        if (pick >= 250) {
            fmt += BROKEN[pick - 250];
            broken = true;
            kinds[i] = -1;
        } else {
            kinds[i] = pick % CONVERSION_COUNT;
            fmt += CONVERSIONS[kinds[i]];
        }
    }
    const uint8_t *payload = data + at;
    size_t payload_size = size - at;

    sockbuf_type sb{};
    int32_t state = SOCKBUF_READABLE | SOCKBUF_WRITABLE | (locked ? SOCKBUF_LOCKED : 0);
    if (sockbuf_init(&sb, locked ? -1 : 5, capacity, state) != 0)
        return 0;
    memory_stream_type ms;
    ms.read_chunk = chunk;
    ms.closed = true;
    if (locked) {
        size_t n = payload_size < (size_t)capacity ? payload_size : (size_t)capacity;
        std::memcpy(sb.buf, payload, n);
        sb.len = (int32_t)n;
    } else {
        memory_stream_feed(&ms, payload, payload_size);
        sockbuf_attach_memory(&sb, &ms);
    }

    static field_type targets[MAX_FIELDS];
    sockbuf_type again{};
    sockbuf_init(&again, -1, MAX_FIELDS * PACKET_TEXT_LONG + 64, SOCKBUF_WRITABLE | SOCKBUF_LOCKED);

    for (int round = 0; round < 64; round++) {
        // Bytes of the stream consumed by decodes so far.
        int64_t before = (int64_t)ms.input_pos - (sb.buf + sb.len - sb.ptr);
        int64_t before_ptr = sb.ptr - sb.buf;
        field_type *t = targets;
        int32_t r = packet_decode(&sb, fmt.c_str(), &t[0], &t[1], &t[2], &t[3], &t[4], &t[5], &t[6],
                                  &t[7], &t[8], &t[9], &t[10], &t[11]);
        check_invariant(sb);
        if (broken) {
            check(r == -1 || r == 0);
            break;
        }
        if (r <= 0)
            break;
        check(r == fields);
        int64_t consumed = locked ? (sb.ptr - sb.buf) - before_ptr
                                  : (int64_t)ms.input_pos - (sb.buf + sb.len - sb.ptr) - before;
        sockbuf_clear(&again);
        int64_t encoded = 0;
        for (int i = 0; i < fields; i++) {
            int k = kinds[i];
            int32_t e;
            if (k == 0)
                e = packet_encode(&again, "%c", t[i].byte);
            else if (k <= 2)
                e = packet_encode(&again, CONVERSIONS[k], t[i].half);
            else if (k <= 6)
                e = packet_encode(&again, CONVERSIONS[k], t[i].word);
            else {
                t[i].text[PACKET_TEXT_LONG - 1] = '\0';
                check(std::strlen(t[i].text) < (size_t)(k == 7 ? PACKET_TEXT_SHORT : PACKET_TEXT_LONG));
                e = packet_encode(&again, CONVERSIONS[k], t[i].text);
            }
            check(e > 0);
            encoded += e;
        }
        check(encoded == consumed);
        if (fields == 0)
            break;
    }
    sockbuf_cleanup(&again);
    sockbuf_cleanup(&sb);
    return 0;
}
