/*
 * Checks the byte layout of encoded packets, the decoding of them, and the buffer operations
 * underneath: advance, write, flush, read, copy, init and cleanup. The tests set up a buffer's
 * block, fill and read position directly, call one operation, then compare its result, the bytes
 * held and the text logged to standard error. Tests that need a peer attach a memory stream, whose
 * input is fed by hand and whose send room and errno are set to force partial sends and failures.
 * Locked queue buffers have no such stream and work on the bytes already in the block. The end of
 * the file covers colour letters, path joining and version texts.
 */
#include "core/sockbuf.h"
#include "core/server_packets.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<uint8_t>;

// Takes the bytes from the start of the block and ignores ptr, so bytes already consumed are
// included until the buffer is compacted.
bytes held(const sockbuf_type &sb)
{
    return bytes(sb.buf, sb.buf + sb.len);
}

// Starts at ptr instead, so it needs ptr to lie between buf and buf + len.
bytes unread(const sockbuf_type &sb)
{
    return bytes(sb.ptr, sb.buf + sb.len);
}

// Gives the characters without a terminating NUL, which matters when the result is compared with
// an encoded text.
bytes of(const std::string &s)
{
    return bytes(s.begin(), s.end());
}

// A buffer that lives for one test and is always cleaned up.
struct buffer {
    sockbuf_type sb{};
    // EXPECT is used because the ASSERT macros return from the function and cannot be used in a
    // constructor. The default sock of -1 serves tests that do no socket traffic.
    buffer(int32_t size, int32_t state, int32_t sock = -1)
    {
        EXPECT_EQ(sockbuf_init(&sb, sock, size, state), 0);
    }
    ~buffer() { sockbuf_cleanup(&sb); }
    // Appends after the bytes held and leaves ptr alone. There is no check against size, so the
    // caller must pass no more than the room left.
    void load(const bytes &b)
    {
        std::memcpy(sb.buf + sb.len, b.data(), b.size());
        sb.len += (int32_t)b.size();
    }
};

// A locked buffer is neither refilled nor flushed: a short decode or a read gives 0, and a flush
// or an overfull write gives -1.
const int32_t QUEUE = SOCKBUF_READABLE | SOCKBUF_WRITABLE | SOCKBUF_LOCKED;
const int32_t STREAM = SOCKBUF_READABLE | SOCKBUF_WRITABLE;

// Runs fn with standard error captured and returns what it wrote.
template <typename F> std::string logged(F fn)
{
    // GoogleTest allows one stderr capture at a time, so calls to this helper must not be nested.
    testing::internal::CaptureStderr();
    fn();
    return testing::internal::GetCapturedStderr();
}

TEST(PacketEncode, EveryNumberConversionIsBigEndian)
{
    // 0x1FE keeps its low byte 0xFE under %c, and -2 becomes FF FE under %hd. %ld and %lu take
    // four bytes on the wire whatever the platform's long is, so the total is 1 + 2 + 2 + 16 = 21.
    buffer b(256, QUEUE);
    int32_t r = packet_encode(&b.sb, "%c%hd%hu%d%u%ld%lu", 0x1FE, -2, 0xBEEF, -2, 0xDEADBEEFu,
                              0x01020304, 0x80000000u);
    EXPECT_EQ(r, 1 + 2 + 2 + 4 * 4);
    EXPECT_EQ(held(b.sb), (bytes{0xFE, 0xFF, 0xFE, 0xBE, 0xEF, 0xFF, 0xFF, 0xFF, 0xFE, 0xDE, 0xAD,
                                 0xBE, 0xEF, 0x01, 0x02, 0x03, 0x04, 0x80, 0x00, 0x00, 0x00}));
}

TEST(PacketEncode, MixedPacketAndEmptyText)
{
    buffer b(64, QUEUE);
    // One byte, two bytes, then "ab" with its NUL make 6. An empty text still costs its NUL, hence
    // 1 in the next call.
    EXPECT_EQ(packet_encode(&b.sb, "%c%hd%s", 65, -2, "ab"), 6);
    EXPECT_EQ(packet_encode(&b.sb, "%s", ""), 1);
    EXPECT_EQ(held(b.sb), (bytes{0x41, 0xFF, 0xFE, 'a', 'b', 0, 0}));
}

