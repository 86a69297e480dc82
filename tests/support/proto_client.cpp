/*
 * Speaks the client side of the game protocol over a loopback TCP socket and measures server
 * packets held in a string. The builders append fields to a byte string, which send writes out
 * whole. Reading goes through fill, which moves bytes from the socket into pending, and the take
 * functions cut fields off its front. The read functions are built from those and must be called
 * in the order the server replies, as handshake and open_account do. A read of several fields that
 * fails may already have taken some of them, so the stream is then no longer at a packet boundary.
 * server_packet_length needs no socket.
 */
#include "support/proto_client.h"

#include "core/protocol.h"
#include "core/sockbuf.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

packet_builder &packet_builder::u8(int v)
{
    bytes.push_back((char)(uint8_t)v);
    return *this;
}

// High byte first, so 0x4403 goes out as 44 03. Only the low 16 bits are kept: -1 becomes FF FF.
packet_builder &packet_builder::u16(int v)
{
    bytes.push_back((char)(uint8_t)(v >> 8));
    bytes.push_back((char)(uint8_t)v);
    return *this;
}

packet_builder &packet_builder::u32(uint32_t v)
{
    // The shifts 24, 16, 8 and 0 put the highest byte first whatever the byte order of the host:
    // 0x12345678 goes out as 12 34 56 78.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back((char)(uint8_t)(v >> shift));
    return *this;
}

packet_builder &packet_builder::text(const std::string &s)
{
    // 79 bytes and the NUL keep the field within 80. A NUL inside s would end the text early for
    // the reader and shift every field after it.
    bytes.append(s.substr(0, 79));
    bytes.push_back('\0');
    return *this;
}

// Appends the bytes as they are, with no NUL and no limit, for content the typed methods would not
// produce.
packet_builder &packet_builder::raw(const std::string &s)
{
    bytes.append(s);
    return *this;
}

std::string contact_packet(const std::string &user, const std::string &nick,
                           const std::string &host, int version, int request)
{
    packet_builder b;
    b.u32(0x12345678).text(user).u16(0).u8(request).text(nick).text(host).u16(version);
    return b.bytes;
}

std::string verify_packet(const std::string &user, const std::string &nick,
                          const std::string &pass)
{
    packet_builder b;
    b.u8(1).text(user).text(nick).text(pass);
    return b.bytes;
}

std::string login_packet(const std::string &name)
{
    packet_builder b;
    b.u8(12).text(name);
    return b.bytes;
}

// The size is fixed: 1 type byte, 6 for sex, race and class, 12 for the stats, 96 zero bytes and 2
// for each of the 2559 visuals, 5233 in all. A changed count here shifts everything behind it.
std::string play_packet(int sex, int race, int pclass, const int *stats)
{
    packet_builder b;
    b.u8(3).u16(sex).u16(race).u16(pclass);
    for (int i = 0; i < 6; i++)
        b.u16(stats ? stats[i] : i);
    for (int i = 0; i < 96; i++)
        b.u8(0);
    // No visuals of its own: zeros leave the server's colours and symbols in
    // place, so the map the tests read is the game's own.
    for (int i = 0; i < 127 + 256 + 1024 + 1152; i++)
        b.u8(0).u8(0);
    return b.bytes;
}

proto_client::~proto_client()
{
    close_socket();
}

// Can be called again on the same object: the old socket is closed first, and a failure leaves fd
// at -1.
bool proto_client::connect_to(int port)
{
    close_socket();
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons((uint16_t)port);
    if (::connect(fd, (struct sockaddr *)&sa, sizeof sa) != 0) {
        close_socket();
        return false;
    }
    int one = 1;
    // Small packets go out at once instead of being held back until earlier data is acknowledged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Bytes left from an earlier connection would otherwise be read as the first reply of this
    // one.
    pending.clear();
    return true;
}

void proto_client::close_socket()
{
    if (fd >= 0)
        ::close(fd);
    // With fd at -1 a second close does nothing, which the destructor and connect_to rely on.
    // Bytes already in pending can still be taken.
    fd = -1;
}

bool proto_client::send(const std::string &bytes)
{
    // The kernel may accept only part of the bytes, so the loop goes on from what was sent until
    // all are out.
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; the default
        // SIGPIPE would end the test process.
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t)n;
    }
    return true;
}

