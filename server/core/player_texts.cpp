/*
 * Builds the lines a player reads about himself and the place he is in, and answers small lookups
 * such as the kind of a gold pile or the index behind a name. A player is passed as a 1-based
 * index into Players_real, and the functions that print to him take that slot as filled. Messages
 * leave through msg_print, while the position text is handed back in a shared buffer. The dodge
 * and gold figures are plain arithmetic on the arguments and keep no state.
 */
#include "core/player_texts.h"

#include "core/format.h"
#include "core/log.h"
#include "core/message.h"
#include "data/info_terrain.h"
#include "magic/effects.h"
#include "object/object.h"
#include "player/pending.h"
#include "player/player.h"
#include "world/level_util.h"
#include "world/towns.h"

#include <strings.h>

// Index 0 is no player, and a filled slot whose conn is -1 has no connection, so loops over the
// players test both before they send text or compare names.
static bool player_in_play(int i)
{
    return i >= 1 && i <= NumPlayers && Players_real[i] && Players_real[i]->conn != -1;
}

// Both texts are built before the flag flips, because the return message still quotes the afk_msg
// stored when he left. A null reason counts as an empty one and picks the wording without
// brackets.
void toggle_afk(int Ind, const char *reason)
{
    player_type *p = Players_real[Ind];
    char own[200], others[160];
    if (!reason)
        reason = "";

    if (p->afk) {
        if (p->afk_msg[0]) {
            format_to_buffer(own, sizeof own, "AFK mode is turned \xffGOFF\xffw. (%s)", p->afk_msg);
            format_to_buffer(others, sizeof others, "\xffo%s has returned from AFK. (%s)", p->name,
                             p->afk_msg);
        } else {
            format_to_buffer(own, sizeof own, "AFK mode is turned \xffGOFF\xffw.");
            format_to_buffer(others, sizeof others, "\xffo%s has returned from AFK.", p->name);
        }
        p->afk = 0;
        msg_print(Ind, own);
    } else {
        interrupt_player(Ind, true, false);
        format_to_buffer(p->afk_msg, sizeof p->afk_msg, "%s", reason);
        if (p->afk_msg[0]) {
            format_to_buffer(own, sizeof own, "AFK mode is turned \xffrON\xffw. (%s)", p->afk_msg);
            format_to_buffer(others, sizeof others, "\xffo%s seems to be AFK now. (%s)", p->name,
                             p->afk_msg);
        } else {
            format_to_buffer(own, sizeof own, "AFK mode is turned \xffrON\xffw.");
            format_to_buffer(others, sizeof others, "\xffo%s seems to be AFK now.", p->name);
        }
        p->afk = 1;
        msg_print(Ind, own);
        // digest_food spares an away player only above 3000 food, so at 3000 or less he goes on
        // digesting while away. Hence the warning at this very limit.
        if (p->food <= 3000) {
            p->hunger_warning = 3;
            msg_print(Ind, "\xffRWARNING: Going AFK while hungry or weak can result in starvation! "
                           "Eat first!");
        }
    }

    // A dungeon master's switch is not announced to the others; he still gets his own line above.
    if (!p->admin_dm)
        for (int i = 1; i <= NumPlayers; i++)
            if (i != Ind && player_in_play(i))
                msg_print(i, others);

    p->redraw |= PR_EXTRA;
    send_player_redraws(Ind);
}

int dodge_chance(int dodge_value, int level)
{
    // The multiplication comes first, so the fraction is dropped once: level 7 takes off 35 / 6 =
    // 5, level 30 takes off 25. A dodge value of 60 at level 30 gives 35.
    int chance = dodge_value - level * 5 / 6;
    if (chance < 0)
        chance = 0;
    if (chance > 80)
        chance = 80;
    return chance;
}

// The depth he stands at serves as the monster level. Administrators get the exact figure as an
// extra line before the worded one. The last wording covers 70 up to the cap of 80.
void show_dodge_chance(int Ind)
{
    player_type *p = Players_real[Ind];
    int level = worldpos_depth(&p->wpos);
    int chance = dodge_chance(p->dodge_level, level);
    char text[120];
    if (p->admin_wiz || p->admin_dm) {
        format_to_buffer(text, sizeof text,
                         "You have exactly %d%% chances of dodging a level %d monster.", chance, level);
        msg_print(Ind, text);
    }
    const char *fmt;
    if (chance < 5)
        fmt = "You have almost no chance of dodging a level %d monster.";
    else if (chance < 10)
        fmt = "You have a slight chance of dodging a level %d monster.";
    else if (chance < 20)
        fmt = "You have a significant chance of dodging a level %d monster.";
    else if (chance < 40)
        fmt = "You have a large chance of dodging a level %d monster.";
    else if (chance < 70)
        fmt = "You have a high chance of dodging a level %d monster.";
    else
        fmt = "You will usually dodge succesfully a level %d monster.";
    // The format is chosen at run time, so each wording must hold exactly one %d, for the level.
    format_to_buffer(text, sizeof text, fmt, level);
    msg_print(Ind, text);
}

