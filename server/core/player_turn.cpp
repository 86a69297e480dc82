/*
 * Carries out single events in a player's turn: the retaliation his inscription asks for, the
 * departure of a recall, a goal in the ball game and the shedding of an overfull pack. Each entry
 * point takes a player index and returns quietly when player_at_index finds nobody. They work
 * straight on the player record and the level's cells, so the order of steps matters, above all in
 * recall_player, which must clean up the old level before the position changes. The ball game's
 * state and scores are globals shared by the players.
 */
#include "core/player_turn.h"

#include "cmd/missile.h"
#include "cmd/player_commands.h"
#include "cmd/use_item.h"
#include "core/format.h"
#include "core/intern.h"
#include "core/log.h"
#include "core/message.h"
#include "core/rand.h"
#include "magic/effects.h"
#include "magic/teleport.h"
#include "magic/mimic.h"
#include "magic/school.h"
#include "object/drop.h"
#include "object/object_flag_bits.h"
#include "object/object_name.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/player.h"
#include "player/skills.h"
#include "player/target.h"
#include "player/timed.h"
#include "script/script_host.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/level_util.h"
#include "world/view.h"
#include "world/world_tables.h"

#include <cstdio>
#include <cstring>

int32_t ball_game_state;
// Raised by one per goal in ball_goal_check and then broadcast together.
int32_t ball_score_red, ball_score_blue;

// The nth innate power he has (counted over the three power words), or -1.
static int nth_innate_power(const player_type *p, int n)
{
    // Three words of 32 bits make 96 powers; bit 37, for example, is bit 5 of word 1.
    for (int bit = 0; bit < 96; bit++) {
        if (!(p->innate_spells[bit / 32] & (1u << (bit % 32))))
            continue;
        // n drops only on powers he has, so n = 0 returns the first of them and n = 2 the third.
        if (n-- == 0)
            return bit;
    }
    return -1;
}

// A book spell cast at the current target; false when it cannot be cast now.
static bool retaliate_with_book(int Ind, int item, char letter)
{
    player_type *p = Players_real[Ind];
    const object_type *o = &p->inventory[item];
    char script[96];
    int spell;
    // A book of sval 255 holds its one spell number in pval. For other books a letter a to j picks
    // the place in the book, c being 2, and any other character falls back to the first spell.
    if (o->sval == 255) {
        spell = o->pval;
    } else {
        int which = (letter >= 'a' && letter <= 'j') ? letter - 'a' : 0;
        format_to_buffer(script, sizeof script, "return spell_x(%d, %d, %d)", o->sval, o->pval,
                         which);
        spell = exec_lua(Ind, script);
    }
    format_to_buffer(script, sizeof script, "return get_mana(%d, %d)", Ind, spell);
    int cost = exec_lua(Ind, script);
    // The mana cost comes from the script, so it has to be known before this test. A false result
    // leaves the choice between melee and doing nothing to auto_retaliate_item.
    if (p->blind || p->cur_lite <= 0 || p->confused || p->csp < cost)
        return false;
    format_to_buffer(script, sizeof script, "return is_ok_spell(%d, %d)", Ind, spell);
    if (!exec_lua(Ind, script))
        return false;
    cast_spell_from_book(Ind, item, spell, 5, -1, 0);
    return true;
}

