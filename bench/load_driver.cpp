// The load driver: a server with N walking bot clients on loopback, measured.
//
//   quorvex_load [--clients 1,50,200] [--seconds 60] [--save-every S] [--lib DIR]
//                [--levels L [--monsters M]]
//
// For each client count a fresh server is made in a run directory of its own
// (tests/support/game_server_process: a copy of the library tree, free loopback
// ports, no metaserver report). The server runs in a child process of this
// program with the real start-up and scheduler; the tick reports the end of
// each of its phases so that their times can be taken. The parent logs the
// bots in one after the other, then lets them walk in random directions for
// the given time and prints one line per client count: the tick's p50, p99
// and maximum time, the longest gap between the starts of two ticks (60 ticks
// a second leave 16.7 ms), the dropped ticks per minute, the server's
// resident memory and the bytes the server sent per client and second. A
// second table splits the tick into its phases: the mean and p99 of each, and
// its mean share in the slowest hundredth of the ticks. --save-every runs
// the timed save (the world and every character) every S seconds inside the
// window, as the slow clock does every 5,000 turns.
//
// --levels L takes the walk into the dungeon: the library copy lets the
// start town's cellars reach depth L, and once the bots are in, the server
// side recalls bot k to depth 1 + (k - 1) % L as a character of level 45,
// then adds level monsters, awake, each to the level that holds fewest,
// until the levels hold M in all (160 a level by default), and tops them up
// every second while the bots kill them. The bots walk as before, so a step
// into a monster is a blow.
//
// In town as in the dungeon, a bot killed by a monster is brought back
// before the tick that would end him (full hit points, death undone), and
// one below half his hit points is healed, so that the run keeps its number
// of players; a death in his own turn (poison, drowning) goes the game's way
// and is counted from the log. Every loop here is bounded in count and time.
#include "dungeon_mode.h"
#include "support/game_server_process.h"
#include "support/proto_client.h"

#include "core/connection.h"
#include "core/log.h"
#include "core/level_change.h"
#include "core/maintenance.h"
#include "core/memory.h"
#include "core/sched.h"
#include "core/sockbuf.h"
#include "core/startup.h"
#include "core/player_turn.h"
#include "core/tick.h"
#include "data/config.h"
#include "data/init.h"
#include "data/paths.h"
#include "data/signals.h"
#include "monster/monster.h"
#include "monster/monster_place.h"
#include "monster/monster_turns.h"
#include "player/experience.h"
#include "player/pending.h"
#include "player/player.h"
#include "world/worldpos.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using steady = std::chrono::steady_clock;

