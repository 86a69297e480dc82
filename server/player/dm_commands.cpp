/*
 * Changes the world, its monsters and its players on an administrator's order, lets a guild master
 * build in his hall, and sends players to jail. The command handlers take a string whose leading
 * bytes are letters or one-byte numbers; a missing argument shows up as the closing zero byte, so
 * the bytes are tested from left to right. Building and summoning keep their last choice in file
 * variables and can install themselves as the player's move hook, which repeats that choice when
 * no new text comes. Edits of a single grid write to the cave of the player's level and then
 * redraw that grid.
 */
#include "player/dm_commands.h"

#include "cmd/house_door.h"
#include "core/chat.h"
#include "core/format.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/maintenance.h"
#include "core/message.h"
#include "core/player_texts.h"
#include "core/rand.h"
#include "core/world_link.h"
#include "core/level_change.h"
#include "data/config.h"
#include "data/info_terrain.h"
#include "magic/view_spells.h"
#include "monster/monster.h"
#include "monster/monster_place.h"
#include "monster/monster_race.h"
#include "monster/monster_select.h"
#include "object/drop.h"
#include "object/house.h"
#include "object/object.h"
#include "object/object_kind.h"
#include "object/object_make.h"
#include "object/tval.h"
#include "player/account.h"
#include "player/expiry.h"
#include "player/guild.h"
#include "player/id_table.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/recall.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/house_shape.h"
#include "world/level_gen.h"
#include "world/level_util.h"
#include "world/towns.h"
#include "world/vaults.h"
#include "world/view.h"
#include "world/world_tables.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

static bool on_town_sector(const worldpos *w)
{
    // The range test has to come first, because the position is then used as an index into
    // wild_grid. The depth is not looked at, so callers that mean the surface test wz themselves.
    return worldpos_in_world(w) && wild_grid[w->wy][w->wx].terrain == TERRAIN_TOWN;
}

// Sets the administrator's grid to the feature and shows it to the level.
static void set_feature_here(player_type *p, int feat)
{
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return;
    set_grid_feature(cave, p->py, p->px, feat);
    redraw_grid_for_level(&p->wpos, p->py, p->px);
}

// Whether someone in play stands on a floor of the sector's tower or dungeon.
static bool someone_in_stack(const worldpos *w, bool tower)
{
    for (int i = 1; i <= NumPlayers; i++) {
        const worldpos &q = Players_real[i]->wpos;
        // Floors of a tower have a positive wz and those of a dungeon a negative one. A player on
        // the surface, at wz 0, counts for neither.
        if (q.wx == w->wx && q.wy == w->wy && (tower ? q.wz > 0 : q.wz < 0))
            return true;
    }
    return false;
}

// The arguments are one byte each: base, floors, kind ('t' or 'd'), then two optional flag bytes.
// The bytes 5, 10, 't' and the closing zero ask for a tower with base 5, 10 floors and no flags.
static void add_stack_here(int Ind, const uint8_t *args)
{
    player_type *p = Players_real[Ind];
    int base = args[0], floors = args[1], kind = args[2];
    if (!base || !floors || (kind != 't' && kind != 'd'))
        return;
    // A zero first flag byte may be the end of the text, so the second is read only after a
    // nonzero first. Flags in the second byte therefore need at least one bit set in the first.
    uint32_t flags1 = args[3], flags2 = args[3] ? args[4] : 0;
    wild_sector_type *w = &wild_grid[p->wpos.wy][p->wpos.wx];
    bool tower = kind == 't';
    // A sector holds at most one tower and one dungeon, each with its own pointer. An existing one
    // of the same kind is left as it is, while the other kind does not stand in the way.
    if (tower ? w->tower != nullptr : w->dungeon != nullptr)
        return;
    std::printf(tower ? "tower: flags %x,%x\n" : "dungeon: flags %x,%x\n", flags1, flags2);
    adddungeon(&p->wpos, base, floors, flags1, flags2, nullptr, nullptr, tower, 0);
    // The sector's pointer tells whether the stack was really made. Without this test a failed
    // creation would still record a stair position and lay a stair that leads nowhere.
    if (!(tower ? w->tower : w->dungeon))
        return;
    if (tower) {
        // The stair's position is stored with the stack as well as laid on the map, and both must
        // name the same grid: the one the administrator stands on.
        set_level_up_y(&p->wpos, (uint8_t)p->py);
        set_level_up_x(&p->wpos, (uint8_t)p->px);
    } else {
        set_level_down_y(&p->wpos, (uint8_t)p->py);
        set_level_down_x(&p->wpos, (uint8_t)p->px);
    }
    set_feature_here(p, tower ? FEAT_UP_STAIR : FEAT_DOWN_STAIR);
}

