/*
 * Buffers bytes between a socket and the code that builds or parses packets, in one fixed block
 * per buffer. New bytes go in at offset len, by sockbuf_read, sockbuf_write, sockbuf_copy or the
 * encoders, and leave at the front through sockbuf_advance, which slides the rest down. The data
 * already parsed lies between buf and ptr, and packet_decode moves ptr on only after a whole
 * packet has been read. The dropped total grows by what leaves the front, so stream positions
 * survive the sliding. Socket traffic goes through sb_receive and sb_send, which a memory stream
 * can replace. Small helpers for colours, paths and version texts follow the packet code.
 */
#include "core/sockbuf.h"

#include "core/format.h"
#include "core/memory.h"
#include "core/sock.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

// Counts reads refused for lack of room; only the first one is logged, so a full buffer cannot
// flood the log.
int32_t read_full_count = 0;
// Both texts stay null until build_version_strings has run.
const char *short_version_text = nullptr;
const char *version_text = nullptr;

// EINTR retries in a row before a send or receive is treated as "nothing now".
static const int MAX_INTERRUPTS = 100;
// Tries of a datagram send or receive that fails for another reason.
static const int MAX_DATAGRAM_TRIES = 3;

// The read position as an offset into the block (compared as numbers, so a
// broken pointer is seen without undefined pointer comparisons).
static int64_t read_offset(const sockbuf_type *sb)
{
    return (int64_t)((intptr_t)sb->ptr - (intptr_t)sb->buf);
}

// A replacement receive function must keep the conventions of recv, with -1 and errno set on
// failure, because sockbuf_read decides on errno whether to retry, wait or fail.
static int32_t sb_receive(sockbuf_type *sb, uint8_t *block, int32_t capacity)
{
    if (sb->io && sb->io->receive)
        return sb->io->receive(sb->io->context, sb->sock, block, capacity);
    return socket_receive(sb->sock, block, capacity);
}

// Each direction falls back to the real socket on its own, so an io table may replace only one of
// them. As with receiving, sockbuf_flush reads errno after a negative result.
static int32_t sb_send(sockbuf_type *sb, const uint8_t *bytes, int32_t count)
{
    if (sb->io && sb->io->send)
        return sb->io->send(sb->io->context, sb->sock, bytes, count);
    return socket_send(sb->sock, bytes, count);
}

// Sets the fields before it can fail, so a buffer whose init returned -1 (size not positive, or no
// memory) has a null block and size 0 and can still be passed to sockbuf_cleanup. The descriptor
// is only stored here.
int32_t sockbuf_init(sockbuf_type *sb, int32_t sock, int32_t size, int32_t state)
{
    sb->sock = sock;
    sb->state = state;
    sb->len = 0;
    sb->io = nullptr;
    sb->dropped = 0;
    sb->buf = size > 0 ? (uint8_t *)std::calloc((size_t)size, 1) : nullptr;
    sb->ptr = sb->buf;
    if (!sb->buf) {
        sb->size = 0;
        return -1;
    }
    sb->size = size;
    return 0;
}

// Frees the block but does not close the descriptor, which remains the caller's to close. With
// state 0 the readable and writable flags are gone, so later reads, writes and flushes are refused
// instead of touching the freed block; a second cleanup merely frees null.
int32_t sockbuf_cleanup(sockbuf_type *sb)
{
    std::free(sb->buf);
    sb->buf = nullptr;
    sb->ptr = nullptr;
    sb->len = 0;
    sb->size = 0;
    sb->state = 0;
    sb->dropped = 0;
    return 0;
}

// Counts the discarded bytes as dropped, so positions taken later continue the same numbering
// instead of starting again at zero.
int32_t sockbuf_clear(sockbuf_type *sb)
{
    if (sb->len > 0)
        sb->dropped += sb->len;
    sb->len = 0;
    sb->ptr = sb->buf;
    return 0;
}

// Keeps the pointer, not a copy, so the table must outlive its use by the buffer. A null table
// brings back the real socket.
void sockbuf_set_io(sockbuf_type *sb, const sockbuf_io_type *io)
{
    sb->io = io;
}