namespace {

const char *const phase_names[TICK_PHASES] = {"", "input", "player turns", "upkeep",
                                              "monsters", "view, redraw", "flush"};

// ---------------------------------------------------------------------------
// The server side (child process).

struct tick_times {
    float total;
    std::array<float, TICK_PHASES> phase;   // [0] unused
    bool pass;   // the monster pass ran in the tick
    bool save;   // the timed save ran in the tick
};

std::vector<tick_times> ticks;   // the measured ticks
bool measuring = false;
int32_t handled_at_start = 0;
int result_fd = -1;
int save_every_s = 0;

bool fill_pending = false;       // fill once every bot has arrived
long revived = 0;                // bots brought back in the window
long topped_up = 0;              // monsters added in the window
long monsters_at_start = 0;
int ticks_to_top_up = 0;

double longest_gap_ms = 0;   // between the starts of two measured ticks
// The pass's bolt round before the monsters phase: every pass moves it on,
// so a tick whose round changed ran the pass.
int16_t round_before_monsters = 0;
steady::time_point tick_start, phase_start, next_save;
tick_times current;

double ms_between(steady::time_point a, steady::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Sends every bot to his level; the levels are filled once all are in.
void send_bots_down_and_fill()
{
    send_bots_down();
    fill_pending = true;
}

// The driver's own work before a tick, in town as in the dungeon: the bots
// killed by monsters are brought back before the tick's deaths are dealt
// with, and a bot below half his hit points is healed (so that poison or a
// wound in his own turn, which the driver cannot undo, rarely finds him
// weak). So the run keeps its number of players to the end.
void keep_bots_alive()
{
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = Players_real[i];
        if (!p || (!p->death && p->chp >= p->mhp / 2))
            continue;
        if (p->death && measuring)
            revived++;
        p->death = 0;
        p->chp = p->mhp;
        p->redraw |= PR_HP;
    }
}

// The levels are filled once the bots are in, and topped up every second.
void dungeon_upkeep()
{
    if (fill_pending) {
        for (int i = 1; i <= NumPlayers; i++)
            if (Players_real[i] && Players_real[i]->new_level_flag)
                return;
        fill_pending = false;
        fill_levels();
        char line[64];
        std::snprintf(line, sizeof line, "F %ld\n", dungeon_monsters());
        if (write(result_fd, line, std::strlen(line)) != (ssize_t)std::strlen(line))
            _exit(3);
        return;
    }
    if (measuring && --ticks_to_top_up <= 0) {
        ticks_to_top_up = cfg.fps > 0 ? cfg.fps : 60;
        topped_up += fill_levels();
    }
}

void phase_reached(int phase)
{
    if (phase == TICK_BEGIN)
        keep_bots_alive();
    if (phase == TICK_BEGIN && dungeon_levels > 0)
        dungeon_upkeep();
    auto now = steady::now();
    if (phase == TICK_BEGIN) {
        if (measuring && !ticks.empty())
            longest_gap_ms = std::max(longest_gap_ms, ms_between(tick_start, now));
        tick_start = phase_start = now;
        current = {};
        // The timed save, as the slow clock runs it, counted with the upkeep.
        if (measuring && save_every_s > 0 && now >= next_save) {
            next_save = now + std::chrono::seconds(save_every_s);
            timed_save();
            current.save = true;
            auto done = steady::now();
            current.phase[TICK_UPKEEP] += (float)ms_between(now, done);
            phase_start = done;
        }
        return;
    }
    if (phase <= TICK_BEGIN || phase >= TICK_PHASES)
        return;
    if (phase == TICK_UPKEEP)
        round_before_monsters = bolt_anim_round;
    if (phase == TICK_MONSTERS)
        current.pass = bolt_anim_round != round_before_monsters;
    current.phase[phase] += (float)ms_between(phase_start, now);
    phase_start = now;
    if (phase == TICK_FLUSH && measuring) {
        current.total = (float)ms_between(tick_start, now);
        ticks.push_back(current);
    }
}

long status_kb(const char *field)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0)
            kb = std::atol(line + n);
    std::fclose(f);
    return kb;
}

double quantile(std::vector<float> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[(size_t)(q * (double)(v.size() - 1))];
}

