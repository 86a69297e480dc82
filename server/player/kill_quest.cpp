/*
 * Runs the kill quests from choice to end. request_kill_quest picks a race and a number of kills,
 * and assign_kill_quest puts them into a table slot and marks the players who take part. A quest
 * ends by completion, by the loss of its last active hunter, or by age. Slot and players are tied
 * together only by the quest id: players carry the id and their own kill count, while the slot
 * holds the race, the flags and the number still hunting. Hooks may run scripts that change the
 * players, so pointers are fetched again after them.
 */
#include "player/kill_quest.h"

#include "core/intern.h"
#include "core/log.h"
#include "core/message.h"
#include "core/rand.h"
#include "core/tick.h"
#include "monster/monster_race.h"
#include "monster/monster_select.h"
#include "object/object_make.h"
#include "player/guild.h"
#include "player/id_table.h"
#include "player/player.h"
#include "script/hooks.h"

#include <cstdio>

// A slot is free when active is 0; a quest is found by its quest_id. The code that ends a quest
// therefore clears both.
kill_quest_type kill_quest_table[KILL_QUEST_SLOTS];
// Moves on only when a quest was really given, so a failed assignment does not use up an id.
uint16_t next_kill_quest_id = 1;

// Draws of a race before the request gives up.
constexpr int QUEST_RACE_DRAWS = 10000;
// From this draw on the quest level sinks by one a draw.
constexpr int QUEST_LEVEL_SINK_DRAW = 100;
// Asked levels above this give the deepest quests.
constexpr int QUEST_DEEP_LEVEL = 50;
// A recipient's fellows differ from his level by at most this.
constexpr int QUEST_LEVEL_SPREAD = 5;
// The reward level never passes this.
constexpr int QUEST_REWARD_LEVEL_MAX = 100;

// r_name is one block of text and the race's name field is an offset into it. Missing tables or an
// index out of range give an empty string, so callers can print the result unchecked.
static const char *race_name(int r_idx)
{
    if (!r_info || !r_name || r_idx < 0 || r_idx >= MAX_R_IDX)
        return "";
    return r_name + r_info[r_idx].name;
}

kill_quest_type *find_kill_quest(uint16_t quest_id)
{
    // Emptied slots hold id 0, so a search for 0 would return a free slot as if it were a quest.
    if (!quest_id)
        return nullptr;
    for (kill_quest_type &q : kill_quest_table)
        if (q.quest_id == quest_id)
            return &q;
    return nullptr;
}

// The id after `id`: 65535 is followed by 1, never 0.
static uint16_t following_quest_id(uint16_t id)
{
    return id == UINT16_MAX ? 1 : (uint16_t)(id + 1);
}

// Clears the slot only. The players' quest_id and quest_num are not touched, so a caller ending a
// quest for everybody resets them itself.
void remove_kill_quest(uint16_t quest_id)
{
    for (int i = 0; i < KILL_QUEST_SLOTS; i++) {
        kill_quest_type &q = kill_quest_table[i];
        if (q.quest_id != quest_id)
            continue;
        q.active = 0;
        q.quest_id = 0;
        q.race = 0;
        server_log("quest %d removed\n", quest_id);
    }
}

// Whether the race is fit to be hunted at quest level `level`.
static bool quest_race_fits(int r_idx, int level)
{
    const monster_race_type *r = &r_info[r_idx];
    // There is a lower bound but no upper one: at quest level 20 races from level 15 up pass.
    // Uniques and breeders are refused, and so are races of level 2 or less.
    return r->level >= level - 5 && !(r->flags1 & RF1_UNIQUE) && !(r->flags7 & RF7_MULTIPLY) &&
           r->level > 2;
}

// Whether any race of the table could ever be accepted, whatever the level.
static bool some_race_may_qualify()
{
    for (int r_idx = 1; r_idx < MAX_R_IDX; r_idx++) {
        const monster_race_type *r = &r_info[r_idx];
        // Passing the race's own level makes the lower bound hold trivially, leaving only the
        // tests that no quest level can change.
        if (r->rarity && race_lives_in_dungeon(r_idx) && quest_race_fits(r_idx, r->level))
            return true;
    }
    return false;
}

