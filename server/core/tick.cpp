/*
 * Runs one turn of the game each time the timer calls game_tick. A tick settles deaths and level
 * changes, takes input and player turns, advances the turn counter, then does the periodic work
 * and the monsters, and at the end draws and flushes what changed. Most steps only raise flags in
 * the player record (notice, update, redraw, window), which the last loops work off in that order.
 * Periodic work is chosen by turn_is from the shared counter, so a period nested in another must
 * share turns with it.
 */
#include "core/tick.h"

#include "cmd/rumour.h"
#include "core/area_effects.h"
#include "core/calendar.h"
#include "core/chat.h"
#include "core/connection.h"
#include "core/dispatch.h"
#include "core/format.h"
#include "core/level_change.h"
#include "core/log.h"
#include "core/maintenance.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/packets_out.h"
#include "core/player_turn.h"
#include "core/player_upkeep.h"
#include "core/rand.h"
#include "core/runlevel.h"
#include "core/speed_tables.h"
#include "data/config.h"
#include "data/info_terrain.h"
#include "data/map_template.h"
#include "magic/effects.h"
#include "magic/teleport.h"
#include "monster/monster.h"
#include "monster/visibility.h"
#include "monster/monster_place.h"
#include "monster/monster_turns.h"
#include "object/object.h"
#include "player/bonuses.h"
#include "player/pending.h"
#include "player/death.h"
#include "player/player.h"
#include "player/special_deaths.h"
#include "script/script_calls.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/feature.h"
#include "world/level_util.h"
#include "world/towns.h"
#include "world/view.h"
#include "world/wilderness.h"
#include "world/world_tables.h"

#include <cstring>

int32_t turn = 1;
bool night_surface = false;
void (*tick_phase_reached)(int phase) = nullptr;

// The hook is null unless something sets it, and then each phase costs one test.
static void phase_reached(int phase)
{
    if (tick_phase_reached)
        tick_phase_reached(phase);
}

static constexpr int MAX_NIGHT_LIGHTS = 256;

// The connection of a player, null when his slot lies outside the table.
static const connection_type *connection_of(const player_type *p)
{
    if (!p || !connections || p->conn < 0 || p->conn >= max_connections)
        return nullptr;
    return &connections[p->conn];
}

// A player's turn first reads the head of his record, his connection's state
// and command queue, the queue's first bytes and his pack's overflow slot:
// lines far apart (his large record, the connection table, the queue's own
// block), for which the loop over the players, one turn after another, would
// wait one by one. They are asked for before that loop, for all players, in
// three short passes, each reading only what the pass before asked for, so
// that the waits overlap.
static void ask_for_turns()
{
    // Slots are counted from 1 and the last valid one is MAX_PLAYERS - 1, so the count is cut to
    // that before it is used as an index.
    int n = NumPlayers < MAX_PLAYERS ? NumPlayers : MAX_PLAYERS - 1;
    for (int i = 1; i <= n; i++)
        if (const player_type *p = Players_real[i]) {
            __builtin_prefetch(&p->conn);
            __builtin_prefetch(&p->notice);
        }
    for (int i = 1; i <= n; i++)
        if (const connection_type *c = connection_of(Players_real[i])) {
            __builtin_prefetch(&c->state);
            __builtin_prefetch(&c->read_buf.dropped);
            __builtin_prefetch(&c->command_queue.len);
            __builtin_prefetch(&c->command_queue.dropped);
            __builtin_prefetch(&Players_real[i]->inventory[INVEN_PACK].k_idx);
        }
    // The queue's buf pointer has to be read to ask for its block, so this comes after the pass
    // that asked for the queue itself.
    for (int i = 1; i <= n; i++) {
        const connection_type *c = connection_of(Players_real[i]);
        if (c && c->command_queue.buf)
            __builtin_prefetch(c->command_queue.buf);
    }
}

static bool player_in_play(int i)
{
    return Players_real[i] && Players_real[i]->conn != -1;
}

// The turn's own modulus, safe for any turn value (the counter is kept in a
// signed 32-bit field and wraps after years of play).
static bool turn_is(int32_t period, int32_t rest = 0)
{
    if (period <= 0)
        return false;
    // The remainder takes the sign of turn in C++: turn -7 with period 10 gives -7, and adding the
    // period makes it 3, so the cycle runs on evenly below zero.
    int32_t m = turn % period;
    if (m < 0)
        m += period;
    return m == rest;
}

