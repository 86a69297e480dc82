/*
 * Checks the byte chain of the save files: a stored byte is the plain byte XORed with the stored
 * byte before it, the first one with a start byte. Two sums run along, over the plain and over the
 * stored bytes, and reader and writer must reach the same totals. Their state lives in the globals
 * save_writer and save_reader, so it has to be set up before the first byte of a stream passes.
 * The two helpers do this with a chosen start byte and no header, while the round trip goes
 * through the real four-byte header.
 */
#include "core/rand.h"
#include "data/save_chain.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Writes through the chain into memory, starting from a given chain byte.
std::vector<uint8_t> write_bytes(uint8_t start, const std::function<void()> &body)
{
    char *buf = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&buf, &size);
    save_writer.stream = f;
    save_writer.chain = start;
    save_writer.plain_sum = 0;
    save_writer.stored_sum = 0;
    body();
    // open_memstream settles buf and size only on a flush or close, so the close must come before
    // the copy.
    std::fclose(f);
    std::vector<uint8_t> out(buf, buf + size);
    free(buf);
    return out;
}

FILE *reader_over(const std::vector<uint8_t> &bytes, uint8_t start)
{
    // The stream reads straight from the vector's memory, so bytes must outlive it. The caller
    // closes the stream.
    FILE *f = fmemopen((void *)bytes.data(), bytes.size(), "rb");
    start_save_reader_after_header(f, start);
    return f;
}

TEST(SaveChain, WorkedExample)
{
    auto out = write_bytes(0x10, [] { write_save_string("AB"); });
    // 0x10 ^ 0x41 = 0x51, 0x51 ^ 0x42 = 0x13, and the closing zero repeats 0x13. The plain sum is
    // 0x41 + 0x42, the stored one 0x51 + 0x13 + 0x13.
    EXPECT_EQ(out, (std::vector<uint8_t>{0x51, 0x13, 0x13}));
    EXPECT_EQ(save_writer.plain_sum, 0x83u);
    EXPECT_EQ(save_writer.stored_sum, 0x77u);
}

TEST(SaveChain, EmptyStringAndU16)
{
    auto out = write_bytes(0x5A, [] {
        write_save_byte(0x07);
        write_save_string("");
    });
    EXPECT_EQ(out, (std::vector<uint8_t>{0x5D, 0x5D}));
    EXPECT_EQ(save_writer.plain_sum, 7u);
    uint8_t c = 0xC3;
    out = write_bytes(c, [] { write_save_u16(0x1234); });
    // Low byte first: 0xC3 ^ 0x34 = 0xF7, then 0xF7 ^ 0x12 = 0xE5.
    EXPECT_EQ(out, (std::vector<uint8_t>{(uint8_t)(c ^ 0x34), (uint8_t)(c ^ 0x34 ^ 0x12)}));
}

TEST(SaveChain, HeaderAndRoundTrip)
{
    char *buf = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&buf, &size);
    Rand_quick = 1;
    Rand_value = 77;
    start_save_writer(f);
    write_save_byte(200);
    write_save_s16(-2);
    write_save_u16(65535);
    write_save_s32(-123456789);
    write_save_u32(0xDEADBEEF);
    write_save_string("a longer text of twenty");
    write_save_string("");
    write_save_byte(9);
    std::fclose(f);
    std::vector<uint8_t> bytes(buf, buf + size);
    free(buf);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[1], 3);
    EXPECT_EQ(bytes[2], 0);

    FILE *r = fmemopen(bytes.data(), bytes.size(), "rb");
    savefile_header_type h;
    ASSERT_TRUE(start_save_reader(r, &h));
    EXPECT_EQ(h.chain_start, bytes[3]);
    uint8_t b;
    int16_t s16;
    uint16_t u16;
    int32_t s32;
    uint32_t u32;
    char text[16], empty[8];
    // The reads must follow the order and widths of the writes, as the values carry no type marks.
    read_save_byte(&b);
    read_save_s16(&s16);
    read_save_u16(&u16);
    read_save_s32(&s32);
    read_save_u32(&u32);
    read_save_string(text, sizeof text);
    read_save_string(empty, sizeof empty);
    EXPECT_EQ(b, 200);
    EXPECT_EQ(s16, -2);
    EXPECT_EQ(u16, 65535);
    EXPECT_EQ(s32, -123456789);
    EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_STREQ(text, "a longer text o"); // cut to n - 1, the rest consumed
    EXPECT_STREQ(empty, "");
    // Reads 9 only if both strings were consumed through their closing zeros.
    read_save_byte(&b);
    EXPECT_EQ(b, 9);
    EXPECT_FALSE(save_reader.at_end);
    EXPECT_EQ(save_reader.plain_sum, save_writer.plain_sum);
    EXPECT_EQ(save_reader.stored_sum, save_writer.stored_sum);
    std::fclose(r);
}

TEST(SaveChain, ReadingPastTheEndIsReported)
{
    std::vector<uint8_t> bytes = write_bytes(0x22, [] { write_save_byte(1); });
    FILE *r = reader_over(bytes, 0x22);
    uint8_t b;
    read_save_byte(&b);
    EXPECT_EQ(b, 1);
    // Taking the last byte doesn't set at_end; only a read beyond it does.
    EXPECT_FALSE(save_reader.at_end);
    uint32_t v;
    read_save_u32(&v);
    EXPECT_TRUE(save_reader.at_end);
    char text[64];
    read_save_string(text, sizeof text); // ends after at most two bytes
    EXPECT_TRUE(save_reader.at_end);
    std::fclose(r);

    // Two bytes are too few for the four-byte header.
    FILE *empty = fmemopen((void *)"ab", 2, "rb");
    savefile_header_type h;
    EXPECT_FALSE(start_save_reader(empty, &h));
    std::fclose(empty);
}

TEST(SaveChain, DifferentStartsDifferInEveryByte)
{
    auto a = write_bytes(1, [] { write_save_string("same contents"); });
    auto b = write_bytes(2, [] { write_save_string("same contents"); });
    ASSERT_EQ(a.size(), b.size());
    // With equal text the start bytes' difference carries through the chain: a[i] ^ b[i] is 1 ^ 2
    // = 3 at every position.
    for (size_t i = 0; i < a.size(); i++)
        EXPECT_NE(a[i], b[i]) << i;
}

} // namespace
