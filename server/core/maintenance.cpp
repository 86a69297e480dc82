/*
 * Drives the slow jobs from the turn counter: timed_maintenance compares turn with each job's
 * period and calls what is due, from file chunks on every call to the daily clean-up. The jobs
 * walk shared tables directly, with players counted from 1 and a conn of -1 marking a character
 * whose connection is gone. Level release runs from release_unused_levels through release_level,
 * which may first drop the hold on a level and then free its cave. Saving is split over ticks:
 * timed_save fills timed_save_due and continue_timed_save empties it.
 */
#include "core/maintenance.h"

#include "core/bans.h"
#include "core/file_transfer.h"
#include "core/format.h"
#include "core/log.h"
#include "core/message.h"
#include "core/rand.h"
#include "core/tick.h"
#include "data/config.h"
#include "data/player_save.h"
#include "data/server_state.h"
#include "data/text_files.h"
#include "monster/monster.h"
#include "object/house.h"
#include "object/object.h"
#include "object/store.h"
#include "player/death.h"
#include "player/expiry.h"
#include "player/id_table.h"
#include "player/kill_quest.h"
#include "player/party.h"
#include "player/player.h"
#include "script/script_calls.h"
#include "world/cave.h"
#include "world/level_util.h"
#include "world/level_gen.h"
#include "world/towns.h"

#include <ctime>
#include <vector>

// Characters waiting for their time-out do not count, so a server holding nobody else falls back
// to the slower save period in timed_maintenance.
static bool anybody_online()
{
    for (int i = 1; i <= NumPlayers; i++)
        if (Players_real[i] && Players_real[i]->conn != -1)
            return true;
    return false;
}

// A job runs on the exact turn that divides evenly, so a turn on which this is not asked is not
// made up later. A period of zero or less switches the job off instead of dividing by zero.
static bool turn_multiple_of(int64_t period)
{
    return period > 0 && (int64_t)turn % period == 0;
}

int find_player_by_id(int32_t id)
{
    // A character whose connection is gone stays in the table until his
    // time-out; he is passed over, not taken for the end of the table.
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = Players_real[i];
        if (!p || p->conn == -1)
            continue;
        if (p->id == id)
            return i;
    }
    // Players are counted from 1, so 0 cannot be mistaken for a player.
    return 0;
}

void house_maintenance()
{
    server_log("Doing house maintenance\n");
    for (int i = 0; i < num_houses; i++) {
        house_owner_type *owner = houses[i].owner_record;
        if (!owner || !owner->owner)
            continue;
        // The owner number means a character id when owner_type is 1 and an index into party_table
        // when it is 2, which is why the party branch checks the range before it reads the name.
        // An empty party name marks a party that is gone.
        int32_t id = (int32_t)owner->owner;
        if (owner->owner_type == 1 && !player_id_name(id)) {
            server_log("Found old player houses. ID: %d\n", id);
            release_owned_houses(id, 1);
        } else if (owner->owner_type == 2 && id >= 0 && id < MAX_PARTIES &&
                   !party_table[id].name[0]) {
            server_log("Found old party houses. ID: %d\n", id);
            release_owned_houses(id, 2);
        }
    }
    server_log("Finished house maintenance\n");
}

// When the level was last used, or 0 when that cannot be told (a missing tower
// or dungeon record).
static int32_t level_last_used(const worldpos *wpos, bool *known)
{
    *known = false;
    // Checked first because the surface case below indexes wild_grid directly with these
    // coordinates.
    if (!worldpos_in_world(wpos))
        return 0;
    if (wpos->wz == 0) {
        *known = true;
        return wild_grid[wpos->wy][wpos->wx].last_used;
    }
    stack_floor_type *floor = find_stack_floor(wpos);
    if (!floor)
        return 0;
    *known = true;
    return floor->last_used;
}

// Ends the hold by setting the level's player count through adjust_level_players; the cave itself
// is left for release_level to free.
void maybe_unstatic_level(const worldpos *wpos)
{
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = Players_real[i];
        if (p && p->conn != -1 && p->wpos == *wpos)
            return;
    }
    int depth = worldpos_depth(wpos);
    // Levels shallower than the configured minimum are let go at once, however recently they were
    // used.
    if (cfg.min_unstatic_level > 0 && depth < cfg.min_unstatic_level) {
        adjust_level_players(wpos, 0, false);
        return;
    }
    bool known;
    int32_t last = level_last_used(wpos, &known);
    if (!known)
        return;
    // Deeper levels are held longer, in seconds: depth 10 with a level_unstatic_chance of 2 gives
    // 10 * 2 * 60 = 1200, or 20 minutes. At depth 0 the hold is 0, so one second without use is
    // enough.
    int64_t hold = (int64_t)depth * cfg.level_unstatic_chance * 60;
    if ((int64_t)std::time(nullptr) - last > hold)
        adjust_level_players(wpos, 0, false);
}

