// File transfer inside the game protocol against the real server: an
// administrator uploads a file into the library tree and asks for its
// checksum; an ordinary player is refused both, and nothing is written.
#include "core/protocol.h"
#include "e2e/road_client.h"
#include "player/account.h"
#include "support/game_server_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

std::string file_packet(uint8_t subtype, uint16_t id)
{
    packet_builder b;
    b.u8(PKT_FILE).u8(subtype).u16(id);
    return b.bytes;
}

std::string named(uint8_t subtype, uint16_t id, const std::string &name)
{
    packet_builder b;
    b.u8(PKT_FILE).u8(subtype).u16(id).text(name);
    return b.bytes;
}

std::string chunk(uint16_t id, const std::string &bytes)
{
    packet_builder b;
    b.u8(PKT_FILE).u8(FILE_XFER_DATA).u16(id).u16((uint16_t)bytes.size());
    return b.bytes + bytes;
}

std::string answer(uint8_t subtype, uint16_t id)
{
    return std::string{(char)PKT_FILE, (char)subtype, (char)(id >> 8), (char)(id & 0xff)};
}

// The library checksum as clients compute it: a is 1 plus the bytes, b twice
// the last a, both modulo 65521; b times 65536 plus a.
uint32_t library_checksum(const std::string &bytes)
{
    uint32_t a = 1, b = 0;
    for (unsigned char ch : bytes) {
        a = (a + ch) % 65521;
        b = (2 * a) % 65521;
    }
    return b << 16 | a;
}

struct uploader {
    proto_client c;
    std::string seen;
    bool shows(const std::string &bytes)
    {
        return read_until(
            c, &seen, [&](const std::string &s) { return s.find(bytes) != std::string::npos; },
            15000);
    }
};

TEST(FileUpload, AdministratorUploadsAndChecksOthersAreRefused)
{
    game_server_process s;
    ASSERT_TRUE(s.start()) << s.log();
    ASSERT_TRUE(prepare_account(s.dir.path, "Ada", ACC_ADMIN));
    ASSERT_TRUE(prepare_account(s.dir.path, "Pip", 0));
    uint8_t choice;

    // An ordinary player may neither upload nor ask for a checksum.
    uploader pip;
    ASSERT_TRUE(enter_game_as(pip.c, s.game_port, "pip", "Pip", "Pip", &choice)) << s.log();
    ASSERT_TRUE(pip.c.send(named(FILE_XFER_OPEN, 0x5a01, "scpt/upload_probe.lua")));
    EXPECT_TRUE(pip.shows("File transfer refused")) << s.log();
    EXPECT_TRUE(pip.shows(answer(FILE_XFER_ERROR, 0x5a01)));
    ASSERT_TRUE(pip.c.send(chunk(0x5a01, "print('no')\n") + file_packet(FILE_XFER_END, 0x5a01)));
    ASSERT_TRUE(pip.c.send(named(FILE_XFER_CHECK, 0x5a02, "scpt/init.lua")));
    EXPECT_TRUE(pip.shows("File check refused"));
    EXPECT_TRUE(pip.shows(answer(FILE_XFER_ERROR, 0x5a02)));
    struct stat st;
    EXPECT_NE(stat(s.dir.file("lib/scpt/upload_probe.lua").c_str(), &st), 0);
    EXPECT_NE(stat(s.dir.file("lib/scpt/upload_probe.lua.new").c_str(), &st), 0);

    // An administrator's upload arrives in two chunks and replaces nothing
    // until it ends.
    uploader ada;
    ASSERT_TRUE(enter_game_as(ada.c, s.game_port, "ada", "Ada", "Ada", &choice)) << s.log();
    const std::string first(256, 'q'), second = "-- the end\n";
    ASSERT_TRUE(ada.c.send(named(FILE_XFER_OPEN, 0x5b01, "scpt/upload_probe.lua")));
    ASSERT_TRUE(ada.shows(answer(FILE_XFER_ACK, 0x5b01))) << s.log();
    ada.seen.clear();
    ASSERT_TRUE(ada.c.send(chunk(0x5b01, first)));
    ASSERT_TRUE(ada.shows(answer(FILE_XFER_ACK, 0x5b01))) << s.log();
    ada.seen.clear();
    ASSERT_TRUE(ada.c.send(chunk(0x5b01, second)));
    ASSERT_TRUE(ada.shows(answer(FILE_XFER_ACK, 0x5b01))) << s.log();
    EXPECT_NE(stat(s.dir.file("lib/scpt/upload_probe.lua").c_str(), &st), 0)
        << "the file appears only when the upload ends";
    ada.seen.clear();
    ASSERT_TRUE(ada.c.send(file_packet(FILE_XFER_END, 0x5b01)));
    EXPECT_TRUE(ada.shows("File transfer successful.")) << s.log();
    EXPECT_TRUE(ada.shows(answer(FILE_XFER_ACK, 0x5b01)));
    EXPECT_EQ(read_file(s.dir.file("lib/scpt/upload_probe.lua")), first + second);
    EXPECT_NE(stat(s.dir.file("lib/scpt/upload_probe.lua.new").c_str(), &st), 0);

    // Its checksum comes back; a name outside the tree is refused.
    uint32_t sum = library_checksum(first + second);
    std::string sum_packet = answer(FILE_XFER_SUM, 0x5b02) +
                             std::string{(char)(sum >> 24), (char)(sum >> 16), (char)(sum >> 8),
                                         (char)sum};
    ASSERT_TRUE(ada.c.send(named(FILE_XFER_CHECK, 0x5b02, "scpt/upload_probe.lua")));
    EXPECT_TRUE(ada.shows(sum_packet)) << s.log();
    ASSERT_TRUE(ada.c.send(named(FILE_XFER_OPEN, 0x5b03, "../escape.txt")));
    EXPECT_TRUE(ada.shows(answer(FILE_XFER_ERROR, 0x5b03))) << s.log();
    EXPECT_NE(stat(s.dir.file("escape.txt").c_str(), &st), 0);
    EXPECT_NE(stat(s.dir.file("escape.txt.new").c_str(), &st), 0);
}

} // namespace