// Puts a broken buffer back inside its invariant, one line per repair.
static void repair(sockbuf_type *sb)
{
    if (!sb->buf) {
        sb->ptr = nullptr;
        sb->len = 0;
        return;
    }
    if (read_offset(sb) > sb->len) {
        write_plain_logf("Sockbuf pointer too far");
        sb->ptr = sb->buf + (sb->len > 0 ? sb->len : 0);
    }
    if (read_offset(sb) < 0) {
        write_plain_logf("Sockbuf pointer bad");
        sb->ptr = sb->buf;
    }
    // The length is checked after the pointer, which is why the pointer needs a second look below.
    // With size 100, len 150 and read offset 120, the first check passes, len is cut to 100 here,
    // and the last check then pulls the offset back to 100.
    if (sb->len > sb->size) {
        write_plain_logf("Sockbuf len too far");
        sb->len = sb->size;
        if (sb->len < 0) {
            write_plain_logf("Sockbuf len bad");
            sb->len = 0;
        }
    }
    if (sb->len < 0) {
        write_plain_logf("Sockbuf len bad");
        sb->len = 0;
    }
    // A shortened length can leave the read position past the data again.
    if (read_offset(sb) > sb->len) {
        write_plain_logf("Sockbuf pointer too far");
        sb->ptr = sb->buf + sb->len;
    }
}

// Removes count bytes from the front and returns 0 in every case, even for a negative or too large
// count. Pointers into the block are stale afterwards; a place that must survive is kept as a
// sockbuf_position and turned back with sockbuf_at.
int32_t sockbuf_advance(sockbuf_type *sb, int32_t count)
{
    repair(sb);
    if (count < 0) {
        write_plain_logf("Sockbuf advance negative (%d)", count);
        return 0;
    }
    if (count == 0 || !sb->buf)
        return 0;
    if (count < sb->len) {
        std::memmove(sb->buf, sb->buf + count, (size_t)(sb->len - count));
        sb->len -= count;
        sb->dropped += count;
        // The read position follows its byte. With len 10, offset 6 and count 4, six bytes move
        // down, the offset becomes 2 and dropped grows by 4, so the stream position is still 6. If
        // the byte it pointed to was removed, reading resumes at the new front.
        if (read_offset(sb) > count)
            sb->ptr -= count;
        else
            sb->ptr = sb->buf;
        return 0;
    }
    if (count > sb->len)
        write_plain_logf("Sockbuf advancing too far");
    sb->dropped += sb->len;
    sb->len = 0;
    sb->ptr = sb->buf;
    return 0;
}

// Stores either the whole block or nothing. The result is count when stored, 0 when there is still
// no room after a flush, and -1 on failure, so a caller that gets 0 for a non-empty block still
// has to deliver it.
int32_t sockbuf_write(sockbuf_type *sb, const void *bytes, int32_t count)
{
    if (!(sb->state & SOCKBUF_WRITABLE)) {
        write_plain_logf("No write to non-writable socket buffer");
        return -1;
    }
    if (count < 0) {
        write_plain_logf("Sockbuf write negative (%d)", count);
        return -1;
    }
    if (sb->size - sb->len < count) {
        // A locked buffer may not be flushed, and flushing a datagram buffer here would split one
        // message into two datagrams, so for both a lack of room is an error.
        if (sb->state & (SOCKBUF_LOCKED | SOCKBUF_DATAGRAM)) {
            write_plain_logf("No write to locked socket buffer (%d,%d,%d,%d)", sb->state, sb->size,
                        sb->len, count);
            return -1;
        }
        if (sockbuf_flush(sb) == -1)
            return -1;
        // One flush may send only part of the data. With size 100, len 90 and count 30, a send of
        // 15 leaves len 75 and room 25, which is still too little.
        if (sb->size - sb->len < count)
            return 0;
    }
    if (count == 0)
        return 0;
    std::memcpy(sb->buf + sb->len, bytes, (size_t)count);
    sb->len += count;
    return count;
}

