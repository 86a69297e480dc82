#include "support/fuzz_fixture.h"

#include "core/connection.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/net_server.h"
#include "core/sock.h"
#include "core/startup.h"
#include "data/config.h"
#include "data/init.h"
#include "data/paths.h"
#include "player/birth.h"
#include "player/hostility.h"
#include "player/pending.h"
#include "player/player.h"
#include "core/client_packets.h"
#include "core/file_transfer.h"
#include "core/tick.h"
#include "world/cave.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <map>
#include <unistd.h>

// A fuzz run needs no durability, and a sync per saved file would cost more
// than the rest of an input. These take the place of the C library's for the
// whole program (the engine is linked in statically); a bad descriptor is
// still refused.
extern "C" int fsync(int fd)
{
    return fcntl(fd, F_GETFD) == -1 ? -1 : 0;
}

extern "C" int fdatasync(int fd)
{
    return fcntl(fd, F_GETFD) == -1 ? -1 : 0;
}

void fuzz_check(bool ok)
{
    if (!ok)
        std::abort();
}

void fuzz_quiet_log()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    log_open_at("/dev/null");
    // The server log is echoed to standard output: a bad input can log a
    // line for every grid of a level, and writing those out would cost more
    // than the rest of the input. libFuzzer reports on standard error.
    std::fflush(stdout);
    int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd >= 0) {
        dup2(null_fd, STDOUT_FILENO);
        close(null_fd);
    }
}

static int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

static void remove_tree(const std::string &path)
{
    nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

static std::string scratch;
static pid_t scratch_owner = 0;

static void remove_scratch()
{
    // A child forked by a target leaves the directory to its parent.
    if (!scratch.empty() && getpid() == scratch_owner)
        remove_tree(scratch);
}

const std::string &fuzz_scratch_dir()
{
    if (!scratch.empty())
        return scratch;
    char cwd[4096];
    fuzz_check(getcwd(cwd, sizeof cwd) != nullptr);
    std::string tmpl = std::string(cwd) + "/fuzz-scratch-XXXXXX";
    fuzz_check(mkdtemp(tmpl.data()) != nullptr);
    scratch = tmpl;
    scratch_owner = getpid();
    std::atexit(remove_scratch);
    return scratch;
}

void fuzz_clear_scratch(const char *sub)
{
    std::string dir = fuzz_scratch_dir() + "/" + sub;
    // The directory itself stays: making and removing one costs a journal
    // write each time.
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                remove_tree(dir + "/" + e->d_name);
        closedir(d);
        return;
    }
    mkdir(dir.c_str(), 0700);
}

void fuzz_write_file(const std::string &path, const uint8_t *data, size_t size)
{
    static std::map<std::string, int> open_files;
    int &fd = open_files.try_emplace(path, -1).first->second;
    struct stat held, named;
    if (fd >= 0 && (fstat(fd, &held) != 0 || stat(path.c_str(), &named) != 0 ||
                    held.st_ino != named.st_ino || held.st_dev != named.st_dev)) {
        close(fd);
        fd = -1;
    }
    if (fd < 0)
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    fuzz_check(fd >= 0);
    size_t done = 0;
    while (done < size) {
        ssize_t n = pwrite(fd, data + done, size - done, (off_t)done);
        fuzz_check(n > 0);
        done += (size_t)n;
    }
    fuzz_check(ftruncate(fd, (off_t)size) == 0);
}

void fuzz_close_client(int fd)
{
    struct linger reset = {1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(fd);
}

static char *dir_path(const std::string &path)
{
    return string_duplicate(path.c_str());
}

void fuzz_start_game()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    std::signal(SIGPIPE, SIG_IGN);
    fuzz_quiet_log();
    const std::string &dir = fuzz_scratch_dir();
    fuzz_check(chdir(dir.c_str()) == 0);
    for (const char *sub : {"save", "data", "user", "lib", "lib/scpt", "lib/text", "lib/game"})
        fuzz_clear_scratch(sub);

    const std::string lib = std::string(QUORVEX_SOURCE_DIR) + "/lib";
    // Uploads of an administrator's client land in a library directory of
    // the scratch one; the game's own data and scripts are read from the
    // source tree.
    lib_dir = dir_path(dir + "/lib/");
    lib_dir_game = dir_path(lib + "/game");
    lib_dir_scpt = dir_path(lib + "/scpt");
    lib_dir_text = dir_path(lib + "/text");
    lib_dir_save = dir_path(dir + "/save");
    lib_dir_data = dir_path(dir + "/data");
    lib_dir_user = dir_path(dir + "/user");

    reset_server_opts();
    cfg.report_to_meta = 0;
    // A closed socket does not wait for its last bytes to be taken.
    linger_setting.l_onoff = 0;
    alloc_player_table();
    // A small server: every tick walks the whole connection table.
    max_connections = 4;
    fuzz_check(alloc_connections());
    init_game_data();
    fuzz_check(prepare_world(true));
    setup_playing_handlers();
    build_setup_info();
    // The scripts are loaded: from now on the script directory is the
    // scratch one, so that an administrator's script upload (and what a
    // script line reads from there) never touches the source tree.
    string_release(lib_dir_scpt);
    lib_dir_scpt = dir_path(dir + "/lib/scpt");
}