// The coordinates are tested first because they index wild_grid directly.
static bool sector_is_town(const worldpos *wpos)
{
    if (!worldpos_in_world(wpos))
        return false;
    return wild_grid[wpos->wy][wpos->wx].terrain == TERRAIN_TOWN;
}

// An action costs five times the level's entry, so the cap is one point short of two actions: with
// an entry of 100 an action costs 500 and a player can store 999.
int player_energy_cap(int depth)
{
    return 10 * level_speed(depth) - 1;
}

// Counts down so that, should a removal move a later player into the freed slot, that player has
// already been looked at and nobody is skipped.
static void run_deaths()
{
    for (int i = NumPlayers; i >= 1; i--)
        if (player_in_play(i) && Players_real[i]->death)
            kill_player(i);
    retire_pending_winners();
}

static void give_energy(int Ind)
{
    player_type *p = Players_real[Ind];
    // The speed indexes a table of 256 entries, so it is held within 0 to 255.
    int speed = p->pspeed < 0 ? 0 : (p->pspeed > 255 ? 255 : p->pspeed);
    int depth = p->wpos.wz == 0 ? 0 : worldpos_depth(&p->wpos);
    int energy = p->energy + speed_energy_table[speed];
    int cap = player_energy_cap(depth);
    if (energy > cap)
        energy = cap;
    // The zeroing comes after the gain, so a resting, paralyzed or heavily stunned player loses
    // what he had stored as well as this turn's gain.
    if (p->resting)
        energy = 0;
    if (p->paralyzed != 0 || p->stun > 99)
        energy = 0;
    p->energy = (int16_t)energy;
}

// Runs once for each player on the surface, but the cell bits it sets belong to the shared level;
// repeating it for a second player there leaves those bits the same. When the level is not in
// memory only the flag, the message and the redraw requests remain.
void player_sunrise(int Ind)
{
    player_type *p = Players_real[Ind];
    level_cave cave = find_level_cave(&p->wpos);
    night_surface = false;
    msg_print(Ind, "The sun has risen.");
    if (p->prace == RACE_VAMPIRE)
        recompute_player_bonuses(Ind);
    if (cave) {
        bool town = sector_is_town(&p->wpos);
        for (int y = 0; y < MAX_HGT; y++) {
            for (int x = 0; x < MAX_WID; x++) {
                grid_cell_type *c = &cave[y][x];
                c->info = (uint16_t)((c->info | CELL_GLOW) & ~CELL_NIGHT);
                if (town && p->view_perma_grids)
                    p->cave_flag[y][x] |= GRID_REMEMBERED;
                remember_grid(Ind, y, x);
            }
        }
    }
    // These flags are worked off by the last loops of the same tick.
    p->update |= PU_REFRESH_MONSTERS;
    p->redraw |= PR_MAP;
    p->window |= PW_MAP;
}

// The counterpart of player_sunrise: takes the glow from the whole level, marks it as night and
// then lights the surroundings of the store entrances.
void player_sunset(int Ind)
{
    player_type *p = Players_real[Ind];
    level_cave cave = find_level_cave(&p->wpos);
    night_surface = true;
    msg_print(Ind, "The sun has fallen.");
    if (p->prace == RACE_VAMPIRE)
        recompute_player_bonuses(Ind);
    if (cave) {
        int lights_y[MAX_NIGHT_LIGHTS], lights_x[MAX_NIGHT_LIGHTS];
        int lights = 0;
        for (int y = 0; y < MAX_HGT; y++) {
            for (int x = 0; x < MAX_WID; x++) {
                grid_cell_type *c = &cave[y][x];
                // Plain floor outside rooms is forgotten, while features flagged FF_REMEMBER stay
                // on the player's map.
                if (feature_has_flag(c->feature, FF_FLOOR) &&
                    !feature_has_flag(c->feature, FF_REMEMBER) && !(c->info & CELL_ROOM))
                    p->cave_flag[y][x] &= (uint8_t)~GRID_REMEMBERED;
                c->info &= (uint16_t)~CELL_GLOW;
                remember_grid(Ind, y, x);
                c->info |= CELL_NIGHT;
                // Entrances are only noted here and lit after the loop. Lit at once, an entrance
                // at row 10 would have its glow on row 11 cleared again when the loop got there.
                // Entrances beyond MAX_NIGHT_LIGHTS stay unlit.
                if (c->feature == FEAT_STORE_ENTRANCE && lights < MAX_NIGHT_LIGHTS) {
                    lights_y[lights] = y;
                    lights_x[lights] = x;
                    lights++;
                }
            }
        }
        for (int i = 0; i < lights; i++)
            for (int y = lights_y[i] - 1; y <= lights_y[i] + 1; y++)
                for (int x = lights_x[i] - 1; x <= lights_x[i] + 1; x++)
                    if (y >= 0 && y < MAX_HGT && x >= 0 && x < MAX_WID)
                        cave[y][x].info |= CELL_GLOW;
    }
    p->update |= PU_REFRESH_MONSTERS;
    p->redraw |= PR_MAP;
    p->window |= PW_MAP;
}

