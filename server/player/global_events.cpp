/*
 * Runs timed server events in a fixed table of slots, where a type of 0 marks a free slot.
 * Creation fills a slot, signing up stores character ids in it, and process_global_events carries
 * it from countdown through start to its end; the countdown's exact-second comparisons rely on a
 * pass in each elapsed second. The tournament is a state machine on state[0] that borrows sector
 * (0, 0), so once the arena is in use its way out leads through end_tournament, which gives the
 * sector back. Separately, write_liveness_stamp hands the current time to a background thread that
 * writes it to a file.
 */
#include "player/global_events.h"

#include "cmd/pickup.h"
#include "core/format.h"
#include "core/level_change.h"
#include "core/log.h"
#include "core/maintenance.h"
#include "core/message.h"
#include "core/player_turn.h"
#include "core/rand.h"
#include "core/sched.h"
#include "core/sockbuf.h"
#include "core/tick.h"
#include "data/config.h"
#include "data/paths.h"
#include "magic/teleport.h"
#include "monster/monster.h"
#include "object/flavour.h"
#include "object/object.h"
#include "object/object_kind.h"
#include "object/object_make.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/hostility.h"
#include "player/pending.h"
#include "player/recall.h"
#include "script/script_globals.h"
#include "world/cave.h"
#include "world/towns.h"
#include "world/wilderness.h"
#include "world/worldpos.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>

// A slot is free exactly when its type is 0. Ending an event clears only the type, so the title
// can still be used in the closing broadcast; the rest is reset when the slot is filled again.
global_event_slot_type global_event_table[MAX_GLOBAL_EVENTS];

// Copied row by row into the description of a new tournament. The 15 minutes promised here are the
// 900 seconds tested in tournament_step, so the two have to change together.
static const char *const highlander_text[GLOBAL_EVENT_LINES] = {
    " Create a new level 1 character, then sign him on for this deathmatch! ",
    " You're teleported into a dungeon and you have 15 minutes to level up. ",
    " After that, everyone will meet under the sky for a bloody slaughter.  ",
    " Add amulets of defeated opponents to yours to increase its power!     ",
    " HINT: Buy your equipment BEFORE it starts. Or you'll go naked.        ",
    " HINT: Make sure that you don't gain any experience until it starts.   ",
};

// The terrains the arena is given for a tournament, with equal chances.
static const int16_t arena_terrains[3] = {7, 20, 1};
static const worldpos arena = {0, 0, 0};
// One level below the arena. Participants begin here, and because at_sector ignores depth unless
// told otherwise, they count as present while they level up.
static const worldpos tourney_dungeon = {0, 0, -1};

// Turns per second, held at 1 or more because elapsed_seconds divides by it.
static int fps()
{
    return cfg.fps > 0 ? cfg.fps : 1;
}

// Whole seconds since the event was made, counted in game turns.
static int elapsed_seconds(const global_event_slot_type *g)
{
    // The subtraction is done in 64 bits and the division drops the fraction: at 60 turns a
    // second, 150 turns give 2 seconds.
    return (int)(((int64_t)turn - g->created_turn) / fps());
}

static bool valid_slot(int slot)
{
    return slot >= 0 && slot < MAX_GLOBAL_EVENTS;
}

// A limit of zero, below zero or beyond the array means the whole array. The tournament sets none,
// so it gets all GLOBAL_EVENT_PARTICIPANTS places.
static int participant_limit(const global_event_slot_type *g)
{
    int limit = g->max_participants;
    return limit <= 0 || limit > GLOBAL_EVENT_PARTICIPANTS ? GLOBAL_EVENT_PARTICIPANTS : limit;
}

// Counts stored ids, so a participant who is offline when the event starts still counts towards
// the minimum.
static int signed_up_count(const global_event_slot_type *g)
{
    int n = 0;
    for (int32_t id : g->participants)
        n += id != 0;
    return n;
}

// A decimal number of at most a few digits, held at limit.
static long bounded_decimal(const char *s, long limit)
{
    long v = 0;
    while (s && *s >= '0' && *s <= '9') {
        v = v * 10 + (*s++ - '0');
        if (v > limit)
            return limit;
    }
    return v;
}