// Returns 1 for every letter it knows, even when the request is refused, and 0 for a caller who is
// no administrator, a null text or an unknown letter.
int dm_level_command(int Ind, const char *text)
{
    player_type *p = player_at_index(Ind);
    if (!is_admin(p) || !text)
        return 0;
    level_cave cave = find_level_cave(&p->wpos);
    // For an empty text this points past the closing zero, but the switch then takes the default
    // branch and never reads through it.
    const uint8_t *args = (const uint8_t *)text + 1;
    switch (text[0]) {
    case 'D':
        if (p->wpos.wz != 0 || !cave)
            return 1;
        if (on_town_sector(&p->wpos)) {
            msg_print(Ind, "Even you may not create dungeons in the town!");
            return 1;
        }
        // Each argument is one byte; a missing one ends the text early.
        if (!args[0] || !args[1] || !args[2])
            return 1;
        add_stack_here(Ind, args);
        return 1;
    case 'R': {
        // The stair under the administrator chooses what is removed: an up stair means the tower,
        // a down stair the dungeon. Without a cave the feature is read as 0 and the next test
        // refuses.
        int feat = cave ? cave[p->py][p->px].feature : 0;
        if (!cave || p->wpos.wz != 0 || (feat != FEAT_UP_STAIR && feat != FEAT_DOWN_STAIR)) {
            msg_print(Ind, "There is no dungeon here");
            return 1;
        }
        bool tower = feat == FEAT_UP_STAIR;
        wild_sector_type *w = &wild_grid[p->wpos.wy][p->wpos.wx];
        if (!(tower ? w->tower : w->dungeon)) {
            msg_print(Ind, "There is no dungeon here");
            return 1;
        }
        // A stack with someone on its floors could not be freed; it would
        // stay half-removed under him.
        if (someone_in_stack(&p->wpos, tower)) {
            msg_print(Ind, tower ? "Someone is still in that tower." : "Someone is still in that dungeon.");
            return 1;
        }
        remove_level_stack(&p->wpos, tower);
        set_feature_here(p, FEAT_GRASS);
        return 1;
    }
    case 'T': {
        if (p->wpos.wz != 0 || !args[0])
            return 1;
        if (on_town_sector(&p->wpos)) {
            msg_print(Ind, "There is already a town here!");
            return 1;
        }
        worldpos w = p->wpos;
        // The old contents go before the town is added: monsters and objects are cleared, and
        // houses are marked deleted rather than taken out of the array, so num_houses and the
        // indexes of other houses stay as they were. The level itself is dropped last.
        clear_level_monsters(&w);
        purge_level_objects(&w);
        for (int i = 0; i < num_houses; i++)
            if (houses[i].wpos == w)
                houses[i].flags |= HF_DELETED;
        add_town(w.wy, w.wx, args[0], 0, 0);
        break_anchors_and_clear_level(&w);
        // The cave is looked up again because the clearing call before it may already have freed
        // it.
        if (find_level_cave(&w))
            free_level_cave(&w);
        return 1;
    }
    case 's':
        // This is the call imprison makes for a player who arrives, used here with nobody
        // arriving. The level's count is thus one higher than the players on it, and each further
        // 's' adds one more.
        adjust_level_players(&p->wpos, 1, true);
        msg_print(Ind, "The level has been staticed.");
        return 1;
    case 'u': {
        worldpos w = p->wpos;
        break_anchors_and_clear_level(&w);
        msg_print(Ind, "The level has been unstaticed.");
        return 1;
    }
    default:
        return 0;
    }
}