TEST(PacketDecode, RoundTripOfEveryConversion)
{
    buffer b(1024, QUEUE);
    ASSERT_GT(packet_encode(&b.sb, "%c%hd%hu%d%u%ld%lu%s%S", 200, -300, 65000, -70000, 4000000000u,
                            -5, 7u, "short", "long text"),
              0);
    uint8_t c;
    int16_t hd;
    uint16_t hu;
    int32_t d, ld;
    uint32_t u, lu;
    char s[PACKET_TEXT_SHORT], S[PACKET_TEXT_LONG];
    // The result counts conversions, not bytes: nine conversions give 9.
    EXPECT_EQ(packet_decode(&b.sb, "%c%hd%hu%d%u%ld%lu%s%S", &c, &hd, &hu, &d, &u, &ld, &lu, s, S), 9);
    EXPECT_EQ(c, 200);
    EXPECT_EQ(hd, -300);
    EXPECT_EQ(hu, 65000);
    EXPECT_EQ(d, -70000);
    EXPECT_EQ(u, 4000000000u);
    EXPECT_EQ(ld, -5);
    EXPECT_EQ(lu, 7u);
    EXPECT_STREQ(s, "short");
    EXPECT_STREQ(S, "long text");
    // Decoding moves ptr and leaves the bytes in the block, so after a full decode ptr stands at
    // the end of the held data.
    EXPECT_EQ(b.sb.ptr, b.sb.buf + b.sb.len);
}

// Texts at and around both limits: what goes on the wire, and what comes back.
TEST(PacketCoding, TextsAroundTheirLimits)
{
    // One row per length. A text that reaches the limit travels without a NUL: 80 characters under
    // %s take 80 bytes, and the decoder gives back 79 because its target needs the last place for
    // the NUL.
    struct text_case {
        const char *fmt;
        size_t length;
        size_t wire;      // bytes encoded (and consumed by the decode)
        bool terminated;  // the wire form ends in a NUL
        size_t decoded;   // characters the decode gives back
    };
    const text_case cases[] = {
        {"%s", 0, 1, true, 0},       {"%s", 79, 80, true, 79},    {"%s", 80, 80, false, 79},
        {"%s", 81, 80, false, 79},   {"%s", 100, 80, false, 79},  {"%S", 255, 256, true, 255},
        {"%S", 256, 256, false, 255}, {"%S", 257, 256, false, 255},
    };
    for (const text_case &t : cases) {
        SCOPED_TRACE(std::string(t.fmt) + " of " + std::to_string(t.length));
        std::string text;
        // A running alphabet instead of one repeated letter, so that a shifted or wrongly cut text
        // shows up in the comparison.
        for (size_t i = 0; i < t.length; i++)
            text += (char)('a' + i % 26);
        buffer b(1024, QUEUE);
        ASSERT_EQ(packet_encode(&b.sb, t.fmt, text.c_str()), (int32_t)t.wire);
        // For length 79 this takes 79 characters and the NUL is added below; for length 100 it
        // takes the first 80 and nothing is added.
        bytes expect(text.begin(), text.begin() + (long)std::min(t.length, t.wire));
        if (t.terminated)
            expect.push_back(0);
        EXPECT_EQ(held(b.sb), expect);

        // A marker after the text shows exactly how much the decode consumed.
        ASSERT_EQ(packet_encode(&b.sb, "%c", 0x7A), 1);
        // Sized for the long limit so that the same target serves both %s and %S.
        char out[PACKET_TEXT_LONG];
        uint8_t marker = 0;
        std::string two = std::string(t.fmt) + "%c";
        EXPECT_EQ(packet_decode(&b.sb, two.c_str(), out, &marker), 2);
        EXPECT_EQ(std::string(out), text.substr(0, t.decoded));
        EXPECT_EQ(marker, 0x7A);
        // The block holds the text's wire bytes plus the marker, so ptr must have moved by wire +
        // 1, for example 81 for a text of 80.
        EXPECT_EQ(b.sb.ptr - b.sb.buf, (long)t.wire + 1);
    }
}

TEST(PacketEncode, NeverWritesTheLastBytes)
{
    // 64-byte block: a number must end strictly before 56.
    buffer b(64, QUEUE);
    // Setting len directly places the next write: 51 + 4 = 55 is accepted, while 52 + 4 = 56 is
    // refused and leaves len at 52. A single byte still fits there, giving 53.
    b.sb.len = 51;
    EXPECT_EQ(packet_encode(&b.sb, "%d", 1), 4);
    EXPECT_EQ(b.sb.len, 55);
    b.sb.len = 52;
    EXPECT_EQ(packet_encode(&b.sb, "%d", 1), -1);
    EXPECT_EQ(b.sb.len, 52);
    EXPECT_EQ(packet_encode(&b.sb, "%c", 1), 1);
    EXPECT_EQ(b.sb.len, 53);

    // A datagram buffer reports a full buffer as "nothing now".
    buffer g(64, SOCKBUF_WRITABLE | SOCKBUF_DATAGRAM);
    // The same fill that gave -1 in the queue gives 0 here, again with len unchanged, so callers
    // must tell the two kinds of buffer apart when they read the result.
    g.sb.len = 52;
    EXPECT_EQ(packet_encode(&g.sb, "%d", 1), 0);
    EXPECT_EQ(g.sb.len, 52);
}