// Reads until pending holds want bytes (0: until the stream ends).
bool proto_client::fill(size_t want)
{
    // One deadline covers the whole call, so bytes that trickle in do not extend the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (want == 0 || pending.size() < want) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0 || fd < 0)
            return false;
        struct pollfd p = {fd, POLLIN, 0};
        int r = poll(&p, 1, (int)left);
        // An interrupted poll goes round again, and the time left is worked out anew from the
        // deadline.
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        char buf[65536];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // The end of the stream, or a receive error, is success only when the caller asked for
        // everything. A caller that wants a number of bytes fails, and what did arrive stays in
        // pending.
        if (n <= 0)
            return want == 0;
        pending.append(buf, (size_t)n);
    }
    return true;
}

// All or nothing: when fewer than n bytes come, pending keeps them and out is not touched.
bool proto_client::take(size_t n, std::string *out)
{
    if (!fill(n))
        return false;
    *out = pending.substr(0, n);
    pending.erase(0, n);
    return true;
}

bool proto_client::take_text(std::string *out)
{
    for (;;) {
        size_t z = pending.find('\0');
        if (z != std::string::npos) {
            *out = pending.substr(0, z);
            pending.erase(0, z + 1);
            return true;
        }
        // Asking for one byte more than is held returns as soon as anything new arrives, and then
        // the search for the NUL runs again.
        if (!fill(pending.size() + 1))
            return false;
    }
}

bool proto_client::take_u8(uint8_t *v)
{
    std::string s;
    if (!take(1, &s))
        return false;
    *v = (uint8_t)s[0];
    return true;
}

// Both bytes are taken together, so a failure never leaves half an integer consumed. The casts to
// uint8_t keep a byte of 0x80 or more from being sign-extended into the result.
bool proto_client::take_u16(uint16_t *v)
{
    std::string s;
    if (!take(2, &s))
        return false;
    *v = (uint16_t)(((uint8_t)s[0] << 8) | (uint8_t)s[1]);
    return true;
}

bool proto_client::take_u32(uint32_t *v)
{
    std::string s;
    if (!take(4, &s))
        return false;
    *v = ((uint32_t)(uint8_t)s[0] << 24) | ((uint32_t)(uint8_t)s[1] << 16) |
         ((uint32_t)(uint8_t)s[2] << 8) | (uint32_t)(uint8_t)s[3];
    return true;
}

// At the time-out, out still gets the bytes that came, and pending is emptied in both cases.
bool proto_client::take_until_closed(std::string *out)
{
    bool ok = fill(0);
    *out = pending;
    pending.clear();
    return ok;
}

// Uses up all that is left of the stream, also when it returns false.
bool proto_client::take_quit(std::string *reason)
{
    std::string all;
    if (!take_until_closed(&all))
        return false;
    // The quit packet is the last thing the server sends: 4, text, NUL, 11.
    if (all.size() < 3 || all.back() != 11 || all[all.size() - 2] != '\0')
        return false;
    // end is the index of the NUL. For 4, "bye", NUL, 11 the size is 6, end is 4, start is 0 and
    // the reason is the 3 bytes from index 1. The search runs backwards because other packets may
    // come before this one.
    size_t end = all.size() - 2;
    size_t start = all.rfind('\x04', end);
    if (start == std::string::npos)
        return false;
    *reason = all.substr(start + 1, end - start - 1);
    return true;
}

bool proto_client::read_contact_reply(contact_reply_type *r)
{
    if (!take(10, &r->bytes))
        return false;
    // Read as unsigned bytes and widened before the shift, so a top byte of 0x80 or more does not
    // overflow a signed int.
    const uint8_t *b = (const uint8_t *)r->bytes.data();
    r->request = b[0];
    r->status = b[1];
    r->number = (int32_t)(((uint32_t)b[2] << 24) | ((uint32_t)b[3] << 16) | ((uint32_t)b[4] << 8) | b[5]);
    r->one = (int32_t)(((uint32_t)b[6] << 24) | ((uint32_t)b[7] << 16) | ((uint32_t)b[8] << 8) | b[9]);
    return true;
}

bool proto_client::read_verify_reply(uint8_t *result, uint32_t *magic)
{
    uint8_t type, request;
    if (!take_u8(&type) || !take_u8(&request) || !take_u8(result) || type != 2 || request != 1)
        return false;
    // Any other result ends the reply here and leaves magic unset, so callers must check result
    // before using it.
    if (*result != 122)
        return true;
    uint8_t six;
    return take_u8(&six) && six == 6 && take_u32(magic);
}