// Returns the number of bytes sent, 0 when nothing went out for now, or -1 on failure. A stream
// keeps what was not sent for the next flush, while a datagram buffer normally ends up empty
// whatever happened to its content.
int32_t sockbuf_flush(sockbuf_type *sb)
{
    if (!(sb->state & SOCKBUF_WRITABLE)) {
        write_plain_logf("No flush on non-writable socket buffer");
        write_plain_logf("(state=%02x,buf=%08x,ptr=%08x,size=%d,len=%d,sock=%d)", (unsigned)sb->state,
                    (unsigned)(uintptr_t)sb->buf, (unsigned)(uintptr_t)sb->ptr, sb->size, sb->len,
                    sb->sock);
        return -1;
    }
    if (sb->state & SOCKBUF_LOCKED) {
        write_plain_logf("No flush on locked socket buffer (0x%02x)", (unsigned)sb->state);
        return -1;
    }
    if (sb->len < 0) {
        write_plain_logf("Write socket buffer length negative");
        sockbuf_clear(sb);
        return 0;
    }
    if (sb->len == 0 || !sb->buf)
        return 0;
    if (sb->len > sb->size)
        repair(sb);

    if (!(sb->state & SOCKBUF_DATAGRAM)) {
        for (int interrupts = 0;; interrupts++) {
            int32_t n = sb_send(sb, sb->buf, sb->len);
            if (n > 0) {
                if (n > sb->len)
                    n = sb->len;
                // Only the accepted bytes are removed. The function returns after one successful
                // send instead of looping until the buffer is empty, so callers must expect data
                // to remain.
                sockbuf_advance(sb, n);
                return n;
            }
            if (n < 0 && errno == EINTR && interrupts < MAX_INTERRUPTS)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                return 0;
            write_plain_logf("Can't write on socket");
            return -1;
        }
    }

    // A datagram buffer sends its whole content as one datagram.
    int tries = 0;
    for (int interrupts = 0;; interrupts++) {
        int32_t n = sb_send(sb, sb->buf, sb->len);
        if (n > 0) {
            if (n < sb->len)
                write_plain_logf("Can't write complete datagram (%d,%d)", n, sb->len);
            sockbuf_clear(sb);
            return n;
        }
        // A datagram that cannot go out at once is given up rather than kept, so the next packet
        // starts in an empty buffer. The result 0 therefore does not mean that the data is still
        // waiting.
        if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
            sockbuf_clear(sb);
            return 0;
        }
        if (errno == EINTR && interrupts < MAX_INTERRUPTS)
            continue;
        if (++tries >= MAX_DATAGRAM_TRIES) {
            write_plain_logf("Can't send on socket (%d,%d)", sb->sock, sb->len);
            sockbuf_clear(sb);
            return -1;
        }
        // Takes the pending error off the socket, so that the next try is not failed by an error
        // left from earlier traffic.
        if (take_socket_error(sb->sock) == -1) {
            write_plain_logf("GetSocketError send");
            return -1;
        }
    }
}

// Appends what one successful receive delivers and returns the total now held, not the number just
// received: with 20 bytes unread and 30 arriving the result is 50. A result of 0 means that
// nothing was added, and -1 that the read failed or was refused.
int32_t sockbuf_read(sockbuf_type *sb)
{
    if (!(sb->state & SOCKBUF_READABLE)) {
        write_plain_logf("No read from non-readable socket buffer (%d)", sb->state);
        return -1;
    }
    if (sb->state & SOCKBUF_LOCKED)
        return 0;
    repair(sb);
    // Bytes already parsed are thrown away first to make room. This moves ptr back to the front of
    // the block, and packet_decode relies on its offsets from ptr staying valid across it.
    if (sb->buf && sb->ptr > sb->buf)
        sockbuf_advance(sb, (int32_t)read_offset(sb));
    if (!sb->buf || sb->size - sb->len <= 0) {
        if (read_full_count++ == 0)
            write_plain_logf("Read socket buffer not big enough (%d,%d)", sb->size, sb->len);
        return -1;
    }

    bool datagram = (sb->state & SOCKBUF_DATAGRAM) != 0;
    int tries = 0;
    for (int interrupts = 0;; interrupts++) {
        int32_t room = sb->size - sb->len;
        int32_t n = sb_receive(sb, sb->buf + sb->len, room);
        if (n > 0) {
            // Keeps len within size even if a replacement receive function reports more than it
            // was offered.
            if (n > room)
                n = room;
            sb->len += n;
            return sb->len;
        }
        if (n == 0)
            return 0;
        if (errno == EINTR && interrupts < MAX_INTERRUPTS)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return 0;
        if (!datagram) {
            write_plain_logf("Can't read on socket");
            return -1;
        }
        if (++tries >= MAX_DATAGRAM_TRIES) {
            write_plain_logf("Can't recv on socket");
            return -1;
        }
        if (take_socket_error(sb->sock) == -1) {
            write_plain_logf("GetSocketError recv");
            return -1;
        }
    }
}