// The senders code each packet type from its format taken apart when
// compiling; the bytes and the result must be packet_encode's of the same
// format, at every fill of the block around its end, in a queue and in a
// datagram buffer (numbers alone, texts cut at their limits, a null text).
TEST(PacketEncode, CompiledFormatsMatchTheFormatText)
{
    std::string long_text(300, 'q'), short_text = "Gandalf";
    using coder = std::function<int32_t(sockbuf_type *, bool compiled)>;
    // Fetches the run-time format for a packet type, so both paths start from the same layout
    // entry.
    auto format_of = [](int type) { return server_packet_layout(type)->format; };
    // Each entry codes the same packet in either of two ways, chosen by the flag. The lambdas
    // capture the texts by reference, so those strings must outlive this list.
    const std::vector<std::pair<const char *, coder>> packets = {
        {"map grid", [&](sockbuf_type *q, bool compiled) {
             // The compiled call takes the packet type as a template argument, whereas
             // packet_encode needs it again as the first value, for the format's leading field.
             return compiled ? encode_server_packet<PKT_MAP_GRID>(q, 79, 21, (uint8_t)0xFE, '@')
                             : packet_encode(q, format_of(PKT_MAP_GRID), PKT_MAP_GRID, 79, 21,
                                             0xFE, '@');
         }},
        {"experience", [&](sockbuf_type *q, bool compiled) {
             return compiled ? encode_server_packet<PKT_EXPERIENCE>(q, (uint16_t)50, -7,
                                                                    (int32_t)0x7FFFFFFF, 0)
                             : packet_encode(q, format_of(PKT_EXPERIENCE), PKT_EXPERIENCE, 50,
                                             -7, 0x7FFFFFFF, 0);
         }},
        {"stat", [&](sockbuf_type *q, bool compiled) {
             return compiled ? encode_server_packet<PKT_STAT>(q, 5, (int16_t)-1, (int16_t)18,
                                                              (int16_t)40, (int16_t)-32768)
                             : packet_encode(q, format_of(PKT_STAT), PKT_STAT, 5, -1, 18, 40,
                                             -32768);
         }},
        {"message, long", [&](sockbuf_type *q, bool compiled) {
             // Cut to its limit this text is still larger than the 64-byte block, so in the loop
             // below both paths must fail alike at each fill. The roomy buffer at the end covers
             // the success.
             return compiled ? encode_server_packet<PKT_MESSAGE>(q, long_text.c_str())
                             : packet_encode(q, format_of(PKT_MESSAGE), PKT_MESSAGE,
                                             long_text.c_str());
         }},
        {"inventory, null name", [&](sockbuf_type *q, bool compiled) {
             // A bare nullptr has a type of its own, not const char *, so a typed variable is
             // passed to both calls.
             const char *none = nullptr;
             return compiled ? encode_server_packet<PKT_INVEN>(q, 'a', (uint8_t)3, (uint16_t)65535,
                                                               (int16_t)-2, (uint8_t)70,
                                                               (uint8_t)255, (int16_t)9, none)
                             : packet_encode(q, format_of(PKT_INVEN), PKT_INVEN, 'a', 3, 65535,
                                             -2, 70, 255, 9, none);
         }},
        {"inventory", [&](sockbuf_type *q, bool compiled) {
             return compiled ? encode_server_packet<PKT_INVEN>(q, 'b', (uint8_t)1, (uint16_t)10,
                                                               (int16_t)1, (uint8_t)1, (uint8_t)2,
                                                               (int16_t)0, short_text.c_str())
                             : packet_encode(q, format_of(PKT_INVEN), PKT_INVEN, 'b', 1, 10, 1,
                                             1, 2, 0, short_text.c_str());
         }},
    };
    for (int32_t state : {QUEUE, SOCKBUF_WRITABLE | SOCKBUF_DATAGRAM})
        for (const auto &[what, code] : packets)
            for (int32_t fill = 0; fill <= 64; fill++) {
                SCOPED_TRACE(std::string(what) + ", fill " + std::to_string(fill));
                buffer plain(64, state), compiled(64, state);
                // Both blocks start with the same pattern, so the bytes below the fill compare
                // equal unless an encoder disturbs them.
                std::memset(plain.sb.buf, 0x5A, 64);
                std::memset(compiled.sb.buf, 0x5A, 64);
                plain.sb.len = compiled.sb.len = fill;
                // Failures are compared too: the two paths must agree on the result as well as on
                // the length and bytes left behind.
                EXPECT_EQ(code(&compiled.sb, true), code(&plain.sb, false));
                EXPECT_EQ(compiled.sb.len, plain.sb.len);
                EXPECT_EQ(held(compiled.sb), held(plain.sb));
            }
    // A long message in a roomy queue: cut at its limit, no NUL.
    buffer big(1024, QUEUE);
    EXPECT_EQ(encode_server_packet<PKT_MESSAGE>(&big.sb, long_text.c_str()),
              1 + PACKET_TEXT_LONG);
}