// Races and classes are appended without clearing, so s should be a fresh object. total is the
// server's own figure, while bytes_read is counted here from the fields as they are read.
bool proto_client::read_setup(setup_data_type *s)
{
    uint32_t news, total;
    uint16_t fps;
    uint8_t races, classes;
    if (!take_u32(&news) || !take_u16(&fps) || !take_u8(&races) || !take_u8(&classes) ||
        !take_u32(&total))
        return false;
    s->news_size = (int32_t)news;
    s->fps = (int16_t)fps;
    s->race_count = races;
    s->class_count = classes;
    s->total = (int32_t)total;
    // The fixed head: 4 for the news size, 2 for fps, 1 each for the two counts and 4 for the
    // total.
    s->bytes_read = 12;
    for (int i = 0; i < races; i++) {
        setup_race_type r;
        std::string adj;
        uint32_t choice;
        if (!take(6, &adj) || !take_text(&r.title) || !take_u32(&choice))
            return false;
        // Adjustments travel as unsigned bytes with 50 added: 52 means +2 and 48 means -2.
        for (int k = 0; k < 6; k++)
            r.adj[k] = (uint8_t)adj[k] - 50;
        r.choice = choice;
        // Six adjustments, the title with its NUL and the choice bits: a race titled "Elf" counts
        // 14 bytes. Classes carry no choice field.
        s->bytes_read += 6 + r.title.size() + 1 + 4;
        s->races.push_back(r);
    }
    for (int i = 0; i < classes; i++) {
        setup_class_type c;
        std::string adj;
        if (!take(6, &adj) || !take_text(&c.title))
            return false;
        for (int k = 0; k < 6; k++)
            c.adj[k] = (uint8_t)adj[k] - 50;
        s->bytes_read += 6 + c.title.size() + 1;
        s->classes.push_back(c);
    }
    // A misread size fails here at once instead of waiting for bytes that never come.
    if (news > 65536 || !take(news, &s->news))
        return false;
    s->bytes_read += news;
    return true;
}

// The first three integers are read only to step over them; the fourth goes to not_admin.
bool proto_client::read_account(int *not_admin, std::vector<character_entry_type> *chars)
{
    uint8_t type;
    uint32_t a, b, c, d;
    if (!take_u8(&type) || type != 162 || !take_u32(&a) || !take_u32(&b) || !take_u32(&c) ||
        !take_u32(&d))
        return false;
    *not_admin = (int)d;
    chars->clear();
    // At most 8 characters and the entry that closes the list; nine entries without a closing one
    // count as a failure.
    for (int i = 0; i < 9; i++) {
        character_entry_type e;
        uint16_t level, race, pclass;
        if (!take_u8(&type) || type != 12 || !take_text(&e.colour) || !take_text(&e.name) ||
            !take_u16(&level) || !take_u16(&race) || !take_u16(&pclass))
            return false;
        // An entry with both texts empty closes the list. Its three numbers have been read by now,
        // so the stream stands at the next packet.
        if (e.colour.empty() && e.name.empty())
            return true;
        e.level = level;
        e.race = race;
        e.pclass = pclass;
        chars->push_back(e);
    }
    return false;
}

bool proto_client::read_choice(uint8_t *choice)
{
    return take_u8(choice);
}

// The chain stops at the first step that fails, so nothing more is sent after a refusal. The setup
// data is read to its end so that the next reply starts at the front of pending.
bool proto_client::handshake(const std::string &user, const std::string &nick,
                             const std::string &pass, const std::string &host)
{
    contact_reply_type r;
    uint8_t result;
    uint32_t magic;
    setup_data_type s;
    return send(contact_packet(user, nick, host)) && read_contact_reply(&r) && r.status == 0 &&
           send(verify_packet(user, nick, pass)) && read_verify_reply(&result, &magic) &&
           result == 122 && read_setup(&s);
}

// The login packet with an empty name is the one answered by the account reply and the character
// list.
bool proto_client::open_account(const std::string &user, const std::string &nick,
                                const std::string &pass, const std::string &host)
{
    int not_admin;
    std::vector<character_entry_type> chars;
    return handshake(user, nick, pass, host) && send(login_packet("")) &&
           read_account(&not_admin, &chars);
}