// Numbers bytes from the start of the stream, so the value stays good when the data slides down or
// is cleared.
int64_t sockbuf_position(const sockbuf_type *sb)
{
    return sb->dropped + (sb->buf ? read_offset(sb) : 0);
}

// Turns a position back into a pointer, valid until the buffer next changes. The result is null
// when the byte has already been dropped or lies beyond the data.
uint8_t *sockbuf_at(const sockbuf_type *sb, int64_t position)
{
    if (!sb->buf)
        return nullptr;
    int64_t offset = position - sb->dropped;
    // An offset equal to len is allowed: it is the place where the next byte will go, and there is
    // nothing to read there yet.
    if (offset < 0 || offset > sb->len)
        return nullptr;
    return sb->buf + offset;
}

// Appends the first count bytes of the source, counted from the front of its block and not from
// its read position, and leaves the source as it was. Unlike sockbuf_write it never flushes to
// make room; it fails and copies nothing.
int32_t sockbuf_copy(sockbuf_type *dest, const sockbuf_type *src, int32_t count)
{
    if (count < 0) {
        write_plain_logf("Sockbuf copy negative (%d)", count);
        return -1;
    }
    if (dest->size - dest->len < count || (count > 0 && !dest->buf)) {
        write_plain_logf("Not enough room in destination copy socket buffer");
        return -1;
    }
    if (src->len < count || (count > 0 && !src->buf)) {
        write_plain_logf("Not enough data in source copy socket buffer");
        return -1;
    }
    if (count > 0) {
        std::memcpy(dest->buf + dest->len, src->buf, (size_t)count);
        dest->len += count;
    }
    return count;
}

// ---------------------------------------------------------------------------
// The packet format language.

namespace {

// CONV_END is the normal end of a format, CONV_BAD any character that is not part of a known
// conversion, including a space between two conversions.
enum conversion_kind { CONV_END, CONV_BAD, CONV_BYTE, CONV_SHORT, CONV_LONG, CONV_TEXT, CONV_LONG_TEXT };

// Takes the next conversion off the format.
conversion_kind next_conversion(const char *&p)
{
    if (*p == '\0')
        return CONV_END;
    if (*p++ != '%')
        return CONV_BAD;
    char c = *p;
    if (c == '\0')
        return CONV_BAD;
    p++;
    switch (c) {
    case 'c':
        return CONV_BYTE;
    case 'd':
    case 'u':
        return CONV_LONG;
    case 's':
        return CONV_TEXT;
    case 'S':
        return CONV_LONG_TEXT;
    case 'h':
    case 'l': {
        // At the end of the format this reads the terminating null, which is refused below, so a
        // lone "%h" is an error and not an overrun.
        char d = *p;
        if (d != 'd' && d != 'u')
            return CONV_BAD;
        p++;
        return c == 'h' ? CONV_SHORT : CONV_LONG;
    }
    default:
        return CONV_BAD;
    }
}

} // namespace

namespace {

// Where an encoding writes: positions are offsets into the block, and
// nothing counts until the whole packet fits, so that a full buffer never
// holds part of a packet.
struct encoding_type {
    sockbuf_type *sb;
    // end is the limit that leaves the spare bytes free, start the length before the packet, and
    // pos the next place to write.
    int64_t end, start, pos;
    // False for a missing block or a length outside it; put_field then refuses every field before
    // touching memory.
    bool usable;
};

encoding_type begin_encoding(sockbuf_type *sb)
{
    return {sb, (int64_t)sb->size - SOCKBUF_SPARE, sb->len, sb->len,
            sb->buf && sb->len >= 0 && sb->len <= sb->size};
}

// Appends one field of a code of packet_format_codes; false when it does not
// fit.
bool put_field(encoding_type &e, char code, packet_value v)
{
    if (code == 's' || code == 'S') {
        const char *text = v.text ? v.text : "";
        int32_t limit = code == 's' ? PACKET_TEXT_SHORT : PACKET_TEXT_LONG;
        size_t n = strnlen(text, (size_t)limit);
        // A text shorter than the limit is sent with its terminator; a longer one is cut to
        // exactly limit bytes and sent without one. With a limit of 80, "abc" takes 4 bytes and a
        // text of 200 characters takes 80. The decoder stops at the same limit, so the two sides
        // must agree on it.
        int64_t bytes = n < (size_t)limit ? (int64_t)n + 1 : limit;
        if (!e.usable || e.pos + bytes > e.end)
            return false;
        std::memcpy(e.sb->buf + e.pos, text, (size_t)(n < (size_t)limit ? n : (size_t)limit));
        if (n < (size_t)limit)
            e.sb->buf[e.pos + n] = 0;
        e.pos += bytes;
        return true;
    }
    int w = packet_code_width(code);
    if (!e.usable || e.pos + w >= e.end)
        return false;
    // Numbers go out with the highest byte first: at width 2, 0x1234 is written as 0x12 and then
    // 0x34.
    for (int i = w - 1; i >= 0; i--)
        e.sb->buf[e.pos++] = (uint8_t)(v.number >> (8 * i));
    return true;
}

// Setting len is what makes the packet part of the buffer. When a field did not fit, len is left
// alone here, so the bytes already written lie beyond the data and are overwritten by the next
// packet.
int32_t finish_encoding(encoding_type &e, bool full)
{
    if (full)
        return packet_full_result(e.sb);
    e.sb->len = (int32_t)e.pos;
    return (int32_t)(e.pos - e.start);
}

} // namespace