// A packet whose text does not fit must fail whole: a cut packet on the wire
// would desynchronise the client.
TEST(PacketEncode, TextThatDoesNotFitFailsTheWholePacket)
{
    buffer b(64, QUEUE); // usable end at 56
    b.sb.len = 10;
    std::string text(44, 'x'); // 10 + 1 + 45 = 56 bytes: exactly the usable room
    // A text may end exactly at 56, unlike a number, which must end before it.
    EXPECT_EQ(packet_encode(&b.sb, "%c%s", 1, text.c_str()), 46);
    EXPECT_EQ(b.sb.len, 56);

    b.sb.len = 10;
    text += 'y'; // one byte more
    // 10 + 1 + 46 = 57 is one too many. The %c before the text would have fitted, yet len stays at
    // 10, so no part of the packet is kept.
    EXPECT_EQ(packet_encode(&b.sb, "%c%s%c", 1, text.c_str(), 2), -1);
    EXPECT_EQ(b.sb.len, 10);

    buffer g(64, SOCKBUF_WRITABLE | SOCKBUF_DATAGRAM);
    EXPECT_EQ(packet_encode(&g.sb, "%S", std::string(60, 'z').c_str()), 0);
    EXPECT_EQ(g.sb.len, 0);
}

TEST(PacketCoding, FormatErrorsAreRefused)
{
    // "%c%h" has a good conversion before the broken one, so the checks below also show that a
    // late error leaves len and ptr where they were.
    const char *bad[] = {"%x", "d", "%hs", "%lc", "%", "%c%h", "%d "};
    for (const char *fmt : bad) {
        SCOPED_TRACE(fmt);
        buffer b(64, QUEUE);
        std::string log = logged([&] { EXPECT_EQ(packet_encode(&b.sb, fmt, 1, 2), -1); });
        // The encoder's message puts the format in double quotes and the decoder's does not, so
        // the two searches differ.
        EXPECT_NE(log.find("Error in format string (\"" + std::string(fmt) + "\")"), std::string::npos) << log;
        EXPECT_EQ(b.sb.len, 0);

        // Gives the decoder enough data for the conversions, so the -1 comes from the format and
        // not from a short buffer.
        b.load(bytes(16, 0));
        int32_t v[2];
        log = logged([&] { EXPECT_EQ(packet_decode(&b.sb, fmt, &v[0], &v[1]), -1); });
        EXPECT_NE(log.find("Error in format string (" + std::string(fmt) + ")"), std::string::npos) << log;
        EXPECT_EQ(b.sb.ptr, b.sb.buf);
    }
}

TEST(PacketDecode, ShortLockedBufferConsumesNothing)
{
    buffer b(64, QUEUE);
    b.load({1, 2});
    uint8_t c;
    int16_t h;
    // The %c could be decoded, but one byte is left where %hd needs two. The result is 0 and ptr
    // goes back to the start, so the same decode can be repeated later.
    EXPECT_EQ(packet_decode(&b.sb, "%c%hd", &c, &h), 0);
    EXPECT_EQ(b.sb.ptr, b.sb.buf);
    EXPECT_EQ(b.sb.len, 2);

    // Data that ends inside a text leaves the error text in the target.
    buffer t(64, QUEUE);
    // No NUL follows and the data is shorter than the limit, so the end of the text is still
    // unknown.
    t.load({'a', 'b'});
    char text[PACKET_TEXT_SHORT];
    EXPECT_EQ(packet_decode(&t.sb, "%s", text), 0);
    EXPECT_STREQ(text, "ErRoR");
    EXPECT_EQ(t.sb.ptr, t.sb.buf);
}