// The dungeon kind of the shores level, found by its name.
static bool kind_is_shores(int kind)
{
    // Kind 0 stands for none, and the name is an offset into the d_name text, so both tables must
    // be loaded before the comparison.
    if (kind <= 0 || kind >= max_d_idx || !d_info || !d_name)
        return false;
    return std::strcmp(d_name + d_info[kind].name, "The Shores of Valinor") == 0;
}

static void recall_to_shores(int Ind)
{
    player_type *p = Players_real[Ind];
    for (int wy = 0; wy < MAX_WILD_Y; wy++) {
        for (int wx = 0; wx < MAX_WILD_X; wx++) {
            wild_sector_type *w = &wild_grid[wy][wx];
            // The height is 1 for the tower and -1 for the dungeon, the first floor in either
            // direction; 0 means that neither here is of the wanted kind.
            int wz = 0;
            if (w->tower && kind_is_shores(w->tower->kind))
                wz = 1;
            else if (w->dungeon && kind_is_shores(w->dungeon->kind))
                wz = -1;
            if (!wz)
                continue;
            p->recall_pos.wx = (int16_t)wx;
            p->recall_pos.wy = (int16_t)wy;
            p->recall_pos.wz = (int16_t)wz;
            p->new_level_method = ARRIVE_RANDOM;
            recall_player(Ind, "");
            break;
        }
    }
}

// Rebuilds the level the player stands on: border walls are changed, objects and monsters cleared,
// the template laid over it, and then the player and the guards placed. The clearing must come
// before the template and the guards, or it would take away what they put there.
static void arrive_on_shores(int Ind)
{
    player_type *p = Players_real[Ind];
    worldpos wpos = p->wpos;
    if (wpos.wz != 0) {
        stack_floor_type *floor = find_stack_floor(&wpos);
        if (floor)
            floor->flags &= ~(LF_FORGET | LF_NO_MAGIC_MAP);
    }
    level_cave cave = find_level_cave(&wpos);
    if (!cave) {
        server_log("Shores arrival of %s on a level not in memory\n", p->name);
        return;
    }
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            if (cave[y][x].feature == FEAT_PERM_SOLID)
                set_grid_feature(cave, y, x, FEAT_SEA_MIST);
    wipe_level_objects(&wpos);
    clear_level_monsters(&wpos);
    int row = 0, col = 0;
    load_map_template("t_valinor.txt", &wpos, &row, &col, 21, 67, true);
    msg_print(Ind, "\xffuYou enter the shores of Valinor..");
    wiz_lite(Ind);

    int oy = p->py, ox = p->px;
    // Players are kept in occupant as negative indexes. The old cell is emptied only when it still
    // holds this player, so that another occupant is not wiped out.
    if (oy >= 0 && oy < MAX_HGT && ox >= 0 && ox < MAX_WID && cave[oy][ox].occupant == -Ind)
        cave[oy][ox].occupant = 0;
    p->py = 15;
    p->px = 16;
    cave[15][16].occupant = (int16_t)-Ind;
    // Both the cell left and the cell entered are redrawn, or viewers would keep seeing the player
    // at his old place.
    if (oy >= 0 && oy < MAX_HGT && ox >= 0 && ox < MAX_WID)
        redraw_grid_for_level(&wpos, oy, ox);
    redraw_grid_for_level(&wpos, 15, 16);

    // Each row is y, x and the monster race.
    static const int guards[3][3] = {
        {7, 10, R_IDX_SENTINEL}, {7, 15, R_IDX_SENTINEL}, {10, 25, R_IDX_HERALD}};
    for (const auto &g : guards) {
        place_monster_with_company(&wpos, g[0], g[1], g[2], false, false, 0, 0);
        redraw_grid_for_level(&wpos, g[0], g[1]);
    }
    p->update |= PU_RECALC_VIEW | PU_RECALC_LIGHT | PU_REFRESH_ALL_MONSTERS | PU_VIEW_HOOK;
    send_player_redraws(Ind);
}