// Unlike dm_level_command it answers 1 for any letter, doing nothing for those other than 's' and
// 'u'. A null position gives 0 whatever the letter.
int unstatic_named_level(int Ind, const worldpos *wpos, const char *text)
{
    player_type *p = player_at_index(Ind);
    if (!is_admin(p) || !text || !wpos)
        return 0;
    if (text[0] == 's') {
        adjust_level_players(&p->wpos, 1, true);
        msg_print(Ind, "The level has been staticed.");
    } else if (text[0] == 'u') {
        worldpos w = *wpos;
        break_anchors_and_clear_level(&w);
        msg_print_formatted(Ind, "The level %s has been unstaticed.", describe_worldpos(Ind, &w));
    }
    return 1;
}

// The features a guild master may lay inside his hall: floor, walls that
// can be dug, plain doors and a sign.
static bool guild_may_build(int feat)
{
    if (feat == FEAT_FLOOR || feat == FEAT_OPEN_DOOR || feat == FEAT_BROKEN_DOOR ||
        feat == FEAT_CLOSED_DOOR || feat == FEAT_SIGNPOST)
        return true;
    return feature_has_flag(feat, FF_WALL) && !feature_is_permanent(feat);
}

// A row of the feature data file that holds a feature.
static bool feature_defined(int feat)
{
    // Feature 0 is refused along with numbers outside the table, and a row whose name offset is 0
    // counts as empty.
    return feat > 0 && feat < MAX_F_IDX && f_info && f_info[feat].name != 0;
}

// The feature remembered between building calls (the repeat mode builds it
// at every step).
static int build_feature = FEAT_FLOOR;

// The text is a feature byte, a mode byte ('F' or 'T' for the repeat mode) and then the digits of
// a key or the words of a sign. With no text the remembered feature is built, which is how a call
// through the move hook works. Returns 1 only when the grid was changed.
int build_feature_here(int Ind, const char *text)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return 0;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return 0;
    bool admin = is_admin(p);
    if (!admin && !charge_guild_hall_build(Ind, false))
        return 0;
    if (text && text[0]) {
        // The cast keeps feature numbers from 128 to 255 positive where char is signed.
        int feat = (uint8_t)text[0];
        if (!feature_defined(feat)) {
            msg_print(Ind, "There is no such feature.");
            return 0;
        }
        build_feature = feat;
        // 'F' ends the repeat mode and 'T' starts it; another mode byte leaves the hook as it was.
        // This happens before the grid is checked, so a refusal on this grid does not undo it.
        if (text[1] == 'F')
            p->move_hook = nullptr;
        else if (text[1] == 'T')
            p->move_hook = build_feature_here;
    }
    int feat = build_feature;
    grid_cell_type *c = &cave[p->py][p->px];
    // A house door keeps its record; store entrances and open house doors
    // without a record of their own are never built.
    if (find_grid_special(c, SPECIAL_HOUSE_DOOR) || feat == FEAT_STORE_ENTRANCE ||
        feat == FEAT_HOUSE_DOOR_OPEN)
        return 0;
    if (!admin) {
        // Inside the hall only, never on its outline or door, and only
        // from the list of plain features.
        bool interior = (c->info & CELL_VAULT) && find_house_at_door(&p->wpos, p->py, p->px) < 0;
        if (!interior || !guild_may_build(feat)) {
            msg_print(Ind, "You cannot build that here.");
            return 0;
        }
    }
    // The key number is checked before the charge and before the grid changes, so a bad number
    // leaves both untouched. A missing number stays 0 and is refused, so a house door cannot be
    // laid by a call without text.
    unsigned long key = 0;
    if (feat == FEAT_HOUSE_DOOR) {
        const char *digits = text && text[0] && text[1] ? text + 2 : "";
        for (const char *s = digits; *s >= '0' && *s <= '9'; s++) {
            key = key * 10 + (unsigned long)(*s - '0');
            // Stopping at the first value above 65535 keeps a long row of digits from overflowing:
            // "70000" ends the loop at 70000, and "999999999" already at 99999. The range test
            // below then refuses it.
            if (key > UINT16_MAX)
                break;
        }
        if (key < 1 || key > UINT16_MAX) {
            msg_print(Ind, "A key number is from 1 to 65535.");
            return 0;
        }
    }
    // The call with true stands after all the other refusals, directly before the grid is changed.
    // A new check belongs above it.
    if (!admin && !charge_guild_hall_build(Ind, true))
        return 0;
    set_grid_feature(cave, p->py, p->px, feat);
    if (feat == FEAT_HOUSE_DOOR) {
        object_type key_obj{};
        prepare_object(&key_obj, find_kind_index(TV_KEY, SV_KEY_HOUSE));
        // The key's pval and the code in the door's record are the same number; that is what pairs
        // this key with this door.
        key_obj.pval = (int32_t)key;
        key_obj.number = 1;
        drop_object_near(&key_obj, -1, &p->wpos, p->py, p->px);
        if (grid_special_type *r = ensure_grid_special(c, SPECIAL_KEY_DOOR))
            set_key_door_code(r, (uint16_t)key);
        // Each door needs a key number of its own, so laying one ends the repeat mode.
        p->move_hook = nullptr;
    } else if (feat == FEAT_SIGNPOST) {
        const char *words = text && text[0] && text[1] ? text + 2 : "";
        // The words are cut to the size of the sign's buffer and are passed as data, so a percent
        // sign in them is kept as typed. Without words the sign is blank.
        if (grid_special_type *r = ensure_grid_special(c, SPECIAL_SIGN))
            if (sign_block_type *b = sign_block(r))
                std::snprintf(b->text, sizeof b->text, "%s", words);
        p->move_hook = nullptr;
    }
    redraw_grid_for_level(&p->wpos, p->py, p->px);
    return 1;
}

