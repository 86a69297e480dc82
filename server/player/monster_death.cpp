/*
 * Settles what a monster's death brings: drops, knowledge of its form and the news of a unique's
 * fall. For a player's kill, handle_monster_slain deals with pets first, then runs the scripts and
 * special deaths, checks that player and monster are still there, and goes on to the rewards
 * unless the monster was a clone or the kill was shadowed. drop_monster_loot is the plainer path
 * for a monster killed by another. Both steer object creation through shared globals such as
 * forced_coin_type and object_generation_level, which are set before a drop is placed and put back
 * afterwards.
 */
#include "player/monster_death.h"

#include "cmd/rumour.h"
#include "core/intern.h"
#include "core/log.h"
#include "core/maintenance.h"
#include "core/message.h"
#include "core/mind_link.h"
#include "core/rand.h"
#include "core/world_link.h"
#include "data/config.h"
#include "monster/monster.h"
#include "monster/monster_race.h"
#include "object/drop.h"
#include "object/object_make.h"
#include "object/tval.h"
#include "player/party.h"
#include "player/player.h"
#include "player/race_class.h"
#include "player/skills.h"
#include "player/special_deaths.h"
#include "script/hooks.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/feature.h"
#include "world/los.h"
#include "world/view.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <cstdio>
#include <cstring>

// Full names that the code knows by.
static const char MORGOTH_NAME[] = "Morgoth, Lord of Darkness";
static const char PUMPKIN_NAME[] = "Great Pumpkin";
// A unique's drops are made at least this lucky, up to the cap.
constexpr int UNIQUE_DROP_LUCK = 20;
constexpr int UNIQUE_DROP_LUCK_MAX = 40;
// Shadowed kills: a helper's level above this margin over the killer's.
constexpr int SHADOW_LEVEL_MARGIN = 8;
// Form knowledge stops growing here.
constexpr int FORM_KNOWLEDGE_MAX = 1000;
// The 'E' races a Shaman never learns.
static const int SHAMAN_FORBIDDEN_E_RACES[] = {514, 815, 975};
// Tries at a free grid for each drop of a monster killed by another.
constexpr int LOOT_GRID_TRIES = 20;

int coin_metal_of_monster(const monster_race_type *r)
{
    static const struct {
        const char *inner, *leading;
        int metal;
    } metals[] = {
        {" copper ", "Copper ", COIN_METAL_COPPER},
        {" silver ", "Silver ", COIN_METAL_SILVER},
        {" gold ", "Gold ", COIN_METAL_GOLD},
        {" mithril ", "Mithril ", COIN_METAL_MITHRIL},
        {" adamantite ", "Adamantite ", COIN_METAL_ADAMANTITE},
    };
    if (!r || r->d_char != '$' || !r_name)
        return 0;
    // Two passes over the names: a lower-case metal inside the name wins over a capitalised one,
    // whatever their order in the table. The spaces keep longer words out, so "golden" does not
    // match " gold ". A result of 0 forces no metal.
    const char *name = r_name + r->name;
    for (const auto &m : metals)
        if (std::strstr(name, m.inner))
            return m.metal;
    for (const auto &m : metals)
        if (std::strstr(name, m.leading))
            return m.metal;
    return 0;
}

int monster_drop_count(const monster_race_type *r)
{
    // The flags add up rather than exclude one another: a race with RF1_DROP_90 and RF1_DROP_4D2
    // drops 4 to 9 things.
    int n = 0;
    if ((r->flags1 & RF1_DROP_60) && rand_int(100) < 60)
        n = 1;
    if ((r->flags1 & RF1_DROP_90) && rand_int(100) < 90)
        n++;
    if (r->flags1 & RF1_DROP_1D2) n += damroll(1, 2);
    if (r->flags1 & RF1_DROP_2D2) n += damroll(2, 2);
    if (r->flags1 & RF1_DROP_3D2) n += damroll(3, 2);
    if (r->flags1 & RF1_DROP_4D2) n += damroll(4, 2);
    return n;
}

// Whether one drop of the race is gold rather than an object.
static bool drop_is_gold(const monster_race_type *r)
{
    // RF1_ONLY_ITEM is tested first, so it wins when a race carries both flags.
    if (r->flags1 & RF1_ONLY_ITEM)
        return false;
    if (r->flags1 & RF1_ONLY_GOLD)
        return true;
    return rand_int(100) < 50;
}

// The level at which a monster's drops are made.
static int16_t drop_level(const worldpos *wpos, const monster_race_type *r)
{
    int depth = worldpos_depth(wpos);
    // Off the surface this is the average of depth and race level, on the surface half the race
    // level: a level 31 race gives 25 at depth 20 and 15 on the surface.
    return (int16_t)(wpos->wz ? (depth + r->level) / 2 : r->level / 2);
}