// Returns 0 on success and 1 when the type is below 1 or no slot is free. Ind 0 means no player
// made the event: the creator is then 0 and the notice goes to the administrators online.
int create_global_event(int Ind, int type, const char *parms)
{
    if (type < 1) {
        server_log("Refused a global event of type %d\n", type);
        return 1;
    }
    int free_slots[MAX_GLOBAL_EVENTS], n = 0;
    for (int i = 0; i < MAX_GLOBAL_EVENTS; i++)
        if (!global_event_table[i].type)
            free_slots[n++] = i;
    if (!n)
        return 1;
    // The slot is drawn at random among the free ones, so event numbers do not follow the order of
    // creation.
    int slot = free_slots[rand_int(n)];
    global_event_slot_type *g = &global_event_table[slot];
    *g = global_event_slot_type{};
    player_type *p = Ind ? player_at_index(Ind) : nullptr;
    g->type = type;
    g->creator = p ? p->id : 0;
    g->start_delay = GLOBAL_EVENT_START_DELAY;
    g->created_turn = turn;
    g->created_time = std::time(nullptr);
    std::snprintf(g->title, sizeof g->title, "%s", "(UNTITLED EVENT)");
    std::snprintf(g->description[0], sizeof g->description[0], "%s", "(NO DESCRIPTION AVAILABLE)");
    // A null parms becomes an empty string, since it is both parsed as the reward level and
    // printed below.
    if (!parms)
        parms = "";
    if (type == GLOBAL_EVENT_HIGHLANDER) {
        std::snprintf(g->title, sizeof g->title, "%s", "Highlander Tournament");
        for (int l = 0; l < GLOBAL_EVENT_LINES; l++)
            std::snprintf(g->description[l], sizeof g->description[l], "%s", highlander_text[l]);
        // 5400 seconds, or 90 minutes, from creation; the countdown before the start uses up part
        // of it.
        g->end_turn = (int32_t)((int64_t)turn + (int64_t)fps() * 5400);
        g->min_participants = 2;
        // The reward's level: a depth the object generation knows.
        long level = bounded_decimal(parms, 127);
        // 0 stands for no level given, so "50" gives 50, "200" is held at 127, and "0", an empty
        // string or text without a leading digit gives 95. reward_winner reads the value back from
        // state2[0].
        g->state2[0] = level ? (int32_t)level : 95;
        if (p)
            msg_print_formatted(Ind, "Reward item level = %d.", g->state2[0]);
    }
    char text[200];
    format_to_buffer(text, sizeof text, "created new event #%d of type %d parms='%s'", slot + 1, type,
                     parms);
    if (p) {
        msg_print(Ind, text);
    } else {
        for (int i = 1; i <= NumPlayers; i++)
            if (Players_real[i]->admin_wiz || Players_real[i]->admin_dm)
                msg_print(i, text);
    }
    return 0;
}

// A player at the tournament's sector: a non-administrator at (0, 0) at any
// depth; with surface_only, on the arena itself.
static bool at_sector(const player_type *p, bool surface_only)
{
    if (p->admin_wiz || p->admin_dm || p->wpos.wx != 0 || p->wpos.wy != 0)
        return false;
    return !surface_only || p->wpos.wz == 0;
}

// Returns the number of players found and leaves the id of the last one in last_id, which is the
// sole survivor when the result is 1. With nobody there, last_id keeps its old value.
static int count_at_sector(bool surface_only, int32_t *last_id)
{
    int n = 0;
    for (int i = 1; i <= NumPlayers; i++)
        if (at_sector(Players_real[i], surface_only)) {
            n++;
            *last_id = Players_real[i]->id;
        }
    return n;
}

// The destination and way of arrival are stored in the player before recall_player is called, as
// that call is given only the index.
static void recall_to(int Ind, worldpos to)
{
    player_type *p = Players_real[Ind];
    p->recall_pos = to;
    p->new_level_method = ARRIVE_RANDOM;
    recall_player(Ind, "");
}

// The arena is emptied of monsters, objects and players and may be freed.
static void clear_arena()
{
    worldpos w = arena;
    clear_level_monsters(&w);
    wipe_level_objects(&w);
    break_anchors_and_clear_level(&w);
}

