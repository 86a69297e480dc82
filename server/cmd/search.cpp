/*
 * Runs the search command, the search mode and the disarming of chests, floor traps and monster
 * traps. cmd_disarm works out what lies on the chosen grid and tries the chest first; only if the
 * chest had nothing to disarm does it go on to a monster trap or a found floor trap. The outcome
 * decides whether the command may repeat. A sprung trap or a step can take the player off the
 * level, so he is looked up again after such calls before his record is used.
 */
#include "cmd/search.h"

#include "cmd/doors.h"
#include "cmd/move.h"
#include "cmd/pickup.h"
#include "cmd/melee.h"
#include "cmd/player_commands.h"
#include "core/message.h"
#include "core/player_texts.h"
#include "core/protocol.h"
#include "core/rand.h"
#include "data/info_terrain.h"
#include "object/drop.h"
#include "object/flavour.h"
#include "object/object.h"
#include "object/object_kind.h"
#include "object/tval.h"
#include "player/experience.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/skills.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/grid_special.h"
#include "world/level_util.h"
#include "world/trap_kits.h"
#include "world/traps.h"
#include "world/view.h"
#include "world/worldpos.h"

#include <algorithm>

namespace {

// The trap kits' sub-types run 1 to 6, their ego kinds 151 to 162.
constexpr int TRAP_KIT_SVALS = 6;
constexpr int TRAP_KIT_EGO_BASE = 150;
constexpr int TRAP_KIT_EGOS = 12;

// Gives 1 to n, and 0 when n is not positive.
int roll(int n) { return n > 0 ? rand_int(n) + 1 : 0; }

// The bonuses of trap kit ego k (1 to 12).
void apply_kit_ego(object_type *kit, int k, int S)
{
    kit->name2 = (uint8_t)(TRAP_KIT_EGO_BASE + k);
    if (k <= 2) {
        kit->to_h = (int16_t)roll(20);
        kit->to_d = (int16_t)roll(20);
        // The pval is 1 or 2, or 2 or 3 when the skill is above 25.
        kit->pval = rand_int(2) + 1 + (S > 25 ? 1 : 0);
    } else if (k <= 4) {
        kit->to_h = (int16_t)roll(10);
        kit->to_d = (int16_t)roll(10);
    } else if (k == 5) {
        kit->to_a = (int16_t)roll(5);
        kit->pval = roll(12);
    } else if (k == 6) {
        kit->pval = roll(30);
    } else if (k == 7) {
        // This kind turns the kit bad: hit and damage bonuses rolled earlier change sign, so +4
        // becomes -4, and the other values drop by 1 to 30.
        kit->to_h = (int16_t)-kit->to_h;
        kit->to_d = (int16_t)-kit->to_d;
        kit->to_a = (int16_t)(kit->to_a - roll(30));
        kit->pval -= roll(30);
    } else {
        kit->to_h = (int16_t)roll(20);
        kit->to_d = (int16_t)roll(20);
        kit->to_a = (int16_t)roll(10);
        kit->pval = roll(4);
    }
}

// A disarmed trap may leave a kit at the player's feet.
void maybe_leave_trap_kit(int Ind, player_type *p, int S)
{
    // The chance is S - 1 in 100: a skill of 30 leaves a kit 29 times in 100, a skill of 1 or less
    // never.
    if (rand_int(100) + 1 >= S)
        return;
    int k_idx = find_kind_index(TV_TRAPKIT, rand_int(TRAP_KIT_SVALS) + 1);
    if (k_idx <= 0)
        return;
    object_type kit{};
    prepare_object(&kit, k_idx);
    if (rand_int(2) == 0) {
        kit.to_h = (int16_t)(rand_int(p->lev / 2) + 1);
        kit.to_d = (int16_t)(rand_int(p->lev / 2) + 1);
    }
    // From a skill of 70 on the divisor is 1 and every kit is an ego kit.
    if (rand_int(std::max(1, 15 - S / 5)) == 0)
        apply_kit_ego(&kit, rand_int(TRAP_KIT_EGOS) + 1, S);
    kit.number = 1;
    kit.level = p->lev;
    if (drop_object_near(&kit, 0, &p->wpos, p->py, p->px) > 0)
        msg_print(Ind, "You have discovered a trapkit!");
}

// done ends the matter, whether disarmed or set off; failed means the trap is still there and can
// be tried again; passed means the chest held nothing to disarm, so the rest of the grid is looked
// at.
enum class outcome { done, failed, passed };

outcome disarm_chest(int Ind, player_type *p, int y, int x, int o_idx, int skill)
{
    // The action is spent even if the chest turns out to be unknown or untrapped.
    spend_action(p);
    object_type *o = &o_list[o_idx];
    if (!object_known_to(Ind, o)) {
        msg_print(Ind, "I don't see any traps.");
        return outcome::passed;
    }
    if (o->pval <= 0) {
        msg_print(Ind, "The chest is not trapped.");
        return outcome::passed;
    }
    // A kind without a record counts as difficulty 0 and so depends on the skill alone.
    const trap_type *t = o->pval <= 255 ? trap_kind_record(o->pval) : nullptr;
    int difficulty = t ? t->difficulty : 0;
    int j = skill - 3 * difficulty;
    leave_afk(Ind, p);
    // Skill 40 against difficulty 5 gives 25 chances in 100; however hard the trap, 2 remain.
    if (rand_int(100) < std::max(2, j)) {
        msg_print(Ind, "You have disarmed the chest.");
        award_experience(Ind, 3 * difficulty);
        int kind = o->pval;
        // Negating pval keeps the kind but makes the chest count as untrapped in the test above.
        // The kind is saved first because try_identify_trap needs the positive number.
        o->pval = -o->pval;
        if (t)
            try_identify_trap(Ind, kind);
        return outcome::done;
    }
    // A skill of 5 or less always sets the trap off after a miss; a skill of 20 gets away with it
    // 15 times in 20.
    if (skill > 5 && rand_int(skill) + 1 > 5) {
        msg_print(Ind, "You failed to disarm the chest.");
        return outcome::failed;
    }
    msg_print(Ind, "You set off a trap!");
    set_off_chest_trap(Ind, y, x, o_idx);
    return outcome::done;
}

outcome disarm_floor_trap(int Ind, player_type *p, int dir, int y, int x, int kind, int skill)
{
    // found_trap_kind returns only kinds that have a record, so t is used without a test.
    const trap_type *t = trap_kind_record(kind);
    const char *name = p->trap_ident[kind] ? trap_kind_name(kind) : "unknown trap";
    leave_afk(Ind, p);
    spend_action(p);
    int j = skill - 3 * t->difficulty;
    if (rand_int(100) < std::max(2, j)) {
        msg_print_formatted(Ind, "You have disarmed the %s.", name);
        int S = player_skill_level(p, SKILL_DISARM);
        maybe_leave_trap_kit(Ind, p, S);
        award_experience(Ind, 3 * t->difficulty);
        try_identify_trap(Ind, kind);
        level_cave cave = find_level_cave(&p->wpos);
        if (grid_special_type *r = find_grid_special(&cave[y][x], SPECIAL_TRAP))
            remove_grid_special(&cave[y][x], r);
        // The trap is gone by now; the player's memory of the grid is renewed before it is
        // redrawn, and only then does he step there.
        forget_grid_for_level(&p->wpos, y, x);
        remember_grid_for_level(&p->wpos, y, x);
        redraw_grid_for_level(&p->wpos, y, x);
        if (!holds_still(dir))
            step_player(Ind, dir, 0);
        return outcome::done;
    }
    if (skill > 5 && rand_int(skill) + 1 > 5) {
        msg_print_formatted(Ind, "You failed to disarm the %s.", name);
        return outcome::failed;
    }
    msg_print_formatted(Ind, "You set off the %s!", name);
    // A trap underfoot is triggered directly; for one beside him he is moved onto its grid.
    if (holds_still(dir))
        trigger_trap_here(Ind);
    else
        step_player(Ind, dir, 0);
    return outcome::done;
}

// The found floor trap of the grid: its kind, 0 for none.
int found_trap_kind(grid_cell_type *c)
{
    const grid_special_type *t = find_grid_special(c, SPECIAL_TRAP);
    // The first data byte is the kind, the second the found mark. A kind without a record counts
    // as no trap.
    if (!t || !t->data.bytes[0] || !t->data.bytes[1] || !trap_kind_record(t->data.bytes[0]))
        return 0;
    return t->data.bytes[0];
}

} // namespace

