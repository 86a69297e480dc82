/*
 * Runs the extra effects of certain monster deaths: successors, bursts, rare drops and the final
 * victory. One entry point picks an effect from the race name and then sets off an exploding blow;
 * the other handles chosen races, dragon riders, dragons and the victory. Drops are built in a
 * scratch object on the stack: wiped, given a kind, passed through apply_magic, adjusted and
 * dropped at the monster's grid. Fixed artifacts also pass through the existing count in a_info,
 * which keeps a second one from falling. A victory may queue winners by id, and
 * retire_pending_winners later empties that queue.
 */
#include "player/special_deaths.h"

#include "core/format.h"
#include "core/intern.h"
#include "core/log.h"
#include "core/maintenance.h"
#include "core/message.h"
#include "core/mind_link.h"
#include "core/protocol.h"
#include "core/rand.h"
#include "core/world_link.h"
#include "data/config.h"
#include "data/text_files.h"
#include "magic/project.h"
#include "monster/monster.h"
#include "monster/monster_place.h"
#include "monster/monster_race.h"
#include "monster/monster_select.h"
#include "object/artifact.h"
#include "object/drop.h"
#include "object/ego.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/object_kind.h"
#include "object/object_magic.h"
#include "object/tval.h"
#include "player/monster_death.h"
#include "player/pending.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/level_util.h"
#include "world/los.h"
#include "world/view.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <cstring>
#include <vector>

// Tries for a free floor grid where a successor appears.
constexpr int SUMMON_GRID_TRIES = 100;
// The clone value never passes this (a higher one would wrap a u16 and
// turn the clone penalties upside down).
constexpr int CLONE_MAX = 100;
// The least level of a winner, and the level of the victory's objects.
constexpr int WINNER_LEVEL_MIN = 40;
// Written over the object's level after apply_magic has run, so the prizes have this level
// whatever the magic worked out.
constexpr int VICTORY_OBJECT_LEVEL = 45;
// The grids a name-keyed successor may appear on.
constexpr int SUCCESSOR_ROW_MAX = 64;
constexpr int SUCCESSOR_COL_MAX = 196;

// The winners that retire at once (a retire timer of 0), by id: they retire
// from the tick, once the kill that made them winners is over.
static std::vector<int32_t> winners_to_retire;

// Gives an empty string when the race tables are not loaded or the index is out of range. An empty
// name contains none of the searched names, so such a monster simply gets no effect by name.
static const char *race_name_of(const monster_type *m)
{
    if (!r_info || !r_name || m->r_idx <= 0 || m->r_idx >= MAX_R_IDX)
        return "";
    return r_name + r_info[m->r_idx].name;
}

// Matches part of a name and respects case, so a longer race name that contains the text also
// counts. The order of the tests in the callers therefore matters.
static bool name_has(const char *name, const char *part) { return std::strstr(name, part) != nullptr; }

// Two separate rolls fill the upper and lower 16 bits, since one roll here covers only 16 bits.
static uint32_t random_seed32()
{
    return ((uint32_t)rand_int(0xffff) << 16) | (uint32_t)rand_int(0xffff);
}

// A scratch object of the kind; false, logged, when the data lacks the kind.
static bool scratch_of_kind(object_type *o, int tval, int sval)
{
    // Wiped before the lookup, so the caller's uninitialised stack object has defined fields even
    // when the kind is not found.
    wipe_object(o);
    int k = find_kind_index(tval, sval);
    if (k <= 0) {
        server_log("Special death: no object kind (%d, %d); nothing left.\n", tval, sval);
        return false;
    }
    prepare_object(o, k);
    return true;
}

// Takes the position from the monster record, so it must run while that record still holds the
// dead monster.
static void drop_at_monster(const monster_type *m, const object_type *o)
{
    drop_object_near(o, 0, &m->wpos, m->my, m->mx);
}