// The parent's orders: 'D' sends the bots down (the fill's "F" line answers
// once they are in), 'S' starts the measurement, 'E' ends it, sends the
// figures and stops the server; the end of the pipe stops it too.
void control_input(int fd, int32_t)
{
    char c = 0;
    ssize_t n = read(fd, &c, 1);
    if (n == 1 && c == 'D') {
        send_bots_down_and_fill();
        return;
    }
    if (n == 1 && c == 'S') {
        revived = topped_up = 0;
        monsters_at_start = dungeon_levels > 0 ? dungeon_monsters() : 0;
        ticks_to_top_up = 0;
        ticks.clear();
        ticks.reserve(1 << 17);
        longest_gap_ms = 0;
        handled_at_start = timer_ticks_handled;
        next_save = steady::now() + std::chrono::seconds(save_every_s);
        measuring = true;
        return;
    }
    if (n == 1 && c == 'E') {
        std::vector<float> total;
        for (const tick_times &t : ticks)
            total.push_back(t.total);
        long dropped = (long)(timer_ticks_handled - handled_at_start) - (long)ticks.size();
        std::string out;
        char line[512];
        std::snprintf(line, sizeof line, "%zu %.3f %.3f %.3f %ld %ld %ld %d %.3f\n", ticks.size(),
                      quantile(total, 0.50), quantile(total, 0.99), quantile(total, 1.0), dropped,
                      status_kb("VmRSS:"), status_kb("VmHWM:"), (int)NumPlayers, longest_gap_ms);
        out += line;
        // Which phases the slowest hundredth of the ticks spent their time in.
        float slow_from = (float)quantile(total, 0.99);
        for (int ph = TICK_INPUT; ph < TICK_PHASES; ph++) {
            std::vector<float> v;
            double sum = 0, slow_sum = 0;
            size_t slow = 0;
            for (const tick_times &t : ticks) {
                v.push_back(t.phase[ph]);
                sum += t.phase[ph];
                if (t.total >= slow_from) {
                    slow_sum += t.phase[ph];
                    slow++;
                }
            }
            std::snprintf(line, sizeof line, "%d %.4f %.4f %.4f %.4f\n", ph,
                          v.empty() ? 0.0 : sum / (double)v.size(), quantile(v, 0.99),
                          quantile(v, 1.0), slow ? slow_sum / (double)slow : 0.0);
            out += line;
        }
        // The dungeon: monsters at the start and the end, those added, the
        // bots brought back, and the ghosts and bots off their own level.
        int ghosts = 0, elsewhere = 0;
        for (int i = 1; i <= NumPlayers; i++) {
            const player_type *p = Players_real[i];
            if (!p)
                continue;
            ghosts += p->ghost != 0;
            elsewhere += dungeon_levels > 0 && !(p->wpos == cellar_level(bot_depth(i)));
        }
        int awake = 0;
        for (int i = 1; i < m_max && i < MAX_M_IDX; i++) {
            const monster_type *m = &monster_list[i];
            awake += m->r_idx && !m->sleep && m->wpos.wz < 0 && m->wpos.wx == cfg.town_x &&
                     m->wpos.wy == cfg.town_y && -m->wpos.wz <= dungeon_levels;
        }
        std::snprintf(line, sizeof line, "%ld %ld %d %ld %ld %d %d\n", monsters_at_start,
                      dungeon_levels > 0 ? dungeon_monsters() : 0, awake, topped_up, revived,
                      ghosts, elsewhere);
        out += line;
        // Which ticks make the p99: the slowest hundredth, how many of them
        // ran the monster pass or the timed save; the pass ticks' own p50 and
        // p99, and the p99 of the others.
        size_t slow = 0, slow_pass = 0, slow_save = 0;
        std::vector<float> pass_total, other_total;
        for (const tick_times &t : ticks) {
            (t.pass ? pass_total : other_total).push_back(t.total);
            if (t.total >= slow_from) {
                slow++;
                slow_pass += t.pass;
                slow_save += t.save;
            }
        }
        std::snprintf(line, sizeof line, "%zu %zu %zu %zu %.3f %.3f %.3f\n", slow, slow_pass,
                      slow_save, pass_total.size(), quantile(pass_total, 0.50),
                      quantile(pass_total, 0.99), quantile(other_total, 0.99));
        out += line;
        if (write(result_fd, out.data(), out.size()) != (ssize_t)out.size())
            _exit(3);
    }
    _exit(0);
}

// The server's own start, with the phase clock and the control pipe.
[[noreturn]] void run_server(int control, int result)
{
    result_fd = result;
    program_name = "quorvex.server";
    umask(022);
    build_lib_paths_from_environment();
    char path[1024];
    std::snprintf(path, sizeof path, "%s/quorvex.log", lib_dir_data);
    log_open_at(path);
    std::snprintf(path, sizeof path, "%s/quorvex.rfe", lib_dir_data);
    open_rfe_file(path);
    build_version_strings();
    install_signal_handlers();
    read_config_at_startup(nullptr);
    use_fresh_pages_for_large_blocks();
    alloc_player_table();
    init_game_data();
    install_input_handler(control_input, control, 0);
    tick_phase_reached = phase_reached;
    start_server(false);
}

// ---------------------------------------------------------------------------
// The client side (this process).

struct bot_type {
    proto_client c;
    bool playing = false;
    uint64_t bytes = 0;
    steady::time_point next_step;
};