// Goes from the most explicit wish to the least: x forbids the blow, M uses an innate power, then
// come devices, shots and books. What reaches the end is settled by no_fallback_melee. With item
// -1 it returns 0 at once, which means melee.
int auto_retaliate_item(int Ind, int item, const char *text)
{
    player_type *p = player_at_index(Ind);
    if (!p || item < 0 || item >= INVEN_TOTAL)
        return 0;
    if (!text)
        text = "";
    if (text[0] == 'x')
        return 1;
    if (text[0] == 'M' && p->s_info[SKILL_MIMIC].value > 0) {
        char letter = text[1];
        if (!letter)
            return 0;
        // Letters up to c give the first power he has, d the second, e the third. A letter beyond
        // his powers does nothing but still returns 1, so no melee follows.
        int power = nth_innate_power(p, letter < 'c' ? 0 : letter - 'c');
        if (power >= 0)
            use_mimic_ability(Ind, MIMIC_POWER_BASE + power, 5);
        return 1;
    }

    const object_type *o = &p->inventory[item];
    int pc = p->pclass;
    if (pc == 1 || pc == 5 || pc == 7 || pc == 8) {
        switch (o->tval) {
        case TV_STAFF: cmd_use_staff(Ind, item); return 1;
        case TV_WAND: cmd_aim_wand(Ind, item, 5); return 1;
        // The rod's slot is stored in current_rod before the zap command starts.
        case TV_ROD: p->current_rod = (int16_t)item; cmd_zap_rod(Ind, item); return 1;
        case TV_SCROLL: cmd_read_scroll(Ind, item); return 1;
        case TV_POTION: cmd_quaff(Ind, item); return 1;
        default: break;
        }
    }

    // Devices and innate powers were handled above without this test; shots and spells need the
    // target that auto_retaliate stored in target_who.
    if (!is_valid_target(Ind, p->target_who))
        return 0;

    // The inscription may sit on the launcher or on the ammunition, but it must be in its own
    // slot, and the ammunition slot must not be empty.
    if (o->tval >= TV_SHOT && o->tval <= TV_BOW && (item == INVEN_BOW || item == INVEN_AMMO) &&
        p->inventory[INVEN_AMMO].k_idx) {
        // The mark is set just for the length of this one shot and must be cleared again before
        // returning.
        p->retaliating_shot = 1;
        cmd_fire(Ind, 5);
        p->retaliating_shot = 0;
        return 1;
    }
    if (o->tval == TV_BOOK) {
        if (retaliate_with_book(Ind, item, text[0]))
            return 1;
    } else if ((o->tval == TV_MSTAFF || (o->tval >= TV_HAFTED && o->tval <= TV_AXE)) &&
               item == INVEN_WIELD) {
        // An inscribed weapon in hand is itself the wish for melee, so no_fallback_melee is not
        // asked.
        return 0;
    }
    return p->no_fallback_melee ? 1 : 0;
}

void recall_player(int Ind, const char *message)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return;
    // A recall target off the world grid (a damaged record or a script
    // mistake) would send him nowhere: he stays where he is.
    if (!worldpos_in_world(&p->recall_pos)) {
        server_log("Recall of %s refused: no such position %d,%d,%d.\n", p->name,
                   p->recall_pos.wx, p->recall_pos.wy, p->recall_pos.wz);
        return;
    }
    // The copy is needed after p->wpos has been overwritten: the log names both ends.
    worldpos old = p->wpos;
    // The old level loses a player here and the new one gains him below; the two calls must stay
    // paired, or the counts drift.
    adjust_level_players(&old, -1, true);
    if (p->py >= 0 && p->py < MAX_HGT && p->px >= 0 && p->px < MAX_WID) {
        // cave still belongs to the level he leaves, so his cell is emptied before the position
        // changes.
        cave[p->py][p->px].occupant = 0;
        redraw_grid_for_level(&old, p->py, p->px);
    }
    msg_print(Ind, message ? message : "");
    clear_player_light(Ind);
    clear_player_view(Ind);
    server_log("Recalled: %s from %d,%d,%d to %d,%d,%d.\n", p->name, old.wx, old.wy, old.wz,
               p->recall_pos.wx, p->recall_pos.wy, p->recall_pos.wz);
    p->wpos = p->recall_pos;
    adjust_level_players(&p->wpos, 1, true);
    p->new_level_flag = 1;
    set_invuln_short(Ind, 3);
    enforce_final_boss_rule();
    p->word_recall = 0;
}

int find_ball_in_pack(const player_type *p_ptr)
{
    if (!p_ptr)
        return -1;
    // The scan includes INVEN_PACK, the overflow slot, so a ball that has just overfilled the pack
    // is found too.
    for (int i = 0; i <= INVEN_PACK; i++) {
        const object_type *o = &p_ptr->inventory[i];
        if (o->k_idx && o->tval == TV_CURIOSITY && o->sval == SV_BALL)
            return i;
    }
    return -1;
}