void cmd_search(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    leave_afk(Ind, p);
    spend_action(p);
    if (!p->taciturn_messages)
        msg_print(Ind, "You carefully search things around you..");
    // Queues the same command again for a player who has auto-repeat on.
    if (p->auto_repeat)
        p->command_rep = PKT_SEARCH;
    search_around(Ind);
}

void cmd_toggle_search_mode(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    if (p->searching) {
        p->searching = 0;
        p->update |= PU_RECALC_BONUS;
        p->redraw |= PR_STATE;
        return;
    }
    leave_afk(Ind, p);
    p->searching = 1;
    p->update |= PU_RECALC_BONUS;
    p->redraw |= PR_STATE | PR_SPEED;
}

void try_identify_trap(int Ind, int kind)
{
    player_type *p = player_at_index(Ind);
    const trap_type *t = (kind >= 1 && kind <= 255) ? trap_kind_record(kind) : nullptr;
    if (!p || !t || p->trap_ident[kind] || (t->flags & TRAP_NO_ID))
        return;
    int S = player_skill_level(p, SKILL_DISARM);
    if (S <= 0)
        return;
    // A player who is impaired or has no light learns nothing from the trap.
    if (p->stun || p->paralyzed || p->confused || p->image || p->blind || no_lite(Ind))
        return;
    // The chance is S in d: difficulty 2 and level 10 give 20 * 20 = 400, so a skill of 40
    // succeeds one time in ten. With TRAP_EASY_ID d falls to 40 and success is certain.
    int d = (5 * t->difficulty + 10) * (t->min_level + 10);
    if (t->flags & TRAP_EASY_ID)
        d /= 10;
    if (rand_int(std::max(1, d)) + 1 > S)
        return;
    p->trap_ident[kind] = 1;
    msg_print_formatted(Ind, "You identified that trap as %s.", trap_kind_name(kind));
    // Difficulty 2, level 10 and probability 100 give 2 * 10 * 100 / 100 = 20. A probability above
    // 200 would turn the sum negative, hence the floor of 0.
    int64_t exp = (int64_t)t->difficulty * t->min_level * (200 - t->probability) / 100;
    award_experience(Ind, std::max<int64_t>(0, exp));
}