// Reads what has come without waiting; false when the server closed.
bool drain(bot_type &b, bool count)
{
    char buf[65536];
    for (int i = 0; i < 64; i++) {
        ssize_t n = recv(b.c.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            if (count)
                b.bytes += (uint64_t)n;
            continue;
        }
        if (n == 0)
            return false;
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
    return true;
}

// Sends due walk steps and reads every bot's output once.
void service(std::vector<bot_type> &bots, std::mt19937 &rng, bool count, int *lost)
{
    static const int dirs[8] = {1, 2, 3, 4, 6, 7, 8, 9};
    auto now = steady::now();
    for (bot_type &b : bots) {
        if (!b.playing)
            continue;
        if (!drain(b, count)) {
            b.playing = false;
            (*lost)++;
            continue;
        }
        if (now >= b.next_step) {
            packet_builder p;
            p.u8(70).u8(dirs[rng() % 8]);
            if (!b.c.send(p.bytes)) {
                b.playing = false;
                (*lost)++;
                continue;
            }
            // A few steps a second, like a player on the keys.
            b.next_step = now + std::chrono::milliseconds(150 + (int)(rng() % 100));
        }
    }
}

// Names of letters only, distinct for every bot: Walker, Walkerb, ...
std::string bot_letters(int i)
{
    std::string s;
    for (int k = i; k > 0; k /= 26)
        s.push_back((char)('a' + k % 26));
    return s;
}

bool enter(bot_type &b, int port, int i)
{
    std::string user = "walker" + bot_letters(i);
    std::string nick = "Walker" + bot_letters(i);
    std::string name = nick;
    uint8_t choice;
    std::string reply;
    b.c.timeout_ms = 20000;
    return b.c.connect_to(port) && b.c.open_account(user, nick, "walk-pw") &&
           b.c.send(login_packet(name)) && b.c.read_choice(&choice) && b.c.send(play_packet()) &&
           b.c.take(3, &reply) && reply == std::string("\x02\x03\x7a", 3);
}

struct phase_result {
    double mean = 0, p99 = 0, max = 0, in_slow = 0;
};

// The slowest hundredth of the ticks and what ran in them, and the ticks
// of the monster pass apart from the others.
struct slow_ticks_result {
    long slow = 0, with_pass = 0, with_save = 0, pass_ticks = 0;
    double pass_p50 = 0, pass_p99 = 0, other_p99 = 0;
};

struct run_result {
    bool ok = false;
    std::string why;
    int entered = 0, lost = 0;
    size_t ticks = 0;
    double p50 = 0, p99 = 0, max = 0;
    long dropped = 0, rss_kb = 0, hwm_kb = 0;
    int players = 0;
    double bytes_per_client_s = 0;
    double login_s = 0;
    double gap = 0;
    phase_result phase[TICK_PHASES];
    slow_ticks_result slow;
    std::string farewells;
};

// Reads one line of figures from fd, waiting at most until the deadline.
bool read_figures(int fd, std::string *text, int lines)
{
    char buf[4096];
    for (auto until = steady::now() + std::chrono::seconds(30); steady::now() < until;) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            return false;
        text->append(buf, (size_t)n);
        if (std::count(text->begin(), text->end(), '\n') >= lines)
            return true;
    }
    return false;
}

// Copies the library tree from lib to dest with the start town's cellars
// reaching at least depth levels; false when the copy fails or the cellars'
// line is not found.
bool write_deep_library(const std::string &lib, const std::string &dest, int levels)
{
    std::string copy = "cp -r '" + lib + "' '" + dest + "'";
    if (std::system(copy.c_str()) != 0)
        return false;
    return deepen_start_cellars(dest + "/game/d_info.txt", levels);
}

struct dungeon_result {
    long monsters_filled = 0, at_start = 0, at_end = 0, awake = 0, topped_up = 0, revived = 0;
    int ghosts = 0, elsewhere = 0;
    int deaths = 0;                        // not undone: in the bot's own turn
    std::vector<std::string> death_lines;  // the first few, from the log
};