// The packet arrives in two reads split at every possible point: the first
// decode waits and keeps every byte read, the second gets the whole packet.
TEST(PacketDecode, PacketSplitAcrossReadsAtEveryPoint)
{
    buffer e(1024, QUEUE);
    ASSERT_GT(packet_encode(&e.sb, "%c%hd%hu%d%s%S", 9, -7, 40000, 123456789, "hello", "world!"), 0);
    bytes wire = held(e.sb);

    // The packet takes 1 + 2 + 2 + 4 + 6 + 7 = 22 bytes, so the splits run from 0 to 21 and the
    // first part is short each time.
    for (size_t split = 0; split < wire.size(); split++) {
        SCOPED_TRACE("split at " + std::to_string(split));
        // Declared before the buffer so that it is destroyed after it, and the attached stream is
        // still there during cleanup.
        memory_stream_type ms;
        buffer b(8192, STREAM, 5);
        sockbuf_attach_memory(&b.sb, &ms);
        // Something consumed earlier, so the refill must move the unread data.
        b.load({0xAA});
        uint8_t skip;
        ASSERT_EQ(packet_decode(&b.sb, "%c", &skip), 1);

        memory_stream_feed(&ms, wire.data(), split);
        uint8_t c;
        int16_t hd;
        uint16_t hu;
        int32_t d;
        char s[PACKET_TEXT_SHORT], S[PACKET_TEXT_LONG];
        EXPECT_EQ(packet_decode(&b.sb, "%c%hd%hu%d%s%S", &c, &hd, &hu, &d, s, S), 0);
        // The byte consumed earlier is gone from view, and the bytes of the failed decode are all
        // still unread.
        EXPECT_EQ(unread(b.sb), bytes(wire.begin(), wire.begin() + (long)split));

        memory_stream_feed(&ms, wire.data() + split, wire.size() - split);
        EXPECT_EQ(packet_decode(&b.sb, "%c%hd%hu%d%s%S", &c, &hd, &hu, &d, s, S), 6);
        EXPECT_EQ(c, 9);
        EXPECT_EQ(hd, -7);
        EXPECT_EQ(hu, 40000);
        EXPECT_EQ(d, 123456789);
        EXPECT_STREQ(s, "hello");
        EXPECT_STREQ(S, "world!");
        EXPECT_TRUE(unread(b.sb).empty());
    }
}

TEST(PacketDecode, FailedReadFailsTheDecode)
{
    memory_stream_type ms;
    buffer b(64, STREAM, 5);
    sockbuf_attach_memory(&b.sb, &ms);
    // One byte is held and %hd needs two, so the decode has to read and meets the error. The held
    // byte must survive it.
    b.load({1});
    ms.fail_errno = ECONNRESET;
    int16_t h;
    std::string log = logged([&] { EXPECT_EQ(packet_decode(&b.sb, "%hd", &h), -1); });
    EXPECT_NE(log.find("Can't read on socket"), std::string::npos);
    EXPECT_EQ(unread(b.sb), bytes{1});
}

TEST(Sockbuf, AdvanceMovesTheRestToTheFront)
{
    buffer b(16, QUEUE);
    b.load({1, 2, 3, 4, 5});
    b.sb.ptr = b.sb.buf + 3;
    // Dropping two bytes shifts the rest down and ptr with them, from offset 3 to 1, so it still
    // points at the 4.
    EXPECT_EQ(sockbuf_advance(&b.sb, 2), 0);
    EXPECT_EQ(held(b.sb), (bytes{3, 4, 5}));
    EXPECT_EQ(b.sb.ptr, b.sb.buf + 1);
    // This drops a byte beyond ptr, which was at offset 1. ptr stops at the start of the block
    // rather than going below it.
    EXPECT_EQ(sockbuf_advance(&b.sb, 2), 0);
    EXPECT_EQ(held(b.sb), bytes{5});
    EXPECT_EQ(b.sb.ptr, b.sb.buf);

    // Advancing by exactly the length is normal and logs nothing. Going past it logs and empties
    // the buffer, while a negative length logs and changes nothing.
    EXPECT_EQ(logged([&] { sockbuf_advance(&b.sb, 1); }), "");
    EXPECT_EQ(b.sb.len, 0);
    b.load({1, 2});
    EXPECT_NE(logged([&] { sockbuf_advance(&b.sb, 3); }).find("Sockbuf advancing too far"), std::string::npos);
    EXPECT_EQ(b.sb.len, 0);
    b.load({1, 2});
    EXPECT_NE(logged([&] { sockbuf_advance(&b.sb, -4); }).find("Sockbuf advance negative (-4)"), std::string::npos);
    EXPECT_EQ(b.sb.len, 2);
}

