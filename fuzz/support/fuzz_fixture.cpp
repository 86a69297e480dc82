#include "support/fuzz_fixture.h"
#include "support/playing_connection.h"

#include "core/bans.h"
#include "core/connection.h"
#include "core/intern.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/rand.h"
#include "core/net_server.h"
#include "core/sock.h"
#include "core/startup.h"
#include "data/config.h"
#include "data/init.h"
#include "data/paths.h"
#include "data/save_queue.h"
#include "player/birth.h"
#include "player/hostility.h"
#include "player/id_table.h"
#include "player/pending.h"
#include "player/player.h"
#include "core/client_packets.h"
#include "core/file_transfer.h"
#include "core/tick.h"
#include "monster/monster.h"
#include "object/artifact.h"
#include "object/object.h"
#include "script/script_host.h"
#include "world/cave.h"
#include "world/grid_special.h"
#include "world/level_util.h"
#include "world/worldpos.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <ctime>
#include <sys/socket.h>
#include <sys/stat.h>
#include <array>
#include <map>
#include <vector>
#include <unistd.h>

extern "C" {
#include <lauxlib.h>
}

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

// A stream that takes every byte and keeps none: the server flushes each log
// line at once, and a line to /dev/null was a system call (two, with its
// echo on standard output), some thirty of them for an input of bad packets.
static ssize_t discard_bytes(void *, const char *, size_t size)
{
    return (ssize_t)size;
}

void fuzz_quiet_log()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static const cookie_io_functions_t discard = {nullptr, discard_bytes, nullptr, nullptr};
    FILE *nowhere = fopencookie(nullptr, "w", discard);
    fuzz_check(nowhere != nullptr);
    log_use_stream(nowhere);
    // So do the plain error lines (one for every packet of an unknown type,
    // each a write to standard error, which a campaign sends to /dev/null).
    plain_log_use_stream(nowhere);
    // The server log is echoed to standard output: a bad input can log a
    // line for every grid of a level, and writing those out would cost more
    // than the rest of the input. libFuzzer reports on standard error.
    std::fflush(stdout);
    int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd >= 0) {
        dup2(null_fd, STDOUT_FILENO);
        close(null_fd);
    }
    stdout = nowhere;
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
    // A campaign names a directory on a memory file system: the targets
    // write a save or a hall file with every input, and a disk's file system
    // flushes a file renamed over another at once.
    std::string base;
    if (const char *named = std::getenv("QUORVEX_FUZZ_SCRATCH"); named && *named) {
        base = named;
    } else {
        char cwd[4096];
        fuzz_check(getcwd(cwd, sizeof cwd) != nullptr);
        base = cwd;
    }
    std::string tmpl = base + "/fuzz-scratch-XXXXXX";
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
    struct held_file {
        int fd = -1;
        struct stat st{};   // as it was after the last write
    };
    static std::map<std::string, held_file> open_files;
    held_file &f = open_files[path];
    struct stat held, named;
    if (f.fd >= 0 && (fstat(f.fd, &held) != 0 || stat(path.c_str(), &named) != 0 ||
                      held.st_ino != named.st_ino || held.st_dev != named.st_dev)) {
        close(f.fd);
        f.fd = -1;
    }
    if (f.fd < 0) {
        f.fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        fuzz_check(f.fd >= 0 && fstat(f.fd, &f.st) == 0);
    } else {
        f.st = held;
    }
    size_t done = 0;
    while (done < size) {
        ssize_t n = pwrite(f.fd, data + done, size - done, (off_t)done);
        fuzz_check(n > 0);
        done += (size_t)n;
    }
    // Only a file longer than the input needs cutting.
    if ((off_t)size < f.st.st_size)
        fuzz_check(ftruncate(f.fd, (off_t)size) == 0);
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