static void release_level(const worldpos *wpos)
{
    // The hold is tried first and the count read again below, so a level can lose its hold and its
    // cave in the same pass. With a chance of 0 this step is skipped and a held level stays.
    if (cfg.level_unstatic_chance > 0 && level_player_count(wpos) != 0)
        maybe_unstatic_level(wpos);
    if (level_player_count(wpos) != 0 || !find_level_cave(wpos))
        return;
    // The surface of a town keeps its cave however long it stands empty.
    if (wpos->wz == 0 && wild_grid[wpos->wy][wpos->wx].terrain == TERRAIN_TOWN)
        return;
    bool known;
    int32_t last = level_last_used(wpos, &known);
    if (!known)
        return;
    if ((int64_t)std::time(nullptr) - last > cfg.anti_scum)
        free_level_cave(wpos);
}

void release_unused_levels()
{
    for (int wy = 0; wy < MAX_WILD_Y; wy++) {
        for (int wx = 0; wx < MAX_WILD_X; wx++) {
            worldpos wpos = {(int16_t)wx, (int16_t)wy, 0};
            release_level(&wpos);
            wild_sector_type *w = &wild_grid[wy][wx];
            if (w->tower)
                for (int z = 1; z <= w->tower->floor_count; z++) {
                    wpos.wz = (int16_t)z;
                    release_level(&wpos);
                }
            if (w->dungeon)
                for (int z = 1; z <= w->dungeon->floor_count; z++) {
                    // Tower floors have positive wz and dungeon floors negative, both starting at
                    // 1, since 0 is the surface handled above.
                    wpos.wz = (int16_t)-z;
                    release_level(&wpos);
                }
        }
    }
}

static void remove_old_floor_items()
{
    int scanned = 0, removed = 0;
    for (int i = 1; i < o_max; i++) {
        object_type *o = &o_list[i];
        if (!o->k_idx || o->keep_on_floor)
            continue;
        level_cave cave = find_level_cave(&o->wpos);
        if (!cave)
            continue;
        // Surface and dungeon have their own limits, and 0 turns removal off for that half alone.
        // The limit counts passes of this routine, which minute_jobs makes once a minute.
        int limit = o->wpos.wz == 0 ? cfg.surface_item_removal : cfg.dungeon_item_removal;
        if (limit == 0)
            continue;
        // A row past the level may be an object parked under its complement;
        // it is looked up there and left as it was.
        int y = o->iy, x = o->ix;
        // A stored row of 250 has the complement 5, so the vault test reads row 5. Only the local
        // y changes.
        if (y > 65 && (uint8_t)~o->iy <= 65 && x <= 197)
            y = (uint8_t)~o->iy;
        scanned++;
        if (y >= MAX_HGT || x >= MAX_WID || (cave[y][x].info & CELL_VAULT))
            continue;
        // The age stops at its byte's top, where every removal time has passed.
        if (o->floor_age < 255)
            o->floor_age++;
        // An unowned object with name1 or a note gets three times the limit: 30 passes for a limit
        // of 10. With a limit of 100 the 300 is out of a byte's reach, and the test for 255 below
        // removes the object instead.
        int due = ((o->name1 || o->note) && !o->owner) ? 3 * limit : limit;
        // The object that has aged out goes, not whatever lies on top of it.
        if (o->floor_age >= due || o->floor_age == 255) {
            delete_object_index(i, true);
            removed++;
        }
    }
    if (removed)
        server_log("Scanned %d objects. Removed %d.\n", scanned, removed);
}

bool tenure_text(int m, char *out, size_t size)
{
    // The text runs one behind the timer: m of 31 reads 30 minutes, and m of 1 reads 0 in the same
    // pass in which minute_jobs retires the player.
    int k = m - 1;
    if (m <= 0)
        return false;
    if (k <= 60)
        format_to_buffer(out, size, "\xffrYou have %d minute%s of tenure left.", k, k > 1 ? "s" : "");
    else if (k <= 1440 && m % 60 == 0)
        format_to_buffer(out, size, "\xffyYou have %d hours of tenure left.", k / 60);
    else if (m % 1440 == 0)
        format_to_buffer(out, size, "\xffGYou have %d days of tenure left.", k / 1440);
    else
        return false;
    return true;
}

void store_upkeep_all()
{
    for (int t = 0; t < town_count; t++) {
        town_site_type *town = &town_list[t];
        if (!town->stores)
            continue;
        for (int s = 0; s < town->num_stores; s++)
            maintain_store(&town->stores[s]);
        // The store count is tested first so that rand_int is not asked to choose among zero
        // stores.
        if (town->num_stores > 0 && rand_int(20) == 0)
            shuffle_store_owner(&town->stores[rand_int(town->num_stores)]);
    }
}

// The races a winner's slain unique is drawn from, and the draws allowed to
// find a unique among them.
constexpr int REVIVAL_FIRST_RACE = 60;
constexpr int REVIVAL_RACE_SPAN = 1091;
constexpr int REVIVAL_DRAWS = 10000;
constexpr int REVIVAL_LEVEL_MAX = 97;