// The race the hook of a one-symbol summon accepts.
static uint8_t summon_symbol;
// A race hook receives nothing but the race index, so the wanted symbol reaches it through
// summon_symbol, which must be set before the hook is used. Uniques are never accepted.
static bool race_has_summon_symbol(int r_idx)
{
    const monster_race_type *r = &r_info[r_idx];
    return r->d_char == summon_symbol && !(r->flags1 & RF1_UNIQUE);
}

static int pick_from(const char *const *names, int n, const char *text)
{
    // Only the exact word "random" draws from the table. Other text is looked up among all races,
    // so a named race need not be in the list of its kind. The count n must match the table's
    // length.
    return find_race_by_name(std::strcmp(text, "random") == 0 ? names[rand_int(n)] : text);
}

// Returns a race index, or 0 when no race fits; callers place nothing for 0. The kind decides how
// the text is read: a name or "random" for 'U', 'u' and 'o', a raw byte for 'd', and a number, a
// symbol or a name for 's'.
int pick_undead_or_orc_race(char kind, const char *text)
{
    static const char *const greater_undead[13] = {
        "Vampire", "Giant skeleton troll", "Lich", "Master vampire", "Dread", "Nether wraith",
        "Night mare", "Vampire lord", "Archpriest", "Undead beholder", "Dreadmaster", "Nightwing",
        "Nightcrawler"};
    static const char *const lesser_undead[11] = {
        "Poltergeist", "Green glutton ghost", "Lost soul", "Skeleton kobold", "Skeleton orc",
        "Skeleton human", "Zombified orc", "Zombified human", "Mummified orc", "Moaning spirit",
        "Vampire bat"};
    static const char *const orcs[6] = {"Snaga", "Cave orc", "Hill orc", "Dark orc", "Half-orc", "Uruk"};
    if (!text || !r_info)
        return 0;
    switch (kind) {
    case 'U': return pick_from(greater_undead, 13, text);
    case 'u': return pick_from(lesser_undead, 11, text);
    case 'o': return pick_from(orcs, 6, text);
    case 'd': return pick_monster_race((uint8_t)text[0], 0);
    case 's': {
        // A text starting with 1 to 9 is a race number, so "7" means race 7 and not the symbol 7.
        // Reading stops at the first other character ("12x" gives 12) or once the value reaches
        // GHOST_RACE, which bounds the sum and is itself refused.
        if (text[0] >= '1' && text[0] <= '9') {
            long n = 0;
            for (const char *s = text; *s >= '0' && *s <= '9' && n < GHOST_RACE; s++)
                n = n * 10 + (*s - '0');
            return n >= 1 && n < GHOST_RACE && r_info[n].name ? (int)n : 0;
        }
        if (text[0] && !text[1]) {
            summon_symbol = (uint8_t)text[0];
            // The guard keeps the hook in force until this block is left, so it covers the pick in
            // the return statement and later picks are not limited to the symbol.
            race_hook_guard guard(race_has_summon_symbol, nullptr);
            // The number passed is 0 for the symbol 't' and from 10 to 109 for the others.
            return pick_monster_race(text[0] == 't' ? 0 : rand_int(100) + 10, 0);
        }
        return find_race_by_name(text);
    }
    default: return 0;
    }
}