// The end of a tournament: everybody out of the sector and its rules off,
// the arena as it was.
static void end_tournament(global_event_slot_type *g)
{
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = Players_real[i];
        // Administrators are not exempt here, unlike in at_sector: whoever is in the sector, at
        // whatever depth, is sent out before the arena is cleared.
        if (p->wpos.wx != 0 || p->wpos.wy != 0)
            continue;
        p->hostile_to_all = 0;
        if (cfg.use_pk_rules == 1 && (p->pkill & PKILL_ALLOWED) && (p->pkill & PKILL_WISH))
            toggle_pkill(i, 1);
        p->global_event_progress = 0;
        p->update |= PU_RECALC_BONUS;
        worldpos town = {cfg.town_x, cfg.town_y, 0};
        // A configured town outside the world falls back to the centre of the wilderness, so there
        // is always a place to send people.
        if (!worldpos_in_world(&town))
            town = {WILD_CENTRE_X, WILD_CENTRE_Y, 0};
        recall_to(i, town);
    }
    // Undoes the increment made in start_tournament, without going below zero.
    if (sector00separation > 0)
        sector00separation--;
    g->arena_in_use = 0;
    // state2[1] holds the terrain saved at the start. It is valid only after a tournament has
    // really begun, which is why callers test arena_in_use before coming here.
    wild_grid[0][0].terrain = (int16_t)g->state2[1];
    clear_arena();
    g->type = 0;
}

// The amulet is marked with the character's id and mode and is already identified. If its kind
// cannot be prepared, the character simply gets none.
static void give_arena_amulet(int Ind)
{
    player_type *p = Players_real[Ind];
    object_type o{};
    if (!prepare_object(&o, find_kind_index(TV_AMULET, SV_AMULET_ARENA_CHAMPION)))
        return;
    o.number = 1;
    o.level = 0;
    o.discount = 0;
    o.owner = p->id;
    o.owner_mode = p->mode;
    mark_kind_aware(Ind, &o);
    mark_object_known(&o);
    carry_into_pack(Ind, &o);
}

// The start of a tournament; false (and the event is over) when sector
// (0, 0) cannot hold it.
static bool start_tournament(int slot, global_event_slot_type *g)
{
    wild_sector_type *w = &wild_grid[0][0];
    // The tournament needs a dungeon to level up in and overwrites the sector's terrain, so a town
    // or a sector without a dungeon is refused. This comes before anything is changed, so clearing
    // the type is all the undoing needed.
    if (w->terrain == TERRAIN_TOWN || !(w->flags & WILD_HAS_DUNGEON) || !w->dungeon) {
        server_log("Global event %d: sector (0, 0) has no dungeon or is a town; no tournament\n",
                   slot + 1);
        msg_broadcast_format(0, "\xffo%s cannot take place.", g->title);
        g->type = 0;
        return false;
    }
    sector00separation++;
    // From here on tournament_under_way is true, and both a cancellation and a time limit will go
    // through end_tournament to restore the sector.
    g->arena_in_use = 1;
    clear_arena();
    // The old terrain has to be saved before the next line replaces it, and the level is generated
    // only after that so that it is built from the new terrain.
    g->state2[1] = w->terrain;
    w->terrain = arena_terrains[rand_int(3)];
    worldpos a = arena;
    generate_wild_level(&a);
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = Players_real[i];
        int place = -1;
        // Matches by character id, since indices may have changed since sign-up. Participants who
        // are offline are never reached by the outer loop and so take no part.
        for (int k = 0; k < GLOBAL_EVENT_PARTICIPANTS; k++)
            if (g->participants[k] && g->participants[k] == p->id)
                place = k;
        if (place < 0)
            continue;
        bool admin = p->admin_wiz || p->admin_dm;
        // Experience is checked again because a character may have gained some between signing up
        // and the start. He loses his place, but the tournament goes on without him.
        if (!admin && p->max_exp) {
            msg_print(i, "\xffoCharacters need to have 0 experience to be eligible.");
            g->participants[place] = 0;
            p->global_event_type[slot] = 0;
            continue;
        }
        p->global_event_progress = TOURNEY_IN_ARENA | TOURNEY_FINAL_DEATH | TOURNEY_IN_DUNGEON;
        // A participant already in the sector stays where he is, at his present depth.
        if (p->wpos.wx != 0 || p->wpos.wy != 0)
            recall_to(i, tourney_dungeon);
        give_arena_amulet(i);
        p->pkill &= (uint16_t)~PKILL_SWITCHED;
    }
    g->state[0] = 1;
    return true;
}

