#include "core/file_transfer.h"

#include "core/connection.h"
#include "core/dispatch.h"
#include "core/log.h"
#include "core/message.h"
#include "core/protocol.h"
#include "core/server_packets.h"
#include "core/sockbuf.h"
#include "data/paths.h"
#include "player/player.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Transfer flags.
constexpr uint16_t XFER_READY = 1;      // the client wants the next chunk
constexpr uint16_t XFER_SENDING = 2;
constexpr uint16_t XFER_STARTED = 4;    // set with XFER_SENDING when a send starts
constexpr uint16_t XFER_AT_END = 8;     // the end of the file was reached
constexpr uint16_t XFER_CHECKING = 16;  // the client's checksum is awaited

struct file_transfer_type {
    file_transfer_type *next;
    uint16_t id;
    int32_t connection;
    char name[FILE_NAME_MAX + 1];
    int fd;          // the file being sent, or the upload's "<name>.new"
    int dir_fd;      // an upload: the directory it goes into
    std::string leaf;  // an upload: the last component of the name
    uint16_t flags;
    uint8_t chunk[FILE_CHUNK_SIZE];
};

file_transfer_type *transfers = nullptr;
uint16_t last_transfer_id = 0;

uint16_t next_transfer_id()
{
    if (++last_transfer_id == 0)
        last_transfer_id = 1;
    return last_transfer_id;
}

file_transfer_type *find_transfer(uint16_t id, int32_t ind)
{
    if (!id)
        return nullptr;
    for (file_transfer_type *t = transfers; t; t = t->next)
        if (t->id == id && t->connection == ind)
            return t;
    return nullptr;
}

// Unlinks and frees the transfer; an unfinished upload leaves no file.
void drop_transfer(file_transfer_type *t)
{
    for (file_transfer_type **at = &transfers; *at; at = &(*at)->next)
        if (*at == t) {
            *at = t->next;
            break;
        }
    if (t->fd >= 0)
        close(t->fd);
    if (t->dir_fd >= 0) {
        unlinkat(t->dir_fd, (t->leaf + ".new").c_str(), 0);
        close(t->dir_fd);
    }
    delete t;
}

