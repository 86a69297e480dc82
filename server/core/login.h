// The login handshake: the contact packet takes a connection slot, the verify
// packet proves the same client continues and brings the account password,
// the setup data goes out, the login packet opens the account and chooses a
// character, and the play packet brings the character into the world.
#pragma once

#include <cstdint>

// Status codes of the contact reply, in the order they are tested.
constexpr uint8_t CONTACT_SUCCESS = 0;
constexpr uint8_t CONTACT_E_VERSION_OLD = 1;
constexpr uint8_t CONTACT_E_GAME_FULL = 2;
constexpr uint8_t CONTACT_E_SOCKET = 9;
constexpr uint8_t CONTACT_E_INVAL = 10;
constexpr uint8_t CONTACT_E_NOT_LISTED = 11;
constexpr uint8_t CONTACT_E_BANNED = 12;
constexpr uint8_t CONTACT_E_VERSION_NEW = 13;
// check_login_names: another client plays this character.
constexpr int CHECK_NAME_IN_USE = 8;

// Sockets accepted on the game port that have not yet sent an accepted
// contact packet: at most this many at once, each for at most this many
// seconds, so silent sockets cannot use up the descriptors.
constexpr int MAX_PENDING_CONTACTS = 1024;
extern int max_pending_contacts;   // at most MAX_PENDING_CONTACTS
constexpr int32_t CONTACT_TIMEOUT = 30;

// Input handler of the game listener (data 0) and of every accepted socket
// that has not yet become a connection.
void contact_request(int fd, int32_t data);
// Keeps one descriptor in reserve, so that a client can still be accepted and
// closed when the process has run out of descriptors.
void reserve_spare_descriptor();
// Closes the accepted sockets whose contact time is up; called once per tick.
void check_pending_contacts();
// How many accepted sockets wait for their contact packet.
int pending_contact_count();
// Forgets a socket that was accepted on the game port (it closed or became a
// connection).
void forget_pending_contact(int fd);
// Closes every waiting socket (tests and shutdown).
void close_pending_contacts();

// The verify step of CS_VERIFY, on input.
void receive_verify(int32_t ind);
// Queues the next piece of the setup data; -1 when the connection was
// destroyed, else 0.
int32_t send_setup_data(int32_t ind);
// The input of CS_LOGIN, also the playing handler of packet 3.
int32_t receive_play(int32_t ind);
// Packet 12: the account step (an empty name) or the character choice.
int32_t receive_login(int32_t ind);
// 0, 10 (a bad name, user name or host) or 8 (the character is played by
// another client). With take_over, a client of the same user at the same
// address takes over its own character.
int check_login_names(const char *name, const char *real_name, const char *host,
                      const char *addr, bool take_over);
// Whether a character name holds only characters that are safe in logs, file
// names and scripts: printable ASCII without '"', '\\' and '/'.
bool is_safe_character_name(const char *name);