// An administrator may run any script line, and the interpreter has the
// input/output and system libraries: in a fuzz run a line could end the
// process, run a program, write any file, read standard input, loop for
// ever or take all memory. Here those calls raise a script error instead, a
// run of script code stops after two seconds without a pause, and the
// interpreter's memory has a ceiling; the faults of the engine's bindings
// and of the scripts still come through.
namespace {

constexpr size_t SCRIPT_MEMORY_CEILING = 256u << 20;
// The hook runs every this many instructions.
constexpr int SCRIPT_HOOK_STEP = 100000;
// Hook calls closer together than this belong to one run of script code.
constexpr double SCRIPT_RUN_GAP = 0.02;
constexpr double SCRIPT_RUN_LIMIT = 2.0;

struct script_allocator {
    lua_Alloc inner = nullptr;
    void *inner_ud = nullptr;
    size_t held = 0;
    uint64_t growths = 0;   // allocations and enlargements so far
} script_memory;
double script_run_start = 0, script_last_hook = 0;

double seconds_now()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

void *limited_script_alloc(void *ud, void *ptr, size_t osize, size_t nsize)
{
    script_allocator *a = (script_allocator *)ud;
    size_t old_size = ptr ? osize : 0;
    if (nsize > old_size && a->held - old_size + nsize > SCRIPT_MEMORY_CEILING)
        return nullptr;
    void *q = a->inner(a->inner_ud, ptr, osize, nsize);
    if (q || nsize == 0)
        a->held = a->held - old_size + nsize;
    if (nsize > old_size)
        a->growths++;
    return q;
}

void script_time_hook(lua_State *L, lua_Debug *)
{
    double now = seconds_now();
    if (now - script_last_hook > SCRIPT_RUN_GAP)
        script_run_start = now;
    script_last_hook = now;
    if (now - script_run_start > SCRIPT_RUN_LIMIT) {
        script_run_start = now;
        luaL_error(L, "script run stopped: two seconds without a pause in a fuzz run");
    }
}

const char *const sandbox_source =
    "local function refused() error('refused in a fuzz run', 2) end\n"
    "os.exit = refused; os.execute = refused; os.remove = refused\n"
    "os.rename = refused; os.tmpname = refused\n"
    "io.open = refused; io.popen = refused; io.lines = refused\n"
    "io.input = refused; io.output = refused; io.read = refused\n"
    "dofile = refused; loadfile = refused\n"
    "debug.sethook = refused; debug.debug = refused\n";

void sandbox_scripts()
{
    lua_State *L = script_state;
    fuzz_check(L != nullptr);
    fuzz_check(luaL_loadstring(L, sandbox_source) == 0 && lua_pcall(L, 0, 0, 0) == 0);
    script_memory.inner = lua_getallocf(L, &script_memory.inner_ud);
    lua_gc(L, LUA_GCCOLLECT, 0);
    script_memory.held = (size_t)lua_gc(L, LUA_GCCOUNT, 0) * 1024u + (size_t)lua_gc(L, LUA_GCCOUNTB, 0);
    lua_setallocf(L, limited_script_alloc, &script_memory);
    lua_sethook(L, script_time_hook, LUA_MASKCOUNT, SCRIPT_HOOK_STEP);
}

}  // namespace

void fuzz_collect_script_garbage()
{
    static uint64_t seen = 0;
    if (!script_state || script_memory.growths == seen)
        return;
    lua_gc(script_state, LUA_GCCOLLECT, 0);
    seen = script_memory.growths;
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
    sandbox_scripts();
}