void cmd_disarm(int Ind, int dir)
{
    player_type *p = player_at_index(Ind);
    if (!p || dir < 0 || dir > 9 || !find_level_cave(&p->wpos))
        return;
    if (p->ghost || p->tim_wraith) {
        msg_print(Ind, "You cannot disarm things!");
        return;
    }
    if (dir == 0) {
        interrupt_player(Ind, false);
        return;
    }
    int y = p->py + ddy[dir], x = p->px + ddx[dir];
    if (y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return;
    // A copy, because p->wpos may change while the trap is dealt with and player_still_on must
    // compare with the level he started on.
    worldpos wpos = p->wpos;
    grid_cell_type *c = &find_level_cave(&p->wpos)[y][x];
    int kind = found_trap_kind(c);
    int chest = chest_at(p, y, x);
    bool monster_trap = find_grid_special(c, SPECIAL_MONSTER_TRAP) != nullptr;
    if (!kind && !chest && !monster_trap) {
        msg_print(Ind, "You see nothing there to disarm.");
        interrupt_player(Ind, false);
        return;
    }
    // A monster on the grid is attacked instead, and the command does not repeat.
    if (c->occupant > 0) {
        spend_action(p);
        msg_print(Ind, "There is a monster in the way!");
        attack_grid(Ind, y, x, 1);
        interrupt_player(Ind, false);
        return;
    }
    int skill = lock_skill(Ind, p);
    outcome result = outcome::passed;
    if (chest)
        result = disarm_chest(Ind, p, y, x, chest, skill);
    if (result == outcome::passed) {
        if (!(p = player_still_on(Ind, wpos)))
            return;
        // The chest code may have changed the grid, so the cell and the trap kind are read afresh.
        // A monster trap comes off without a roll.
        c = &find_level_cave(&p->wpos)[y][x];
        if (find_grid_special(c, SPECIAL_MONSTER_TRAP)) {
            leave_afk(Ind, p);
            msg_print(Ind, "You disarm the monster trap.");
            remove_monster_trap(&p->wpos, y, x);
            result = outcome::done;
        } else if ((kind = found_trap_kind(c))) {
            result = disarm_floor_trap(Ind, p, dir, y, x, kind, skill);
        }
    }
    if (!(p = player_still_on(Ind, wpos)))
        return;
    if (result == outcome::failed) {
        // Only a harmless failure is worth repeating; the other outcomes interrupt the player.
        if (p->auto_repeat)
            p->command_rep = PKT_DISARM;
    } else {
        interrupt_player(Ind, false);
    }
}