TEST(Sockbuf, AdvanceRepairsABrokenBuffer)
{
    buffer b(16, QUEUE);
    b.load({1, 2, 3});
    // Advancing by 0 drops no data but still runs the checks. ptr past the data is pulled back to
    // buf + len, a len of 40 is cut to the size 16, and a negative len becomes 0 with ptr at the
    // start.
    b.sb.ptr = b.sb.buf + 9;
    EXPECT_NE(logged([&] { sockbuf_advance(&b.sb, 0); }).find("Sockbuf pointer too far"), std::string::npos);
    EXPECT_EQ(b.sb.ptr, b.sb.buf + 3);
    b.sb.len = 40;
    EXPECT_NE(logged([&] { sockbuf_advance(&b.sb, 0); }).find("Sockbuf len too far"), std::string::npos);
    EXPECT_EQ(b.sb.len, 16);
    b.sb.len = -3;
    EXPECT_NE(logged([&] { sockbuf_advance(&b.sb, 0); }).find("Sockbuf len bad"), std::string::npos);
    EXPECT_EQ(b.sb.len, 0);
    EXPECT_EQ(b.sb.ptr, b.sb.buf);
}

TEST(Sockbuf, WriteRefusalsAndFlushFirst)
{
    buffer locked(150, QUEUE);
    // 100 held and 100 more exceed 150, and a locked buffer cannot flush to make room, so the
    // write is refused and len stays.
    locked.sb.len = 100;
    bytes hundred(100, 7);
    std::string log = logged([&] { EXPECT_EQ(sockbuf_write(&locked.sb, hundred.data(), 100), -1); });
    EXPECT_NE(log.find("No write to locked socket buffer (7,150,100,100)"), std::string::npos) << log;
    EXPECT_EQ(locked.sb.len, 100);

    buffer readonly(150, SOCKBUF_READABLE);
    EXPECT_NE(logged([&] { EXPECT_EQ(sockbuf_write(&readonly.sb, hundred.data(), 1), -1); })
                  .find("No write to non-writable socket buffer"),
              std::string::npos);

    // A stream buffer without room sends what it holds, then appends.
    memory_stream_type ms;
    buffer out(150, SOCKBUF_WRITABLE, 5);
    sockbuf_attach_memory(&out.sb, &ms);
    out.load(bytes(100, 1));
    // The 100 old bytes go out first, then the new ones are stored, which keeps the order of the
    // stream.
    EXPECT_EQ(sockbuf_write(&out.sb, hundred.data(), 100), 100);
    EXPECT_EQ(ms.output, std::string(100, '\1'));
    EXPECT_EQ(held(out.sb), hundred);

    // When the flush cannot make room nothing is written.
    ms.send_room = 10;
    EXPECT_EQ(sockbuf_write(&out.sb, hundred.data(), 100), 0);
    EXPECT_EQ(out.sb.len, 90);
}

TEST(Sockbuf, FlushKeepsWhatWasNotSent)
{
    memory_stream_type ms;
    buffer b(64, SOCKBUF_WRITABLE, 5);
    sockbuf_attach_memory(&b.sb, &ms);
    b.load(of("abcdef"));
    // The room is used up as bytes are sent, so the second flush finds none. Setting -1 lifts the
    // limit.
    ms.send_room = 4;
    EXPECT_EQ(sockbuf_flush(&b.sb), 4);
    EXPECT_EQ(ms.output, "abcd");
    EXPECT_EQ(held(b.sb), of("ef"));
    EXPECT_EQ(sockbuf_flush(&b.sb), 0); // would block: kept
    EXPECT_EQ(held(b.sb), of("ef"));
    ms.send_room = -1;
    EXPECT_EQ(sockbuf_flush(&b.sb), 2);
    EXPECT_EQ(ms.output, "abcdef");
    EXPECT_EQ(sockbuf_flush(&b.sb), 0);

    b.load(of("x"));
    ms.fail_errno = EPIPE;
    EXPECT_NE(logged([&] { EXPECT_EQ(sockbuf_flush(&b.sb), -1); }).find("Can't write on socket"), std::string::npos);

    buffer q(64, QUEUE);
    q.load(of("x"));
    EXPECT_NE(logged([&] { EXPECT_EQ(sockbuf_flush(&q.sb), -1); }).find("No flush on locked socket buffer (0x07)"),
              std::string::npos);
    buffer r(64, SOCKBUF_READABLE, 3);
    std::string log = logged([&] { EXPECT_EQ(sockbuf_flush(&r.sb), -1); });
    EXPECT_NE(log.find("No flush on non-writable socket buffer"), std::string::npos);
    // The format of the logged buffer state is fixed here: state in two digits and both addresses
    // as eight lower-case hex digits.
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\(state=01,buf=[0-9a-f]{8},ptr=[0-9a-f]{8},size=64,len=0,sock=3\))")))
        << log;
}