// A connection in play whose character was made and placed as a login does
// it: a new character on the town level.
static void add_playing_connection(memory_stream_type *stream, int16_t energy)
{
    connection_type *c =
        open_playing_connection(0, {.char_name = "Fuzz", .real_name = "fuzz", .conn_id = 1});
    sockbuf_attach_memory(&c->read_buf, stream);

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

// The town level as it stood when the first character came into play: its
// grids (the character's own mark left out) with the facts hung on them, the
// monster and object lists (holding nothing but the town's, packed), the
// races' and artifacts' counts and the runlevel. Put back after every input,
// so that what one input built, dropped, summoned or killed never meets the
// next one; every other level is let go then.
namespace {

struct special_copy {
    uint8_t kind;
    decltype(grid_special_type::data) data;
    sign_block_type sign;
    uint16_t key_code;
};

struct town_copy {
    bool kept = false;
    worldpos wpos{};
    std::vector<grid_cell_type> cells;       // specials left out
    std::vector<special_copy> specials;      // each grid's list in order
    std::vector<int32_t> first_special;      // per grid, into specials; one past the end last
    std::vector<size_t> special_cells;       // the grids with facts hung on them
    std::vector<unsigned char> image;        // the grids' bytes as the last restore left them
    std::vector<monster_type> monsters;
    std::vector<object_type> objects;
    std::vector<uint8_t> race_counts;
    uint16_t breeders = 0;
    std::vector<artifact_type> artifacts;
    int16_t runlevel = 0;
} town;

// Whether the n bytes at a and at b are the same. The C library's memcmp
// would go through the sanitizer's interceptor, which checks both ranges and
// hands the comparison to the fuzzer's hook: the town's bytes, some 200 KiB
// an input, taken for an input's. The town's grids are all addressable, so
// the loads need no checks either, nor the steps of the pointers (the
// undefined-behaviour sanitizer had checked every one for overflow, a dozen
// instructions a load).
__attribute__((no_sanitize("address", "undefined"))) bool same_bytes(const void *a, const void *b,
                                                                    size_t n)
{
    const unsigned char *p = (const unsigned char *)a, *q = (const unsigned char *)b;
    size_t i = 0;
    // Sixty-four bytes a step, their differences gathered before the one
    // branch: some three times as fast as a branch every eight bytes.
    for (; i + 64 <= n; i += 64) {
        uint64_t d = 0;
        for (size_t k = 0; k < 64; k += 8) {
            uint64_t x, y;
            __builtin_memcpy(&x, p + i + k, 8);
            __builtin_memcpy(&y, q + i + k, 8);
            d |= x ^ y;
        }
        if (d)
            return false;
    }
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        __builtin_memcpy(&x, p + i, 8);
        __builtin_memcpy(&y, q + i, 8);
        if (x != y)
            return false;
    }
    for (; i < n; i++)
        if (p[i] != q[i])
            return false;
    return true;
}

special_copy copy_special(const grid_special_type *r)
{
    special_copy c{};
    c.kind = r->kind;
    c.data = r->data;
    if (r->kind == SPECIAL_SIGN && r->data.ptr)
        c.sign = *(const sign_block_type *)r->data.ptr;
    if (r->kind == SPECIAL_KEY_DOOR)
        c.key_code = key_door_code(r);
    return c;
}

bool same_special(const grid_special_type *r, const special_copy &c)
{
    if (r->kind != c.kind)
        return false;
    if (r->kind == SPECIAL_SIGN) {
        sign_block_type none{};
        const sign_block_type *b = r->data.ptr ? (const sign_block_type *)r->data.ptr : &none;
        return same_bytes(b, &c.sign, sizeof c.sign) && (r->data.ptr != nullptr) == (c.data.ptr != nullptr);
    }
    if (r->kind == SPECIAL_KEY_DOOR)
        return key_door_code(r) == c.key_code && (r->data.ptr != nullptr) == (c.data.ptr != nullptr);
    return same_bytes(&r->data, &c.data, sizeof c.data);
}

void keep_town(const worldpos &w)
{
    level_cave cave = find_level_cave(&w);
    fuzz_check(cave != nullptr);
    // Packed lists: the copies hold every slot up to the end in use.
    compress_monster_list(0, false);
    compact_object_list(0, false);
    town.wpos = w;
    town.cells.clear();
    town.cells.reserve((size_t)MAX_HGT * MAX_WID);
    town.first_special.assign((size_t)MAX_HGT * MAX_WID + 1, 0);
    town.specials.clear();
    town.special_cells.clear();
    town.image.clear();
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++) {
            size_t i = (size_t)y * MAX_WID + x;
            grid_cell_type c = cave[y][x];
            town.first_special[i] = (int32_t)town.specials.size();
            for (const grid_special_type *r = c.specials; r; r = r->next)
                town.specials.push_back(copy_special(r));
            if (c.specials)
                town.special_cells.push_back(i);
            c.specials = nullptr;
            if (c.occupant < 0)
                c.occupant = 0;
            town.cells.push_back(c);
        }
    town.first_special.back() = (int32_t)town.specials.size();
    for (int i = 1; i < m_max; i++)
        fuzz_check(!monster_list[i].r_idx || (monster_list[i].wpos == w && !monster_list[i].race_record));
    for (int i = 1; i < o_max; i++)
        fuzz_check(!o_list[i].k_idx || o_list[i].wpos == w);
    town.monsters.assign(monster_list, monster_list + m_max);
    town.objects.assign(o_list, o_list + o_max);
    town.race_counts.clear();
    for (uint32_t r = 0; r_info && r_head && r < r_head->max_records; r++)
        town.race_counts.push_back(r_info[r].cur_num);
    town.breeders = breeder_count;
    town.artifacts.assign(a_info, a_info + (a_info ? max_a_idx : 0));
    town.runlevel = cfg.runlevel;
    town.kept = true;
}