// The summon remembered between calls: command, count, kind and name.
static char summon_command;
// For 'X' and 'x' this is how many monsters to place; 'G' and 'g' draw their own group size
// instead.
static int summon_count;
static char summon_kind_char;
static std::string summon_name;

// The text is the command letter, a count byte, the kind and the name: 'x', 3, 's', "12" places
// race 12 three times near the caller. A zero count ends the text, so kind and name are then
// cleared too. Without text the last command runs again.
int dm_summon_command(int Ind, const char *text)
{
    player_type *p = player_at_index(Ind);
    if (!is_admin(p))
        return 0;
    if (text && text[0]) {
        summon_command = text[0];
        summon_count = text[1] ? (uint8_t)text[1] : 0;
        summon_kind_char = text[1] ? text[2] : 0;
        summon_name = text[1] && text[2] ? text + 3 : "";
    }
    if (!find_level_cave(&p->wpos))
        return 1;
    const char *name = summon_name.c_str();
    switch (summon_command) {
    case 'F':
        p->move_hook = nullptr;
        break;
    case 'G': case 'g': {
        int r_idx = pick_undead_or_orc_race(summon_kind_char, name);
        if (!r_idx)
            break;
        // The inner draw is 0 to 49 and caps the outer one, so groups run from 2 to 50 and small
        // ones are more likely. An inner 10 gives 2 to 11. The race is picked once for the whole
        // group.
        int n = rand_int(rand_int(50)) + 2;
        if (summon_command == 'G')
            place_race_randomly(&p->wpos, r_idx, 0, n);
        else
            place_monsters_near(&p->wpos, p->py, p->px, r_idx, 0, n);
        break;
    }
    case 'X':
        for (int i = 0; i < summon_count; i++) {
            // The race is picked anew for each monster, so "random" gives a mixed crowd here,
            // where 'G' gives a single race.
            int r_idx = pick_undead_or_orc_race(summon_kind_char, name);
            if (r_idx)
                place_race_randomly(&p->wpos, r_idx, 0, 1);
        }
        break;
    case 'T':
        // The stored command is turned into 'x' with count 1 while kind and name stay. This call
        // places nothing; each later hook call without text then places one monster.
        summon_command = 'x';
        summon_count = 1;
        p->move_hook = dm_summon_command;
        break;
    case 'x':
        // The kind '0' removes monsters instead of placing them, and the count plays no part.
        if (summon_kind_char == '0') {
            mass_genocide(Ind);
            break;
        }
        for (int i = 0; i < summon_count; i++) {
            int r_idx = pick_undead_or_orc_race(summon_kind_char, name);
            if (r_idx)
                place_monsters_near(&p->wpos, p->py, p->px, r_idx, 0, 1);
        }
        break;
    default:
        break;
    }
    return 1;
}

// A jail sum held in the 16-bit counter.
static int16_t jail_sum(int a, int b)
{
    // The sum is taken in a wider type and then held within 0 to 32767: 30000 and 5000 give 32767
    // instead of wrapping to a negative time, and a negative sum gives 0.
    long v = (long)a + (long)b;
    return (int16_t)(v > INT16_MAX ? INT16_MAX : v < 0 ? 0 : v);
}