// Opens the directory holding the name's last component, walking the
// components without following links; the last component into *leaf. -1
// when a component is missing or a link.
int open_parent_dir(const char *name, std::string *leaf)
{
    int dir = open(lib_dir ? lib_dir : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string rest(name);
    size_t slash;
    while (dir >= 0 && (slash = rest.find('/')) != std::string::npos) {
        int sub = openat(dir, rest.substr(0, slash).c_str(),
                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(dir);
        dir = sub;
        rest.erase(0, slash + 1);
    }
    *leaf = rest;
    return dir;
}

// Opens the library file for reading, never through a link; -1 on failure.
int open_library_file(const char *name)
{
    if (!file_transfer_name_ok(name))
        return -1;
    std::string leaf;
    int dir = open_parent_dir(name, &leaf);
    if (dir < 0)
        return -1;
    int fd = openat(dir, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    close(dir);
    return fd;
}

sockbuf_type *queue_of(int32_t ind)
{
    if (!connections || ind < 0 || ind >= max_connections || connections[ind].state == CS_FREE)
        return nullptr;
    return &connections[ind].reliable_queue;
}

void send_answer(int32_t ind, uint8_t subtype, uint16_t id)
{
    if (sockbuf_type *q = queue_of(ind))
        packet_encode(q, "%c%c%hd", PKT_FILE, subtype, (int16_t)id);
}

void send_file_named(int32_t ind, uint8_t subtype, uint16_t id, const char *name)
{
    if (sockbuf_type *q = queue_of(ind))
        packet_encode(q, "%c%c%hd%s", PKT_FILE, subtype, (int16_t)id, name);
}

// Asks the client for the checksum of its copy of the file.
void send_file_check(int32_t ind, uint16_t id, const char *name)
{
    send_file_named(ind, FILE_XFER_CHECK, id, name);
}

// Tells the client that the file's chunks follow.
void send_file_open(int32_t ind, uint16_t id, const char *name)
{
    send_file_named(ind, FILE_XFER_OPEN, id, name);
}

void send_file_end(int32_t ind, uint16_t id)
{
    send_answer(ind, FILE_XFER_END, id);
}

// One chunk: its header and its raw bytes go into the queue together or not
// at all, since a header without its bytes would make the client read the
// packets behind it as file data. False when it could not be queued.
bool send_file_data(int32_t ind, uint16_t id, const uint8_t *bytes, int16_t len)
{
    sockbuf_type *q = queue_of(ind);
    if (!q)
        return false;
    int32_t before = q->len;
    if (len < 0 || packet_encode(q, "%c%c%hd%hd", PKT_FILE, FILE_XFER_DATA, (int16_t)id, len) <= 0 ||
        sockbuf_write(q, (const char *)bytes, len) != len) {
        q->len = before;
        std::printf("failed sending file data\n");
        return false;
    }
    return true;
}

void refuse(receipt_type *r, uint16_t id)
{
    send_answer(r->ind, FILE_XFER_ERROR, id);
}

// Unread bytes of the connection's read buffer.
int32_t unread_bytes(int32_t ind)
{
    sockbuf_type *rb = &connections[ind].read_buf;
    return rb->buf && rb->ptr ? (int32_t)(rb->buf + rb->len - rb->ptr) : 0;
}

// An upload: "<name>.new" in its directory, made for writing only.
int32_t start_upload(receipt_type *r, uint16_t id, const char *name)
{
    msg_print(r->Ind, "\xffgAttempting file transfer");
    if (!file_transfer_name_ok(name) || find_transfer(id, r->ind) || !id) {
        server_log("File upload of connection %d refused: bad name or id\n", (int)r->ind);
        refuse(r, id);
        return HANDLER_CONSUMED;
    }
    auto *t = new file_transfer_type{};
    t->fd = -1;
    t->dir_fd = open_parent_dir(name, &t->leaf);
    if (t->dir_fd >= 0)
        t->fd = openat(t->dir_fd, (t->leaf + ".new").c_str(),
                       O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (t->fd < 0) {
        if (t->dir_fd >= 0)
            close(t->dir_fd);
        delete t;
        refuse(r, id);
        return HANDLER_CONSUMED;
    }
    t->id = id;
    t->connection = r->ind;
    std::snprintf(t->name, sizeof t->name, "%.*s", (int)sizeof t->name - 1, name);
    t->next = transfers;
    transfers = t;
    send_answer(r->ind, FILE_XFER_ACK, id);
    return HANDLER_CONSUMED;
}

bool write_all(int fd, const uint8_t *bytes, size_t n)
{
    while (n) {
        ssize_t w = write(fd, bytes, n);
        if (w <= 0)
            return false;
        bytes += w;
        n -= (size_t)w;
    }
    return true;
}

// The end of an upload: synced, then renamed over the old file.
int32_t finish_upload(receipt_type *r, file_transfer_type *t)
{
    bool ok = fsync(t->fd) == 0;
    ok = close(t->fd) == 0 && ok;
    t->fd = -1;
    std::string temp = t->leaf + ".new";
    ok = ok && renameat(t->dir_fd, temp.c_str(), t->dir_fd, t->leaf.c_str()) == 0;
    if (ok)
        fsync(t->dir_fd);
    uint16_t id = t->id;
    drop_transfer(t);
    msg_print_formatted(r->Ind, "\xffoFile transfer %s.", ok ? "successful" : "failed");
    send_answer(r->ind, ok ? FILE_XFER_ACK : FILE_XFER_ERROR, id);
    return HANDLER_CONSUMED;
}

} // namespace

bool file_transfer_name_ok(const char *name)
{
    if (!name || !name[0])
        return false;
    size_t len = std::strlen(name);
    if (len > FILE_NAME_MAX)
        return false;
    size_t start = 0;
    for (size_t i = 0; i <= len; i++) {
        char ch = name[i];
        if (ch == '/' || ch == '\0') {
            size_t n = i - start;
            if (n == 0)
                return false;   // leading, trailing or doubled '/'
            if ((n == 1 && name[start] == '.') ||
                (n == 2 && name[start] == '.' && name[start + 1] == '.'))
                return false;
            start = i + 1;
            continue;
        }
        bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                     (ch >= '0' && ch <= '9') || ch == '_' || ch == '.' || ch == '-';
        if (!plain)
            return false;
    }
    return true;
}

bool file_checksum(const char *name, uint32_t *sum)
{
    int fd = open_library_file(name);
    if (fd < 0)
        return false;
    uint32_t a = 1, b = 0;
    uint8_t block[4096];
    ssize_t got;
    bool ok = true;
    while ((got = read(fd, block, sizeof block)) != 0) {
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        for (ssize_t i = 0; i < got; i++) {
            a = (a + block[i]) % 65521;
            b = (2 * a) % 65521;
        }
    }
    close(fd);
    if (ok && sum)
        *sum = b * 65536 + a;
    return ok;
}

bool request_file_checksum(int32_t ind, const char *name)
{
    if (!file_transfer_name_ok(name) || !queue_of(ind))
        return false;
    auto *t = new file_transfer_type{};
    t->fd = -1;
    t->dir_fd = -1;
    t->id = next_transfer_id();
    t->connection = ind;
    std::snprintf(t->name, sizeof t->name, "%s", name);
    t->flags = XFER_CHECKING;
    t->next = transfers;
    transfers = t;
    send_file_check(ind, t->id, t->name);
    return true;
}

int32_t receive_file_transfer(receipt_type *r)
{
    sockbuf_type *rb = &connections[r->ind].read_buf;
    // Type, subtype and id must be there before anything is taken.
    if (unread_bytes(r->ind) < 4)
        return HANDLER_WAIT;
    uint8_t subtype = rb->ptr[1];
    uint16_t id = (uint16_t)(rb->ptr[2] << 8 | rb->ptr[3]);
    uint8_t ch, sub;
    int16_t id16;

    switch (subtype) {
    case FILE_XFER_SUM: {
        uint32_t theirs;
        DECODE(r, "%c%c%hd%ld", &ch, &sub, &id16, &theirs);
        file_transfer_type *t = find_transfer(id, r->ind);
        if (!t || !(t->flags & XFER_CHECKING))
            return HANDLER_CONSUMED;
        uint32_t ours;
        if (!file_checksum(t->name, &ours) || ours == theirs) {
            drop_transfer(t);
            return HANDLER_CONSUMED;
        }
        t->fd = open_library_file(t->name);
        if (t->fd < 0) {
            drop_transfer(t);
            return HANDLER_CONSUMED;
        }
        t->flags = XFER_SENDING | XFER_STARTED;
        send_file_open(r->ind, t->id, t->name);
        return HANDLER_CONSUMED;
    }
    case FILE_XFER_ACK: {
        DECODE(r, "%c%c%hd", &ch, &sub, &id16);
        file_transfer_type *t = find_transfer(id, r->ind);
        if (t && (t->flags & XFER_AT_END))
            drop_transfer(t);
        else if (t && (t->flags & XFER_SENDING))
            t->flags |= XFER_READY;
        return HANDLER_CONSUMED;
    }
    case FILE_XFER_ERROR: {
        DECODE(r, "%c%c%hd", &ch, &sub, &id16);
        if (file_transfer_type *t = find_transfer(id, r->ind))
            drop_transfer(t);
        return HANDLER_CONSUMED;
    }
    case FILE_XFER_OPEN: {
        char name[80];
        DECODE(r, "%c%c%hd%s", &ch, &sub, &id16, name);
        if (!is_admin(player_at_index(r->Ind))) {
            msg_print(r->Ind, "\xffrFile transfer refused");
            refuse(r, id);
            return HANDLER_CONSUMED;
        }
        return start_upload(r, id, name);
    }
    case FILE_XFER_DATA: {
        // The whole chunk or nothing: a chunk partly arrived waits.
        if (unread_bytes(r->ind) < 6)
            return HANDLER_WAIT;
        int16_t len = (int16_t)(rb->ptr[4] << 8 | rb->ptr[5]);
        file_transfer_type *t = find_transfer(id, r->ind);
        if (len < 0 || len > FILE_CHUNK_SIZE) {
            rb->ptr += 6;
            server_log("File chunk of %d bytes from connection %d refused\n", (int)len,
                       (int)r->ind);
            if (t)
                drop_transfer(t);
            refuse(r, id);
            return HANDLER_CONSUMED;
        }
        if (unread_bytes(r->ind) < 6 + len)
            return HANDLER_WAIT;
        rb->ptr += 6;
        uint8_t bytes[FILE_CHUNK_SIZE];
        take_raw_input(r->ind, (uint16_t)len, bytes);
        if (!t || t->dir_fd < 0 || !is_admin(player_at_index(r->Ind))) {
            refuse(r, id);
            return HANDLER_CONSUMED;
        }
        if (!write_all(t->fd, bytes, (size_t)len)) {
            drop_transfer(t);
            refuse(r, id);
            return HANDLER_CONSUMED;
        }
        send_answer(r->ind, FILE_XFER_ACK, id);
        return HANDLER_CONSUMED;
    }
    case FILE_XFER_END: {
        DECODE(r, "%c%c%hd", &ch, &sub, &id16);
        file_transfer_type *t = find_transfer(id, r->ind);
        if (!t || t->dir_fd < 0) {
            refuse(r, id);
            return HANDLER_CONSUMED;
        }
        return finish_upload(r, t);
    }
    case FILE_XFER_CHECK: {
        char name[80];
        DECODE(r, "%c%c%hd%s", &ch, &sub, &id16, name);
        if (!is_admin(player_at_index(r->Ind))) {
            msg_print(r->Ind, "\xffrFile check refused");
            refuse(r, id);
            return HANDLER_CONSUMED;
        }
        msg_print(r->Ind, "\xffyChecking file");
        uint32_t sum;
        if (!file_checksum(name, &sum)) {
            refuse(r, id);
            return HANDLER_CONSUMED;
        }
        // The reply goes past the reliable queue, but it is part of the stream
        // all the same: the offset the client acknowledges counts it.
        connection_type *c = &connections[r->ind];
        int32_t n = packet_encode(&c->write_buf, "%c%c%hd%ld", PKT_FILE, FILE_XFER_SUM,
                                  (int16_t)id, sum);
        if (n > 0)
            c->reliable_acked = (int32_t)((uint32_t)c->reliable_acked + (uint32_t)n);
        return HANDLER_CONSUMED;
    }
    default:
        DECODE(r, "%c%c%hd", &ch, &sub, &id16);
        std::printf("unknown file transfer packet\n");
        refuse(r, id);
        return HANDLER_CONSUMED;
    }
}

void send_file_chunks()
{
    for (file_transfer_type *t = transfers, *next; t; t = next) {
        next = t->next;
        if (!t->id || (t->flags & (XFER_SENDING | XFER_READY)) != (XFER_SENDING | XFER_READY))
            continue;
        if (t->flags & XFER_AT_END) {
            send_file_end(t->connection, t->id);
            t->flags &= (uint16_t)~XFER_READY;
            continue;
        }
        ssize_t got = read(t->fd, t->chunk, FILE_CHUNK_SIZE);
        if (got > 0) {
            // A chunk the queue cannot take now is read again at the next
            // call rather than lost from the file.
            if (!send_file_data(t->connection, t->id, t->chunk, (int16_t)got)) {
                lseek(t->fd, -(off_t)got, SEEK_CUR);
                continue;
            }
            t->flags &= (uint16_t)~XFER_READY;
        } else {
            t->flags |= XFER_AT_END;
        }
    }
}

void drop_connection_transfers(int32_t ind)
{
    for (file_transfer_type *t = transfers, *next; t; t = next) {
        next = t->next;
        if (t->connection == ind)
            drop_transfer(t);
    }
}