// Every level in memory but the town's goes, so that no grid names a slot
// of the lists about to be put back.
void free_other_levels()
{
    // Most inputs leave the town the only level in memory.
    if (level_caves_in_memory == 1 && find_level_cave(&town.wpos))
        return;
    for (int y = 0; y < MAX_WILD_Y; y++)
        for (int x = 0; x < MAX_WILD_X; x++) {
            const wild_sector_type &sector = wild_grid[y][x];
            if (sector.cave && !(x == town.wpos.wx && y == town.wpos.wy)) {
                worldpos w = {(int16_t)x, (int16_t)y, 0};
                free_level_cave(&w);
            }
            for (int t = 0; t < 2; t++) {
                const level_stack_type *stack = t ? sector.tower : sector.dungeon;
                for (int n = 1; stack && stack->floors && n <= stack->floor_count; n++)
                    if (stack->floors[n - 1].cave) {
                        worldpos w = {(int16_t)x, (int16_t)y, (int16_t)(t ? n : -n)};
                        free_level_cave(&w);
                    }
            }
        }
}

// Puts grid i (at y, x) of the town back as it was kept, the facts hung on
// it only when they differ from the copy (most inputs leave them as they
// were).
void restore_cell(level_cave cave, int y, int x, size_t i)
{
    grid_cell_type *c = &cave[y][x];
    int32_t from = town.first_special[i], to = town.first_special[i + 1];
    if (!c->specials && from == to) {
        copy_grid(cave, y, x, town.cells[i]);
        return;
    }
    bool same = true;
    int32_t k = from;
    for (const grid_special_type *r = c->specials; r && same; r = r->next, k++)
        same = k < to && same_special(r, town.specials[(size_t)k]);
    same = same && k == to;
    if (!same) {
        while (c->specials)
            remove_grid_special(c, c->specials);
        // The list is built from its end, each record going in front.
        for (int32_t j = to - 1; j >= from; j--) {
            const special_copy &copy = town.specials[(size_t)j];
            grid_special_type *r = add_grid_special(c, copy.kind);
            fuzz_check(r != nullptr);
            if (copy.kind == SPECIAL_SIGN) {
                if (copy.data.ptr)
                    *sign_block(r) = copy.sign;
            } else if (copy.kind == SPECIAL_KEY_DOOR) {
                if (copy.data.ptr)
                    set_key_door_code(r, copy.key_code);
            } else {
                r->data = copy.data;
            }
        }
    }
    grid_special_type *kept = c->specials;
    copy_grid(cave, y, x, town.cells[i]);
    c->specials = kept;
}