// Only proposes a quest: no slot or player is changed. The three results are written on success
// alone, and *level, which comes in as the asked level, goes out as the level the race was found
// at.
bool request_kill_quest(int asker, int recipient, int flags, int *level, int *race, int *count)
{
    (void)flags;
    player_type *p = player_at_index(recipient);
    if (!p || !level || !race || !count)
        return false;
    // One quest at a time. The reminder is shown only to a player asking for himself; a different
    // asker just gets false.
    if (kill_quest_type *q = find_kill_quest(p->quest_id)) {
        if (asker == recipient)
            msg_print_formatted(asker, "\xffoYour quest to kill \xffy%d \xffg%s \xffois not complete.%s",
                                p->quest_num, race_name(q->race),
                                (q->flags & QUEST_GUILD) ? " (guild)" : "");
        return false;
    }
    if (p->lev < QUEST_MIN_LEVEL) {
        msg_print(asker, "\xffoYou need to be level 3 or higher to receive a quest!");
        return false;
    }
    // Without this check a table with no fitting race would cost thousands of draws before the
    // request failed.
    if (!r_info || !some_race_may_qualify()) {
        server_log("No race qualifies for a kill quest.\n");
        return false;
    }

    // The quest level rises faster than the asked one: 20 gives 20 + 400/83 = 24, and 50 gives 50
    // + 2500/83 = 80, in whole numbers. Above 50 it is 80 plus a roll.
    int lev = *level > QUEST_DEEP_LEVEL ? 80 + rand_int(20) : *level + *level * *level / 83;
    int r_idx = 0;
    {
        // The draw sees only races that live in dungeons; the hooks and the
        // table in force before are put back afterwards.
        race_hook_guard hooks(race_lives_in_dungeon, terrain_race_hook);
        int n = 0;
        for (; n < QUEST_RACE_DRAWS; n++) {
            int drawn = pick_monster_race(lev, 0);
            // The level sinks after the draw but before the test, so a race drawn at the old level
            // is judged by the easier new one. This widens the choice downwards when nothing
            // suitable turns up.
            if (n >= QUEST_LEVEL_SINK_DRAW)
                lev--;
            if (drawn > 0 && drawn < MAX_R_IDX && quest_race_fits(drawn, lev)) {
                r_idx = drawn;
                break;
            }
            // Nothing can be drawn at all: no use trying again.
            if (!drawn)
                break;
        }
        if (!r_idx) {
            // Breaking off at the first draw leaves n at 0, logged as 1 draw; running out leaves
            // it at 10000, which the cap keeps from being logged as 10001.
            server_log("No race found for a kill quest at level %d after %d draws.\n", *level,
                       n + 1 > QUEST_RACE_DRAWS ? QUEST_RACE_DRAWS : n + 1);
            return false;
        }
    }

    // With a base of 5, a race that comes in groups gives 10 kills and a lone one (5 + 1) / 2 = 3.
    // Above level 34 the lone race keeps 5 and the group gets 5 + 12 plus a roll. The level tested
    // is the one left after any sinking.
    int n = 3 + rand_int(5);
    bool friends = r_info[r_idx].flags1 & RF1_FRIENDS;
    if (lev > 34)
        n += friends ? 12 + rand_int(7) : 0;
    else
        n = friends ? 2 * n : (n + 1) / 2;
    *level = lev;
    *race = r_idx;
    *count = n;
    return true;
}

// Whether the player at i takes the quest that the recipient is given.
static bool takes_quest(int i, const player_type *recipient, int recipient_ind)
{
    const player_type *q = player_at_index(i);
    if (!q || q->quest_id)
        return false;
    // Party mates of the recipient are left out, so they do not compete with him. A recipient
    // without a party excludes nobody this way.
    if (recipient->party && i != recipient_ind && q->party == recipient->party)
        return false;
    int diff = q->lev - recipient->lev;
    // For a recipient of level 20 this admits levels 15 to 25. The minimum level applies as well,
    // and the recipient himself has to meet it.
    return diff >= -QUEST_LEVEL_SPREAD && diff <= QUEST_LEVEL_SPREAD && q->lev >= QUEST_MIN_LEVEL;
}

// The id a new quest gets: the next one, passing over ids a slot still holds.
static uint16_t free_quest_id()
{
    // The slots can hold no more than KILL_QUEST_SLOTS different ids, so the bounded number of
    // steps is enough to get past them all.
    uint16_t id = next_kill_quest_id ? next_kill_quest_id : 1;
    for (int tries = 0; tries <= KILL_QUEST_SLOTS && find_kill_quest(id); tries++)
        id = following_quest_id(id);
    return id;
}