TEST(Sockbuf, DatagramFlushSendsAllOrDrops)
{
    memory_stream_type ms;
    buffer g(64, SOCKBUF_WRITABLE | SOCKBUF_DATAGRAM, 5);
    sockbuf_attach_memory(&g.sb, &ms);
    g.load(of("abcdef"));
    // Four of six bytes go out and the result is 4, but the tail is discarded. Sent later, it
    // would arrive as a separate datagram.
    ms.send_room = 4;
    EXPECT_NE(logged([&] { EXPECT_EQ(sockbuf_flush(&g.sb), 4); }).find("Can't write complete datagram (4,6)"),
              std::string::npos);
    EXPECT_EQ(g.sb.len, 0);
    g.load(of("gh"));
    EXPECT_EQ(sockbuf_flush(&g.sb), 0); // no room: the datagram is dropped
    EXPECT_EQ(g.sb.len, 0);
}

TEST(Sockbuf, ReadGivesTheTotalHeld)
{
    memory_stream_type ms;
    buffer b(16, STREAM, 5);
    sockbuf_attach_memory(&b.sb, &ms);
    b.load(of("ab"));
    b.sb.ptr = b.sb.buf + 1; // 'a' was consumed
    memory_stream_feed(&ms, "cde", 3);
    // The consumed 'a' is dropped, 'b' moves to the front and three bytes arrive: the result 4 is
    // the total held, not the 3 just read.
    EXPECT_EQ(sockbuf_read(&b.sb), 4);
    EXPECT_EQ(held(b.sb), of("bcde"));
    EXPECT_EQ(b.sb.ptr, b.sb.buf);
    EXPECT_EQ(sockbuf_read(&b.sb), 0); // nothing waiting
    ms.closed = true;
    // A closed peer and an idle one both give 0, so the result alone does not tell them apart.
    EXPECT_EQ(sockbuf_read(&b.sb), 0); // the peer closed
    EXPECT_EQ(b.sb.len, 4);

    buffer q(16, QUEUE);
    EXPECT_EQ(sockbuf_read(&q.sb), 0);
    buffer w(16, SOCKBUF_WRITABLE);
    EXPECT_NE(logged([&] { EXPECT_EQ(sockbuf_read(&w.sb), -1); }).find("No read from non-readable socket buffer (2)"),
              std::string::npos);
}

TEST(Sockbuf, FullReadBufferIsLoggedOnce)
{
    // The counter is shared beyond this test, so it is reset before counting.
    read_full_count = 0;
    memory_stream_type ms;
    buffer b(8, STREAM, 5);
    sockbuf_attach_memory(&b.sb, &ms);
    // Fills all 8 bytes with nothing consumed, so compacting cannot free room. Both reads fail and
    // are counted, but the second logs nothing.
    b.load(bytes(8, 1));
    memory_stream_feed(&ms, "z", 1);
    std::string first = logged([&] { EXPECT_EQ(sockbuf_read(&b.sb), -1); });
    std::string second = logged([&] { EXPECT_EQ(sockbuf_read(&b.sb), -1); });
    EXPECT_NE(first.find("Read socket buffer not big enough (8,8)"), std::string::npos);
    EXPECT_EQ(second, "");
    EXPECT_EQ(read_full_count, 2);
}