void restore_town()
{
    free_other_levels();

    for (int i = 1; i < m_max; i++)
        if (monster_list[i].race_record) {
            mem_release(monster_list[i].race_record, (int32_t)sizeof(monster_race_type));
            monster_list[i].race_record = nullptr;
        }
    // The kept slots are copied over; only those past them are emptied.
    int kept = (int)town.monsters.size();
    int used = std::min<int>(std::max<int>(m_max, kept), MAX_M_IDX);
    std::memcpy((void *)monster_list, town.monsters.data(), sizeof(monster_type) * (size_t)kept);
    std::memset((void *)(monster_list + kept), 0, sizeof(monster_type) * (size_t)(used - kept));
    m_max = (int32_t)town.monsters.size();
    monster_slot_cursor = m_max;
    live_monster_count = 0;
    for (int i = 0; i < m_max; i++)
        live_monster_list[live_monster_count++] = (int16_t)i;
    breeder_count = town.breeders;
    for (size_t r = 0; r < town.race_counts.size(); r++)
        r_info[r].cur_num = town.race_counts[r];

    kept = (int)town.objects.size();
    used = std::min<int>(std::max<int>(o_max, kept), MAX_O_IDX);
    std::memcpy((void *)o_list, town.objects.data(), sizeof(object_type) * (size_t)kept);
    std::memset((void *)(o_list + kept), 0, sizeof(object_type) * (size_t)(used - kept));
    o_max = (int32_t)town.objects.size();
    // Rebuilds the list of live slots for exactly these.
    compact_object_list(0, false);
    if (!town.artifacts.empty())
        std::memcpy((void *)a_info, town.artifacts.data(), sizeof(artifact_type) * town.artifacts.size());

    if (!find_level_cave(&town.wpos))
        alloc_level_cave(&town.wpos);
    level_cave cave = find_level_cave(&town.wpos);
    fuzz_check(cave != nullptr);
    // Most inputs touch a few rows of the town, if any: a row whose bytes
    // are as the last restore left them needs nothing, but for the facts
    // hung on its grids, which may have changed in place; those are checked
    // one by one below.
    constexpr size_t cell_bytes = sizeof(grid_cell_type), row_bytes = cell_bytes * MAX_WID;
    bool first = town.image.empty();
    if (first)
        town.image.assign(row_bytes * MAX_HGT, 0);
    // In a row that changed, only the grids whose bytes changed are put back;
    // the grids with facts hung on them are all looked at below.
    for (int y = 0; y < MAX_HGT; y++) {
        unsigned char *row = &town.image[row_bytes * (size_t)y];
        if (!first && same_bytes(cave[y], row, row_bytes))
            continue;
        for (int x = 0; x < MAX_WID; x++) {
            size_t i = (size_t)y * MAX_WID + x;
            if (town.first_special[i] != town.first_special[i + 1])
                continue;
            if (!first && same_bytes(&cave[y][x], row + cell_bytes * (size_t)x, cell_bytes))
                continue;
            restore_cell(cave, y, x, i);
        }
        std::memcpy(row, cave[y], row_bytes);
    }
    for (size_t i : town.special_cells) {
        int y = (int)(i / MAX_WID), x = (int)(i % MAX_WID);
        restore_cell(cave, y, x, i);
        std::memcpy(&town.image[cell_bytes * i], &cave[y][x], cell_bytes);
    }
    cfg.runlevel = town.runlevel;
}

// The table of inscriptions as the last input left it. What an input
// inscribed is held by no object once the town and the character are put
// back, but it would stay in the table: the next input would find its
// inscriptions at other indices, every lookup would compare more strings,
// and the input's copies of them, never let go within it, would make
// libFuzzer run it a second time to look for a leak. Once the table is
// other than the last input left it, what no object holds is let go, as the
// server does when the table is full.
char *kept_inscriptions[MAX_INTERNED];
int16_t kept_inscription_count = -1;

void restore_inscriptions()
{
    if (kept_inscription_count == interned_count &&
        same_bytes(kept_inscriptions, interned_strings, sizeof(char *) * (size_t)interned_count))
        return;
    release_unused_inscriptions();
    kept_inscription_count = interned_count;
    std::memcpy(kept_inscriptions, interned_strings, sizeof(char *) * (size_t)interned_count);
}

}  // namespace

// The character as it came into play, and where it stood.
static player_type snapshot;
static bool in_play = false;

// The random generator as the first login found it: every login and every
// input start from it, so that an input does the same whatever ran before
// it, and a finding comes back when its input is run alone.
namespace {

struct rand_copy {
    bool kept = false;
    uint8_t quick;
    uint32_t value;
    uint32_t table[RAND_DEG];
    uint16_t index;
} rand_start;

void restore_rand()
{
    if (!rand_start.kept) {
        rand_start.quick = Rand_quick;
        rand_start.value = Rand_value;
        std::memcpy(rand_start.table, Rand_table, sizeof Rand_table);
        rand_start.index = Rand_index;
        rand_start.kept = true;
        return;
    }
    Rand_quick = rand_start.quick;
    Rand_value = rand_start.value;
    std::memcpy(Rand_table, rand_start.table, sizeof Rand_table);
    Rand_index = rand_start.index;
}

}  // namespace