// Packs the four shares into one number, a byte apiece with the first lowest: shares 10, 20, 0, 0
// give 10 + 20 * 256 = 5130. The casts come before the shifts so that a large last share does not
// run into the sign bit of an int.
static uint32_t race_item_theme(const monster_race_type *r)
{
    return (uint32_t)r->drop_share[0] | (uint32_t)r->drop_share[1] << 8 |
           (uint32_t)r->drop_share[2] << 16 | (uint32_t)r->drop_share[3] << 24;
}

// A grid near (y0, x0) that a dropped thing may lie on, or false.
static bool find_loot_grid(const worldpos *wpos, level_cave cave, int y0, int x0, int *gy, int *gx)
{
    for (int i = 0; i < LOOT_GRID_TRIES; i++) {
        int y, x;
        // The search widens with the tries: try 0 uses distance 0, the monster's own grid, tries 1
        // to 15 use distance 1 and tries 16 to 19 distance 2.
        scatter(wpos, &y, &x, y0, x0, (i + 14) / 15, 0);
        const grid_cell_type &g = cave[y][x];
        // Grids that already hold an object are refused, so a later drop does not land on an
        // earlier one.
        if (feature_has_flag(g.feature, FF_FLOOR) && !feature_has_flag(g.feature, FF_PERMANENT) &&
            !g.first_object) {
            *gy = y;
            *gx = x;
            return true;
        }
    }
    return false;
}

void drop_monster_loot(int unused, int killer_idx, int victim_idx)
{
    (void)unused;
    (void)killer_idx;
    if (victim_idx <= 0 || victim_idx >= MAX_M_IDX || !monster_list[victim_idx].r_idx)
        return;
    monster_type *m = &monster_list[victim_idx];
    level_cave cave = find_level_cave(&m->wpos);
    if (!cave)
        return;
    const monster_race_type *r = monster_race_of(m);
    int16_t coin = (int16_t)coin_metal_of_monster(r);
    int n = monster_drop_count(r);
    worldpos wpos = m->wpos;
    for (int j = 0; j < n; j++) {
        int y, x;
        // A drop that finds no grid is lost, but the remaining ones still get their tries.
        if (!find_loot_grid(&wpos, cave, m->my, m->mx, &y, &x))
            continue;
        forced_coin_type = coin;
        object_generation_level = drop_level(&wpos, r);
        if (drop_is_gold(r))
            place_random_gold(&wpos, y, x, 0);
        else
            place_random_object(&wpos, y, x, r->flags1 & RF1_DROP_GOOD, r->flags1 & RF1_DROP_GREAT,
                                false, false, default_item_theme, 0, 0);
        object_generation_level = (int16_t)worldpos_depth(&wpos);
        remember_grid_for_level(&wpos, y, x);
        redraw_grid_for_level(&wpos, y, x);
        // A player standing on a grid is stored as his negated index, so -3 means player 3; the
        // upper check keeps the index within the players present.
        int16_t who = cave[y][x].occupant;
        if (who < 0 && -who <= NumPlayers)
            msg_print(-who, "You feel something roll beneath your feet.");
    }
    forced_coin_type = 0;
}

// A pet whose owner is online dies without a trace; true when it was one.
static bool pet_killed(int Ind, const player_type *p, const monster_type *m)
{
    if (!m->pet)
        return false;
    for (int i = NumPlayers; i >= 1; i--) {
        player_type *owner = Players_real[i];
        if (!owner || owner->id != m->owner)
            continue;
        msg_print_formatted(i, "\xffR%s has killed your pet!", p->name);
        msg_print_formatted(Ind, "\xffRYou have killed %s's pet!", owner->name);
        owner->has_pet = 0;
        return true;
    }
    // With the owner offline the pet counts as an ordinary monster, and the caller goes on with
    // the usual death.
    return false;
}

// The race's drops at the monster's grid.
static void drop_race_loot(const player_type *p, const monster_type *m, const monster_race_type *r,
                           int16_t coin, int luck, bool morgoth)
{
    int n = monster_drop_count(r);
    if (r->flags1 & RF1_UNIQUE) {
        if (r_name)
            forced_inscription = intern_string(r_name + r->name);
        // The bonus comes before the cap: a luck of 5 becomes 25, and 30 becomes 40 rather than
        // 50.
        luck += UNIQUE_DROP_LUCK;
        if (luck > UNIQUE_DROP_LUCK_MAX)
            luck = UNIQUE_DROP_LUCK_MAX;
    }
    worldpos wpos = m->wpos;
    bool special = !p->total_winner && !morgoth;
    for (int j = 0; j < n; j++) {
        forced_coin_type = coin;
        object_generation_level = drop_level(&wpos, r);
        if (drop_is_gold(r)) {
            place_random_gold(&wpos, m->my, m->mx, 0);
        } else {
            generation_kind_filter = 0;
            place_random_object(&wpos, m->my, m->mx, r->flags1 & RF1_DROP_GOOD,
                                r->flags1 & RF1_DROP_GREAT, false, special, race_item_theme(r),
                                luck, 0);
        }
        object_generation_level = (int16_t)worldpos_depth(&wpos);
    }
    // Both globals outlive this call, so without the reset later objects would carry the unique's
    // name and later gold its metal.
    forced_coin_type = 0;
    forced_inscription = 0;
}