// A small state machine called once a tick while auto_transport is not 0. Values 1 and 2 are
// single teleports over 10 and 100 grids; the shores value leads through 4 to 8 and back to 0, one
// step at a time.
void process_auto_transport(int Ind)
{
    player_type *p = Players_real[Ind];
    switch (p->auto_transport) {
    case 1:
        teleport_player_force(Ind, 10);
        p->auto_transport = 0;
        break;
    case 2:
        teleport_player_force(Ind, 100);
        p->auto_transport = 0;
        break;
    case AUTO_TRANSPORT_SHORES:
        recall_to_shores(Ind);
        // Step 4 waits for the next tick, where level changes are made before this function is
        // called again.
        p->auto_transport = 4;
        break;
    case 4:
        arrive_on_shores(Ind);
        p->auto_transport = 5;
        break;
    case 5:
        // Waits for the next multiple of the period, not for a full period. Arriving on turn 1000,
        // the messages come on turns 1200, 1500, 2000 and 2500.
        if (turn_is(300)) {
            msg_print(Ind, "\xffoOrome, The Hunter, mumbles something about a spear..");
            p->auto_transport = 6;
        }
        break;
    case 6:
        if (turn_is(500)) {
            msg_print(Ind, "\xffoOrome, The Hunter, notices you and surprise crosses his face!");
            p->auto_transport = 7;
        }
        break;
    case 7:
        if (turn_is(500)) {
            msg_print(Ind, "\xffoOrome, The Hunter, laughs out loudly!");
            set_afraid(Ind, 8);
            p->auto_transport = 8;
        }
        break;
    case 8:
        if (turn_is(500)) {
            msg_print(Ind, "\xffoOrome, The Hunter, offers you to stay here!");
            msg_print(Ind, "\xffy(You may hit the suicide keys in order to retire here,");
            msg_print(Ind, "\xffyor take the staircase back to the mundane world.)");
            p->auto_transport = 0;
        }
        break;
    default:
        break;
    }
}

static void announce_new_day()
{
    char year[20];
    int32_t years = game_time_part(8409600, turn) + 2890;
    format_to_buffer(year, sizeof year, "%s", ordinal_text(years));
    const char *day = calendar_day_text(game_time_part(23040, turn), false, false);
    char text[160];
    format_to_buffer(text, sizeof text, "\xffGToday it is %s of the %s year of the third age.", day,
                     year);
    msg_broadcast(0, text);
    // The rumour goes to player 1 alone, so somebody must be in the game.
    if (NumPlayers > 0) {
        msg_print(1, "Suddenly a thought comes to your mind:");
        say_random_rumour(1, true);
    }
}