// A kind inscribed with the unique's name, with magic at that level, dropped.
static void leave_kind(const monster_type *m, int tval, int sval, int number, uint16_t note,
                       int level, bool okay, bool good, int16_t req_level = -1)
{
    object_type o;
    if (!scratch_of_kind(&o, tval, sval))
        return;
    // Number, inscription and a given level are set before apply_magic. A req_level below 0, the
    // default, leaves the level that prepare_object gave.
    o.number = (uint8_t)number;
    o.note = note;
    if (req_level >= 0)
        o.level = req_level;
    apply_magic(&m->wpos, &o, level, okay, good, false, false, false);
    drop_at_monster(m, &o);
}

// Checks both the fixed table size and the count of loaded rows, and wants a name, because a row
// without one is an empty slot.
static bool artifact_row_exists(int a)
{
    return a_info && a > 0 && a < MAX_A_IDX && a < max_a_idx && a_info[a].name_offset;
}

// The artifact's record with a scratch object of its kind in o, when it may
// fall: artifacts are allowed, its row exists and none of it exists; else
// null.
static artifact_type *artifact_that_may_fall(int a, object_type *o)
{
    // Artifacts being switched off is a normal setting and passes silently, while a row missing
    // from the data is logged. On null the caller must not use o, which may not have been filled.
    if (cfg.arts_disabled)
        return nullptr;
    if (!artifact_row_exists(a)) {
        server_log("Special death: no artifact %d; nothing left.\n", a);
        return nullptr;
    }
    artifact_type *art = &a_info[a];
    // This only tests the count and does not raise it. The caller has to raise existing once it
    // decides to make the artifact.
    if (art->existing || !scratch_of_kind(o, art->tval, art->sval))
        return nullptr;
    o->name1 = (uint8_t)a;
    return art;
}

// Drops the artifact made at the monster's grid; one that found no grid at
// all may be found again.
static void drop_artifact(const monster_type *m, const object_type *o)
{
    // A result of 0 means the object was not placed. The caller has already counted the artifact,
    // so the count is given back here; otherwise it would stay marked as existing with no copy in
    // the world.
    if (drop_object_near(o, 0, &m->wpos, m->my, m->mx) == 0)
        release_artifact(o->name1);
}

// The fixed artifact falls with chance in 100, when artifacts are allowed
// and none of it exists.
static void leave_artifact(const monster_type *m, int a, int chance, uint16_t note)
{
    // The chance is rolled before the artifact is looked up, so a failed roll logs nothing. With a
    // chance of 30, rolls 0 to 29 go on; with 100, every roll does.
    if (rand_int(100) >= chance)
        return;
    object_type o;
    artifact_type *art = artifact_that_may_fall(a, &o);
    if (!art)
        return;
    take_artifact_values(&o, art);
    o.note = note;
    // Counted ahead of apply_magic, for the reason given in dragon_hoard.
    art->existing++;
    apply_magic(&m->wpos, &o, -2, false, true, false, false, true);
    if (a == ART_LAST_SHORE) {
        // Set after the magic so that these values stand. The level comes out between 60 and 65.
        o.keep_on_floor = 1;
        o.level = (int16_t)(60 + rand_int(6));
    }
    drop_artifact(m, &o);
}

// A successor near the killer: a free floor grid within the distance, then
// the summon. True when one appeared.
static bool summon_successor(int Ind, const monster_type *m, int distance, int kind, int clone)
{
    // The search is centred on the killer's grid, not on the dead monster's, though both the grid
    // and the summon use the monster's level.
    player_type *p = player_at_index(Ind);
    level_cave cave = find_level_cave(&m->wpos);
    if (!p || !cave)
        return false;
    for (int i = 0; i < SUMMON_GRID_TRIES; i++) {
        int y, x;
        scatter(&m->wpos, &y, &x, p->py, p->px, distance, 0);
        // The limits are tested before the grid is read, so cave is not indexed outside its
        // bounds. A grid that is out of range or not floor uses up one of the tries.
        if (y < 1 || y > SUCCESSOR_ROW_MAX || x < 1 || x > SUCCESSOR_COL_MAX || y >= MAX_HGT ||
            x >= MAX_WID || !feature_has_flag(cave[y][x].feature, FF_FLOOR))
            continue;
        // A refused summon ends the search at once; the remaining tries serve only to find a
        // usable grid.
        if (!summon_monster_kind(&m->wpos, y, x, 100, clone, kind, 1, 0))
            return false;
        // The result is whether the killer sees the successor's grid, so the callers print their
        // message only for one that appears in view.
        return player_sees_grid(Ind, y, x);
    }
    return false;
}

