// The town walk: N characters walking the start town, driven in this process
// with no network, from a fixed seed, so that two builds can be compared
// tick by tick.
//
//   quorvex_town_walk [--players 200] [--ticks 3000] [--seed 1] [--every 9]
//                     [--evict-mb M] [--levels L [--monsters M]]
//
// The game data and scripts are read from the source tree's lib/; saves go
// to a scratch directory under /tmp, removed at the end. The world is made
// from the seed (the clock and the process id the start-up mixes into its
// seed are fixed while the world is made), then N characters log in as new
// ones through the real login. Each tick every character whose turn it is
// (every --every to --every + 5 ticks) is given a walk packet in a
// direction drawn from a generator of this program, never the game's; the
// tick then runs as the server runs it. The output each client is given goes
// to a memory stream in place of a socket.
//
// --levels L takes the walk into the dungeon as the load driver's dungeon
// mode does (dungeon_mode.h): the game data's copy lets the start town's
// cellars reach depth L, character k is recalled to depth 1 + (k - 1) % L
// as a character of level 45, and once all have arrived the levels are
// filled with awake monsters to M in all (160 a level by default) and
// topped up every second of the walk.
//
// Under callgrind, QUORVEX_COUNT_PHASE=N (a tick phase of core/tick.h, 1 to
// 6; 5 is the view and redraw) with --collect-atstart=no counts that phase
// of the walk's ticks alone.
//
// At the end the program prints the time of the ticks (mean, p50, p99, max;
// the mean of each phase) and three hashes:
//   screens  every client's bytes of every tick, in order, tick by tick;
//   world    the monsters (race, grid, energy, target, hit points), the
//            players' state (position, hit points, energy, experience, gold)
//            and the random generator's state at the end;
//   caches   every player's screen cache at the end.
// Work that keeps what the game does leaves all three as they were.
#include "core/client_packets.h"
#include "core/connection.h"
#include "core/dispatch.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/net_server.h"
#include "core/protocol.h"
#include "core/rand.h"
#include "core/sockbuf.h"
#include "core/startup.h"
#include "core/tick.h"
#include "data/config.h"
#include "data/init.h"
#include "data/paths.h"
#include "data/save_queue.h"
#include "monster/monster.h"
#include "player/birth.h"
#include "player/pending.h"
#include "player/player.h"
#include "dungeon_mode.h"
#include "support/playing_connection.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <ftw.h>
#include <random>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TOGGLE_COUNTING() CALLGRIND_TOGGLE_COLLECT
#else
#define TOGGLE_COUNTING() ((void)0)
#endif

// While the world is made the start-up's clock and process id are fixed, so
// that the world comes from the seed alone.
static bool fixed_clock = false;
static time_t fixed_time = 0;

extern "C" time_t time(time_t *t)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    time_t now = fixed_clock ? fixed_time : ts.tv_sec;
    if (t)
        *t = now;
    return now;
}

extern "C" pid_t getpid()
{
    return fixed_clock ? (pid_t)4242 : (pid_t)syscall(SYS_getpid);
}