// Returns the number of bytes added. The arguments must match the format in number and kind, since
// nothing here can check them; a bad format gives -1 and leaves len as it was.
int32_t packet_encode(sockbuf_type *sb, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    encoding_type e = begin_encoding(sb);
    bool full = false, bad = false;
    const char *p = fmt ? fmt : "";

    while (!full && !bad) {
        conversion_kind kind = next_conversion(p);
        if (kind == CONV_END)
            break;
        packet_value v;
        switch (kind) {
        // Characters and shorts arrive as int after the promotion of variadic arguments, so they
        // must be fetched as int; put_field keeps only the low bytes that the width allows.
        case CONV_BYTE: v.number = (uint32_t)va_arg(ap, int); full = !put_field(e, 'c', v); break;
        case CONV_SHORT: v.number = (uint32_t)va_arg(ap, int); full = !put_field(e, 'h', v); break;
        case CONV_LONG: v.number = (uint32_t)va_arg(ap, int); full = !put_field(e, 'l', v); break;
        case CONV_TEXT: v.text = va_arg(ap, const char *); full = !put_field(e, 's', v); break;
        case CONV_LONG_TEXT: v.text = va_arg(ap, const char *); full = !put_field(e, 'S', v); break;
        default: bad = true; break;
        }
    }
    va_end(ap);

    if (bad) {
        write_plain_logf("Error in format string (\"%s\")", fmt ? fmt : "");
        return -1;
    }
    return finish_encoding(e, full);
}

// Does the same as packet_encode for values already gathered in an array, with one code letter per
// value, so codes must hold at least count letters.
int32_t packet_encode_values(sockbuf_type *sb, const char *codes, int count,
                             const packet_value *values)
{
    encoding_type e = begin_encoding(sb);
    bool full = false;
    for (int i = 0; i < count && !full; i++)
        full = !put_field(e, codes[i], values[i]);
    return finish_encoding(e, full);
}