// Called every fiftieth turn, so a period tested in here takes effect as written only when it is a
// multiple of 50, as 3000 and 4200 are.
static void player_day_work(int Ind)
{
    player_type *p = Players_real[Ind];
    char text[160];

    // Sunrise and sunset both fall on multiples of SUNSET_TURN; those that are multiples of
    // TURNS_PER_DAY as well are sunrises.
    if (p->wpos.wz == 0 && turn_is(SUNSET_TURN) && find_level_cave(&p->wpos)) {
        if (turn_is(TURNS_PER_DAY))
            player_sunrise(Ind);
        else
            player_sunset(Ind);
    }

    // One in this many calls brings a new monster. The whole-number division makes steps in towns:
    // 1 player gives 3 * 250 + 250 = 1000, 2 or 3 players give 500, and 4 or more give 250.
    // NumPlayers is at least 1 here because this runs for a player.
    int chance = 160;
    if (p->wpos.wz == 0 && sector_is_town(&p->wpos))
        chance = 3 / NumPlayers * 250 + 250;
    if (rand_int(chance) == 0) {
        // The surface has no floor record, so the flag can forbid newcomers only below or above
        // ground.
        stack_floor_type *floor = p->wpos.wz ? find_stack_floor(&p->wpos) : nullptr;
        if (!(floor && (floor->flags & LF_NO_WANDERERS))) {
            spawn_level = (int16_t)worldpos_depth(&p->wpos);
            if (p->wpos.wz == 0)
                spawn_wild_monster(&p->wpos);
            else
                spawn_monster_far(&p->wpos, 25, false);
        }
    }

    if (turn_is(3000) && p->black_breath) {
        msg_print(Ind, "\xffWThe Black Breath saps your soul!");
        format_to_buffer(text, sizeof text, "\xffWA dark aura seems to surround %s!", p->name);
        msg_print_near(Ind, text);
        interrupt_player(Ind, false, false);
    }

    // A character without a sanity maximum has nothing to lose to a flashback.
    if (turn_is(4200) && p->msane > 0) {
        // Scales sanity to 128 parts. With 50 of 100 left, r is 64 and a roll from 64 up brings
        // the flashback; from r = 100 on, about 78 percent sanity, none can come.
        int r = p->csane * 128 / p->msane;
        if (rand_int(100) >= r) {
            msg_print(Ind, "\xffrA flashback storms your head!");
            if (rand_int(100) < 20) {
                format_to_buffer(text, sizeof text, "You see %s's eyes bloodshot.", p->name);
                msg_print_near(Ind, text);
            }
            // The lower the sanity, the more is added: r = 64 adds 12 - 8 = 4, r = 0 adds 12.
            set_image(Ind, p->image - r / 8 + 12);
            interrupt_player(Ind, false, false);
        }
    }

    if (p->ghost && !p->admin_dm && p->lev > 0) {
        // Higher levels fade more often: level 30 gives 333 * 50 = 16650 turns, level 50 gives
        // 10000. Multiplying last keeps the period a multiple of 50, so that the calls can meet
        // it; the test for lev > 0 keeps the division valid.
        int32_t period = (10000 / p->lev) * 50;
        if (turn_is(period))
            take_xp_hit(Ind, p->lev / 5 + p->max_exp / 10000 + 1, "fading", true, true);
    }
}

// Heals one percent of the maximum, at least 1, and twice that for regenerating races: a maximum
// of 250 gives 2 or 4, one of 80 gives 1 or 2. Slots without a race are empty and skipped.
static void regenerate_monsters()
{
    for (int i = 1; i < m_max; i++) {
        monster_type *m = &monster_list[i];
        if (!m->r_idx || m->hp >= m->max_hp)
            continue;
        int32_t gain = m->max_hp / 100;
        if (gain < 1)
            gain = 1;
        if (monster_race_of(m)->flags2 & RF2_REGENERATE)
            gain *= 2;
        // The sum is made in 64 bits so that it cannot overflow before it is cut to the maximum.
        int64_t hp = (int64_t)m->hp + gain;
        m->hp = hp > m->max_hp ? m->max_hp : (int32_t)hp;
        refresh_monster_health(i);
    }
}

// Every tenth turn each player's grid is drawn again for all who see it; the
// players take turns, a tenth of them each turn, so that no one turn draws
// every grid for every viewer. The grids due are copied out first: a redraw
// moves nobody, and the players' records would otherwise be read again for
// every viewer.
static void redraw_due_player_grids()
{
    static level_grid_type due[MAX_PLAYERS];
    int count = 0;
    // The last digit of the index picks the turn: on turn 23 players 3, 13, 23 and so on are due.
    for (int i = 1; i <= NumPlayers && count < MAX_PLAYERS; i++)
        if (player_in_play(i) && turn_is(10, i % 10)) {
            const player_type *p = Players_real[i];
            due[count++] = {p->wpos, p->py, p->px};
        }
    redraw_grids_for_their_viewers(due, count);
}