// Returns 1 when the time was counted, whether or not the player was moved, and 0 when there is no
// jailer, no level or no usable jail.
int imprison(int Ind, int time, const char *reason)
{
    player_type *p = player_at_index(Ind);
    if (!p || !cfg.jail_owner_name || !cfg.jail_owner_name[0])
        return 0;
    int32_t jailer = lookup_player_id(cfg.jail_owner_name);
    if (!jailer || !find_level_cave(&p->wpos))
        return 0;
    if (p->wpos.wz != 0) {
        // Below or above the surface the time is only saved up. If 300 is pending and a surface
        // call adds 200, the term becomes 500.
        p->jail_pending = jail_sum(p->jail_pending, time);
        return 1;
    }
    // A player already serving time is not moved again; his term only grows.
    if (p->tim_jail) {
        p->tim_jail = jail_sum(p->tim_jail, time);
        return 1;
    }
    house_type *jail = nullptr;
    for (int i = 0; i < num_houses && !jail; i++) {
        house_type *h = &houses[i];
        // A jail must carry the jail flag, not be deleted, and belong to the configured jailer as
        // a character. The owner type is compared too because a party or guild could have the same
        // number.
        if ((h->flags & HF_JAIL) && !(h->flags & HF_DELETED) && h->owner_record &&
            h->owner_record->owner_type == OT_PLAYER && h->owner_record->owner == (uint32_t)jailer &&
            worldpos_in_world(&h->wpos))
            jail = h;
    }
    if (!jail)
        return 0;
    worldpos to = jail->wpos;
    // The jail's level is made ready before the player is taken off his own, so a failure here
    // leaves him where he was.
    if (!find_level_cave(&to)) {
        alloc_level_cave(&to);
        generate_cave(&to, Ind);
    }
    if (!find_level_cave(&to))
        return 0;

    worldpos old = p->wpos;
    level_cave cave = find_level_cave(&old);
    // The old level is tidied while the player's position still names it: the count drops, his
    // grid is freed, and his light and view are cleared. After wpos, py and px change, these calls
    // would work on the wrong level.
    adjust_level_players(&old, -1, true);
    // A grid stores a player as his negated index. It is freed only if it still names him, so
    // another occupant is not wiped out.
    if (cave[p->py][p->px].occupant == -Ind)
        cave[p->py][p->px].occupant = 0;
    redraw_grid_for_level(&old, p->py, p->px);
    clear_player_light(Ind);
    clear_player_view(Ind);
    p->wpos = to;
    p->py = jail->y;
    p->px = jail->x;
    adjust_level_players(&to, 1, true);
    // He is not entered as occupant of the jail's grid here; the flag and the arrival method leave
    // the rest of the arrival to the level change.
    p->new_level_flag = 1;
    p->new_level_method = ARRIVE_JAIL;
    char text[160];
    format_to_buffer(text, sizeof text, "\xffv%s was jailed for %s", p->name, reason ? reason : "");
    msg_broadcast(Ind, text);
    msg_print_formatted(Ind, "\xffvYou have been jailed for %s", reason ? reason : "");
    p->tim_jail = jail_sum(p->jail_pending, time);
    // The pending time is now part of the term and must be cleared, or the next sentence would
    // count it twice.
    p->jail_pending = 0;
    enforce_final_boss_rule();
    return 1;
}

// Removes the account and all its characters; none of them may be in play.
static void remove_account(int Ind, const char *name)
{
    account_record_type *acc = account_open(name, nullptr, false);
    if (!acc) {
        msg_print(Ind, "\xffrCould not find account");
        return;
    }
    int32_t *ids = nullptr;
    int n = list_account_characters(&ids, 0);
    std::vector<std::string> names;
    bool in_play = false;
    for (int i = 0; i < n; i++) {
        if (player_id_account(ids[i]) != (int32_t)acc->id)
            continue;
        // This pass only gathers names and looks for characters in play. Nothing is erased until
        // the whole list is checked, so one character in play leaves the account complete.
        if (find_player_by_id(ids[i]))
            in_play = true;
        if (const char *cn = player_id_name(ids[i]))
            names.push_back(cn);
    }
    if (ids)
        mem_release(ids, (int32_t)(n * sizeof(int32_t)));
    if (in_play) {
        msg_print(Ind, "\xffrA character of that account is in play; nothing was removed.");
        account_release(acc);
        return;
    }
    for (const std::string &cn : names) {
        msg_print_formatted(Ind, "\xffoDeleting %s", cn.c_str());
        erase_character(cn.c_str());
    }
    // The account record is not deleted but stored again with the removed mark. This must happen
    // before the release, and a failed store is told only to the log.
    acc->flags |= ACC_REMOVED;
    std::memset(acc->pass, 0, sizeof acc->pass);
    if (!account_store_record(acc, false))
        server_log("Account %s could not be marked removed\n", acc->name);
    account_release(acc);
}