// Returns the number of conversions, 0 when the packet is not complete yet, or -1 on failure. A
// short packet leaves its bytes unread, so the same call can be repeated once more data has come.
// Targets converted before the shortage have been overwritten by then, so they count only when the
// result is positive.
int32_t packet_decode(sockbuf_type *sb, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    // The arithmetic on unread bytes below needs a read offset between 0 and len, and len within
    // size.
    if (sb->buf && (read_offset(sb) < 0 || read_offset(sb) > sb->len || sb->len > sb->size ||
                    sb->len < 0))
        repair(sb);

    // Bytes taken so far, counted from ptr; ptr itself moves only at the end.
    // A refill moves the unread data to the front, so offsets stay valid.
    int64_t taken = 0;
    auto unread = [&]() -> int64_t {
        if (!sb->buf)
            return 0;
        return (int64_t)sb->len - read_offset(sb) - taken;
    };
    // 1: the bytes are there; 0: short; -1: the read failed.
    auto need = [&](int64_t n) -> int {
        if (unread() >= n)
            return 1;
        // A locked buffer must not change, and a datagram buffer holds whole messages, so missing
        // bytes are not fetched from the socket for either.
        if (sb->state & (SOCKBUF_LOCKED | SOCKBUF_DATAGRAM))
            return 0;
        // Tries a single read; if that still brings too few bytes, the packet counts as short
        // rather than making the caller wait.
        if (sockbuf_read(sb) == -1)
            return -1;
        return unread() >= n ? 1 : 0;
    };
    // Worked out afresh at each use because a refill changes ptr; a saved pointer would point at
    // the wrong bytes.
    auto at = [&]() -> const uint8_t * { return sb->ptr + taken; };

    int32_t conversions = 0;
    int result = 1; // 1 going on, 0 short, -1 failed
    bool bad = false;
    const char *p = fmt ? fmt : "";

    while (result == 1) {
        conversion_kind kind = next_conversion(p);
        if (kind == CONV_END)
            break;
        if (kind == CONV_BAD) {
            bad = true;
            break;
        }
        void *target = va_arg(ap, void *);
        conversions++;
        if (kind == CONV_TEXT || kind == CONV_LONG_TEXT) {
            char *text = (char *)target;
            int32_t limit = kind == CONV_TEXT ? PACKET_TEXT_SHORT : PACKET_TEXT_LONG;
            for (int32_t i = 0;;) {
                int r = need(1);
                if (r != 1) {
                    // Leaves a terminated text in the target even on failure, so the target must
                    // have room for this marker as well as for limit bytes.
                    std::memcpy(text, PACKET_TEXT_ERROR, std::strlen(PACKET_TEXT_ERROR) + 1);
                    result = r;
                    break;
                }
                char c = (char)*at();
                taken++;
                text[i++] = c;
                if (c == '\0')
                    break;
                // The sender cuts long texts without a terminator, so the limit ends the text
                // here. All limit bytes are consumed, but the last gives way to the terminator:
                // with a limit of 80, 79 characters remain.
                if (i == limit) {
                    text[limit - 1] = '\0';
                    break;
                }
            }
            continue;
        }
        int w = kind == CONV_BYTE ? 1 : kind == CONV_SHORT ? 2 : 4;
        int r = need(w);
        if (r != 1) {
            result = r;
            break;
        }
        uint32_t value = 0;
        // Puts the highest byte first, mirroring put_field: 0x01 and 0x02 become 0x0102, which is
        // 258.
        for (int i = 0; i < w; i++)
            value = (value << 8) | at()[i];
        taken += w;
        if (kind == CONV_BYTE)
            *(uint8_t *)target = (uint8_t)value;
        else if (kind == CONV_SHORT)
            *(uint16_t *)target = (uint16_t)value;
        else
            *(uint32_t *)target = value;
    }
    va_end(ap);

    if (bad) {
        write_plain_logf("Error in format string (%s)", fmt ? fmt : "");
        return -1;
    }
    if (result != 1)
        return result;
    // Without a block need() cannot succeed, so this point is reached only when the format had no
    // conversions.
    if (!sb->buf) {
        if (taken == 0)
            return conversions;
        write_plain_logf("Input buffer exceeded (%s)", fmt ? fmt : "");
        return -1;
    }
    if (read_offset(sb) + taken > sb->len) {
        write_plain_logf("Input buffer exceeded (%s)", fmt ? fmt : "");
        return -1;
    }
    sb->ptr += taken;
    return conversions;
}

// ---------------------------------------------------------------------------
// Colour letters, paths and the version texts.

// Letters of the colours 0 to 25; colour 31 is 'h'.
static const char COLOR_LETTERS[] = "dwsorgbuDWvyRGBUmpfcaenizL";
// Leaves out the terminating null, which would otherwise count as a 27th colour.
static const int COLOR_COUNT = (int)sizeof COLOR_LETTERS - 1;
static const int COLOR_H = 31;

// The letter's place in the table is the colour, and case matters: 'r' gives 4 and 'R' gives 12.
// An unknown letter gives -1.
int color_letter_to_index(char letter)
{
    if (letter == 'h')
        return COLOR_H;
    for (int i = 0; i < COLOR_COUNT; i++)
        if (COLOR_LETTERS[i] == letter)
            return i;
    return -1;
}

// An index without a letter, such as 26 or -1, becomes 'w', so the result is always printable but
// does not always convert back to the same index.
char color_index_to_letter(int index)
{
    if (index >= 0 && index < COLOR_COUNT)
        return COLOR_LETTERS[index];
    if (index == COLOR_H)
        return 'h';
    return 'w';
}