bool assign_kill_quest(int giver, int recipient, int race, int count, int flags)
{
    player_type *target = player_at_index(recipient);
    if (!target)
        return false;
    // Runs before a slot is chosen, so whatever the scripts do to the quest table is seen by the
    // search below.
    invoke_hooks(HOOK_GEN_QUEST, "d", giver);
    // The scripts may have changed the table of players.
    target = player_at_index(recipient);
    if (!target || race <= 0 || race >= MAX_R_IDX)
        return false;

    kill_quest_type *slot = nullptr;
    for (kill_quest_type &q : kill_quest_table)
        if (!q.active) {
            slot = &q;
            break;
        }
    if (!slot)
        return false;
    uint16_t id = free_quest_id();
    // Starts at 0 and is counted up for each player who takes the quest, so afterwards it says how
    // many are hunting.
    slot->active = 0;
    slot->quest_id = id;
    slot->start_turn = turn;
    slot->race = (uint16_t)race;
    slot->flags = (uint16_t)flags;
    bool guild = flags & QUEST_GUILD;

    // A guild quest goes to the recipient alone. An ordinary one is offered to everyone in play,
    // and takes_quest decides who joins the hunt.
    int first = guild ? recipient : 1;
    int last = guild ? recipient : NumPlayers;
    for (int i = first; i <= last; i++) {
        if (!takes_quest(i, target, recipient))
            continue;
        player_type *q = Players_real[i];
        q->quest_id = id;
        q->quest_num = (int16_t)count;
        refresh_player_id_entry(q->id, PLAYER_ID_QUEST, id);
        msg_print_formatted(i, "\xffoYou have been given a %squest\xffy!", guild ? "guild " : "");
        msg_print_formatted(i, "\xffoFind and kill \xffy%d \xffg%s%s\xffy!", count, race_name(race),
                            guild ? "" : " \xffobefore any other player");
        slot->active++;
    }
    // Nobody took it: the slot is given back, and next_kill_quest_id has not moved yet.
    if (!slot->active) {
        remove_kill_quest(id);
        return false;
    }
    server_log("Added quest id %d (players %d)\n", id, slot->active);
    next_kill_quest_id = following_quest_id(id);

    player_type *g = player_at_index(giver);
    // Stored as a character id, not an index, so finish_guild_quest can look the giver up in the
    // id table even when he is no longer in play.
    slot->giver = g ? g->id : 0;
    if (g && giver != recipient) {
        if (guild)
            guild_broadcast(g->guild, "%s has been given a quest!", target->name);
        else
            msg_print_formatted(giver, "Quest given to %s", target->name);
    }
    return true;
}

// A guild quest's end: membership or word to the guild.
static void finish_guild_quest(int Ind, player_type *p, const kill_quest_type &q, const char *text)
{
    // The guild is read from the giver's table entry at the time of completion. With no entry, no
    // guild or a guild without members, the quest ends without a word to any guild.
    const hash_entry *giver = lookup_player(q.giver);
    if (!giver || !giver->guild || giver->guild >= MAX_GUILDS || !guild_table[giver->guild].members)
        return;
    int guild = giver->guild;
    guild_broadcast(guild, "%s", text);
    // A winner without a guild joins the giver's; the member count, his own field and his table
    // entry have to change together. A winner from another guild gets neither message, only the
    // announcement above goes out.
    if (!p->guild) {
        guild_broadcast(guild, "%s is now a guild member!", p->name);
        guild_table[guild].members++;
        msg_print_formatted(Ind, "You've been added to '%s'.", guild_table[guild].name);
        p->guild = (uint8_t)guild;
        refresh_player_id_entry(p->id, PLAYER_ID_GUILD, guild);
    } else if (p->guild == guild) {
        guild_broadcast(guild, "%s has completed the quest!", p->name);
    }
}