// Takes the winner's arena amulets, moves him, then creates a random object at his grid at the
// chosen reward level and has him pick it up.
static void reward_winner(global_event_slot_type *g, int w)
{
    player_type *p = Players_real[w];
    msg_broadcast_format(0, "\xff" "c[>>%s wins the %s!<<]", p->name, g->title);
    // From the last slot down: a removal shifts only slots already seen.
    for (int i = INVEN_TOTAL - 1; i >= 0; i--) {
        object_type *o = &p->inventory[i];
        if (o->k_idx && o->tval == TV_AMULET && o->sval == SV_AMULET_ARENA_CHAMPION) {
            // Two steps: the count is brought to zero, then the empty slot is removed.
            change_inventory_count(w, i, -(int)o->number);
            remove_empty_inventory_item(w, i);
        }
    }
    teleport_player(w, 20);
    // The player is looked up again after the teleport, and the reward is dropped if the index no
    // longer gives one.
    p = player_at_index(w);
    if (!p)
        return;
    generation_kind_filter = 0;
    // The generation level is a global shared with other object creation, so it is set for this
    // one call and put back at once.
    int16_t saved_level = object_generation_level;
    object_generation_level = (int16_t)g->state2[0];
    place_random_object(&p->wpos, p->py, p->px, true, true, true, true, default_item_theme, 0, 1);
    object_generation_level = saved_level;
    level_cave cave = find_level_cave(&p->wpos);
    // The index is 0 when the grid holds no object, and then there is nothing to mark or pick up.
    int o_idx = cave ? cave[p->py][p->px].first_object : 0;
    if (o_idx > 0) {
        object_type *o = &o_list[o_idx];
        mark_kind_aware(w, o);
        mark_object_known(o);
        o->ident |= IDENT_STORE;
        o->discount = 100;
        pick_up_here(w, 1);
    }
}