void ball_goal_check(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p || ball_game_state != BALL_GAME_RUGBY)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave || p->py < 0 || p->py >= MAX_HGT || p->px < 0 || p->px >= MAX_WID)
        return;
    int feat = cave[p->py][p->px].feature;
    if (feat != FEAT_GOAL_RED && feat != FEAT_GOAL_BLUE)
        return;
    int ball = find_ball_in_pack(p);
    if (ball < 0)
        return;

    char text[80];
    // A goal counts on the other side's ground: team 1 scores on blue, team 2 on red. Other
    // pairings leave without touching the score or his energy.
    if (p->team == 1 && feat == FEAT_GOAL_BLUE) {
        format_to_buffer(text, sizeof text, "\xffR%s scored a goal!!!", p->name);
        msg_print_near(Ind, text);
        msg_print(Ind, "\xffrYou scored a goal!!!");
        ball_score_red++;
    } else if (p->team == 2 && feat == FEAT_GOAL_RED) {
        // The literal is split because B is a hexadecimal digit and would otherwise be read as
        // part of the \xff escape. R needs no such split.
        format_to_buffer(text, sizeof text, "\xff" "B%s scored a goal!!!", p->name);
        msg_print_near(Ind, text);
        msg_print(Ind, "\xffgYou scored a goal!!!");
        ball_score_blue++;
    } else {
        return;
    }
    p->energy = 0;
    format_to_buffer(text, sizeof text, "Score: \xffRReds: %d  \xff" "BBlues: %d", ball_score_red,
                     ball_score_blue);
    msg_broadcast(0, text);

    for (int tries = 1; tries <= 1000; tries++) {
        // The offset runs from -4 to +5 on both axes. A spot on the border or without floor costs
        // one try; after 1000 failures the ball stays in his pack.
        int x = p->px - rand_int(10) + 5;
        int y = p->py - rand_int(10) + 5;
        if (y < 1 || y > MAX_HGT - 2 || x < 1 || x > MAX_WID - 2)
            continue;
        if (!feature_has_flag(cave[y][x].feature, FF_FLOOR))
            continue;
        object_type copy = p->inventory[ball];
        copy.number = 1;
        copy.keep_on_floor = 1;
        drop_object_near(&copy, -1, &p->wpos, y, x);
        printf("dropping at %d %d (%d)\n", x, y, tries);
        change_inventory_count(Ind, ball, -1);
        remove_empty_inventory_item(Ind, ball);
        break;
    }
    teleport_player_force(Ind, 20);
}

void pack_overflow(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p || !p->inventory[INVEN_PACK].k_idx)
        return;
    // The overflow slot is the fallback when no other item may be dropped. The scan runs from the
    // end of the pack and takes the first item that neither its inscription nor a sticky curse
    // protects.
    int slot = INVEN_PACK;
    for (int i = INVEN_PACK - 1; i >= 0; i--) {
        const object_type *o = &p->inventory[i];
        if (!o->k_idx)
            continue;
        if (o->note && inscription_forbids_command(o->note, 'd'))
            continue;
        uint32_t f1, f2, f3, f4, f5, esp;
        get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
        if ((f4 & TR4_CURSE_NO_DROP) && (o->ident & IDENT_CURSED))
            continue;
        slot = i;
        break;
    }
    object_type *o = &p->inventory[slot];
    char name[OBJECT_NAME_LEN];
    describe_object(Ind, name, o, 1, 0);
    interrupt_player(Ind, false, false);
    msg_print(Ind, "Your pack overflows!");
    char text[OBJECT_NAME_LEN + 16];
    format_to_buffer(text, sizeof text, "You drop %s.", name);
    msg_print(Ind, text);
    // Nothing placed (a full object list) keeps the object in his pack.
    if (drop_player_object(Ind, o, 0, &p->wpos, p->py, p->px) == 0)
        return;
    // The whole stack goes, and the count is changed only after the drop has succeeded.
    change_inventory_count(Ind, slot, -o->number);
    remove_empty_inventory_item(Ind, slot);
}