// Whether a Shaman may learn the race's form.
static bool shaman_may_learn(int r_idx, const monster_race_type *r)
{
    if ((r->flags3 & (RF3_GIANT | RF3_DRAGON | RF3_ANIMAL | RF3_DRAGONRIDER)) &&
        !(r->flags3 & (RF3_UNDEAD | RF3_NONLIVING)))
        return true;
    // Undead and nonliving races fail the test above but still get here, so the symbols 'G' and
    // 'E' can admit them.
    if (r->d_char == 'G')
        return true;
    if (r->d_char != 'E')
        return false;
    for (int forbidden : SHAMAN_FORBIDDEN_E_RACES)
        if (r_idx == forbidden)
            return false;
    return true;
}

// Each kill teaches the killer more of the race's form.
static void learn_form(int Ind, player_type *p, const monster_type *m, const monster_race_type *r)
{
    int r_idx = m->r_idx;
    if (r_idx <= 0 || r_idx >= MAX_R_IDX || !r_info || p->r_killed[r_idx] >= FORM_KNOWLEDGE_MAX)
        return;
    const monster_race_type *plain = &r_info[r_idx];
    int level = plain->level;
    // d is how far knowledge lags behind the race's level. The kill has one chance in d * d of
    // closing the gap at once: at level 30 with 27 known, 1 in 9. Otherwise it adds 1, also beyond
    // the level.
    int d = level - p->r_killed[r_idx];
    if (d > 0 && rand_int(d * d) == 0)
        p->r_killed[r_idx] = (int16_t)level;
    else
        p->r_killed[r_idx]++;

    int skill = player_skill_scaled(p, SKILL_MIMIC, 100);
    if (!skill || skill < level)
        return;
    // Equality makes the message appear at the kill that reaches the level and not at later ones,
    // which count past it. A level 0 race is learned at the first kill. Too little skill hides the
    // message, yet the knowledge has already grown.
    if (p->r_killed[r_idx] != (level ? level : 1))
        return;
    if ((r->flags1 & RF1_UNIQUE) || p->pclass == CLASS_DRUID || p->prace == RACE_VAMPIRE)
        return;
    if (p->pclass == CLASS_SHAMAN && !shaman_may_learn(r_idx, plain))
        return;
    msg_print_formatted(Ind, "\xffUYou have learned the form of %s!", r_name + plain->name);
}

// Whether another member of the player's party stands on his tower or
// dungeon floor.
static bool party_mate_on_floor(int Ind, const player_type *p)
{
    if (!p->party || p->wpos.wz == 0)
        return false;
    for (int i = 1; i <= NumPlayers; i++) {
        const player_type *q = Players_real[i];
        if (i != Ind && q && q->party == p->party && q->wpos == p->wpos)
            return true;
    }
    return false;
}