int join_path(char *out, size_t capacity, const char *directory, const char *file)
{
    if (!out || capacity == 0)
        return 0;
    if (!file)
        file = "";
    // A file that starts with '/' or '~' already says where it is, so the directory is ignored:
    // "data" and "map" give "data/map", but "data" and "/tmp/map" give "/tmp/map".
    if (!directory || !*directory || file[0] == '~' || file[0] == '/')
        format_to_buffer(out, capacity, "%s", file);
    else
        format_to_buffer(out, capacity, "%s/%s", directory, file);
    return 0;
}

// May be called again: the earlier texts are released and replaced, so other code should read the
// two globals when needed instead of keeping the pointers.
void build_version_strings()
{
    char short_text[64], long_text[128];
    format_to_buffer(short_text, sizeof short_text, "%s %d.%d.%d", "Quorvex", VERSION_MAJOR,
                     VERSION_MINOR, VERSION_PATCH);
    // The bound of strncat does not count the terminator, hence the extra 1. The suffix has to be
    // added before long_text is built from short_text.
    std::strncat(short_text, "-development", sizeof short_text - std::strlen(short_text) - 1);
    format_to_buffer(long_text, sizeof long_text, "%s (Compiled %s %s)", short_text, __DATE__,
                     __TIME__);
    if (short_version_text)
        string_release(short_version_text);
    if (version_text)
        string_release(version_text);
    short_version_text = string_duplicate(short_text);
    version_text = string_duplicate(long_text);
}

// ---------------------------------------------------------------------------
// A byte stream in memory.

static int32_t memory_receive(void *context, int32_t, uint8_t *block, int32_t capacity)
{
    auto *ms = (memory_stream_type *)context;
    ms->reads++;
    // Simulates one failure: the code is cleared as it is reported, so the next call works
    // normally. Sending and receiving share it, and whichever comes first takes it.
    if (ms->fail_errno) {
        errno = ms->fail_errno;
        ms->fail_errno = 0;
        return -1;
    }
    size_t left = ms->input.size() - ms->input_pos;
    if (left == 0) {
        // Once the input is used up, a closed stream reports the end with 0, while an open one
        // behaves like a non-blocking socket that has no data yet.
        if (ms->closed)
            return 0;
        errno = EAGAIN;
        return -1;
    }
    size_t n = capacity > 0 ? (size_t)capacity : 0;
    if (n > left)
        n = left;
    // Hands the input out in pieces to imitate split packets: with 10 bytes left and a chunk of 4,
    // successive large reads return 4, 4 and 2.
    if (ms->read_chunk && n > ms->read_chunk)
        n = ms->read_chunk;
    if (n == 0) {
        errno = EINVAL;
        return -1;
    }
    std::memcpy(block, ms->input.data() + ms->input_pos, n);
    ms->input_pos += n;
    return (int32_t)n;
}

static int32_t memory_send(void *context, int32_t, const uint8_t *bytes, int32_t count)
{
    auto *ms = (memory_stream_type *)context;
    if (ms->fail_errno) {
        errno = ms->fail_errno;
        ms->fail_errno = 0;
        return -1;
    }
    long n = count > 0 ? count : 0;
    // A negative send_room means no limit. With room for 5, a send of 8 takes 5 and the next one
    // fails with EAGAIN until the room is raised.
    if (ms->send_room >= 0 && n > ms->send_room)
        n = ms->send_room;
    if (n == 0) {
        errno = EAGAIN;
        return -1;
    }
    ms->output.append((const char *)bytes, (size_t)n);
    if (ms->send_room >= 0)
        ms->send_room -= n;
    return (int32_t)n;
}

// Adds to the end without moving input_pos, so bytes not yet received are still delivered first.
void memory_stream_feed(memory_stream_type *ms, const void *bytes, size_t count)
{
    ms->input.append((const char *)bytes, count);
}

// The buffer keeps a pointer into the stream object, and the context points to it too, so the
// stream must neither move nor be destroyed while attached.
void sockbuf_attach_memory(sockbuf_type *sb, memory_stream_type *ms)
{
    ms->io.receive = memory_receive;
    ms->io.send = memory_send;
    ms->io.context = ms;
    sockbuf_set_io(sb, &ms->io);
}