TEST(Sockbuf, CopyAppendsFromTheSourceStart)
{
    buffer src(16, QUEUE), dst(8, QUEUE);
    src.load(of("hello"));
    // Four bytes are copied from the start of the source block, "hell", although ptr stands at the
    // first 'l'. The source keeps its data.
    src.sb.ptr = src.sb.buf + 2;
    dst.load(of("ab"));
    EXPECT_EQ(sockbuf_copy(&dst.sb, &src.sb, 4), 4);
    EXPECT_EQ(held(dst.sb), of("abhell"));
    EXPECT_EQ(held(src.sb), of("hello"));
    // 6 held + 3 = 9 is over the destination's 8 bytes.
    EXPECT_NE(logged([&] { EXPECT_EQ(sockbuf_copy(&dst.sb, &src.sb, 3), -1); })
                  .find("Not enough room in destination copy socket buffer"),
              std::string::npos);
    // Emptied so that 6 bytes would fit, which leaves the source's 5 bytes as the reason for the
    // refusal.
    dst.sb.len = 0;
    EXPECT_NE(logged([&] { EXPECT_EQ(sockbuf_copy(&dst.sb, &src.sb, 6), -1); })
                  .find("Not enough data in source copy socket buffer"),
              std::string::npos);
    EXPECT_EQ(dst.sb.len, 0);
}

TEST(Sockbuf, InitAndCleanup)
{
    sockbuf_type sb{};
    EXPECT_EQ(sockbuf_init(&sb, 9, 32, STREAM), 0);
    EXPECT_EQ(sb.ptr, sb.buf);
    EXPECT_EQ(sb.size, 32);
    EXPECT_EQ(sb.len, 0);
    EXPECT_EQ(sockbuf_cleanup(&sb), 0);
    EXPECT_EQ(sb.buf, nullptr);
    EXPECT_EQ(sb.ptr, nullptr);
    EXPECT_EQ(sb.size, 0);
    EXPECT_EQ(sb.state, 0);
    // Cleanup clears the block, size and state but keeps the descriptor number.
    EXPECT_EQ(sb.sock, 9);

    // A buffer without a block refuses everything and touches no memory.
    EXPECT_EQ(sockbuf_init(&sb, -1, 0, QUEUE), -1);
    EXPECT_EQ(sb.buf, nullptr);
    EXPECT_EQ(packet_encode(&sb, "%c", 1), -1);
    uint8_t c;
    EXPECT_EQ(packet_decode(&sb, "%c", &c), 0);
    EXPECT_EQ(sockbuf_advance(&sb, 3), 0);
    sockbuf_cleanup(&sb);
}

TEST(Colors, LettersAndNumbers)
{
    // The position in this string is the colour's index, 0 to 25; 'h' stands apart at 31.
    const char *letters = "dwsorgbuDWvyRGBUmpfcaenizL";
    for (int i = 0; i < 26; i++) {
        EXPECT_EQ(color_index_to_letter(i), letters[i]) << i;
        EXPECT_EQ(color_letter_to_index(letters[i]), i) << letters[i];
    }
    EXPECT_EQ(color_letter_to_index('h'), 31);
    EXPECT_EQ(color_index_to_letter(31), 'h');
    // An unknown index falls back to 'w', the letter of index 1, so it does not convert back to
    // itself. An unknown letter gives -1 instead, which the caller can detect.
    for (int bad : {26, 30, 32, -1, 255})
        EXPECT_EQ(color_index_to_letter(bad), 'w') << bad;
    for (char bad : {'x', 'A', '\0', '1'})
        EXPECT_EQ(color_letter_to_index(bad), -1) << (int)bad;
}

TEST(JoinPath, Cases)
{
    struct join_case {
        const char *dir, *file, *expect;
    };
    // A file beginning with '/' or '~' replaces the directory, and an empty directory adds no
    // slash.
    const join_case cases[] = {
        {"lib/text", "news.txt", "lib/text/news.txt"},
        {"lib/text", "/etc/x", "/etc/x"},
        {"lib/text", "~/x", "~/x"},
        {"", "news.txt", "news.txt"},
    };
    for (const join_case &c : cases) {
        char out[64];
        EXPECT_EQ(join_path(out, sizeof out, c.dir, c.file), 0);
        EXPECT_STREQ(out, c.expect);
    }
    // Eight bytes hold seven characters and the NUL, so the joined path is cut to "lib/tex" and
    // still terminated.
    char small[8];
    join_path(small, sizeof small, "lib/text", "news.txt");
    EXPECT_STREQ(small, "lib/tex");
}

TEST(Version, Texts)
{
    // Has to run before the texts are compared, since it builds them.
    build_version_strings();
    EXPECT_STREQ(short_version_text, "Quorvex 4.4.0-development");
    EXPECT_TRUE(std::regex_match(version_text,
                                 std::regex(R"(Quorvex 4\.4\.0-development \(Compiled [A-Z][a-z]{2} [ 0-9]\d \d{4} \d\d:\d\d:\d\d\))")))
        << version_text;
    EXPECT_EQ(PROTOCOL_VERSION, 17411);
}

} // namespace