namespace {

using steady = std::chrono::steady_clock;

struct fnv {
    uint64_t h = 1469598103934665603ull;
    void add(const void *bytes, size_t n)
    {
        const uint8_t *b = (const uint8_t *)bytes;
        for (size_t i = 0; i < n; i++) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    template <class T> void add_value(T v) { add(&v, sizeof v); }
};

const char *const phase_names[TICK_PHASES] = {"", "input", "player turns", "upkeep",
                                              "monsters", "view, redraw", "flush"};
steady::time_point phase_start;
double phase_ms[TICK_PHASES];        // this tick's
std::vector<std::array<double, TICK_PHASES>> tick_phases;

// As the load driver does: a character killed by a monster is brought back
// before the tick deals with his death, and one below half his hit points
// is healed, so that the walk keeps its number of players.
void keep_walkers_alive()
{
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = Players_real[i];
        if (!p || (!p->death && p->chp >= p->mhp / 2))
            continue;
        p->death = 0;
        p->chp = p->mhp;
        p->redraw |= PR_HP;
    }
}

// The phase counted under callgrind (0: none), and whether the counting is
// on. The marks come in this order; the interval up to a mark is that
// phase's.
int counted_phase = 0;
bool counting = false;
bool walking = false;    // the walk's ticks, not those of the set-up
int ticks_to_top_up = 0;
const int phase_marks[] = {TICK_BEGIN,    TICK_INPUT, TICK_PLAYER_TURNS, TICK_UPKEEP,
                           TICK_MONSTERS, TICK_UPKEEP, TICK_VIEW,        TICK_FLUSH};
int mark_at = 0;

void count_phase_after(int phase)
{
    if (!counted_phase)
        return;
    if (phase == TICK_BEGIN)
        mark_at = 0;
    else if (mark_at + 1 < (int)std::size(phase_marks) && phase_marks[mark_at + 1] == phase)
        mark_at++;
    bool want = walking && mark_at + 1 < (int)std::size(phase_marks) &&
                phase_marks[mark_at + 1] == counted_phase;
    if (want != counting) {
        TOGGLE_COUNTING();
        counting = want;
    }
}

void phase_reached(int phase)
{
    if (phase == TICK_BEGIN)
        keep_walkers_alive();
    if (phase == TICK_BEGIN && dungeon_levels > 0 && walking && --ticks_to_top_up <= 0) {
        ticks_to_top_up = cfg.fps > 0 ? cfg.fps : 60;
        fill_levels();
    }
    count_phase_after(phase);
    auto now = steady::now();
    if (phase == TICK_BEGIN)
        phase_start = now;
    if (phase > TICK_BEGIN && phase < TICK_PHASES)
        phase_ms[phase] += std::chrono::duration<double, std::milli>(now - phase_start).count();
    phase_start = now;
}

std::string scratch;

int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    return std::remove(path);
}

void remove_scratch()
{
    if (!scratch.empty())
        nftw(scratch.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void set_up_game(uint32_t seed)
{
    char tmpl[] = "/tmp/quorvex-town-walk-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    scratch = tmpl;
    std::atexit(remove_scratch);
    std::signal(SIGPIPE, SIG_IGN);
    if (chdir(scratch.c_str()) != 0)
        std::exit(1);
    for (const char *sub : {"save", "data", "user", "lib"})
        if (mkdir((scratch + "/" + sub).c_str(), 0700) != 0)
            std::exit(1);
    log_open_at((scratch + "/quorvex.log").c_str());
    const std::string lib = std::string(QUORVEX_SOURCE_DIR) + "/lib";
    lib_dir = string_duplicate((scratch + "/lib/").c_str());
    lib_dir_game = string_duplicate((lib + "/game").c_str());
    if (dungeon_levels > 0) {
        std::string game = scratch + "/lib/game";
        std::string copy = "cp -r '" + lib + "/game' '" + game + "'";
        if (std::system(copy.c_str()) != 0 ||
            !deepen_start_cellars(game + "/d_info.txt", dungeon_levels)) {
            std::fprintf(stderr, "the game data with deeper cellars could not be made\n");
            std::exit(1);
        }
        lib_dir_game = string_duplicate(game.c_str());
    }
    lib_dir_scpt = string_duplicate((lib + "/scpt").c_str());
    lib_dir_text = string_duplicate((lib + "/text").c_str());
    lib_dir_save = string_duplicate((scratch + "/save").c_str());
    lib_dir_data = string_duplicate((scratch + "/data").c_str());
    lib_dir_user = string_duplicate((scratch + "/user").c_str());

    reset_server_opts();
    cfg.report_to_meta = 0;
    alloc_player_table();
    init_game_data();
    fixed_clock = true;
    fixed_time = (time_t)(1000000000u + seed * 977u);
    bool made = prepare_world(true);
    fixed_clock = false;
    if (!made) {
        std::fprintf(stderr, "the world could not be made\n");
        std::exit(1);
    }
    setup_playing_handlers();
    build_setup_info();
}

void add_player(int n, memory_stream_type *stream)
{
    char account[32], name[32];
    std::snprintf(account, sizeof account, "Walker%d", n);
    std::snprintf(name, sizeof name, "Walker%d", n);
    // A descriptor number that is never open: the flush goes to the stream.
    connection_type *c = open_playing_connection(
        n - 1, {.char_name = name, .real_name = "walk", .nick = account, .conn_id = n, .write_sock = 5000 + n});
    sockbuf_attach_memory(&c->write_buf, stream);
    int32_t stats[6] = {10, 10, 10, 10, 10, 10};
    const char *why = nullptr;
    if (!login_character(n, account, name, n - 1, n % 10, n % 12, 1, stats, &why)) {
        std::fprintf(stderr, "login of %s refused: %s\n", name, why ? why : "");
        std::exit(1);
    }
    NumPlayers = n;
    player_of_conn_id[n] = n;
}

uint64_t world_hash()
{
    fnv h;
    for (int i = 1; i < m_max && i < MAX_M_IDX; i++) {
        const monster_type *m = &monster_list[i];
        h.add_value(m->r_idx);
        if (!m->r_idx)
            continue;
        h.add_value(m->wpos.wx);
        h.add_value(m->wpos.wy);
        h.add_value(m->wpos.wz);
        h.add_value(m->my);
        h.add_value(m->mx);
        h.add_value(m->energy);
        h.add_value(m->target_player);
        h.add_value(m->hp);
    }
    for (int i = 1; i <= NumPlayers; i++) {
        const player_type *p = Players_real[i];
        if (!p)
            continue;
        h.add_value(p->wpos.wx);
        h.add_value(p->wpos.wy);
        h.add_value(p->wpos.wz);
        h.add_value(p->py);
        h.add_value(p->px);
        h.add_value(p->chp);
        h.add_value(p->energy);
        h.add_value(p->exp);
        h.add_value(p->au);
    }
    h.add_value(Rand_value);
    h.add(Rand_table, sizeof Rand_table);
    h.add_value(Rand_index);
    h.add_value(turn);
    return h.h;
}

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[(size_t)(q * (double)(v.size() - 1))];
}

} // namespace