// One second of the tournament after its start.
static void tournament_step(int slot, global_event_slot_type *g)
{
    // el counts from creation, since_start from the end of the countdown. With a delay of 1800
    // seconds, the warning at since_start 800 comes at el 2600.
    int el = elapsed_seconds(g);
    int since_start = el - g->start_delay;
    int32_t last = 0;
    // Phases: 0 start, 1 levelling in the dungeon, 2 the same after the warning, 3 scatter in the
    // arena, 4 fight, 5 reward, 6 short wait, then TOURNEY_PHASE_END. At most one phase change
    // happens in a step, apart from the end, which is handled below the switch in the same step.
    switch (g->state[0]) {
    case 0:
        start_tournament(slot, g);
        return;
    case 1: case 2: {
        // Counts at any depth. A tournament that drops to one player while levelling goes straight
        // to the reward, without a fight.
        int n = count_at_sector(false, &last);
        if (n == 0) {
            g->state[0] = TOURNEY_PHASE_END;
        } else if (n == 1) {
            g->state2[2] = last;
            g->state[0] = 5;
        } else if (g->state[0] == 1 && since_start >= 800) {
            for (int i = 1; i <= NumPlayers; i++)
                if (at_sector(Players_real[i], false))
                    msg_print(i, "\xffo[Warning - the slaughter will begin soon!]");
            g->state[0] = 2;
        } else if (g->state[0] == 2 && since_start >= 900) {
            // Hostility is set on everyone in the sector except administrators, whether or not he
            // signed up, and each is recalled to the surface. end_tournament takes it back.
            for (int i = 1; i <= NumPlayers; i++) {
                player_type *p = Players_real[i];
                if (!at_sector(p, false))
                    continue;
                p->hostile_to_all = 1;
                if (cfg.use_pk_rules == 1) {
                    p->pkill |= PKILL_SWITCHED;
                    if (!(p->pkill & (PKILL_WISH | PKILL_ALLOWED)))
                        toggle_pkill(i, 1);
                }
                p->global_event_progress = (p->global_event_progress & ~TOURNEY_IN_DUNGEON) | TOURNEY_IN_ARENA;
                recall_to(i, arena);
            }
            g->state[0] = 3;
        }
        break;
    }
    case 3:
        // The scattering waits for a step of its own after the recall, and reaches only those
        // standing on the arena's surface.
        for (int i = 1; i <= NumPlayers; i++)
            if (Players_real[i]->wpos == arena)
                teleport_player(i, 200);
        g->state[0] = 4;
        break;
    case 4: {
        // Only the surface counts now, so a player who goes down into the dungeon is out of the
        // fight for this count.
        int n = count_at_sector(true, &last);
        if (n == 0) {
            g->state[0] = TOURNEY_PHASE_END;
        } else if (n == 1) {
            g->state2[2] = last;
            g->state[0] = 5;
        }
        break;
    }
    case 5: {
        // The winner is kept by character id: indices shift when others leave.
        int w = find_player_by_id(g->state2[2]);
        // The winner may have left the game or the sector since the last step; then the tournament
        // ends without a reward.
        if (!w || !at_sector(Players_real[w], false)) {
            g->state[0] = TOURNEY_PHASE_END;
            break;
        }
        reward_winner(g, w);
        g->state[1] = el;
        g->state[0] = 6;
        break;
    }
    case 6:
        // Leaves the winner a few seconds with his reward before he is sent to town: rewarded at
        // el 1000, he leaves at 1005.
        if (el - g->state[1] > 4)
            g->state[0] = TOURNEY_PHASE_END;
        break;
    default:
        break;
    }
    if (g->state[0] == TOURNEY_PHASE_END)
        end_tournament(g);
}

// Whether a tournament's arena is in use and must be cleared at its end.
static bool tournament_under_way(const global_event_slot_type *g)
{
    return g->type == GLOBAL_EVENT_HIGHLANDER && g->arena_in_use;
}

// Ind 0 cancels without messages to a caller, as end_global_events does. Cancelling an empty slot
// is allowed and still clears that slot's mark on the players online.
void cancel_global_event(int Ind, int slot)
{
    if (!valid_slot(slot)) {
        if (Ind)
            msg_print_formatted(Ind, "There is no event #%d.", slot + 1);
        return;
    }
    global_event_slot_type *g = &global_event_table[slot];
    if (Ind)
        msg_print_formatted(Ind, "Wiping event #%d of type %d.", slot + 1, g->type);
    if (g->type) {
        msg_broadcast_format(0, "\xffy[Event '%s' was cancelled.]", g->title);
        // Has to come before the type is cleared, because tournament_under_way tests the type and
        // would otherwise leave the arena in use.
        if (tournament_under_way(g))
            end_tournament(g);
    }
    g->type = 0;
    for (int i = 1; i <= NumPlayers; i++)
        Players_real[i]->global_event_type[slot] = 0;
}

void end_global_events()
{
    for (int s = 0; s < MAX_GLOBAL_EVENTS; s++)
        if (global_event_table[s].type)
            cancel_global_event(0, s);
}