// The order of the steps matters: later ones rely on flags, positions and the turn number left by
// earlier ones.
void game_tick()
{
    phase_reached(TICK_BEGIN);
    // Both texts are released and set to null after the handler, so a chat line is handled once
    // and the pointers do not outlive their strings.
    if (last_chat_line && last_chat_owner) {
        script_chat_handler();
        string_release(last_chat_line);
        string_release(last_chat_owner);
        last_chat_line = nullptr;
        last_chat_owner = nullptr;
    }

    run_deaths();

    // Level changes come before input and turns, so a player whose flag was raised in the last
    // tick acts on the new level.
    for (int i = 1; i <= NumPlayers; i++)
        if (player_in_play(i) && Players_real[i]->new_level_flag)
            player_change_level(i);

    check_connections();
    phase_reached(TICK_INPUT);

    // Each mover's own marks of the monsters are refreshed with his step;
    // the other players' once a level, when all have had their turns.
    hold_level_monster_refreshes(true);
    ask_for_turns();
    for (int i = 1; i <= NumPlayers; i++)
        if (player_in_play(i))
            player_upkeep(i);
    hold_level_monster_refreshes(false);

    // Runs again to settle the deaths of the player turns before monsters or upkeep deal with
    // those players.
    run_deaths();
    phase_reached(TICK_PLAYER_TURNS);

    // Wraps rather than overflowing after some fourteen months at 60 turns a second.
    turn = (int32_t)((uint32_t)turn + 1u);

    // From here on turn_is sees the new turn number, while the player turns above still ran on the
    // old one.
    redraw_due_player_grids();
    for (int i = 1; i <= NumPlayers; i++) {
        if (!player_in_play(i))
            continue;
        player_type *p = Players_real[i];
        // Each count of paging is one beep, fifteen turns apart.
        if (p->paging && turn_is(15)) {
            send_beep(i);
            p->paging--;
        }
        if (p->auto_transport)
            process_auto_transport(i);
        // Energy is given after the player turns, so it can be spent from the next tick on.
        give_energy(i);
        if (p->teleport && rand_int(100) == 0)
            teleport_player(i, 40);
    }

    // The rests 3 and 5 keep the area effects and the object timeouts off each other's turns and
    // off the maintenance on multiples of ten: turns 13, 15 and 20, for example.
    if (turn_is(10, 3))
        run_area_effects();
    phase_reached(TICK_UPKEEP);
    if (turn_is(6))
        run_monster_turns();
    phase_reached(TICK_MONSTERS);
    if (turn_is(10, 5))
        tick_object_timeouts();

    if (turn_is(50)) {
        runlevel_step();
        // Compacts when fewer than 160 object slots are free, and the monster list below when
        // fewer than 320 are, ahead of the lists being full.
        if (live_object_count + 160 > MAX_O_IDX)
            compact_object_list(320, 1);
        if (live_monster_count + 320 > MAX_M_IDX)
            compress_monster_list(640, 1);
        // This test is reached only on multiples of 50, so NEW_DAY_LEAD must leave a turn that is
        // one, or the day is not announced.
        if (turn_is(TURNS_PER_DAY, TURNS_PER_DAY - NEW_DAY_LEAD))
            announce_new_day();
        for (int i = 1; i <= NumPlayers; i++)
            if (player_in_play(i))
                player_day_work(i);
    }

    if (turn_is(650000)) {
        worldpos bree = {32, 32, 0};
        thin_level_monsters(&bree, 70);
        server_log("%s Bree auto-genocided.\n", log_timestamp());
    }

    // Called on every tick, unlike the maintenance below, so a save under way can move on each
    // turn.
    continue_timed_save();
    if (turn_is(10)) {
        timed_maintenance();
        if (turn_is(100))
            regenerate_monsters();
    }
    // The second report of this phase in one tick, with the monster turns in between; a hook that
    // measures phases has to add the two up.
    phase_reached(TICK_UPKEEP);

    // Every player's pending work first, then what is drawn and sent of it,
    // so that the refreshes held over the first loop show in the second.
    hold_level_monster_refreshes(true);
    for (int i = 1; i <= NumPlayers; i++) {
        if (!player_in_play(i))
            continue;
        player_type *p = Players_real[i];
        // Notices come before updates, so that an update flag raised by a notice is worked off in
        // the same pass.
        if (p->notice)
            process_player_notices(i);
        if (p->update)
            process_player_updates(i);
    }
    hold_level_monster_refreshes(false);
    for (int i = 1; i <= NumPlayers; i++) {
        if (!player_in_play(i))
            continue;
        player_type *p = Players_real[i];
        // Read only after all updates are done, so redraw flags raised by them, for this player or
        // another, are sent in this tick.
        if (p->redraw)
            send_player_redraws(i);
        if (p->window)
            process_player_windows(i);
    }

    refresh_requested_player_visibility();

    if (turn_is(5))
        for (int i = 1; i <= NumPlayers; i++)
            if (Players_real[i])
                redraw_grid(i, Players_real[i]->py, Players_real[i]->px);
    phase_reached(TICK_VIEW);

    // With the timer running at cfg.fps this is once a second; turn_is refuses a rate of 0 or
    // less, and then none of this runs.
    if (turn_is(cfg.fps)) {
        process_global_events();
        script_second_handler();
        write_liveness_stamp();
    }

    // Comes last, so that everything the tick has written for the players goes out with it.
    flush_all_players();
    phase_reached(TICK_FLUSH);
}