// The object reward of an ordinary quest at the winner's grid.
static void reward_quest_winner(int Ind, player_type *p, const kill_quest_type &q)
{
    const char *name = race_name(q.race);
    // The cap also protects the division below: at 100 the divisor is 57 - 50 = 7, while a reward
    // of 114 would make it 0.
    int reward = r_info[q.race].level + 2 * p->lev;
    if (reward > QUEST_REWARD_LEVEL_MAX)
        reward = QUEST_REWARD_LEVEL_MAX;
    msg_print_formatted(Ind, "\xffyYou have won the %s quest!", name);
    server_log("r_info quest: %s won the %s quest\n", p->name, name);
    char inscription[100];
    std::snprintf(inscription, sizeof inscription, "%s quest", name);
    forced_inscription = intern_string(inscription);
    // For a level 15 winner and a level 20 race the threshold is 80 for great. The reward is 50,
    // so very great gets 540 / (57 - 25) + 5 = 21, and is rolled only when great succeeded.
    bool great = rand_int(100) < 2 * p->lev + 50;
    bool verygreat = great && rand_int(100) < 540 / (57 - reward / 2) + 5;
    place_random_objects(&p->wpos, p->py, p->px, 1, great, verygreat, !p->total_winner);
    // The inscription is a shared variable, set just for this one drop; left in place it would
    // still be set when the next object is made.
    forced_inscription = 0;
}

void complete_kill_quest(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    kill_quest_type *slot = find_kill_quest(p->quest_id);
    if (!slot)
        return;
    // A copy, because the finish hook may run scripts that change the slot; the rest of the
    // completion works from these values.
    kill_quest_type q = *slot;
    invoke_hooks(HOOK_QUEST_FINISH, "d", Ind);
    p = player_at_index(Ind);
    if (!p)
        return;

    char text[161];
    std::snprintf(text, sizeof text, "\xffy%s has won the %s quest!", p->name, race_name(q.race));
    if (q.flags & QUEST_ANNOUNCE)
        msg_broadcast(Ind, text);
    if (q.flags & QUEST_GUILD)
        finish_guild_quest(Ind, p, q, text);
    else if (r_info && q.race < MAX_R_IDX)
        reward_quest_winner(Ind, p, q);

    // The first to finish ends the quest for everyone: all players in play with this id lose it,
    // and only then is the slot freed.
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *o = Players_real[i];
        if (o && o->quest_id == q.quest_id) {
            o->quest_id = 0;
            o->quest_num = 0;
        }
    }
    remove_kill_quest(q.quest_id);
}

// Takes one hunter off the quest's count. With 3 active the other 2 go on; when the last one drops
// out, the quest is removed. The player's own quest fields are not changed here.
void abandon_kill_quest(uint16_t quest_id)
{
    server_log("Player death. Quest id: %d\n", quest_id);
    if (!quest_id)
        return;
    for (int i = 0; i < KILL_QUEST_SLOTS; i++) {
        kill_quest_type &q = kill_quest_table[i];
        if (q.quest_id != quest_id)
            continue;
        server_log("Quest found in slot %d\n", i);
        // An inactive slot has nobody left to take off, and counting down from 0 is avoided.
        if (!q.active)
            return;
        q.active--;
        server_log("Remaining active: %d\n", q.active);
        if (!q.active) {
            // The hook runs while the slot still holds the quest; the slot is emptied afterwards.
            invoke_hooks(HOOK_QUEST_FAIL, "d", (int)quest_id);
            server_log("delete call\n");
            remove_kill_quest(quest_id);
        }
        return;
    }
}

void expire_kill_quests()
{
    for (kill_quest_type &q : kill_quest_table) {
        if (!q.active || !q.quest_id)
            continue;
        // Unsigned, so that a turn counter that wrapped still ages the quest.
        uint32_t age = (uint32_t)turn - (uint32_t)q.start_turn;
        // Whole-number division: the quest lapses once its age reaches 10 * (QUEST_DAY_TENS + 1)
        // turns, not right after 10 * QUEST_DAY_TENS.
        if (age / 10 <= QUEST_DAY_TENS)
            continue;
        for (int i = 1; i <= NumPlayers; i++) {
            player_type *p = Players_real[i];
            if (!p || p->quest_id != q.quest_id)
                continue;
            msg_print(i, "\xffoYou have failed your quest");
            p->quest_id = 0;
            p->quest_num = 0;
        }
        // The slot is cleared in place, so an expired quest writes no removal line to the log and
        // runs no fail hook.
        q.active = 0;
        q.quest_id = 0;
        q.race = 0;
    }
}

// Says nothing when the player has no quest or his quest id no longer has a slot.
void remind_kill_quest(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    if (const kill_quest_type *q = find_kill_quest(p->quest_id))
        msg_print_formatted(Ind, "\xffoYour quest to kill \xffy%d \xffg%s \xffois not complete.",
                            p->quest_num, race_name(q->race));
}