// Searches a small table in order. Poison and disease share one type, and an effect without a row
// becomes a plain missile.
int explosion_projection_type(int effect)
{
    static const struct {
        uint8_t effect;
        int type;
    } table[] = {
        {RBE_POISON, GF_POIS},     {RBE_DISEASE, GF_POIS},    {RBE_UN_BONUS, GF_DISENCHANT},
        {RBE_ACID, GF_ACID},       {RBE_ELEC, GF_ELEC},       {RBE_FIRE, GF_FIRE},
        {RBE_COLD, GF_COLD},       {RBE_BLIND, GF_BLIND},     {RBE_CONFUSE, GF_CONFUSION},
        {RBE_SHATTER, GF_ROCKET},  {RBE_TIME, GF_TIME},       {RBE_HALLU, GF_CHAOS},
    };
    for (const auto &row : table)
        if (row.effect == effect)
            return row.type;
    return GF_MISSILE;
}

static void explode_body(int Ind, int m_idx)
{
    monster_type *m = &monster_list[m_idx];
    const monster_race_type *r = monster_race_of(m);
    if (!r)
        return;
    for (int i = 0; i < MONSTER_BLOWS; i++) {
        // Only the first exploding blow counts: the function returns after its projection, so a
        // body with two such blows bursts once.
        if (m->blow[i].method != RBM_EXPLODE)
            continue;
        int dam = damroll(m->blow[i].d_dice, m->blow[i].d_side);
        // The dice come from this monster, but the limit is the highest roll of its race. If the
        // monster rolls 10d8 for 60 and its race has 5d8, the damage is cut to 40.
        int cap = r->blow[i].d_dice * r->blow[i].d_side;
        if (dam > cap)
            dam = cap;
        char name[MONSTER_DESC_SIZE];
        describe_monster(Ind, name, m_idx, 0);
        char text[80];
        format_to_buffer(text, sizeof text, "%s inflicts", name);
        project(m_idx, 3, &m->wpos, m->my, m->mx, dam, explosion_projection_type(m->blow[i].effect),
                PROJECT_GRID | PROJECT_ITEM | PROJECT_KILL, text);
        return;
    }
}

