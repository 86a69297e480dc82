// The game protocol's client side, for tests and benchmarks: connects to the
// game port, builds the login packets (big-endian integers, NUL-terminated
// texts of at most 80 bytes) and reads the server's replies with time-outs.
// Every read waits at most timeout_ms for its bytes and fails instead of
// hanging.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the packets of a playing character as a client written from the
// server's layout table alone would (core/protocol.h), plus the one-byte end
// of frame, the quit packet, the login's typed packets (2, 6, 12, 162) and
// the file transfer (14, by subtype): the length of the packet that begins
// at `at`, 0 when the bytes
// end inside it, -1 when they cannot be that packet (why, when not null, says
// what is wrong).
long server_packet_length(const std::string &s, size_t at, std::string *why = nullptr);

// Appends packet fields in the server's coding.
struct packet_builder {
    std::string bytes;
    packet_builder &u8(int v);
    packet_builder &u16(int v);
    packet_builder &u32(uint32_t v);
    packet_builder &text(const std::string &s);   // cut to 79 bytes, NUL added
    packet_builder &raw(const std::string &s);
};

constexpr uint16_t CLIENT_PROTOCOL_VERSION = 0x4403;

std::string contact_packet(const std::string &user, const std::string &nick,
                           const std::string &host, int version = CLIENT_PROTOCOL_VERSION,
                           int request = 0);
std::string verify_packet(const std::string &user, const std::string &nick,
                          const std::string &pass);
std::string login_packet(const std::string &name);
// The 5,233-byte play packet with neutral settings; stats, when given, are
// the six values of the point buy (else 0 to 5, which the buy raises to 8).
std::string play_packet(int sex = 0, int race = 0, int pclass = 0, const int *stats = nullptr);

struct contact_reply_type {
    uint8_t request = 0;
    uint8_t status = 0;
    int32_t number = 0;
    int32_t one = 0;
    std::string bytes;   // the ten bytes as they came
};

struct setup_race_type {
    int adj[6];
    std::string title;
    uint32_t choice;
};
struct setup_class_type {
    int adj[6];
    std::string title;
};
struct setup_data_type {
    int32_t news_size = 0;
    int16_t fps = 0;
    int race_count = 0, class_count = 0;
    int32_t total = 0;
    std::vector<setup_race_type> races;
    std::vector<setup_class_type> classes;
    std::string news;
    size_t bytes_read = 0;   // the whole setup data as counted on the wire
};

struct character_entry_type {
    std::string colour, name;
    int level, race, pclass;
};

// The longest a test waits for a reply or a sign the server must send: a
// sanitizer build under a full parallel run on a busy machine can take
// seconds per reply. A wait for something that must come ends as soon as it
// comes, so only a failing test waits this long.
constexpr int REPLY_WAIT_MS = 30000;

struct proto_client {
    int fd = -1;
    std::string pending;      // bytes received and not yet taken
    int timeout_ms = REPLY_WAIT_MS;

    proto_client() = default;
    ~proto_client();
    proto_client(const proto_client &) = delete;
    proto_client &operator=(const proto_client &) = delete;

    bool connect_to(int port);
    void close_socket();
    bool send(const std::string &bytes);

    // Exactly n bytes, or false at the time-out or the end of the stream.
    bool take(size_t n, std::string *out);
    // One NUL-terminated text.
    bool take_text(std::string *out);
    bool take_u8(uint8_t *v);
    bool take_u16(uint16_t *v);
    bool take_u32(uint32_t *v);
    // Everything until the server closes the connection; false at the time-out.
    bool take_until_closed(std::string *out);
    // The reason of the quit packet (4, text, 11) at the end of what is left
    // before the server closes; false when none came.
    bool take_quit(std::string *reason);

    bool read_contact_reply(contact_reply_type *r);
    // The verify reply; with success (122) also the magic packet.
    bool read_verify_reply(uint8_t *result, uint32_t *magic);
    bool read_setup(setup_data_type *s);
    // The account reply and the list of characters.
    bool read_account(int *not_admin, std::vector<character_entry_type> *chars);
    bool read_choice(uint8_t *choice);

    // Contact, verify and setup; true when the connection reached the login
    // state.
    bool handshake(const std::string &user, const std::string &nick, const std::string &pass,
                   const std::string &host = "testhost");
    // handshake plus the account step.
    bool open_account(const std::string &user, const std::string &nick, const std::string &pass,
                      const std::string &host = "testhost");

  private:
    bool fill(size_t want);
};