long server_packet_length(const std::string &s, size_t at, std::string *why)
{
    auto fail = [why](const std::string &reason) {
        if (why)
            *why = reason;
        return -1L;
    };
    if (at >= s.size())
        return 0;
    uint8_t type = (uint8_t)s[at];
    if (type == PKT_END)
        return 1;
    const char *format = nullptr;
    const packet_layout_type *row = server_packet_layout(type);
    if (row) {
        format = row->format;
    } else {
        // The packets outside the playing layouts: the login's, the quit
        // packet (the last a client gets) and the file transfer, whose
        // fields follow its subtype.
        switch (type) {
        case PKT_QUIT: format = "%c%s"; break;
        case PKT_REPLY: format = "%c%c%c"; break;
        case PKT_MAGIC: format = "%c%u"; break;
        case PKT_CHARACTER_ENTRY: format = "%c%s%s%hd%hd%hd"; break;
        case PKT_ACCOUNT_REPLY: format = "%c%d%d%d%d"; break;
        case PKT_FILE: {
            // The subtype decides the layout, so its byte must have come first.
            if (at + 2 > s.size())
                return 0;
            switch ((uint8_t)s[at + 1]) {
            case FILE_XFER_CHECK:
            case FILE_XFER_OPEN: format = "%c%c%hd%s"; break;
            case FILE_XFER_SUM: format = "%c%c%hd%ld"; break;
            case FILE_XFER_END:
            case FILE_XFER_ACK:
            case FILE_XFER_ERROR: format = "%c%c%hd"; break;
            case FILE_XFER_DATA: {
                // The length, then that many raw bytes.
                if (at + 6 > s.size())
                    return 0;
                // The length sits behind type, subtype and a 16-bit field. Bytes 01 2C give 300,
                // so the packet is 306 bytes long.
                int16_t len = (int16_t)(((uint8_t)s[at + 4] << 8) | (uint8_t)s[at + 5]);
                if (len < 0)
                    return fail("a file piece of " + std::to_string(len) + " bytes");
                return at + 6 + (size_t)len > s.size() ? 0 : 6L + len;
            }
            default:
                return fail("file transfer subtype " + std::to_string((uint8_t)s[at + 1]));
            }
            break;
        }
        default:
            return fail("type " + std::to_string(type) + " has no layout");
        }
    }
    char codes[64] = {};
    int n = packet_format_codes(format, codes, 64);
    // The loop below needs at least one code and no more than the array holds, and the type byte
    // must be the first field.
    if (n < 1 || n > 64 || codes[0] != 'c')
        return fail(std::string("bad format ") + format);
    size_t end = at;
    for (int i = 0; i < n; i++) {
        size_t width = codes[i] == 'c' ? 1 : codes[i] == 'h' ? 2 : codes[i] == 'l' ? 4 : 0;
        if (!width) {
            // A text ends at its NUL or fills its limit.
            size_t limit = codes[i] == 's' ? PACKET_TEXT_SHORT : PACKET_TEXT_LONG;
            size_t nul = s.find('\0', end);
            // "bye" and its NUL take 4 bytes. With no NUL within the limit the width is the whole
            // limit, so a text still under way runs past the end of s and the packet counts as
            // incomplete.
            width = (nul != std::string::npos && nul - end < limit) ? nul - end + 1 : limit;
        }
        if (end + width > s.size())
            return 0;
        end += width;
    }
    if (row && row->cells_follow) {
        // 80 cells: symbol, colour; a run has bit 0x40 in its colour and a
        // length of at least 2 behind it.
        int cells = 0;
        while (cells < 80) {
            if (end + 2 > s.size())
                return 0;
            bool run = (uint8_t)s[end + 1] & 0x40;
            end += 2;
            if (!run) {
                cells++;
                continue;
            }
            // The length byte of a run may not have come yet, although its symbol and colour have.
            if (end >= s.size())
                return 0;
            int length = (uint8_t)s[end++];
            if (length < 2)
                return fail("a run of " + std::to_string(length) + " cells");
            cells += length;
        }
        // The loop ends at 80 or more, so this catches a run that goes over the edge: 79 cells and
        // then a run of 2 make 81.
        if (cells != 80)
            return fail("the row holds " + std::to_string(cells) + " cells");
    }
    return (long)(end - at);
}