run_result run_once(const std::string &lib, int clients, int seconds, int levels,
                    dungeon_result *dr)
{
    run_result r;
    int control[2], result[2];
    if (pipe(control) != 0 || pipe(result) != 0) {
        r.why = "no pipes";
        return r;
    }
    game_server_process server;
    server.library_source = lib;
    if (levels > 0) {
        server.copy_library = false;
        if (!write_deep_library(lib, server.dir.file("lib"), levels)) {
            r.why = "the library copy with deeper cellars could not be made";
            close(control[0]);
            close(control[1]);
            close(result[0]);
            close(result[1]);
            return r;
        }
    }
    server.child_main = [&] {
        close(control[1]);
        close(result[0]);
        run_server(control[0], result[1]);
    };
    bool started = server.start();
    close(control[0]);
    close(result[1]);
    auto fail = [&](const std::string &why) {
        r.why = why;
        close(control[1]);
        close(result[0]);
        // The end of the server's log tells why a run failed.
        std::string log = server.log();
        size_t from = log.size() > 1500 ? log.size() - 1500 : 0;
        std::fprintf(stderr, "%s\n", log.substr(from).c_str());
        return r;
    };
    if (!started)
        return fail("the server did not start (see its log)");

    std::mt19937 rng(12345);
    std::vector<bot_type> bots(clients);
    auto login_start = steady::now();
    for (int i = 0; i < clients; i++) {
        if (!enter(bots[i], server.game_port, i))
            return fail("bot " + std::to_string(i) + " could not enter the game");
        bots[i].playing = true;
        bots[i].next_step = steady::now();
        r.entered++;
        service(bots, rng, false, &r.lost);
    }
    r.login_s = std::chrono::duration<double>(steady::now() - login_start).count();

    if (levels > 0) {
        // Down they go; the server answers once the levels are made and filled.
        std::string filled;
        if (write(control[1], "D", 1) != 1)
            return fail("the server stopped");
        for (auto until = steady::now() + std::chrono::seconds(120);
             filled.find('\n') == std::string::npos && steady::now() < until;) {
            char buf[64];
            struct pollfd p = {result[0], POLLIN, 0};
            if (poll(&p, 1, 20) > 0) {
                ssize_t n = read(result[0], buf, sizeof buf);
                if (n <= 0)
                    return fail("the server stopped while the bots went down");
                filled.append(buf, (size_t)n);
            }
            service(bots, rng, false, &r.lost);
        }
        if (std::sscanf(filled.c_str(), "F %ld", &dr->monsters_filled) != 1)
            return fail("the levels were not filled in two minutes");
        // A few seconds for the new levels' output to reach the bots.
        for (auto settle = steady::now() + std::chrono::seconds(3); steady::now() < settle;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            service(bots, rng, false, &r.lost);
        }
    }

    if (write(control[1], "S", 1) != 1)
        return fail("the server stopped");
    auto start = steady::now();
    auto end = start + std::chrono::seconds(seconds);
    while (steady::now() < end) {
        std::vector<pollfd> fds;
        for (bot_type &b : bots)
            if (b.playing)
                fds.push_back({b.c.fd, POLLIN, 0});
        poll(fds.data(), (nfds_t)fds.size(), 20);
        service(bots, rng, true, &r.lost);
    }
    double elapsed = std::chrono::duration<double>(steady::now() - start).count();

    if (write(control[1], "E", 1) != 1)
        return fail("the server stopped before the end");
    std::string text;
    if (!read_figures(result[0], &text, TICK_PHASES + 2))
        return fail("the server sent no figures");
    close(control[1]);
    close(result[0]);
    const char *at = text.c_str();
    int used = 0;
    if (std::sscanf(at, "%zu %lf %lf %lf %ld %ld %ld %d %lf %n", &r.ticks, &r.p50, &r.p99,
                    &r.max, &r.dropped, &r.rss_kb, &r.hwm_kb, &r.players, &r.gap, &used) != 9)
        return fail("the server's figures are unreadable");
    at += used;
    for (int i = TICK_INPUT; i < TICK_PHASES; i++) {
        int ph;
        phase_result pr;
        if (std::sscanf(at, "%d %lf %lf %lf %lf %n", &ph, &pr.mean, &pr.p99, &pr.max,
                        &pr.in_slow, &used) != 5 ||
            ph != i)
            return fail("the server's phase figures are unreadable");
        r.phase[i] = pr;
        at += used;
    }
    if (std::sscanf(at, "%ld %ld %ld %ld %ld %d %d %n", &dr->at_start, &dr->at_end, &dr->awake,
                    &dr->topped_up, &dr->revived, &dr->ghosts, &dr->elsewhere, &used) != 7)
        return fail("the server's dungeon figures are unreadable");
    at += used;
    slow_ticks_result &st = r.slow;
    if (std::sscanf(at, "%ld %ld %ld %ld %lf %lf %lf", &st.slow, &st.with_pass, &st.with_save,
                    &st.pass_ticks, &st.pass_p50, &st.pass_p99, &st.other_p99) != 7)
        return fail("the server's slow tick figures are unreadable");
    // The deaths the driver did not undo (in a bot's own turn) are in the log.
    {
        std::string log = server.log();
        for (size_t at_line = 0; at_line < log.size();) {
            size_t end = log.find('\n', at_line);
            if (end == std::string::npos)
                end = log.size();
            std::string line = log.substr(at_line, end - at_line);
            if (line.find(" was killed") != std::string::npos ||
                line.find(" was destroyed") != std::string::npos) {
                if (dr->deaths < 5)
                    dr->death_lines.push_back(line);
                dr->deaths++;
            }
            at_line = end + 1;
        }
    }
    uint64_t total = 0;
    for (bot_type &b : bots)
        total += b.bytes;
    r.bytes_per_client_s = (double)total / clients / elapsed;
    r.dropped = (long)((double)r.dropped * 60.0 / elapsed + 0.5);
    // Why bots lost their connection: the server's farewell lines.
    if (r.lost) {
        std::string log = server.log();
        int shown = 0;
        for (size_t at = log.find("Goodbye"); at != std::string::npos && shown < 5;
             at = log.find("Goodbye", at + 1), shown++) {
            size_t end = log.find('\n', at);
            r.farewells += "        " + log.substr(at, end == std::string::npos ? end : end - at) + "\n";
        }
    }
    r.ok = true;
    return r;
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<int> counts = {1, 50, 200};
    int seconds = 60;
    std::string lib = QUORVEX_SOURCE_DIR "/lib";
    int monsters = -1;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // The next argument as a number in [lo, hi]; false, with why, when not.
        auto number = [&](int *out, int lo, int hi, const char *range) {
            *out = std::atoi(argv[++i]);
            if (*out >= lo && *out <= hi)
                return true;
            std::fprintf(stderr, "%s\n", range);
            return false;
        };
        if (a == "--clients" && i + 1 < argc) {
            counts.clear();
            std::string list = argv[++i];
            for (size_t pos = 0; pos < list.size();) {
                size_t comma = list.find(',', pos);
                if (comma == std::string::npos)
                    comma = list.size();
                int n = std::atoi(list.substr(pos, comma - pos).c_str());
                if (n < 1 || n > 1000) {
                    std::fprintf(stderr, "client counts run from 1 to 1000\n");
                    return 2;
                }
                counts.push_back(n);
                pos = comma + 1;
            }
        } else if (a == "--seconds" && i + 1 < argc) {
            if (!number(&seconds, 1, 3600, "the walk lasts 1 to 3600 seconds"))
                return 2;
        } else if (a == "--save-every" && i + 1 < argc) {
            if (!number(&save_every_s, 1, 3600, "the timed save runs every 1 to 3600 seconds"))
                return 2;
        } else if (a == "--lib" && i + 1 < argc) {
            lib = argv[++i];
        } else if (a == "--levels" && i + 1 < argc) {
            if (!number(&dungeon_levels, 1, 127, "the bots play on 1 to 127 levels"))
                return 2;
        } else if (a == "--monsters" && i + 1 < argc) {
            if (!number(&monsters, 0, 24000, "the levels hold 0 to 24000 monsters in all"))
                return 2;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--clients 1,50,200] [--seconds 60] [--save-every S] "
                         "[--lib DIR] [--levels L [--monsters M]]\n",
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
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::pair<int, run_result>> runs;
    std::vector<std::pair<int, dungeon_result>> dungeons;
    std::printf("%7s %7s %9s %9s %9s %9s %12s %9s %9s %14s\n", "clients", "ticks", "p50 ms", "p99 ms",
                "max ms", "gap ms", "dropped/min", "RSS MiB", "peak MiB", "B/client/s");
    int failures = 0;
    for (int n : counts) {
        dungeon_result dr;
        run_result r = run_once(lib, n, seconds, dungeon_levels, &dr);
        if (!r.ok) {
            std::printf("%7d  failed: %s\n", n, r.why.c_str());
            failures++;
            continue;
        }
        std::printf("%7d %7zu %9.3f %9.3f %9.3f %9.1f %12ld %9.1f %9.1f %14.0f\n", n, r.ticks,
                    r.p50, r.p99, r.max, r.gap, r.dropped, r.rss_kb / 1024.0, r.hwm_kb / 1024.0,
                    r.bytes_per_client_s);
        if (!dungeon_levels && (dr.revived || dr.deaths))
            std::printf("        %ld bots killed by monsters brought back; %d deaths in the bots' "
                        "own turns\n",
                        dr.revived, dr.deaths);
        if (r.lost || r.players != n)
            std::printf("        %d of %d bots lost their connection; %d players at the end\n%s",
                        r.lost, n, r.players, r.farewells.c_str());
        // The machine's load over the run: the figures of a shared machine
        // carry the others' work.
        if (FILE *f = std::fopen("/proc/loadavg", "r")) {
            char load[64] = "";
            if (std::fgets(load, sizeof load, f))
                std::printf("        load average at the end: %s", load);
            std::fclose(f);
        }
        std::fflush(stdout);
        runs.push_back({n, r});
        dungeons.push_back({n, dr});
    }
    // The dungeon: the monsters when the window opened and closed (and how
    // many of those were awake), the monsters added to make up for the
    // kills, the bots brought back, and the bots that ended as ghosts or
    // off their own level (trap doors).
    if (dungeon_levels && !runs.empty()) {
        std::printf("\n%7s %7s %9s %9s %9s %9s %9s %9s %9s\n", "clients", "levels", "filled",
                    "at start", "at end", "awake", "added", "revived", "ghosts");
        for (const auto &[n, d] : dungeons)
            std::printf("%7d %7d %9ld %9ld %9ld %9ld %9ld %9ld %9d\n", n, dungeon_levels,
                        d.monsters_filled, d.at_start, d.at_end, d.awake, d.topped_up,
                        d.revived, d.ghosts);
        for (const auto &[n, d] : dungeons) {
            if (d.elsewhere)
                std::printf("        %d of %d bots ended off their own level\n", d.elsewhere, n);
            if (d.deaths)
                std::printf("        %d deaths in the bots' own turns, as the game dealt them:\n",
                            d.deaths);
            for (const std::string &l : d.death_lines)
                std::printf("          %s\n", l.c_str());
        }
    }
    // The phases: mean, p99 and maximum of each, and its mean in the slowest
    // hundredth of the ticks (those at or above the tick's p99).
    if (!runs.empty()) {
        std::printf("\n%7s %-13s %9s %9s %9s %12s\n", "clients", "phase", "mean ms", "p99 ms",
                    "max ms", "slow 1% ms");
        for (const auto &[n, r] : runs)
            for (int ph = TICK_INPUT; ph < TICK_PHASES; ph++)
                std::printf("%7d %-13s %9.4f %9.4f %9.3f %12.4f\n", n, phase_names[ph],
                            r.phase[ph].mean, r.phase[ph].p99, r.phase[ph].max,
                            r.phase[ph].in_slow);
        // Which ticks make the p99.
        std::printf("\n%7s %9s %10s %10s %11s %9s %9s %10s\n", "clients", "slow 1%", "with pass",
                    "with save", "pass ticks", "pass p50", "pass p99", "others p99");
        for (const auto &[n, r] : runs)
            std::printf("%7d %9ld %10ld %10ld %11ld %9.3f %9.3f %10.3f\n", n, r.slow.slow,
                        r.slow.with_pass, r.slow.with_save, r.slow.pass_ticks, r.slow.pass_p50,
                        r.slow.pass_p99, r.slow.other_p99);
    }
    return failures ? 1 : 0;
}