void unique_death_text(int Ind, int m_idx, char *text)
{
    // Emptied first, so a refused index leaves the caller a valid empty string. The buffer must
    // hold UNIQUE_DEATH_TEXT_MAX + 1 bytes.
    text[0] = '\0';
    player_type *p = player_at_index(Ind);
    if (!p || m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return;
    const monster_type *m = &monster_list[m_idx];
    char monster_name[MONSTER_DESC_SIZE];
    std::snprintf(monster_name, sizeof monster_name, "%s", monster_full_name(m));
    bool morgoth = !std::strcmp(monster_name, MORGOTH_NAME);
    int partner = (p->esp_link_type && p->esp_link) ? find_player_by_id(p->esp_link) : 0;
    size_t size = UNIQUE_DEATH_TEXT_MAX + 1;
    // The first case that fits decides the wording: the configured title format, then the party,
    // then the fused partner, then the killer alone.
    if (cfg.unikill_format) {
        // The strings are split after \xff because b and c are hexadecimal digits and would be
        // read as part of the escape; v and L are not, so those strings stay whole.
        std::snprintf(text, size,
                      morgoth ? "\xffv**\xffL%s was slain by %s %s.\xffv**"
                              : "\xff" "b**\xff" "c%s was slain by %s %s.\xff" "b**",
                      monster_name, player_title(p->pclass, p->lev, p->male), p->name);
    } else if (party_mate_on_floor(Ind, p)) {
        std::snprintf(text, size,
                      morgoth ? "\xffv**\xffL%s was slain by %s of %s.\xffv**"
                              : "\xff" "b**\xff" "c%s was slain by %s of %s.\xff" "b**",
                      monster_name, p->name, party_table[p->party].name);
    } else if (partner > 0) {
        std::snprintf(text, size,
                      morgoth ? "\xffv**\xffL%s was slain by fusion %s-%s.\xffv**"
                              : "\xff" "b**\xff" "c%s was slain by fusion %s-%s.\xff" "b**",
                      monster_name, p->name, Players_real[partner]->name);
    } else {
        std::snprintf(text, size,
                      morgoth ? "\xffv**\xffL%s was slain by %s.\xffv**"
                              : "\xff" "b**\xff" "c%s was slain by %s.\xff" "b**",
                      monster_name, p->name);
    }
}

// The server-wide word of a unique's death.
static void announce_unique_death(int Ind, player_type *p, int m_idx, bool morgoth)
{
    const monster_type *m = &monster_list[m_idx];
    // With this link flag set the partner is credited with the kill too, which makes the same
    // unique a repeated kill for him later. A partner who cannot be found ends the link.
    if (p->esp_link_type && p->esp_link && (p->esp_link_flags & 4)) {
        int partner = find_player_by_id(p->esp_link);
        if (partner > 0 && m->r_idx > 0 && m->r_idx < MAX_R_IDX)
            Players_real[partner]->r_killed[m->r_idx]++;
        else if (partner <= 0)
            break_mind_link(Ind, true);
    }

    msg_print(Ind, "Suddenly a thought comes to your mind:");
    say_random_rumour(Ind, true);

    char text[UNIQUE_DEATH_TEXT_MAX + 1];
    unique_death_text(Ind, m_idx, text);
    if (cfg.worldd_unideath || (morgoth && cfg.worldd_pwin))
        world_send_message(text);
    msg_broadcast(0, text);
    server_log("%s was slain by %s.\n", monster_full_name(m), p->name);
}

bool monster_kill_shadowed(const player_type *p, const monster_type *m)
{
    // The margin itself is still allowed: at max_lev 20 a helper of level 28 does no harm, one of
    // 29 shadows the kill. Total winners are exempt.
    return cfg.henc_strictness && !p->total_winner &&
           (m->henc - p->max_lev > SHADOW_LEVEL_MARGIN ||
            p->supported_by - p->max_lev > SHADOW_LEVEL_MARGIN);
}

void handle_monster_slain(int Ind, int m_idx)
{
    player_type *p = player_at_index(Ind);
    if (!p || m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return;
    monster_type *m = &monster_list[m_idx];
    // Luck, coin metal and the shadow verdict are taken before the scripts and special deaths run,
    // so the loot follows the state at the moment of the kill.
    int luck = p->luck_cur;
    const monster_race_type *r = monster_race_of(m);
    int16_t coin = (int16_t)coin_metal_of_monster(r);

    if (pet_killed(Ind, p, m))
        return;

    bool shadowed = monster_kill_shadowed(p, m);

    char name[MONSTER_DESC_SIZE];
    describe_monster(Ind, name, m_idx, 0);
    if (!find_level_cave(&m->wpos))
        return;

    invoke_hooks(HOOK_MONSTER_DEATH, "d", Ind);
    monster_death_specials(Ind, m_idx);
    // The scripts and the special deaths may have removed either of them.
    p = player_at_index(Ind);
    if (!p || !monster_list[m_idx].r_idx)
        return;

    char full[MONSTER_DESC_SIZE];
    std::snprintf(full, sizeof full, "%s", monster_full_name(m));
    bool morgoth = !std::strcmp(full, MORGOTH_NAME);
    // Clones end here, without loot, form knowledge, announcement or set pieces. That includes a
    // unique this player has killed before, which hurt_monster_by_player gives a clone value of
    // 90.
    if (m->clone)
        return;
    // A shadowed kill is cut off in the same way, except for the two monsters known by name, which
    // pay out regardless.
    if (shadowed && !morgoth && std::strcmp(full, PUMPKIN_NAME))
        return;

    // The scripts may have moved records; read the race again.
    r = monster_race_of(m);
    drop_race_loot(p, m, r, coin, luck, morgoth);
    r = monster_race_of(m);
    learn_form(Ind, p, m, r);
    if (r->flags1 & RF1_UNIQUE)
        announce_unique_death(Ind, p, m_idx, morgoth);
    monster_death_set_pieces(Ind, m_idx);
}