// Returns 0 on every path, so the result does not tell whether the command worked; the caller
// learns that from messages, if at all.
int dm_player_command(int Ind, const char *text)
{
    player_type *p = player_at_index(Ind);
    if (!p || !text)
        return 0;
    if (!is_admin(p)) {
        msg_print(Ind, "You need to be the dungeon master to use this command.");
        return 0;
    }
    // For an empty text arg stays on the closing zero instead of pointing past it.
    const char *arg = text[0] ? text + 1 : text;
    switch (text[0]) {
    case 'A': {
        int who = match_player_or_party_name(Ind, arg, false);
        if (who <= 0)
            break;
        player_type *q = Players_real[who];
        place_random_objects(&q->wpos, q->py, q->px, 1, true, true, !q->total_winner);
        msg_print_formatted(Ind, "%s is granted an item.", q->name);
        msg_print(who, "You feel a divine favor!");
        break;
    }
    case 'B':
        msg_broadcast(0, arg);
        world_send_message(arg);
        break;
    case 'E':
        for (int i = 1; i <= NumPlayers; i++)
            if (std::strcmp(Players_real[i]->name, arg) == 0) {
                // The name must match exactly, and when nobody matches no message is sent.
                msg_print_formatted(Ind, "%s is currently playing", arg);
                break;
            }
        break;
    case 'S': stamp_laston_by_name(arg, true); break;
    case 'U': stamp_laston_by_name(arg, false); break;
    case 'k': {
        int who = match_player_or_party_name(Ind, arg, false);
        if (who <= 0)
            break;
        player_type *q = Players_real[who];
        msg_print(who, "\xffrYou are hit by a bolt from the blue!");
        // The cause and the blow are written before the death mark, since kill_player expects
        // died_from to be filled for a player whose mark is set.
        std::snprintf(q->died_from, sizeof q->died_from, "%s", "divine wrath");
        q->deathblow = 0;
        // The tick carries the death out, as every death dealt by a command.
        q->death = 1;
        break;
    }
    case 'r': remove_account(Ind, arg); break;
    default: break;
    }
    return 0;
}

int dm_place_vault(int Ind, const char *text)
{
    player_type *p = player_at_index(Ind);
    if (!is_admin(p) || !text)
        return 0;
    if (text[0] != 'v')
        return 1;
    if (!v_info || !v_name || !find_level_cave(&p->wpos))
        return 0;
    int v_idx = -1;
    if (text[1] == '#' && text[2]) {
        // The byte is read as signed and shifted by 127 to spread over the table: 0x81 is -127 and
        // gives vault 0, 1 gives 128. 0x80 gives -1, which the range test below refuses.
        v_idx = (int)(int8_t)text[2] + 127;
    } else if (text[1] == 'n' && text[2]) {
        // The first named vault whose name contains the text is taken, with case counting, so a
        // short text may find an earlier vault than the one meant.
        for (int i = 0; i < MAX_V_IDX && v_idx < 0; i++)
            if (v_info[i].name && std::strstr(v_name + v_info[i].name, text + 2))
                v_idx = i;
    }
    // A width of 0 marks a row without a plan, which is refused like an index outside the table.
    if (v_idx < 0 || v_idx >= MAX_V_IDX || !v_info[v_idx].width)
        return 0;
    return build_vault_plan(&p->wpos, p->py, p->px, v_idx, Ind) ? 1 : 0;
}