bool show_level_feeling(int Ind)
{
    player_type *p = Players_real[Ind];
    int depth = worldpos_depth(&p->wpos);
    if (p->wpos.wz == 1 && depth == VALINOR_DEPTH) {
        msg_print(Ind, "\xffgYou have a wonderful feeling of peace...");
        return true;
    }
    bool special = false;
    // The limit is twice his level plus 5, or three times from level 40 on: level 39 is warned
    // below depth 83, level 40 below depth 125.
    if (p->lev * (p->lev >= 40 ? 3 : 2) + 5 < depth) {
        msg_print(Ind, "\xffoYou feel an imminent danger!");
        special = true;
    }
    // Without a floor record there are no flags to read, so the danger warning alone decides the
    // result.
    stack_floor_type *floor = find_stack_floor(&p->wpos);
    if (!floor)
        return special;
    uint32_t f = floor->flags;
    if (f & 0x400) {
        msg_print(Ind, "\xffoYou feel a suppressive air...");
        p->update |= 1;
    }
    if (f & 0x40)
        msg_print(Ind, "\xffoYou have a feeling of peace...");
    if (f & 0x80)
        msg_print(Ind, "\xffoYou lose all sense of direction...");
    if (f & 0x100)
        msg_print(Ind, "\xffoYou feel like a stranger...");
    if (f & 0x200)
        msg_print(Ind, "\xffoThe walls here seem very solid.");
    if (f & 0x800)
        msg_print(Ind, "\xffoYou feel that your life hangs in the balance!");
    if (f & 0x1000)
        msg_print(Ind, "\xffgYou don't sense a magic barrier here...");
    return special || (f & 0xfc0);
}

// Null means there is no name to show: on the surface, without a stack, for kind 0 or for a kind
// outside the table. The name field is an offset into d_name, not a pointer.
static const char *dungeon_kind_name(const worldpos *wpos)
{
    if (wpos->wz == 0)
        return nullptr;
    level_stack_type *stack = find_level_stack(wpos);
    if (!stack || !stack->kind || stack->kind >= max_d_idx || !d_info || !d_name)
        return nullptr;
    return d_name + d_info[stack->kind].name;
}

const char *describe_worldpos(int Ind, const worldpos *wpos)
{
    // The sign of Ind carries the wish for names and its absolute value the player whose
    // depth_in_feet setting is used: -3 asks for names in player 3's units.
    bool names = Ind < 0;
    int who = Ind < 0 ? -Ind : Ind;
    const char *town = nullptr;
    // The range test has to come before the grid lookup, since the position may lie off the world
    // map.
    if (wpos->wz == 0 && worldpos_in_world(wpos) &&
        wild_grid[wpos->wy][wpos->wx].terrain == TERRAIN_TOWN)
        town = town_name_at(wpos);
    const char *kind = dungeon_kind_name(wpos);
    bool feet = who == 0 || (who <= NumPlayers && Players_real[who] && Players_real[who]->depth_in_feet);

    if (feet) {
        // One floor counts 50 feet and the sign stays, so floor -3 reads -150ft.
        int depth = wpos->wz * 50;
        if (names && town)
            return format_shared("%dft in %s", depth, town);
        if (names && kind)
            return format_shared("%dft in %s", depth, kind);
        return format_shared("%dft of (%d,%d)", depth, wpos->wx, wpos->wy);
    }
    if (names && town)
        return format_shared("Lev %d of %s", wpos->wz, town);
    if (names && kind)
        return format_shared("Lev %d in %s", wpos->wz, kind);
    return format_shared("Lev %d of (%d,%d)", wpos->wz, wpos->wx, wpos->wy);
}

int gold_sval_for_amount(int32_t amount)
{
    if (amount < 100)
        return 1;
    int sval = 2;
    // The limit doubles with each step: 100 to 199 gives 2, 200 to 399 gives 3, and 500 passes 200
    // and 400 to end at 4. From 6553600 on the result stays 18.
    for (int64_t limit = 200; amount >= limit && sval < 18; limit *= 2)
        sval++;
    return sval;
}

int gold_kind_for_amount(int32_t amount)
{
    return find_kind_index(TV_GOLD, gold_sval_for_amount(amount));
}

int get_playerind(const char *name)
{
    // A null or empty name matches nobody.
    if (!name || !name[0])
        return -1;
    for (int i = 1; i <= NumPlayers; i++)
        if (player_in_play(i) && strcasecmp(Players_real[i]->name, name) == 0)
            return i;
    return -1;
}

void lua_intrusion(int Ind, const char *text)
{
    player_type *p = Players_real[Ind];
    server_log("LUA INTRUSION: %s : %s\n", p->name, text ? text : "");
    // The damage is one less than his present hit points, 49 for a man with 50, so the amount
    // itself falls short of killing him.
    take_hit(Ind, p->chp - 1, "", 0);
    msg_print(Ind, "\xffrThat was close huh?!");
}