// A connection in play whose character was made and placed as a login does
// it: a new character on the town level.
static void add_playing_connection(memory_stream_type *stream, int16_t energy)
{
    connection_type *c = &connections[0];
    std::memset(c, 0, sizeof *c);
    sockbuf_init(&c->read_buf, -1, READ_BUF_SIZE, SOCKBUF_READABLE | SOCKBUF_WRITABLE);
    sockbuf_attach_memory(&c->read_buf, stream);
    sockbuf_init(&c->write_buf, -1, WRITE_BUF_SIZE, SOCKBUF_WRITABLE);
    sockbuf_init(&c->reliable_queue, -1, QUEUE_BUF_SIZE,
                 SOCKBUF_READABLE | SOCKBUF_WRITABLE | SOCKBUF_LOCKED);
    sockbuf_init(&c->command_queue, -1, QUEUE_BUF_SIZE,
                 SOCKBUF_READABLE | SOCKBUF_WRITABLE | SOCKBUF_LOCKED);
    c->nick = string_duplicate("Acct");
    c->real_name = string_duplicate("fuzz");
    c->addr = string_duplicate("127.0.0.1");
    c->host = string_duplicate("localhost");
    c->char_name = string_duplicate("Fuzz");
    c->conn_id = 1;
    connections_in_use++;
    set_connection_state(0, CS_PLAY, TIMEOUT_PLAY);

    int32_t stats[6] = {10, 10, 10, 10, 10, 10};
    const char *why = nullptr;
    if (!login_character(1, "Acct", "Fuzz", 0, 0, 0, 1, stats, &why)) {
        std::fprintf(stderr, "login refused: %s\n", why ? why : "");
        std::abort();
    }
    player_type *p = Players_real[1];
    p->energy = energy;
    NumPlayers = 1;
    player_of_conn_id[1] = 1;
}

// The character as it came into play, and where it stood.
static player_type snapshot;
static bool in_play = false;

// Puts the connection and its character back as they were after the login:
// the buffers emptied, the character's record copied back and its grid taken
// again. False when the connection or the character is gone, or the character
// left the level (a fresh login is then needed).
static bool restore_playing_connection(memory_stream_type *stream, int16_t energy)
{
    connection_type *c = &connections[0];
    player_type *p = NumPlayers == 1 ? Players_real[1] : nullptr;
    if (!in_play || c->state != CS_PLAY || !p || p->conn != 0 ||
        std::memcmp(&p->wpos, &snapshot.wpos, sizeof p->wpos) != 0)
        return false;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return false;
    if (cave[p->py][p->px].occupant == -1)
        cave[p->py][p->px].occupant = 0;
    if (cave[snapshot.py][snapshot.px].occupant != 0)
        return false;
    free_hostile_list(&p->hostile);
    free_hostile_list(&p->ignore_list);
    if (p->remote_ignore_list)
        return false;
    *p = snapshot;
    p->energy = energy;
    cave[p->py][p->px].occupant = -1;
    drop_connection_transfers(0);
    for (sockbuf_type *sb : {&c->read_buf, &c->write_buf, &c->reliable_queue, &c->command_queue})
        sockbuf_clear(sb);
    sockbuf_attach_memory(&c->read_buf, stream);
    set_connection_state(0, CS_PLAY, TIMEOUT_PLAY);
    return true;
}

int fuzz_enter_play(memory_stream_type *stream, int16_t energy)
{
    if (!restore_playing_connection(stream, energy)) {
        if (connections[0].state != CS_FREE)
            destroy_connection(0, "fuzz over");
        fuzz_check(connections_in_use == 0);
        fuzz_check(NumPlayers == 0);
        fuzz_clear_scratch("save");
        add_playing_connection(stream, energy);
        // What a new character has to be sent goes out once, before the
        // snapshot, so that not every input pays for the whole map.
        process_player_notices(1);
        process_player_updates(1);
        send_player_redraws(1);
        process_player_windows(1);
        fuzz_check(connections[0].state == CS_PLAY && NumPlayers == 1);
        snapshot = *Players_real[1];
        in_play = true;
    }
    return 1;
}