// At most one of the named effects runs, the first whose text is found in the race name. The
// exploding blow is separate and can follow any of them.
void monster_death_specials(int Ind, int m_idx)
{
    player_type *p = player_at_index(Ind);
    if (!p || m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return;
    monster_type *m = &monster_list[m_idx];
    // Worked out once, before any effect runs. A shadowed kill leaves neither the runeblade nor
    // the tome, but successors and bursts still happen.
    bool shadowed = monster_kill_shadowed(p, m);
    char name[160];
    format_to_buffer(name, sizeof name, "%s", race_name_of(m));

    if (name_has(name, "Stormbringer")) {
        object_type o;
        if (!shadowed && scratch_of_kind(&o, TV_SWORD, SV_SWORD_RUNEBLADE)) {
            // The ego row is checked before its number goes into the object, so data without that
            // row gives a log line and no drop.
            if (EGO_HOSTILE_TO_ALL >= max_e_idx || !e_info || !e_info[EGO_HOSTILE_TO_ALL].name_offset) {
                server_log("Special death: no ego %d; nothing left.\n", EGO_HOSTILE_TO_ALL);
            } else {
                o.name2 = (uint8_t)EGO_HOSTILE_TO_ALL;
                o.name3 = random_seed32();
                apply_magic(&m->wpos, &o, -1, false, false, false, false, false);
                // The curse, the level and both bonuses are set after apply_magic and replace what
                // it chose. Each bonus falls between 17 and 30.
                o.ident |= IDENT_CURSED;
                o.level = 0;
                o.to_h = (int16_t)(17 + rand_int(14));
                o.to_d = (int16_t)(17 + rand_int(14));
                drop_at_monster(m, &o);
            }
        }
    } else if (name_has(name, "the Dawn")) {
        // One result in twenty ends the line, so a successor is tried for in 95 of 100 deaths.
        if (rand_int(20) != 12) {
            // Each generation adds 20 to the clone value until the cap: from 0 come 20, 40, 60, 80
            // and 100, and a parent at 90 also gives 100.
            int clone = m->clone + 20;
            if (clone > CLONE_MAX)
                clone = CLONE_MAX;
            if (summon_successor(Ind, m, 20, SUMMON_DAWN, clone))
                msg_print(Ind, "A new warrior steps forth!");
        }
    } else if (name_has(name, "Unmaker")) {
        project(m_idx, 6, &m->wpos, m->my, m->mx, 150, GF_CHAOS,
                PROJECT_GRID | PROJECT_ITEM | PROJECT_KILL, "The Unmaker explodes for");
    } else if (name_has(name, "Raal's Tome of Destruction")) {
        object_type o;
        // The 2 in 100 roll comes first, so the kind is looked up, and a missing one logged, only
        // when the tome would really fall.
        if (rand_int(100) < 2 && !shadowed && scratch_of_kind(&o, TV_TOME_CODEX, SV_TOME_BREAKING_WORD))
            drop_at_monster(m, &o);
    } else if (name_has(name, "Pink horror")) {
        for (int i = 0; i < 2; i++)
            if (summon_successor(Ind, m, 3, SUMMON_BLUE_HORROR, 0))
                msg_print(Ind, "A blue horror appears!");
    }

    // The scripts of a summon or a projection cannot take the dead monster
    // away, but a projection may have ended the killer.
    if (!player_at_index(Ind) || !monster_list[m_idx].r_idx)
        return;
    // Runs last because it reads the blows from the monster record, which the check above has just
    // confirmed is still in use.
    explode_body(Ind, m_idx);
}

// --- The victory ---

static void become_winner(int Ind, bool partner)
{
    // The index must belong to a present player, as there is no null check here. victory passes
    // only indexes it has just looked up.
    player_type *p = player_at_index(Ind);
    p->total_winner = 1;
    p->once_winner = 1;
    server_log("total_winner : %s\n", p->name);
    p->redraw |= PR_TITLE;
    msg_print(Ind, "\xffG*** CONGRATULATIONS ***");
    bool imperial = p->mode & (MODE_HARD | MODE_NO_GHOST);
    const char *title = imperial ? (p->male ? "Emperor" : "Empress") : (p->male ? "King" : "Queen");
    if (imperial)
        msg_print_formatted(Ind, "\xffGYou have won the game and are henceforth titled '%s'!", title);
    else
        msg_print_formatted(Ind, "\xffGYou have won the game and are henceforth titled '%s!'", title);
    char text[160];
    format_to_buffer(text, sizeof text, "\xffv%s is henceforth known as %s %s", p->name, title, p->name);
    // A winner in their own right is always announced. A partner who is a hidden dungeon master is
    // left out of the broadcast, and a partner's win is not sent to the other worlds.
    if (!partner || !is_hidden_dm(p))
        msg_broadcast(Ind, text);
    if (!partner && cfg.worldd_pwin)
        world_send_message(text);
    msg_print(Ind, "\xffG(You may retire (by committing suicide) when you are ready.)");
    if (cfg.retire_timer >= 0) {
        // The player's timer has 16 bits, so larger settings are held at 65535; 70000 would
        // otherwise wrap to 4464. A negative setting leaves the timer alone.
        p->retire_timer = (uint16_t)(cfg.retire_timer > 65535 ? 65535 : cfg.retire_timer);
        msg_print_formatted(Ind, "Otherwise you will retire after %d minutes of tenure.", cfg.retire_timer);
    }
}

// Winners are the killer and the killer's party members who are connected, alive, of sufficient
// level and on the same level of the world. The killer must pass these tests too, so a victory can
// have no winner and then leaves no prizes.
static void victory(int Ind, const monster_type *m)
{
    player_type *killer = player_at_index(Ind);
    int winners = 0;
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *q = Players_real[i];
        if (!q || q->conn == -1 || q->ghost)
            continue;
        // A killer without a party has party 0, as other players without one do. Testing for that
        // first keeps strangers from counting as members.
        if (i != Ind && (!killer->party || q->party != killer->party))
            continue;
        if (q->lev < WINNER_LEVEL_MIN || !(q->wpos == killer->wpos))
            continue;
        // A linked character wins together with the partner, wherever the partner is. When the
        // partner cannot be found, the link is broken and the character wins alone.
        if (q->esp_link_type && q->esp_link && (q->esp_link_flags & LINKF_NEEDS_PARTNER)) {
            int partner = find_player_by_id(q->esp_link);
            if (partner > 0) {
                become_winner(partner, true);
                winners++;
            } else {
                break_mind_link(i, true);
            }
        }
        become_winner(i, false);
        winners++;
    }
    if (winners) {
        static const struct {
            uint8_t tval, sval;
            int artifact;
        } prizes[] = {{TV_HAFTED, SV_HAFTED_DEEP_MAUL, ART_GROND},
                      {TV_CROWN, SV_CROWN_MASSIVE_IRON, ART_MORGOTH}};
        for (const auto &prize : prizes) {
            object_type o;
            if (!scratch_of_kind(&o, prize.tval, prize.sval))
                continue;
            if (!artifact_row_exists(prize.artifact)) {
                server_log("Special death: no artifact %d; nothing left.\n", prize.artifact);
                continue;
            }
            // The prizes skip the existing count and the setting that disables artifacts, unlike
            // other fixed artifacts. Each is a single stack with one piece per counted winner,
            // held at 255 because the number has 8 bits.
            o.name1 = (uint8_t)prize.artifact;
            apply_magic(&m->wpos, &o, -1, true, true, true, false, true);
            o.keep_on_floor = 1;
            o.level = VICTORY_OBJECT_LEVEL;
            o.number = (uint8_t)(winners > 255 ? 255 : winners);
            drop_at_monster(m, &o);
        }
    }
    // Collects every present character marked as a winner, including those from earlier victories.
    // Ids are kept because an index may belong to someone else by the time the queue is read.
    if (cfg.retire_timer == 0)
        for (int i = 1; i <= NumPlayers; i++)
            if (Players_real[i] && Players_real[i]->total_winner)
                winners_to_retire.push_back(Players_real[i]->id);
}