int main(int argc, char **argv)
{
    int players = 200, ticks = 3000, every = 9, evict_mb = 0, monsters = -1;
    uint32_t seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string opt = argv[i];
        long v = std::strtol(argv[i + 1], nullptr, 10);
        if (opt == "--players" && v >= 1 && v < MAX_PLAYERS - 1)
            players = (int)v;
        else if (opt == "--ticks" && v >= 1 && v <= 1000000)
            ticks = (int)v;
        else if (opt == "--seed" && v >= 0)
            seed = (uint32_t)v;
        else if (opt == "--every" && v >= 1 && v <= 1000)
            every = (int)v;
        else if (opt == "--evict-mb" && v >= 0 && v <= 1024)
            evict_mb = (int)v;
        else if (opt == "--levels" && v >= 1 && v <= 127)
            dungeon_levels = (int)v;
        else if (opt == "--monsters" && v >= 0 && v <= 24000)
            monsters = (int)v;
        else {
            std::fprintf(stderr,
                         "usage: %s [--players N] [--ticks T] [--seed S] [--every K] [--evict-mb M] "
                         "[--levels L [--monsters M]]\n",
                         argv[0]);
            return 2;
        }
    }
    if (monsters >= 0 && !dungeon_levels) {
        std::fprintf(stderr, "--monsters needs --levels\n");
        return 2;
    }
    if (dungeon_levels)
        monsters_wanted = monsters >= 0 ? monsters : 160 * dungeon_levels;
    if (const char *ph = std::getenv("QUORVEX_COUNT_PHASE")) {
        counted_phase = std::atoi(ph);
        if (counted_phase < TICK_INPUT || counted_phase >= TICK_PHASES) {
            std::fprintf(stderr, "QUORVEX_COUNT_PHASE is a tick phase from %d to %d\n", TICK_INPUT,
                         TICK_PHASES - 1);
            return 2;
        }
    }
    set_up_game(seed);
    max_connections = players + 1;
    if (!alloc_connections()) {
        std::fprintf(stderr, "no connection table\n");
        return 1;
    }
    std::vector<memory_stream_type> streams((size_t)players);
    for (int n = 1; n <= players; n++)
        add_player(n, &streams[(size_t)n - 1]);
    // What a new character is sent first goes out before the walk.
    tick_phase_reached = phase_reached;
    game_tick();
    if (dungeon_levels > 0) {
        // Down they go; the levels are filled once every one has arrived.
        send_bots_down();
        bool arrived = false;
        for (int t = 0; t < 600 && !arrived; t++) {
            game_tick();
            arrived = true;
            for (int i = 1; i <= NumPlayers; i++)
                if (Players_real[i] && Players_real[i]->new_level_flag)
                    arrived = false;
        }
        if (!arrived) {
            std::fprintf(stderr, "the characters did not reach their levels\n");
            return 1;
        }
        fill_levels();
        game_tick();
    }
    for (memory_stream_type &s : streams)
        s.output.clear();
    walking = true;

    std::mt19937 walk(seed);
    // Each character's next step: from every to every + 5 ticks apart, as a
    // player on the keys (150 to 250 ms at 60 ticks a second for 9).
    std::vector<int> next((size_t)players + 1);
    for (int n = 1; n <= players; n++)
        next[(size_t)n] = (int)(walk() % (unsigned)every);
    std::vector<uint8_t> evict((size_t)evict_mb << 20);
    std::vector<double> times;
    times.reserve((size_t)ticks);
    fnv screens;
    uint64_t bytes_sent = 0;
    for (int t = 0; t < ticks; t++) {
        for (int n = 1; n <= NumPlayers; n++) {
            if (t < next[(size_t)n])
                continue;
            next[(size_t)n] = t + every + (int)(walk() % 6u);
            player_type *p = Players_real[n];
            if (!p || p->conn < 0)
                continue;
            static const uint8_t dirs[8] = {1, 2, 3, 4, 6, 7, 8, 9};
            uint8_t packet[2] = {PKT_WALK, dirs[walk() % 8]};
            sockbuf_write(&connections[p->conn].command_queue, packet, 2);
        }
        // Between two ticks of a real server the kernel's network work and
        // the other programs of the machine take the caches: --evict-mb
        // writes that much memory between ticks, so that each tick starts
        // with the caches of a busy machine.
        for (size_t at = 0; at < evict.size(); at += 64)
            evict[at]++;
        auto begin = steady::now();
        std::fill(phase_ms, phase_ms + TICK_PHASES, 0.0);
        game_tick();
        tick_phases.push_back({});
        std::copy(phase_ms, phase_ms + TICK_PHASES, tick_phases.back().begin());
        times.push_back(std::chrono::duration<double, std::milli>(steady::now() - begin).count());
        for (size_t i = 0; i < streams.size(); i++) {
            screens.add_value((uint32_t)i);
            screens.add(streams[i].output.data(), streams[i].output.size());
            bytes_sent += streams[i].output.size();
            streams[i].output.clear();
        }
    }
    walking = false;
    count_phase_after(TICK_BEGIN);
    tick_phase_reached = nullptr;
    fnv caches;
    for (int n = 1; n <= NumPlayers; n++)
        if (Players_real[n])
            caches.add(Players_real[n]->screen_cache, sizeof Players_real[n]->screen_cache);

    double sum = 0;
    for (double v : times)
        sum += v;
    std::printf("players %d ticks %d seed %u every %d in play at the end %d\n", players, ticks,
                seed, every, NumPlayers);
    if (dungeon_levels > 0)
        std::printf("levels %d monsters on them at the end %ld (wanted %d)\n", dungeon_levels,
                    dungeon_monsters(), monsters_wanted);
    std::printf("bytes sent a client a tick %.1f\n", (double)bytes_sent / players / ticks);
    std::printf("tick ms: mean %.4f p50 %.4f p99 %.4f max %.3f\n", sum / (double)ticks,
                quantile(times, 0.5), quantile(times, 0.99), quantile(times, 1.0));
    // The phases: mean, p99, and the mean in the slowest hundredth of the ticks.
    std::vector<size_t> order(times.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return times[a] > times[b]; });
    size_t slow = std::max<size_t>(1, order.size() / 100);
    for (int ph = TICK_INPUT; ph < TICK_PHASES; ph++) {
        std::vector<double> v;
        double all = 0, in_slow = 0;
        for (const auto &t : tick_phases) {
            v.push_back(t[(size_t)ph]);
            all += t[(size_t)ph];
        }
        for (size_t k = 0; k < slow; k++)
            in_slow += tick_phases[order[k]][(size_t)ph];
        std::printf("  %-14s mean %.4f p99 %.4f slow 1%% %.4f ms\n", phase_names[ph],
                    all / (double)ticks, quantile(v, 0.99), in_slow / (double)slow);
    }
    std::printf("screens %016llx\nworld   %016llx\ncaches  %016llx\n",
                (unsigned long long)screens.h, (unsigned long long)world_hash(),
                (unsigned long long)caches.h);
    (void)wait_for_saves();
    std::fflush(stdout);
    // The records, levels and tables go with the process; the scratch
    // directory goes first (_exit runs no exit handlers).
    remove_scratch();
    _exit(0);
}