// A unique that a winner has slain may rise again for him.
static void revive_uniques()
{
    if (!r_info || !r_name)
        return;
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *p = Players_real[i];
        if (!p || !p->total_winner)
            continue;
        // Index 0 stands for no unique found yet, which also ends the draws as soon as one is
        // found.
        int r_idx = 0;
        for (int draw = 0; draw < REVIVAL_DRAWS && !r_idx; draw++) {
            int r = REVIVAL_FIRST_RACE + rand_int(REVIVAL_RACE_SPAN);
            if (r < MAX_R_IDX && (r_info[r].flags1 & RF1_UNIQUE))
                r_idx = r;
        }
        if (!r_idx) {
            server_log("No unique race found in %d draws; none rises.\n", REVIVAL_DRAWS);
            // Returns rather than going on to the next winner, because all winners draw from the
            // same race table.
            return;
        }
        const monster_race_type *r = &r_info[r_idx];
        // The draw ignores what this winner has killed, so a unique he has not slain simply ends
        // his chance for this minute.
        if (!p->r_killed[r_idx] || (r->flags1 & RF1_QUESTOR) || (r->flags7 & RF7_NAZGUL) ||
            r->level > REVIVAL_LEVEL_MAX)
            continue;
        // Ten values out of odds succeed: a respawn time of 5 and level 19 give 5 * 20 = 100, so
        // 10 in 100. The product is made in 64 bits and capped because rand_int takes 32.
        int64_t odds = (int64_t)cfg.unique_respawn_time * (r->level + 1);
        if (rand_int((int32_t)(odds > INT32_MAX ? INT32_MAX : odds)) > 9)
            continue;
        p->r_killed[r_idx] = 0;
        msg_print_formatted(i, "\xffv%s rises from the dead!", r_name + r->name);
    }
}

static void minute_jobs()
{
    expire_kill_quests();
    ban_countdown();
    if (cfg.surface_item_removal || cfg.dungeon_item_removal)
        remove_old_floor_items();
    if (dungeon_store_timer > 0)
        dungeon_store_timer--;
    if (dungeon_store2_timer > 0)
        dungeon_store2_timer--;
    // Counting down keeps a removal at i from making the walk skip a player not yet visited.
    for (int i = NumPlayers; i >= 1; i--) {
        player_type *p = Players_real[i];
        if (!p || p->conn == -1 || !p->retire_timer)
            continue;
        char text[100];
        if (tenure_text(p->retire_timer, text, sizeof text))
            msg_print(i, text);
        if (p->retire_timer == 1)
            player_retire(i);
    }
    revive_uniques();
}

// The characters whose timed save is still to be serialised, by id: a few
// each tick, so that a full server does not spend one long tick on them all.
static std::vector<int32_t> timed_save_due;
static constexpr int TIMED_SAVES_PER_TICK = 2;

void timed_save()
{
    // Serialised here, written by the save writer while the game goes on.
    queue_server_state_save();
    // Ids left from an unfinished round are dropped, since everyone in the table is queued again.
    // Ids are kept rather than indexes because players may be renumbered between ticks.
    timed_save_due.clear();
    for (int i = NumPlayers; i >= 1; i--)
        if (Players_real[i])
            timed_save_due.push_back(Players_real[i]->id);
    continue_timed_save();
}

void continue_timed_save()
{
    // Only a character actually queued counts towards the limit; ids no longer in the table are
    // used up at no cost. With 100 characters the round takes 50 calls.
    for (int done = 0; !timed_save_due.empty() && done < TIMED_SAVES_PER_TICK;) {
        int32_t id = timed_save_due.back();
        timed_save_due.pop_back();
        // One who left meanwhile was saved as he left.
        for (int i = 1; i <= NumPlayers; i++)
            if (Players_real[i] && Players_real[i]->id == id) {
                queue_player_save(i);
                done++;
                break;
            }
    }
}

void timed_maintenance()
{
    int64_t fps = cfg.fps > 0 ? cfg.fps : 60;

    send_file_chunks();

    // At 60 turns a second this saves about every 83 seconds with someone online, and about every
    // 2.3 hours otherwise.
    if ((anybody_online() && turn_multiple_of(5000)) ||
        (!anybody_online() && turn_multiple_of(500000))) {
        timed_save();
    }

    if (turn_multiple_of(fps * 3600))
        script_cron_1h();

    if (turn_multiple_of(fps * 86400)) {
        server_log("24 hours maintenance cycle\n");
        // Expiry comes before house maintenance, which looks for owners whose id has no name left,
        // so houses orphaned by the first step can be released in the same cycle.
        expire_inactive_characters();
        house_maintenance();
        if (cfg.auto_purge) {
            server_log("previous server status: m_max(%d) o_max(%d)\n", m_max, o_max);
            compress_monster_list(0, 1);
            compact_object_list(0, 1);
            server_log("current server status:  m_max(%d) o_max(%d)\n", m_max, o_max);
        }
        server_log("Finished maintenance\n");
        script_cron_24h();
    }

    if (turn_multiple_of(fps * 10))
        release_unused_levels();

    if (turn_multiple_of(fps * 60))
        minute_jobs();
}