void retire_pending_winners()
{
    std::vector<int32_t> ids;
    // The queue is moved to a local list first, so an id added while players retire waits for the
    // next call and cannot disturb this loop.
    ids.swap(winners_to_retire);
    for (int32_t id : ids) {
        // Looked up anew for each id, since retiring one player can change the indexes of the
        // others.
        int i = find_player_by_id(id);
        if (i > 0 && Players_real[i]->total_winner)
            player_retire(i);
    }
}

// --- Set pieces ---

static void dragon_hoard(const monster_type *m)
{
    int32_t hp = m->max_hp;
    // The odds improve with maximum hit points: 3500 gives 1 in 80, 6000 gives 1 in 60 and 10000
    // gives 1 in 40. A dragon with 7000 has 1 chance in 60, and one below 3500 has none.
    int one_in = hp >= 10000 ? 40 : hp >= 6000 ? 60 : hp >= 3500 ? 80 : 0;
    if (!one_in || rand_int(one_in) != 0)
        return;
    object_type o;
    artifact_type *art = artifact_that_may_fall(ART_DRAGON_HOARD, &o);
    if (!art)
        return;
    // Counted before the magic, which counts an artifact that is not yet:
    // counted after it, it would count twice.
    art->existing++;
    apply_magic(&m->wpos, &o, -2, true, true, true, false, true);
    drop_artifact(m, &o);
}

