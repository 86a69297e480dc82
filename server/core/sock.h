// The socket library: a thin layer over the platform's IPv4 stream sockets.
// It keeps no per-socket state; what it records is process-wide and valid
// only until the next call: the code of the last failure (socket_error) and
// the address of the last peer seen (last_peer_address).
//
// Descriptors and results are int32_t; -1 means failure unless said otherwise.
// Every socket the library opens or accepts carries close-on-exec, so a program
// the server starts never inherits the game port.
//
// Host arguments are a dotted IPv4 address (used as it is, no lookup) or a name
// that is looked up. A name lookup never holds the caller for more than
// socket_lookup_timeout_ms: it runs on a short-lived helper thread (with every
// signal blocked, so the scheduler's timer signal keeps coming to the main
// thread), and a lookup that takes longer counts as failed. At most
// MAX_PENDING_LOOKUPS slow lookups may be left running; beyond that a lookup
// fails at once instead of starting another thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>

// Codes of socket_error: the step that failed.
constexpr int32_t SOCKET_ERROR_CREATE = 0;
constexpr int32_t SOCKET_ERROR_BIND = 1;
constexpr int32_t SOCKET_ERROR_LISTEN = 2;
constexpr int32_t SOCKET_ERROR_LOOKUP = 3;
constexpr int32_t SOCKET_ERROR_CONNECT = 5;
constexpr int32_t SOCKET_ERROR_SHUTDOWN = 6;
constexpr int32_t SOCKET_ERROR_CLOSE = 7;
constexpr int32_t SOCKET_ERROR_WRONG_PEER = 8;
constexpr int32_t SOCKET_ERROR_RETRIES = 9;
constexpr int32_t SOCKET_ERROR_RECEIVE = 10;

constexpr int MAX_PENDING_LOOKUPS = 4;

// Code of the last failure; operations that succeed leave it alone.
extern int32_t socket_error;
// Address and port of the last peer seen (accept, receive_datagram, the peer
// queries); reply_to_peer sends to it.
extern struct sockaddr_in last_peer_address;
// Seconds of every wait (and the bound on an outgoing connect).
extern int32_t socket_timeout_seconds;
extern int32_t socket_timeout_microseconds;
// Bound on one host name lookup, forward or reverse.
extern int32_t socket_lookup_timeout_ms;
// What set_socket_linger applies: lingering on close for up to 300 seconds.
extern struct linger linger_setting;

// TCP listener on every local address at the port (0: a free port), backlog 5.
// Failure closes the socket and sets the code 0, 1 or 2.
int32_t open_listen_socket(int32_t port);
// The local port (host order), 0 when it cannot be had.
int32_t socket_port(int32_t fd);
// A connected TCP descriptor (blocking). Lookup failure: code 3; socket: 0;
// connect refused, unreachable or not done within socket_timeout_seconds: 5.
int32_t connect_tcp(const char *host, int32_t port);
// Accepts one connection; the peer's address goes to last_peer_address.
int32_t accept_socket(int32_t fd);

int32_t set_socket_linger(int32_t fd);
int32_t set_receive_buffer(int32_t fd, int32_t bytes);
int32_t set_send_buffer(int32_t fd, int32_t bytes);
int32_t set_no_delay(int32_t fd, int32_t flag);
// 1 non-blocking, 0 blocking; 0 done or -1 with a line naming the call site
// (line: filled in by the compiler with the caller's line).
int32_t set_non_blocking(int32_t fd, int32_t flag, int line = __builtin_LINE());
// 1 sets close-on-exec, 0 clears it; 0 done or -1.
int32_t set_close_on_exec(int32_t fd, int32_t flag);
// Moves the socket's pending error into errno (clearing it on the socket);
// 0, or -1 when the query fails.
int32_t take_socket_error(int32_t fd);

// recvfrom with the sender recorded in last_peer_address (cleared first).
int32_t receive_datagram(int32_t fd, void *block, int32_t capacity);
// sendto last_peer_address.
int32_t reply_to_peer(int32_t fd, const void *bytes, int32_t count);
// recv and send. A send to a peer that has gone fails with EPIPE instead of
// raising SIGPIPE.
int32_t socket_receive(int32_t fd, void *block, int32_t capacity);
int32_t socket_send(int32_t fd, const void *bytes, int32_t count);

// The peer queries record the peer in last_peer_address; when the descriptor
// has no peer they report whatever last_peer_address held before.
// The dotted address, in a static text valid until the next call.
const char *peer_address_text(int32_t fd);
// The peer's host name by reverse lookup, else its dotted address; a static
// text valid until the next call.
const char *peer_host_name(int32_t fd);
// The peer's port (host order).
int32_t peer_port(int32_t fd);
int32_t close_socket(int32_t fd);

// The machine's full host name: QUORVEX_HOST when set, else the looked-up name,
// completed from the resolver's "domain" line when no lookup gives a dotted name.
void local_host_name(char *out, size_t capacity);
// Appends "." and the domain of the first "domain <name>" line of the resolver
// file at path to out (within capacity). True when a domain was appended.
bool append_resolver_domain(char *out, size_t capacity, const char *path);
// Resolves a dotted address directly, a name through a bounded lookup; false
// when the name cannot be resolved in time.
bool resolve_host_address(const char *host, struct in_addr *out);