// Puts the connection and its character back as they were after the login:
// the buffers emptied, the character's record copied back and its grid taken
// again. False when the connection or the character is gone, or the character
// left the level (a fresh login is then needed).
static bool restore_playing_connection()
{
    connection_type *c = &connections[0];
    player_type *p = NumPlayers == 1 ? Players_real[1] : nullptr;
    if (!in_play || c->state != CS_PLAY || !p || p->conn != 0)
        return false;
    bool left = !(p->wpos == snapshot.wpos);
    if (!left && !find_level_cave(&p->wpos))
        return false;
    free_hostile_list(&p->hostile);
    free_hostile_list(&p->ignore_list);
    if (p->remote_ignore_list)
        return false;
    // A character who left the level (over its edge, by stairs, a teleport,
    // a trap door, a recall) has not arrived anywhere: the level change waits
    // for the game turn, which the targets never run. He is the only player:
    // the level he was going to counts none again, the town one, and his
    // record takes him back.
    if (left) {
        adjust_level_players(&p->wpos, 0, false);
        adjust_level_players(&snapshot.wpos, 1, false);
    }
    *p = snapshot;
    drop_connection_transfers(0);
    for (sockbuf_type *sb : {&c->read_buf, &c->write_buf, &c->reliable_queue, &c->command_queue})
        sockbuf_clear(sb);
    set_connection_state(0, CS_PLAY, TIMEOUT_PLAY);
    return true;
}

// A fresh login of the character, its first sendings done, and its record
// kept as the snapshot; the first one also keeps the town.
static void log_in_anew()
{
    static memory_stream_type nothing;
    nothing = memory_stream_type{};
    // The leave's save may still be with the save writer: it lands before
    // the directory is emptied, so the new login finds no save.
    (void)wait_for_saves();
    fuzz_clear_scratch("save");
    restore_rand();
    add_playing_connection(&nothing, 0);
    // What a new character has to be sent goes out once, before the
    // snapshot, so that not every input pays for the whole map.
    process_player_notices(1);
    process_player_updates(1);
    send_player_redraws(1);
    process_player_windows(1);
    fuzz_check(connections[0].state == CS_PLAY && NumPlayers == 1);
    player_type *p = Players_real[1];
    if (!town.kept)
        keep_town(p->wpos);
    level_cave cave = find_level_cave(&p->wpos);
    fuzz_check(cave && cave[p->py][p->px].occupant == -1);
    snapshot = *p;
    in_play = true;
    connection_type *c = &connections[0];
    for (sockbuf_type *sb : {&c->read_buf, &c->write_buf, &c->reliable_queue, &c->command_queue})
        sockbuf_clear(sb);
}

int fuzz_enter_play(memory_stream_type *stream, int16_t energy)
{
    if (!in_play)
        log_in_anew();
    restore_rand();
    sockbuf_attach_memory(&connections[0].read_buf, stream);
    Players_real[1]->energy = energy;
    return 1;
}

void fuzz_leave_play()
{
    bool kept = restore_playing_connection();
    if (!kept) {
        if (connections[0].state != CS_FREE)
            destroy_connection(0, "fuzz over");
        fuzz_check(connections_in_use == 0);
        fuzz_check(NumPlayers == 0);
        // The character is gone with its save: the id table forgets it too.
        remove_player_id_entry(snapshot.id);
        in_play = false;
    }
    restore_town();
    // A death bans the character's address, as does an administrator's ban;
    // the list starts empty, and no minute passes here to count a ban down.
    clear_bans();
    if (kept) {
        level_cave cave = find_level_cave(&snapshot.wpos);
        cave[snapshot.py][snapshot.px].occupant = -1;
    } else {
        // Within this input, so that what the login holds is balanced by
        // what the lost connection let go.
        log_in_anew();
    }
    restore_inscriptions();
    fuzz_collect_script_garbage();
}