void monster_death_set_pieces(int Ind, int m_idx)
{
    player_type *p = player_at_index(Ind);
    if (!p || m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return;
    const monster_type *m = &monster_list[m_idx];
    const monster_race_type *r = monster_race_of(m);
    if (!r)
        return;
    char name[160];
    format_to_buffer(name, sizeof name, "%s", race_name_of(m));
    // Only uniques sign their drops; for other races the note stays 0, meaning no inscription.
    uint16_t note = (r->flags1 & RF1_UNIQUE) ? (uint16_t)intern_string(name) : 0;

    // Races without the chosen-drop flag can only leave scales or a hoard, and the named pieces
    // below are not reached. A rider that is also a dragon counts as a rider and leaves 10 to 20
    // scales.
    if (!(r->flags1 & RF1_DROP_CHOSEN)) {
        if (r->flags3 & RF3_DRAGONRIDER) {
            object_type o;
            if (scratch_of_kind(&o, TV_JUNK, SV_JUNK_WYRM_SCALE)) {
                o.number = (uint8_t)(10 + rand_int(11));
                drop_at_monster(m, &o);
            }
        } else if (r->flags3 & RF3_DRAGON) {
            dragon_hoard(m);
        }
        return;
    }

    static const struct {
        const char *name;
        int artifact, chance;
    } fixed[] = {
        {"T'ron, the Rebel Dragonrider", ART_REBELS_OATH, 75},
        {"Mardra, rider of the Gold Loranth", ART_SKYBORNE_RIDERS, 50},
        {"Saruman of Many Colours", ART_EVENING_STAR, 30},
        {"Hagen, son of Alberich", ART_HOARDKEEPER, 66},
        {"Muar, the Balrog", ART_BALEFIRE, 60},
        {"Gothmog, the High Captain of Balrogs", ART_ASHEN_DOMINION, 50},
        {"Eol, the Dark Elf", ART_SHADOWSLIP, 50},
    };

    if (name_has(name, FINAL_BOSS_NAME)) {
        victory(Ind, m);
    } else if (name_has(name, "Smeagol")) {
        object_type o;
        if (scratch_of_kind(&o, TV_RING, SV_RING_SNEAKTHIEF)) {
            o.number = 1;
            o.note = note;
            apply_magic(&m->wpos, &o, -1, true, true, false, false, false);
            // Set after apply_magic, so the ring has exactly this bonus.
            o.bpval = 5;
            drop_at_monster(m, &o);
        }
    } else if (m->r_idx == R_IDX_TIKSVRZLLAT) {
        leave_kind(m, TV_RUNE1, SV_RUNE1_LIGHTNING, 1, note, -1, true, true, 35);
        leave_kind(m, TV_RUNE2, SV_RUNE2_MAELSTROM, 2, note, -1, true, true, 35);
        leave_kind(m, TV_RUNE2, SV_RUNE2_CATACLYSM, 2, note, -1, true, true, 40);
    } else if (name_has(name, "The Hellraiser")) {
        leave_kind(m, TV_SCROLL, SV_SCROLL_FORGING_LEGENDS, 1, note, 150, true, true);
        leave_kind(m, TV_POTION2, SV_POTION2_LEARNING, 1 + rand_int(2), note, 150, true, true);
    } else if (r->flags7 & RF7_NAZGUL) {
        object_type o;
        if (scratch_of_kind(&o, TV_RING, SV_RING_POWER)) {
            o.number = 1;
            o.name1 = ART_RANDART;
            // The seed must be in place before apply_magic, which receives the object already
            // marked as a random artifact.
            o.name3 = random_seed32();
            apply_magic(&m->wpos, &o, -1, false, true, false, false, false);
            // The ring carries the race index of its dead owner, written last so that the magic
            // does not replace it.
            o.bpval = m->r_idx;
            drop_at_monster(m, &o);
        }
    } else if (name_has(name, "Zu-Aon, The Cosmic Border Guard")) {
        // Read before leave_artifact, which raises the count itself. If the artifact already
        // exists, two scrolls and two potions fall in its place; otherwise one of each falls
        // beside it.
        bool shore = artifact_row_exists(ART_LAST_SHORE) && a_info[ART_LAST_SHORE].existing;
        leave_kind(m, TV_SCROLL, SV_SCROLL_FORGING_LEGENDS, shore ? 2 : 1, note, 150, true, true);
        leave_kind(m, TV_POTION2, SV_POTION2_LEARNING, shore ? 2 : 1, note, 150, true, true);
        leave_artifact(m, ART_LAST_SHORE, 100, note);
    } else {
        for (const auto &row : fixed)
            if (name_has(name, row.name)) {
                // The chance is in 100, and the search ends at the first matching name whether or
                // not the artifact falls.
                leave_artifact(m, row.artifact, row.chance, note);
                break;
            }
    }
}