// Nothing is stored until all the checks have passed, so a refusal leaves both the event and the
// player unchanged. Administrators skip the tournament's experience and fruit bat conditions.
void join_global_event(int Ind, int slot)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    if (!valid_slot(slot) || !global_event_table[slot].type) {
        msg_print_formatted(Ind, "There is no event #%d.", slot + 1);
        return;
    }
    global_event_slot_type *g = &global_event_table[slot];
    int limit = participant_limit(g), place = -1;
    // Takes the first empty place, which may be one freed earlier in the list.
    for (int k = 0; k < limit && place < 0; k++)
        if (!g->participants[k])
            place = k;
    if (place < 0) {
        msg_print(Ind, "Sorry, maximum number of possible participants has been reached.");
        return;
    }
    for (int32_t id : g->participants)
        if (id == p->id) {
            msg_print(Ind, "You have already signed up!");
            return;
        }
    bool admin = p->admin_wiz || p->admin_dm;
    if (!admin && g->type == GLOBAL_EVENT_HIGHLANDER) {
        if (p->max_exp > 0) {
            msg_print(Ind, "Sorry, only newly created characters may sign up for this event.");
            return;
        }
        if (p->fruit_bat) {
            msg_print(Ind, "Sorry, fruit bats are not eligible to join this event.");
            return;
        }
    }
    msg_print_formatted(Ind, "\xff" "a[>>>You signed up for %s<<<]", g->title);
    msg_print(Ind, "\xff" "d ");
    for (int i = 1; i <= NumPlayers; i++)
        if (Players_real[i]->admin_wiz || Players_real[i]->admin_dm)
            msg_print_formatted(i, "Event %d (%s): %s signed up.", slot + 1, g->title, p->name);
    g->participants[place] = p->id;
    p->global_event_type[slot] = g->type;
    p->global_event_signup[slot] = (int32_t)std::time(nullptr);
    p->global_event_started[slot] = (int32_t)g->created_time;
    // Clears what an earlier event in the same slot may have left in the player's data.
    std::memset(p->global_event_data[slot], 0, sizeof p->global_event_data[slot]);
}

// Whether the event's time limit has come.
static bool time_is_up(const global_event_slot_type *g, time_t now)
{
    // A limit of 0 means none. An event may have a limit in game turns, one in clock time, or
    // both, and the first one reached ends it.
    return (g->end_turn && turn >= g->end_turn) || (g->end_time && now >= g->end_time);
}

// The five-minute warning: once, at the first pass with five minutes or less
// left, whatever fraction of a second the limit falls on.
static bool warning_due(const global_event_slot_type *g, time_t now)
{
    if (g->warned)
        return false;
    if (g->end_turn) {
        // Events shorter than ten minutes get no warning. For the tournament's 5400 seconds it
        // falls due 5100 seconds after creation. When there is a turn limit, the clock limit is
        // not looked at.
        int64_t length = (int64_t)g->end_turn - g->created_turn;
        int64_t left = (int64_t)g->end_turn - turn;
        return length >= 600LL * fps() && left > 0 && left <= 300LL * fps();
    }
    if (g->end_time)
        return g->end_time - g->created_time >= 600 && now < g->end_time && g->end_time - now <= 300;
    return false;
}

void process_global_events()
{
    time_t now = std::time(nullptr);
    for (int s = 0; s < MAX_GLOBAL_EVENTS; s++) {
        global_event_slot_type *g = &global_event_table[s];
        // A paused event is passed over, but its elapsed time keeps growing with the game turns,
        // so the countdown and limits do not wait for it.
        if (!g->type || g->paused)
            continue;
        int left = g->start_delay - elapsed_seconds(g);
        if (!g->started) {
            if (left == 240) {
                msg_broadcast_format(0, "\xffo[>%s starts in %d minutes<]", g->title, 4);
                msg_broadcast(0, "\xffo[Use /geinfo and /gesign commands to learn more or to subscribe]");
                // While the countdown runs the pass stops here, so time limits and the
                // tournament's steps apply only to started events.
                continue;
            }
            if (left > 0) {
                // Announces each quarter of an hour: 1800 seconds left gives "30 minutes", while
                // 960 gives nothing.
                if (left % 900 == 0)
                    msg_broadcast_format(0, "\xffo[>%s starts in %d minutes<]", g->title, left / 60);
                continue;
            }
            // The first pass with no time left starts it, even when a pause
            // carried it past the exact second.
            g->started = 1;
            msg_broadcast_format(0, "\xffo[>>%s starts now!<<]", g->title);
            if (g->min_participants && signed_up_count(g) < g->min_participants) {
                msg_broadcast_format(0, "\xffo%s needs at least %d participants.", g->title,
                                     g->min_participants);
                // Only the type is cleared, so the checks below pass this event by and the closing
                // message at the end of the loop is still sent.
                g->type = 0;
            }
        }
        if (g->type && time_is_up(g, now) && g->state[0] != TOURNEY_PHASE_END) {
            msg_broadcast_format(0, "\xffy[>>'%s' ends due to time limit!<<]", g->title);
            // A tournament keeps its type here so that tournament_step can still clear the arena
            // in this same pass; other types have nothing to restore and end at once.
            g->state[0] = TOURNEY_PHASE_END;
            if (g->type != GLOBAL_EVENT_HIGHLANDER)
                g->type = 0;
        }
        if (g->type && warning_due(g, now)) {
            g->warned = 1;
            msg_broadcast_format(0, "\xffy[>'%s' runs only 5 more minutes!<]", g->title);
        }
        if (g->type == GLOBAL_EVENT_HIGHLANDER) {
            // A time limit reached before the tournament began has no arena to clear.
            if (g->state[0] == TOURNEY_PHASE_END && !tournament_under_way(g))
                g->type = 0;
            else
                tournament_step(s, g);
        }
        if (!g->type)
            msg_broadcast_format(0, "\xffs[>The event '%s' has ended.<]", g->title);
    }
}

namespace {

// The stamp is written by a thread of its own: opening and truncating a file
// can wait for the disk for milliseconds, and the game loop must not. Each
// second's call hands over the newest time; a write still busy when the next
// comes takes that one next. The state is on the heap and never freed: the
// thread may still wait while the program's static objects go at exit.
struct stamp_writer_type {
    std::mutex lock;
    std::condition_variable wake;
    std::string path;
    long long seconds = 0;
    // Set when a time is handed over and cleared when the thread takes it. The thread waits on
    // this flag and not on the wake-up alone, so an early signal is not lost and a stray one
    // writes nothing.
    bool waiting = false;
};
stamp_writer_type *stamp_writer = nullptr;
stamp_writer_type *parent_stamp_writer = nullptr;   // a forked child's: not its own

// Gets its state as an argument and never reads the global pointer, which belongs to the calling
// side.
void stamp_loop(stamp_writer_type *w)
{
    become_background_thread();
    std::unique_lock<std::mutex> hold(w->lock);
    for (;;) {
        w->wake.wait(hold, [w] { return w->waiting; });
        // Cleared before the lock is released, so a time handed over during the write sets it
        // again and is written next.
        w->waiting = false;
        std::string path = w->path;
        long long seconds = w->seconds;
        // Path and time were copied under the lock; the file is written without it, so
        // write_liveness_stamp never waits for the disk. If the file cannot be opened, this stamp
        // is skipped and the next one tries again.
        hold.unlock();
        if (FILE *f = std::fopen(path.c_str(), "w")) {
            std::fprintf(f, "%lld\n", seconds);
            std::fclose(f);
        }
        hold.lock();
    }
}

// A forked child has no stamp thread: it starts one of its own when needed.
void forget_stamp_writer_in_child()
{
    // The old state is left untouched and not freed: its lock may have been held at the fork by a
    // thread the child does not have. Keeping the pointer leaves the block reachable.
    parent_stamp_writer = stamp_writer;
    stamp_writer = nullptr;
}

}  // namespace

// Expected from one thread only, since the pointer to the writer is tested and set without a lock.
// A path that cannot be joined writes no stamp.
void write_liveness_stamp()
{
    char path[1024];
    if (join_path(path, sizeof path, lib_dir_data ? lib_dir_data : "", "quorvex.check") < 0)
        return;
    if (!stamp_writer) {
        // A fork handler cannot be removed and is inherited by the child, as is this flag, so a
        // child that starts its own writer does not register it a second time.
        static bool registered = false;
        if (!registered) {
            registered = true;
            pthread_atfork(nullptr, nullptr, forget_stamp_writer_in_child);
        }
        stamp_writer = new stamp_writer_type;
        std::thread(stamp_loop, stamp_writer).detach();
    }
    std::lock_guard<std::mutex> hold(stamp_writer->lock);
    // Overwrites a time not yet taken, so a slow disk leaves at most one stamp waiting instead of
    // a growing queue.
    stamp_writer->path = path;
    stamp_writer->seconds = (long long)std::time(nullptr);
    stamp_writer->waiting = true;
    stamp_writer->wake.notify_one();
}
