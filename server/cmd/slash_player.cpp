/*
 * Carries out the slash commands open to every player, from chat and pack handling to recall,
 * quests, notes and small games. run_player_slash_command compares the first word of the line with
 * one prefix after another and either does the work in place or hands the shared slash_state to a
 * static helper. The helpers answer with messages to the player's index and change his record, the
 * object slots of his pack, or the server-wide tables of notes, quests and events. Where a command
 * acts on objects one by one, the player is looked up again by index after each action, and the
 * loop ends if he is gone. The order of the tests matters, since a short prefix would also take
 * longer words that begin with it.
 */
#include "cmd/slash.h"
#include "cmd/slash_state.h"

#include "cmd/knowledge.h"
#include "cmd/use_item.h"
#include "core/bulletin_board.h"
#include "core/intern.h"
#include "core/rand.h"
#include "core/sockbuf.h"
#include "data/paths.h"
#include "player/pending.h"
#include "player/target.h"

#include "core/chat.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/player_texts.h"
#include "core/speed_tables.h"
#include "data/config.h"
#include "magic/view_spells.h"
#include "player/hostility.h"
#include "player/player.h"
#include "script/script_host.h"
#include "world/worldpos.h"

#include "cmd/inventory.h"
#include "core/enter_game.h"
#include "core/files.h"
#include "magic/pets.h"
#include "magic/school.h"
#include "core/player_turn.h"
#include "core/tick.h"
#include "monster/monster.h"
#include "monster/monster_race.h"
#include "object/object.h"
#include "object/object_kind.h"
#include "object/object_value.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/global_events.h"
#include "player/guild.h"
#include "player/kill_quest.h"
#include "player/party.h"
#include "player/race_class.h"
#include "player/recall.h"
#include "player/skills.h"
#include "script/script_host.h"
#include "world/cave.h"
#include "world/level_util.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>

// "/page": a beep for someone away from the keyboard.
static void page_player(slash_state &st)
{
    // The name is taken from st.rest, the line after the command word, so a name with blanks in it
    // can be matched.
    int Ind = st.Ind;
    if (st.argc == 0) {
        msg_print(Ind, "\xffoUsage: /page <playername>");
        msg_print(Ind, "\xffoAllows you to send a 'beep' sound to someone who is currently afk.");
        return;
    }
    int target = match_player_or_party_name(Ind, st.rest, false);
    player_type *q = target > 0 ? player_at_index(target) : nullptr;
    // A hidden dungeon master gets the same answer as an absent player, so the reply doesn't give
    // his presence away. Administrators can page him.
    if (!q || (is_hidden_dm(q) && !st.is_admin)) {
        msg_print_formatted(Ind, "\xffyPlayer %s not online.", st.rest);
        return;
    }
    // A page still pending on the target is left as it is, and the pager gets no answer, so
    // repeated pages don't pile up.
    if (q->paging)
        return;
    // Someone who ignores the pager hears nothing of him, as in private chat.
    if (ignores_player(target, Ind)) {
        // The pager reads the same words as after a real page, which keeps him from learning that
        // he is ignored.
        msg_print_formatted(Ind, "\xffyPaged %s.", st.rest);
        return;
    }
    // A nonzero count marks the page as pending; the test above relies on it to drop further
    // pages.
    q->paging = 3;
    msg_print_formatted(Ind, "\xffyPaged %s.", st.rest);
    msg_print_formatted(target, "\xffy%s is paging you.", st.p->name);
}

// Offers a file of the library to the player as his information file.
static void show_text_file(int Ind, const char *dir, const char *name)
{
    char path[1024];
    // A null directory falls back to the current one, and snprintf cuts a path that would overrun
    // the buffer. The name is joined on unchecked here, so a caller passing a typed name has to
    // test it first, as show_data_file_command does.
    std::snprintf(path, sizeof path, "%s/%s", dir ? dir : ".", name);
    set_info_file(Ind, path);
}

// Whether the character knows what the object is: identified, or of a kind
// known without trying that he is aware of, neither artifact nor ego.
static bool object_known(const player_type *p, const object_type *o)
{
    // The identified flag settles the matter alone; the kind is consulted only for objects without
    // it.
    if (o->ident & IDENT_KNOWN)
        return true;
    // The range test has to come before the next statement, which uses k_idx as an index into both
    // k_info and obj_aware.
    if (o->k_idx <= 0 || o->k_idx >= max_k_idx)
        return false;
    // Awareness of the kind says nothing about the extra powers of an artifact or ego, so one
    // nonzero name field is enough to make the object unknown.
    return k_info[o->k_idx].easy_known && p->obj_aware[o->k_idx] && !o->name1 && !o->name2 &&
           !o->name2b;
}

// Compares the whole inscription with each word of a list that must end in a null pointer. Whole
// words matter here: "uncursed" contains "cursed" but doesn't match it. An object without an
// inscription (note 0) matches nothing.
static bool inscription_is(const object_type *o, const char *const *words)
{
    // Note 0 stands for no inscription, so it is never looked up as an interned string.
    if (!o->note)
        return false;
    const char *note = interned_string(o->note);
    for (; *words; words++)
        if (std::strcmp(note, *words) == 0)
            return true;
    return false;
}

// Counts the filled slots of the pack, not the objects in them: a stack of 20 arrows counts as
// one. dispose_junk compares two counts to learn whether a whole stack has gone.
static int pack_objects(const player_type *p)
{
    int n = 0;
    for (int i = 0; i < INVEN_PACK; i++)
        if (p->inventory[i].k_idx)
            n++;
    return n;
}

// "/dispose": destroys the known junk of the pack.
static void dispose_junk(slash_state &st)
{
    static const char *const junk[] = {"terrible", "cursed", "uncursed", "broken",
                                       "average",  "good",   "worthless", nullptr};
    int Ind = st.Ind;
    interrupt_player(Ind, true);
    // The first letter is enough, so "/dispose a" and "/dispose all" do the same. Words[1] is read
    // only once argc shows that it exists.
    bool all = st.argc > 0 && st.words[1][0] == 'a';
    // A nonzero number is a value limit in gold; zero means that no limit was given.
    int64_t limit = st.argnum;
    for (int i = 0; i < INVEN_PACK; i++) {
        // The record is fetched anew in each round because the destruction in the round before may
        // have left no player at this index.
        player_type *p = player_at_index(Ind);
        if (!p)
            return;
        object_type *o = &p->inventory[i];
        // The pack is kept without gaps, so the first empty slot ends it.
        if (!o->k_idx)
            break;
        // An inscription outside the junk list protects the object in each mode, even with "all"
        // or a value limit.
        if (o->note && !inscription_is(o, junk))
            continue;
        bool known = object_known(p, o);
        // Without an argument, an object that bears no inscription goes only if it is cursed and
        // the character has reason to know it, by identifying or by sensing it. A junk
        // inscription, "all" or a limit lets the object past this test.
        if (!all && !o->note && !limit &&
            !((o->ident & IDENT_CURSED) && (known || (o->ident & IDENT_SENSED))))
            continue;
        // A flavoured kind that the character hasn't learnt yet is kept, since it may be worth
        // trying. This holds under "all" too.
        if (o->k_idx < max_k_idx && k_info[o->k_idx].flavoured && !p->obj_aware[o->k_idx])
            continue;
        // The limit is inclusive and needs a known object, because the value is the real one and
        // testing an unknown object would reveal it. With "/dispose 50" a known object worth 50
        // goes and one worth 51 stays.
        if (limit && !(known && compute_real_value(Ind, o) <= limit))
            continue;
        // The count and the energy are both taken before the destruction: the first shows
        // afterwards whether the slot was emptied, the second undoes what cmd_destroy charged.
        int before = pack_objects(p);
        // Each destruction is free: the whole command costs one action.
        int16_t energy = p->energy;
        cmd_destroy(Ind, i, o->number);
        p = player_at_index(Ind);
        if (!p)
            return;
        p->energy = energy;
        // The slot is looked at again only when its object went and the pack
        // moved up; one the destruction refused stays behind.
        if (pack_objects(p) < before)
            i--;
    }
    // The single charge is made at the end of the pack, even when nothing was destroyed. A player
    // who vanished on the way has returned earlier.
    if (player_type *p = player_at_index(Ind))
        p->energy = (int16_t)(p->energy - st.action_cost);
}

// "/bed": takes off armour, or with an argument everything worn.
static void take_off_all(slash_state &st)
{
    int Ind = st.Ind;
    interrupt_player(Ind, true);
    // The default range runs from the body slot to the feet and so leaves out what lies before it,
    // such as the weapon. An argument, whatever it says, widens the range to all the worn slots.
    int from = st.argc > 0 ? INVEN_WIELD : INVEN_BODY;
    int to = st.argc > 0 ? INVEN_TOTAL - 1 : INVEN_FEET;
    for (int slot = from; slot <= to; slot++) {
        player_type *p = player_at_index(Ind);
        if (!p)
            return;
        object_type *o = &p->inventory[slot];
        // Empty slots are passed over, and cursed objects are skipped before take_off_item is
        // called, so they cost no energy here.
        if (!o->k_idx || (o->ident & IDENT_CURSED))
            continue;
        // Both letters are asked about because an inscription may forbid the command by its small
        // or its capital key.
        if (inscription_forbids_command(o->note, 't') || inscription_forbids_command(o->note, 'T'))
            continue;
        take_off_item(Ind, slot, 255);
        // Half an action is charged for each piece tried. With an action cost of 100, five pieces
        // come to 250, and since energy isn't tested beforehand it may drop below zero.
        if ((p = player_at_index(Ind)))
            p->energy = (int16_t)(p->energy - st.action_cost / 2);
    }
}

// "/dress": wears from the pack what fits each empty slot, or with an argument
// what is inscribed with it.
static void dress_command(slash_state &st)
{
    // Objects marked with one of these words stay in the pack, even when the player asks for an
    // inscription that contains the word.
    static const char *const unwanted[] = {"cursed", "terrible", "worthless", nullptr};
    int Ind = st.Ind;
    // Energy is tested once for the whole command, and a player who is short of it gets no
    // message.
    if (st.p->energy < st.action_cost)
        return;
    interrupt_player(Ind, true);
    // Null means that the slot decides what is worn; otherwise the player's word does.
    const char *wanted = st.argc > 0 ? st.words[1] : nullptr;
    bool ring_again = false;
    for (int s = INVEN_WIELD; s < INVEN_TOTAL; s++) {
        player_type *p = player_at_index(Ind);
        if (!p)
            return;
        // Only empty slots are filled, so dressing never swaps out what is already worn. A slot
        // that the present form can't use is left alone.
        if (p->inventory[s].k_idx || !form_can_use_slot(Ind, s))
            continue;
        for (int i = 0; i < INVEN_PACK && p->inventory[i].k_idx; i++) {
            const object_type *o = &p->inventory[i];
            if (o->note && (inscription_is(o, unwanted) || inscription_forbids_command(o->note, 'w')))
                continue;
            // Only known and uncursed objects are tried, so the command doesn't put an
            // unidentified object on by itself.
            if (!object_known(p, o) || (o->ident & IDENT_CURSED))
                continue;
            // A given word is looked for anywhere in the inscription: "/dress fire" finds
            // "anti-fire". In that mode the object's own slot isn't compared with s, so the empty
            // slot merely allows one more object to be put on, and cmd_wield decides where.
            if (wanted ? !(o->note && std::strstr(interned_string(o->note), wanted))
                       : get_wield_slot(Ind, o) != s)
                continue;
            // Wearing may move the pack up, so o must not be used after this call. The code below
            // looks at inventory[i] afresh.
            cmd_wield(Ind, i);
            p = player_at_index(Ind);
            if (!p)
                return;
            // A second ring moved up into the slot: the ring slots are
            // looked at once more so that it reaches the other hand.
            if (!ring_again && p->inventory[i].k_idx && p->inventory[i].tval == TV_RING) {
                // The flag allows the step back only once. Without it, a ring that can't be worn
                // could send the loop back again and again.
                ring_again = true;
                // The loop's own s++ still follows, so the net move is one slot back: from slot s
                // the next round looks at s - 1.
                s -= 2;
            }
            // One object is tried for each visit to a slot, whether or not cmd_wield accepted it.
            break;
        }
    }
}

// The players on each rugby team now.
static int rugby_team_size(int team)
{
    // Player indices run from 1 to NumPlayers inclusive, and an index without a player is passed
    // over.
    int n = 0;
    for (int i = 1; i <= NumPlayers; i++)
        if (const player_type *q = player_at_index(i))
            if (q->team == team)
                n++;
    return n;
}

// "/play": joins the rugby game on the smaller team, or leaves it.
static void play_command(slash_state &st)
{
    int Ind = st.Ind;
    player_type *p = st.p;
    if (ball_game_state != BALL_GAME_RUGBY) {
        msg_print(Ind, "\xffgThere's no game going on!");
        return;
    }
    // A player on a team always leaves it, so changing sides takes two commands. He is off the
    // team before he is counted again.
    if (p->team) {
        p->team = 0;
        msg_print(Ind, "\xffgYou are no more playing!");
        return;
    }
    msg_print(Ind, "\xffgThere's a rugby game going on!");
    // A tie goes to team 1: with 3 against 3 the newcomer makes it 4 against 3, and the next one
    // evens it out on team 2.
    if (rugby_team_size(1) <= rugby_team_size(2)) {
        p->team = 1;
        msg_print(Ind, "\xffgYou have been added to the light red team!");
    } else {
        p->team = 2;
        msg_print(Ind, "\xffgYou have been added to the light blue team!");
    }
}

// Whether the player may see the event: a running one, not hidden from him.
static bool event_shown(const global_event_slot_type *g, bool admin)
{
    // Type 0 marks a slot without an event. Listing, details and sign-up share this test, so a
    // hidden event can't be found by trying its number.
    return g->type && (admin || !g->hidden);
}

// "/geinfo": the global events running, or one of them.
static void event_info_command(slash_state &st)
{
    int Ind = st.Ind;
    if (st.argc == 0) {
        bool any = false;
        for (int i = 0; i < MAX_GLOBAL_EVENTS; i++) {
            const global_event_slot_type *g = &global_event_table[i];
            if (!event_shown(g, st.is_admin))
                continue;
            // The heading is held back until the first visible event, so a player who may see none
            // gets only the closing line.
            if (!any)
                msg_print(Ind, "\xffW** \xffsCurrently ongoing events: \xffW**");
            any = true;
            // The player sees slots counted from 1, and the lookups below take the 1 off again.
            // The precision in the format bounds how much of the title is read.
            msg_print_formatted(Ind, " - Event #%d: %.*s", i + 1, GLOBAL_EVENT_TEXT, g->title);
        }
        msg_print(Ind, any ? "\xffs Try   /geinfo <number>   to get info on a specific event."
                           : "\xffsNo events are currently running.");
        // The string is split because a hexadecimal escape takes in each hex digit that follows:
        // written together, the letter d would become part of the number. The other split colour
        // codes, before b, B, d and D, have the same reason.
        msg_print(Ind, "\xff" "d ");
        return;
    }
    // The range is tested before the number is used as an index. A word that gives no number in
    // the range ends up at the usage line too.
    if (st.argnum < 1 || st.argnum > MAX_GLOBAL_EVENTS) {
        msg_print_formatted(Ind, "Usage: /geinfo    or    /geinfo 1..%d", MAX_GLOBAL_EVENTS);
        return;
    }
    const global_event_slot_type *g = &global_event_table[st.argnum - 1];
    if (!event_shown(g, st.is_admin)) {
        msg_print(Ind, "\xffyThere is currently no running event of that number.");
        return;
    }
    msg_print_formatted(Ind, "\xffW>>Info on event #%d '\xffs%.*s\xffW':", (int)st.argnum,
                        GLOBAL_EVENT_TEXT, g->title);
    // Empty description lines are left out, so gaps between them don't show as blank messages.
    for (const char *line : g->description)
        if (line[0])
            msg_print_formatted(Ind, "%.*s", GLOBAL_EVENT_LINE, line);
    msg_print(Ind, "\xff" "d ");
}

// "/gesign": signs up for a running event while its sign-up time lasts.
static void event_sign_command(slash_state &st)
{
    int Ind = st.Ind;
    if (st.argc == 0 || st.argnum < 1 || st.argnum > MAX_GLOBAL_EVENTS) {
        msg_print_formatted(Ind, "Usage: /gesign 1..%d", MAX_GLOBAL_EVENTS);
        return;
    }
    int slot = st.argnum - 1;
    const global_event_slot_type *g = &global_event_table[slot];
    if (!event_shown(g, st.is_admin)) {
        msg_print(Ind, "\xffyThere is currently no running event of that number.");
        return;
    }
    // Turns become seconds by dividing by the turns per second. At 60 turns a second, an event
    // made at turn 6000 is 50 seconds old at turn 9000. A rate of zero or less counts as no time
    // gone, which avoids the division.
    int64_t elapsed = cfg.fps > 0 ? ((int64_t)turn - g->created_turn) / cfg.fps : 0;
    // Sign-up is open while some delay is left: with a delay of 60 seconds, 50 elapsed leave 10
    // and he may join, but 60 elapsed close it. A delay of 0 means there is no sign-up time.
    if (g->start_delay && g->start_delay - elapsed > 0)
        join_global_event(Ind, slot);
    else
        msg_print(Ind, "\xffyThat event has already started.");
}

// "/extra": what the character knows of himself.
static void tell_about_self(slash_state &st)
{
    int Ind = st.Ind;
    player_type *p = st.p;
    if (st.is_admin)
        msg_print_formatted(Ind, "The game turn: %d", (int)turn);
    tell_game_time(Ind);
    // The depth is kept in levels of 50 feet, so level 12 is shown as 600 feet or as level 12,
    // after the player's option.
    if (p->depth_in_feet)
        msg_print_formatted(Ind, "The deepest point you've reached: \xffG-%d\xffwft", p->max_dlv * 50);
    else
        msg_print_formatted(Ind, "The deepest point you've reached: Lev \xffG-%d", p->max_dlv);
    // The speed is an index into a table, so it is held to 0 to 255 first.
    int speed = p->pspeed < 0 ? 0 : p->pspeed > 255 ? 255 : p->pspeed;
    int energy = speed_energy_table[speed];
    // The table value is in tenths of a move: 25 is shown as 2.5.
    msg_print_formatted(Ind, "You can move %d.%d times each turn.", energy / 10, energy % 10);
    if (player_skill_level(p, SKILL_DODGE) > 0)
        show_dodge_chance(Ind);
    // The thresholds are eighths, quarters and halves of the full sanity, tested from the worst up
    // so that the first match is the right one. With a full sanity of 80 they are below 10, below
    // 20 and below 40.
    if (p->csane < p->msane / 8)
        msg_print(Ind, "\xffrYou can hardly resist the temptation to cry out!");
    else if (p->csane < p->msane / 4)
        msg_print(Ind, "\xffyYou feel insanity about to grasp your mind..");
    else if (p->csane < p->msane / 2)
        msg_print(Ind, "\xffyYou feel insanity creep into your mind..");
    else
        msg_print(Ind, "\xffwYou are sane.");
    // The bat form has its own fixed text and is tested first, so the body of a race is read only
    // when that flag is clear.
    if (p->fruit_bat) {
        msg_print(Ind, "You have a head.");
        msg_print(Ind, "You can wear rings.");
        msg_print(Ind, "You don't have a torso, but you can wear cloaks.");
    } else if (p->body_monster > 0 && r_info) {
        const uint8_t *b = r_info[p->body_monster].body_parts;
        msg_print_formatted(Ind, "You %shave a head.", b[4] ? "" : "don't ");
        msg_print_formatted(Ind, "You %shave arms.", b[2] ? "" : "don't ");
        msg_print_formatted(Ind, "You can %s use weapons.", b[0] ? "" : "not");
        // A count of exactly 1 gives the singular; 0 also reads as "rings", behind the "not".
        msg_print_formatted(Ind, "You can %s wear %s.", b[3] ? "" : "not",
                            b[3] == 1 ? "a ring" : "rings");
        msg_print_formatted(Ind, "You %shave a torso.", b[1] ? "" : "don't ");
        msg_print_formatted(Ind, "You %shave legs suitable for shoes.", b[5] ? "" : "don't ");
    }
    if (st.is_admin) {
        msg_print_formatted(Ind, "your sanity: %d/%d", p->csane, p->msane);
        msg_print_formatted(Ind, "server status: m_max(%d) o_max(%d)", (int)m_max, (int)o_max);
        msg_print(Ind, "Colour test - \xff" "ddark \xffwwhite \xffsslate \xffoorange \xffrred \xffggreen "
                       "\xff" "bblue \xffuumber");
        msg_print(Ind, "\xff" "Dl_dark \xffWl_white \xffvviolet \xffyyellow \xffRl_red \xffGl_green "
                       "\xff" "Bl_blue \xffUl_umber");
        // A level without a cave has no grid to describe. The return then also skips the class and
        // race texts further down, for the administrator alone.
        level_cave cave = find_level_cave(&p->wpos);
        if (!cave) {
            msg_print(Ind, "\xffrOops, the cave's not allocated!!");
            return;
        }
        // The grid is addressed by row first, then by column.
        const grid_cell_type *c = &cave[p->py][p->px];
        msg_print_formatted(Ind, "(x:%d y:%d) info:%d feat:%d o_idx:%d m_idx:%d effect:%d", p->px,
                            p->py, c->info, c->feature, c->first_object, c->occupant, c->effect);
    }
    if (p->pclass == CLASS_DRUID)
        tell_druid_forms(Ind, p->lev);
    if (p->prace == RACE_VAMPIRE && p->lev >= VAMPIRE_BAT_LEVEL)
        msg_print(Ind, "\xffGYou are able to turn into a vampire bat (#391).");
    if (p->pclass == CLASS_RUNEMASTER) {
        // Half the level, rounded up, plus up to 25 from the skill. At level 30 with a scaled
        // skill of 10 this gives 15 + 10 = 25, from which the dice and costs of the table below
        // are worked out.
        int r = (p->lev + 1) / 2 + player_skill_scaled(p, SKILL_DRUID_EXTRA, 25);
        msg_print_formatted(Ind, "\xff" "BYour rune mastery rating is %d.", r);
        if (player_skill_scaled(p, SKILL_DRUID_EXTRA, 50) <= 24) {
            msg_print(Ind, "\xffyYou do not use the full SP mentioned here.");
            msg_print(Ind, "\xffyYou do not do the full damage mentioned here.");
        }
        msg_print(Ind, "\xff" "B|  Type  |   Damage   | Cost (base, medium, adv)");
        // For a rating of 25 the bolt is 26d13 + 3 (25 + 1 dice, 25 / 2 + 1 sides) and costs 25,
        // 50 or 125. The beam and ball divide by 3 instead, which gives 26d9 + 3.
        msg_print_formatted(Ind, "\xff" "B|  Bolt  | %2dd%2d + 3  | %4d, %4d, %4d", r + 1, r / 2 + 1, r,
                            2 * r, 5 * r);
        msg_print_formatted(Ind, "\xff" "B|  Beam  | %2dd%2d + 3  | %4d, %4d, %4d", r + 1, r / 3 + 1,
                            2 * r, 4 * r, 10 * r);
        msg_print_formatted(Ind, "\xff" "B|  Ball  | %2dd%2d + 3  | %4d, %4d, %4d", r + 1, r / 3 + 1,
                            3 * r, 6 * r, 15 * r);
        msg_print_formatted(Ind, "\xff" "B|  Cloud | %2d dur:%2d  | %4d, %4d, %4d", r, 50, 5 * r, 10 * r,
                            25 * r);
        if (player_skill_level(p, SKILL_DRUID_EXTRA) > 24)
            msg_print(Ind, "\xff" "BYou are able to cast with your full potential");
        msg_print(Ind, "\xff" "B" "Failure rate: 0.1%");
    }
}

// "/recall": an inscribed recall item or book, then the place to recall to.
static void recall_command(slash_state &st)
{
    int Ind = st.Ind;
    player_type *p = st.p;
    if (st.is_admin) {
        // An administrator needs no item: a timer of 1 is set directly, and the arguments below
        // then choose the place.
        set_recall_timer(Ind, 1);
    } else {
        if (p->paralyzed)
            return;
        interrupt_player(Ind, false);
        int slot = -1;
        // The first object of the pack whose inscription contains "@R" is used, so with several
        // the pack order decides. The search stops at the first empty slot.
        for (int i = 0; i < INVEN_PACK && p->inventory[i].k_idx; i++)
            if (p->inventory[i].note && std::strstr(interned_string(p->inventory[i].note), "@R")) {
                slot = i;
                break;
            }
        if (slot < 0) {
            // A missing inscription doesn't end the command. The place below is still set, so it
            // can be changed without using an item.
            msg_print(Ind, "\xffoInscription {@R} not found.");
        } else {
            interrupt_player(Ind, true);
            const object_type *o = &p->inventory[slot];
            if (o->tval == TV_SCROLL) {
                cmd_read_scroll(Ind, slot);
            } else if (o->tval == TV_ROD) {
                cmd_zap_rod(Ind, slot);
            } else if (o->tval == TV_BOOK) {
                int spell = exec_lua(Ind, "return find_spell(\"Recall\")");
                // A book of this kind holds a single spell, whose number is in pval, so it is
                // compared directly. For other books the script is asked whether the spell is
                // among theirs.
                if (o->sval == 255) {
                    if (o->pval != spell) {
                        // Returning here, as in the other book case, leaves the recall place
                        // unchanged.
                        msg_print(Ind, "\xffoThis is not Spellbook of Recall.");
                        return;
                    }
                } else {
                    char text[80];
                    std::snprintf(text, sizeof text, "return spell_in_book(%d, %d)", o->sval, spell);
                    if (!exec_lua(Ind, text)) {
                        msg_print(Ind, "\xffoRecall spell not found in this book.");
                        return;
                    }
                }
                cast_spell_from_book(Ind, slot, spell, -1, -1, 0);
            } else {
                // Whatever is neither scroll, rod nor book is activated.
                cmd_activate(Ind, slot);
            }
        }
        // Using the item may have cost the player his place at this index, so his record is
        // fetched again before the position is written.
        if (!(p = player_at_index(Ind)))
            return;
    }
    if (st.argc == 1) {
        // Feet are turned into levels, with the fraction dropped toward zero: -500 gives level -10
        // and -70 gives -1.
        int32_t depth = p->depth_in_feet ? st.argnum / 50 : st.argnum;
        // The clamp comes before the narrowing, since a large number cut to 16 bits could come out
        // as a quite different depth. Whether the place has such a depth isn't tested here.
        p->recall_pos.wz = (int16_t)(depth < INT16_MIN ? INT16_MIN : depth > INT16_MAX ? INT16_MAX : depth);
    } else if (st.argc >= 2) {
        // Large numbers wrap round the world: 70 becomes 6. The remainder keeps the sign of the
        // number, so -3 stays -3 and is refused, while -64 gives 0 and is accepted.
        int32_t x = st.argnum % 64, y = slash_number(st.words[2]) % 64;
        // A sector is 0 to 63: a negative remainder names none.
        if (x < 0 || y < 0) {
            msg_print(Ind, "\xffoThere is no such sector of the world.");
            return;
        }
        p->recall_pos.wx = (int16_t)x;
        p->recall_pos.wy = (int16_t)y;
        // Naming a sector always picks its surface; a third number is ignored.
        p->recall_pos.wz = 0;
    }
}

// "/less": a file of the data directory for administrators, else the requests.
static void show_data_file_command(slash_state &st)
{
    int Ind = st.Ind;
    if (st.is_admin && st.argc > 0) {
        // The name comes from the typed line and is joined to a directory, so it must pass as a
        // plain file name before a path is built from it.
        if (!is_plain_file_name(st.words[1])) {
            msg_print(Ind, "\xffoOnly a plain file name of the data directory can be shown.");
            return;
        }
        show_text_file(Ind, lib_dir_data, st.words[1]);
        return;
    }
    // Others reach this point whatever they typed after the word, so they can see only the fixed
    // file, and only if the configuration opens it.
    if (st.is_admin || cfg.public_rfe) {
        show_text_file(Ind, lib_dir_data, "quorvex.rfe");
        return;
    }
    msg_print(Ind, "\xffo/less is not opened for use...");
}

// "/quest": kill quests asked for, given to a guild member, or reset.
static void quest_command(slash_state &st)
{
    int Ind = st.Ind;
    player_type *p = st.p;
    int target, flags, level;
    // The words "reset" and "guild" are tested before names, so a player with such a name can't be
    // picked by it here.
    if (st.argc > 0 && std::strcmp(st.words[1], "reset") == 0) {
        if (!st.is_admin)
            return;
        for (kill_quest_type &q : kill_quest_table) {
            q.race = 0;
            q.quest_id = 0;
            q.active = 0;
        }
        msg_broadcast(0, "\xffyQuests are reset");
        // The quest numbers of the players are cleared along with the table, otherwise a player
        // would still hold the number of a quest that is gone and count as busy.
        for (int i = 1; i <= NumPlayers; i++)
            if (player_type *q = player_at_index(i))
                q->quest_id = 0;
        return;
    }
    if (st.argc > 0 && std::strcmp(st.words[1], "guild") == 0) {
        // The guild number is checked against the table size before it is used as an index.
        // Mastership goes by the character's id.
        if (!p->guild || p->guild >= MAX_GUILDS || guild_table[p->guild].master != p->id) {
            msg_print(Ind, "\xffrYou are not a guildmaster");
            return;
        }
        // Exactly one word must follow "guild", so a name with a blank in it can't be given.
        if (st.argc != 2) {
            msg_print(Ind, "Usage: /quest guild name");
            return;
        }
        target = match_player_or_party_name(Ind, st.words[2], false);
        if (target <= 0) {
            msg_print_formatted(Ind, "Player %s is not here", st.words[2]);
            return;
        }
        flags = QUEST_CALLER_BITS | QUEST_GUILD;
        // A quest from the guild is asked for 5 levels above the member: for a level 20 character
        // the wanted level is 25. The lookup is not tested because the target was just found to be
        // positive.
        level = player_at_index(target)->lev + 5;
    } else if (st.is_admin && st.argc > 0) {
        target = match_player_or_party_name(Ind, st.words[1], false);
        if (target <= 0)
            return;
        flags = QUEST_CALLER_BITS;
        level = player_at_index(target)->lev;
    } else {
        // A player without special rights always asks for himself, whatever he typed, and so does
        // an administrator who gives no name.
        target = Ind;
        flags = QUEST_CALLER_BITS | QUEST_ANNOUNCE;
        level = p->lev;
    }
    player_type *q = player_at_index(target);
    // Only a quest meant for someone else is turned away here. A player asking for himself goes on
    // to request_kill_quest even with a quest running.
    if (target != Ind && q->quest_id) {
        msg_print_formatted(Ind, "\xffy%s has a quest already.", q->name);
        return;
    }
    int race, count;
    // Race and count hold nothing until request_kill_quest has filled them, so they are used only
    // when it returns true. The level goes by address as well.
    if (request_kill_quest(Ind, target, flags, &level, &race, &count))
        assign_kill_quest(Ind, target, race, count, flags);
}

// "/monster": kill counts, or how far one race's form is learnt.
static void monster_command(slash_state &st)
{
    int Ind = st.Ind;
    player_type *p = st.p;
    if (st.argc == 0) {
        show_kill_counts(Ind, nullptr);
        return;
    }
    // A single character after the command is a filter for the list, not a race name.
    if (!st.words[1][1]) {
        show_kill_counts(Ind, st.words[1]);
        return;
    }
    int r_idx = find_race_by_name(st.words[1]);
    // Race 0 means that no name matched, so it is never looked up.
    if (!r_idx) {
        msg_print(Ind, "No such monster.");
        return;
    }
    const monster_race_type *r = &r_info[r_idx];
    // The race stores an offset into one shared block of names, not a pointer of its own.
    const char *name = r_name + r->name;
    int k = p->r_killed[r_idx];
    bool druid_known = false;
    // The druid test runs only for druids, and druid_known starts as false so that it has a value
    // when the call is skipped.
    bool druid_form = p->pclass == CLASS_DRUID && is_druid_form(r_idx, p->lev, &druid_known);
    bool bat = vampire_bat_open_to(p, r_idx);
    // Without the mimic skill, or for a form closed to him, there is nothing to learn, so only the
    // number of kills is shown.
    if (player_skill_level(p, SKILL_MIMIC) == 0 || !form_open_to(p, r_idx))
        msg_print_formatted(Ind, "%s : %d slain.", name, k);
    else if (r->level - k > 0 && !(druid_form && druid_known) && !bat)
        msg_print_formatted(Ind, "%s : %d slain (%d more to go)", name, k, r->level - k);
    else
        msg_print_formatted(Ind, "%s : %d slain (learnt)", name, k);
}

// "/pet" and "/unpet".
static void pet_command(slash_state &st, bool abandon)
{
    int Ind = st.Ind;
    player_type *p = st.p;
    if (!abandon) {
        if (!config_list_holds(cfg.pet_accounts, p->accountname)) {
            msg_print(Ind, "\xffrPet system is disabled.");
            return;
        }
        // The value 2 is the mark left by abandoning a pet, set at the end of this function. It
        // bars a new one.
        if (p->has_pet == 2) {
            msg_print(Ind, "\xffrYou cannot have anymore pets!");
            return;
        }
        if (create_pet_by_level(Ind))
            msg_print(Ind, "\xffUSummoning a pet.");
        else
            msg_print(Ind, "\xffrYou already have a pet!");
        return;
    }
    // Depth 0 is the surface, and a pet can't be abandoned there.
    if (p->wpos.wz == 0) {
        msg_print(Ind, "\xffyYou cannot abandon your pet while the whole town is looking!");
        return;
    }
    msg_print(Ind, "\xffRYou abandon your pet! You cannot have anymore pets!");
    // The pet is released by the owner's id before the mark is set.
    release_pet_of(p->id);
    p->has_pet = 2;
}

// The text of a note command: from the first non-blank after the first blank.
static const char *note_text(const slash_state &st)
{
    // The text is read from the copy of the whole line rather than from the split words, so the
    // blanks within a note survive. The result points into that copy and lives no longer than it
    // does.
    const char *s = std::strchr(st.copy, ' ');
    if (!s)
        return "";
    while (*s == ' ')
        s++;
    return s;
}

// "/notep" and "/noteg": the note of the player's party or guild.
static void group_note_command(slash_state &st, bool guild)
{
    int Ind = st.Ind;
    player_type *p = st.p;
    const char *group = nullptr;
    if (guild) {
        // Slot 0 is left out, as in the party search. The search doesn't stop at the first match,
        // so the last one found counts.
        for (int i = 1; i < MAX_GUILDS; i++)
            if (guild_table[i].name[0] && guild_table[i].master == p->id)
                group = guild_table[i].name;
        if (!group) {
            msg_print(Ind, "\xffoYou aren't a guild master.");
            return;
        }
    } else {
        // A party's owner is known by his name, while a guild's master is known by his id.
        for (int i = 1; i < MAX_PARTIES; i++)
            if (party_table[i].name[0] && std::strcmp(party_table[i].owner, p->name) == 0)
                group = party_table[i].name;
        if (!group) {
            msg_print(Ind, "\xffoYou aren't a party owner.");
            return;
        }
    }
    group_note_type *notes = guild ? guild_notes : party_notes;
    int count = guild ? MAX_GUILD_NOTES : MAX_PARTY_NOTES;
    // The party note belongs to the party he is in, the guild note to his guild.
    const char *own = guild ? group : (p->party > 0 && p->party < MAX_PARTIES ? party_table[p->party].name : "");
    if (st.argc == 0) {
        for (int i = 0; i < count; i++)
            if (notes[i].text[0] && std::strcmp(notes[i].name, own) == 0) {
                // Emptying the text frees the slot while the name stays behind. That is why each
                // search tests the text before it compares the name.
                notes[i].text[0] = '\0';
                break;
            }
        msg_print(Ind, guild ? "\xffoGuild note has been erased." : "\xffoParty note has been erased.");
        return;
    }
    const char *text = note_text(st);
    group_note_type *slot = nullptr;
    // A note already stored for the group is looked for first and overwritten, so a group has one
    // note at a time. Only without one does the next loop take the first free slot.
    for (int i = 0; i < count && !slot; i++)
        if (notes[i].text[0] && std::strcmp(notes[i].name, group) == 0)
            slot = &notes[i];
    for (int i = 0; i < count && !slot; i++)
        if (!notes[i].text[0])
            slot = &notes[i];
    if (!slot) {
        msg_print_formatted(Ind,
                            guild ? "\xffoSorry, the server reached the maximum of %d pending guild notes."
                                  : "\xffoSorry, the server reached the maximum of %d pending party notes.",
                            count);
        return;
    }
    std::snprintf(slot->name, sizeof slot->name, "%s", group);
    // A text longer than the field is cut, not refused.
    std::snprintf(slot->text, sizeof slot->text, "%s", text);
    msg_print(Ind, "\xffyNote has been stored.");
}

// "/notes": the notes the player left.
static void list_own_notes(slash_state &st)
{
    int Ind = st.Ind;
    int n = 0;
    // A first pass counts the notes because the heading gives their number before the list itself.
    for (const player_note_type &note : player_notes)
        if (note.text[0] && std::strcmp(note.sender, st.p->name) == 0)
            n++;
    if (!n) {
        msg_print(Ind, "\xffoYou didn't write any pending notes.");
        return;
    }
    msg_print_formatted(Ind, "\xffoYou wrote %d currently pending notes:", n);
    for (const player_note_type &note : player_notes)
        if (note.text[0] && std::strcmp(note.sender, st.p->name) == 0)
            msg_print_formatted(Ind, "\xffoTo %s: %s", note.target, note.text);
}

// "/note": a note for an account, or the deletion of one's own notes.
static void note_command(slash_state &st)
{
    int Ind = st.Ind;
    player_type *p = st.p;
    if (st.argc == 0) {
        msg_print(Ind, "\xffoUsage: /note <player-account>[:<text>]    example: /note Aldwyn:Hiho!");
        msg_print(Ind, "\xffoNot specifiying any text will remove pending notes to that account.");
        msg_print(Ind, "\xffoTo clear all pending notes of yours, type: /note *");
        return;
    }
    const char *from = note_text(st);
    // Only the first colon divides the line: "Aldwyn:see you at 3:00" goes to Aldwyn with the text
    // "see you at 3:00". Without a colon the command deletes.
    const char *colon = std::strchr(from, ':');
    char recipient[NOTE_TEXT_SIZE];
    size_t len = colon ? (size_t)(colon - from) : std::strlen(from);
    // The length is held to the buffer, leaving one byte for the end mark that memcpy doesn't
    // write.
    if (len >= sizeof recipient)
        len = sizeof recipient - 1;
    std::memcpy(recipient, from, len);
    recipient[len] = '\0';
    if (!colon) {
        int deleted = 0;
        // Only his own notes are touched. The sender must match exactly and the account regardless
        // of case, while "*" stands for all accounts.
        for (player_note_type &note : player_notes)
            if (note.text[0] && std::strcmp(note.sender, p->name) == 0 &&
                (std::strcmp(recipient, "*") == 0 || strcasecmp(note.target, recipient) == 0)) {
                note.text[0] = '\0';
                deleted++;
            }
        msg_print_formatted(Ind, "\xffoDeleted %d notes.", deleted);
        return;
    }
    int free_slot = -1, own = 0;
    // The scan runs through the whole table even after finding a free slot, because it also counts
    // the player's own notes. The last free slot is the one used.
    for (int i = 0; i < MAX_PLAYER_NOTES; i++) {
        if (!player_notes[i].text[0])
            free_slot = i;
        else if (std::strcmp(player_notes[i].sender, p->name) == 0)
            own++;
    }
    // A full table stops administrators too; only the limit for each player below is lifted for
    // them.
    if (free_slot < 0) {
        msg_print_formatted(Ind, "\xffoSorry, the server reached the maximum of %d pending notes.",
                            MAX_PLAYER_NOTES);
        return;
    }
    // With 2 pending notes a third is accepted, and with 3 the next is refused.
    if (!st.is_admin && own >= 3) {
        msg_print(Ind, "\xffoYou have already reached the maximum of 3 pending notes per player.");
        return;
    }
    player_note_type *note = &player_notes[free_slot];
    std::snprintf(note->sender, sizeof note->sender, "%s", p->name);
    std::snprintf(note->target, sizeof note->target, "%s", recipient);
    std::snprintf(note->text, sizeof note->text, "%s", colon + 1);
    msg_print_formatted(Ind, "\xffyNote for account '%s' has been stored.", recipient);
}

// Tests 11-74, the commands open to every player. True when one took the line.
bool run_player_slash_command(slash_state &st)
{
    // The words are compared by prefix, so "/recallx" is still taken as "/recall". A new command
    // has to stand before each shorter prefix of its own name.
    const char *word = st.words[0];
    int Ind = st.Ind;
    player_type *p = st.p;
    // This must come before the test for "/ig", which would otherwise take "/ignchat" as well.
    if (string_has_prefix(word, "/ignchat") || string_has_prefix(word, "/ic")) {
        if (p->private_mode) {
            p->private_mode = 0;
            msg_print(Ind, "\xffyYou're no longer ignoring normal chat messages.");
        } else {
            p->private_mode = 1;
            msg_print(Ind, "\xffyYou're now ignoring normal chat messages.");
            msg_print(Ind, "\xffyYou will only receive private and party messages.");
        }
        return true;
    }
    if (string_has_prefix(word, "/ignore") || string_has_prefix(word, "/ig")) {
        toggle_ignore(Ind, st.argc > 0 ? st.words[1] : nullptr);
        return true;
    }
    if (string_has_prefix(word, "/afk")) {
        // The text begins after the five characters of "/afk " in the copied line, so "/afk lunch"
        // passes "lunch". With nothing after the word, an empty text is passed.
        toggle_afk(Ind, std::strlen(st.copy) > 4 ? st.copy + 5 : "");
        return true;
    }
    if (string_has_prefix(word, "/page")) {
        page_player(st);
        return true;
    }
    if (string_has_prefix(word, "/dispose") || string_has_prefix(word, "/dis")) {
        dispose_junk(st);
        return true;
    }
    if (string_has_prefix(word, "/tag")) {
        // The inscription is interned once and its number shared by the objects. 0 means that the
        // table had no room, so it must not be written to them.
        int16_t note = intern_inscription(st.argc > 0 ? st.words[1] : "!k");
        if (!note) {
            msg_print(Ind, "There is no room left for new inscriptions.");
            return true;
        }
        // Existing inscriptions are kept, since only objects without one are marked.
        for (int i = 0; i < INVEN_PACK && p->inventory[i].k_idx; i++)
            if (!p->inventory[i].note)
                p->inventory[i].note = (uint16_t)note;
        p->window |= PW_INVENTORY | PW_EQUIPMENT;
        return true;
    }
    if (string_has_prefix(word, "/untag")) {
        const char *tag = st.argc > 0 ? st.words[1] : "!k";
        for (int i = 0; i < INVEN_PACK && p->inventory[i].k_idx; i++) {
            // Only an inscription equal to the tag is removed; one that merely contains it stays.
            object_type *o = &p->inventory[i];
            if (o->note && std::strcmp(interned_string(o->note), tag) == 0)
                o->note = 0;
        }
        // Objects that differed only by their inscription may now stack, so the pack is asked to
        // combine.
        p->notice |= PN_COMBINE_PACK;
        p->window |= PW_INVENTORY | PW_EQUIPMENT;
        return true;
    }
    if (string_has_prefix(word, "/cast")) {
        msg_print(Ind, "\xffoSorry, /cast is not available for the time being.");
        return true;
    }
    if (string_has_prefix(word, "/bed") || string_has_prefix(word, "/naked")) {
        take_off_all(st);
        return true;
    }
    if (string_has_prefix(word, "/dress") || string_has_prefix(word, "/dr")) {
        dress_command(st);
        return true;
    }
    if (string_has_prefix(word, "/extra") || string_has_prefix(word, "/examine") ||
        string_has_prefix(word, "/ex")) {
        tell_about_self(st);
        return true;
    }
    if (string_has_prefix(word, "/refresh") || string_has_prefix(word, "/ref")) {
        // The count is rebuilt from the slots, so a count that has drifted is put right. The flags
        // below only request the recalculation and redrawing.
        p->inven_cnt = 0;
        for (int i = 0; i < INVEN_PACK; i++)
            if (p->inventory[i].k_idx)
                p->inven_cnt++;
        p->update |= PU_RECALC_BONUS | PU_LIGHT_RADIUS | PU_RECALC_SANITY | PU_RECALC_HP |
                     PU_RECALC_MANA | PU_SEND_SKILL_MODS | PU_RECALC_VIEW | PU_RECALC_LIGHT |
                     PU_REFRESH_ALL_MONSTERS;
        p->redraw |= PR_HP | PR_GOLD | PR_HISTORY | PR_VARIOUS | PR_PLUSSES | PR_EXTRA | PR_BASIC |
                     PR_MAP;
        p->notice |= PN_COMBINE_PACK | PN_REORDER_PACK;
        p->window |= PW_INVENTORY | PW_EQUIPMENT | PW_PLAYER;
        p->target_who = 0;
        return true;
    }
    if (string_has_prefix(word, "/target") || string_has_prefix(word, "/tar")) {
        // The old target is dropped first, so a usage error or a bad position leaves the player
        // without a target rather than with the former one.
        p->target_who = 0;
        if (st.argc < 2) {
            msg_print(Ind, "\xffoUsage: /target (X) (Y) <from your position>");
            return true;
        }
        // The sums in 64 bits: the numbers may be anywhere in the 32-bit range.
        int64_t x = (int64_t)p->px + st.argnum;
        int64_t y = (int64_t)p->py + slash_number(st.words[2]);
        // The offsets are added to his own position: from column 10, an offset of -12 gives -2 and
        // is refused. After this test both sums fit the 16-bit fields.
        if (x < 1 || x > 196 || y < 1 || y > 64) {
            msg_print(Ind, "\xffoIllegal position!");
            return true;
        }
        p->target_col = (int16_t)x;
        p->target_row = (int16_t)y;
        // The kind of target is set last, once both coordinates are in place.
        p->target_who = TARGET_GRID;
        return true;
    }
    if (string_has_prefix(word, "/recall") || string_has_prefix(word, "/rec")) {
        recall_command(st);
        return true;
    }
    if (string_has_prefix(word, "/less")) {
        show_data_file_command(st);
        return true;
    }
    if (string_has_prefix(word, "/news")) {
        show_text_file(Ind, lib_dir_text, "news.txt");
        return true;
    }
    if (string_has_prefix(word, "/version") || string_has_prefix(word, "/ver")) {
        if (st.argc > 0)
            show_server_settings(Ind);
        else
            msg_print(Ind, version_text);
        return true;
    }
    if (string_has_prefix(word, "/help") || string_has_prefix(word, "/he") ||
        string_has_prefix(word, "/?")) {
        show_text_file(Ind, lib_dir_text,
                       st.is_admin && st.argc == 0 ? "slash_ad.hlp" : "slash.hlp");
        return true;
    }
    if (string_has_prefix(word, "/pkill") || string_has_prefix(word, "/pk")) {
        toggle_pkill(Ind, st.is_admin ? 10 : 200);
        return true;
    }
    if (string_has_prefix(word, "/quest") || string_has_prefix(word, "/que")) {
        quest_command(st);
        return true;
    }
    if (string_has_prefix(word, "/feeling") || string_has_prefix(word, "/fe")) {
        if (!show_level_feeling(Ind))
            msg_print(Ind, "You feel nothing special.");
        return true;
    }
    if (string_has_prefix(word, "/monster") || string_has_prefix(word, "/mo")) {
        monster_command(st);
        return true;
    }
    if (string_has_prefix(word, "/autotag") || string_has_prefix(word, "/at")) {
        for (int i = 0; i < INVEN_PACK; i++)
            if (p->inventory[i].k_idx)
                auto_inscribe_object(Ind, &p->inventory[i], st.argc > 0);
        p->window |= PW_INVENTORY | PW_EQUIPMENT;
        return true;
    }
    if (string_has_prefix(word, "/house") || string_has_prefix(word, "/ho")) {
        show_house_list(Ind);
        return true;
    }
    if (string_has_prefix(word, "/object") || string_has_prefix(word, "/obj")) {
        if (st.argc == 0)
            show_objects_known(Ind, nullptr);
        else if (!st.words[1][1])
            show_objects_known(Ind, st.words[1]);
        return true;
    }
    if (string_has_prefix(word, "/sip")) {
        // Without the energy for an action the line still counts as taken, but nothing is done or
        // said. "/fill" behaves alike.
        if (p->energy >= st.action_cost)
            cmd_drink_fountain(Ind);
        return true;
    }
    if (string_has_prefix(word, "/fill")) {
        if (p->energy >= st.action_cost)
            cmd_fill_bottle(Ind);
        return true;
    }
    if (string_has_prefix(word, "/empty") || string_has_prefix(word, "/emp"))
        return true;
    if (string_has_prefix(word, "/dice")) {
        if (st.argc == 0) {
            msg_print(Ind, "\xffoUsage: /dice (number of dice)");
            return true;
        }
        // The upper bound limits the loop and the length of the answer: 100 dice sum to 600 at
        // most.
        if (st.argnum < 1 || st.argnum > 100) {
            msg_print(Ind, "\xffoNumber of dice must be between 1 and 100!");
            return true;
        }
        if (p->energy < st.action_cost)
            return true;
        // The energy is taken only after the arguments have passed, so a mistyped number costs
        // nothing.
        p->energy = (int16_t)(p->energy - st.action_cost);
        int sum = 0;
        // Each die is 0 to 5 plus 1, so three dice give 3 to 18.
        for (int i = 0; i < st.argnum; i++)
            sum += rand_int(6) + 1;
        msg_print_formatted(Ind, "\xffUYou throw %d dice and get a %d", (int)st.argnum, sum);
        msg_print_formatted_near(Ind, "\xffU%s throws %d dice and gets a %d", p->name, (int)st.argnum,
                                 sum);
        return true;
    }
    if (string_has_prefix(word, "/pet")) {
        pet_command(st, false);
        return true;
    }
    if (string_has_prefix(word, "/unpet")) {
        pet_command(st, true);
        return true;
    }
    if (string_has_prefix(word, "/deal")) {
        static const char *const cards[] = {"Ace",  "Two", "Three", "Four", "Five",
                                            "Six",  "Seven", "Eight", "Nine", "Ten",
                                            "Jack", "Queen", "King"};
        static const char *const suits[] = {"\xffU%s was dealt the %s of Diamond",
                                            "\xffU%s was dealt the %s of Club",
                                            "\xffU%s was dealt the %s of Heart",
                                            "\xffU%s was dealt the %s of Spade"};
        // The draws are independent and no deck is kept, so the same card may be dealt twice in a
        // row. The two bounds must match the lengths of the tables.
        const char *card = cards[rand_int(13)];
        const char *suit = suits[rand_int(4)];
        // The suit text is itself the format, and each of the four takes the player's name first
        // and the card second.
        msg_print_formatted(Ind, suit, p->name, card);
        msg_print_formatted_near(Ind, suit, p->name, card);
        return true;
    }
    if (string_has_prefix(word, "/martyr") || string_has_prefix(word, "/mar")) {
        msg_print(Ind, p->martyr_timeout ? "The heavens are not yet ready to accept your martyrium."
                                         : "The heavens are ready to accept your martyrium.");
        return true;
    }
    // The three longer words must be tested before "/note", which is a prefix of each and would
    // take their lines.
    if (string_has_prefix(word, "/notep")) {
        group_note_command(st, false);
        return true;
    }
    if (string_has_prefix(word, "/noteg")) {
        group_note_command(st, true);
        return true;
    }
    if (string_has_prefix(word, "/notes")) {
        list_own_notes(st);
        return true;
    }
    if (string_has_prefix(word, "/note")) {
        note_command(st);
        return true;
    }
    if (string_has_prefix(word, "/play")) {
        play_command(st);
        return true;
    }
    if (string_has_prefix(word, "/geinfo")) {
        event_info_command(st);
        return true;
    }
    if (string_has_prefix(word, "/gesign")) {
        event_sign_command(st);
        return true;
    }
    if (string_has_prefix(word, "/bbs")) {
        // The account's standing is tested before the text, so an unvalidated player isn't shown
        // the usage.
        if (p->inval) {
            msg_print(Ind, "\xffoYou must be validated to write to the in-game bbs.");
            return true;
        }
        if (!st.rest[0]) {
            msg_print(Ind, "Usage: /bbs <line of text for others to read>");
            return true;
        }
        const char *stamp = log_timestamp();
        char text[256];
        // The first seven characters of the timestamp are skipped, after a test that it is longer
        // than that. A line that overruns the buffer is cut.
        std::snprintf(text, sizeof text, "%s %s: %s",
                      std::strlen(stamp) > 7 ? stamp + 7 : "", p->name, st.rest);
        bbs_add_line(text);
        return true;
    }
    if (string_has_prefix(word, "/time")) {
        msg_print_formatted(Ind, "Current server time is %s", log_timestamp());
        return true;
    }
    // Tells the caller that no word matched, so the line is still open to other commands.
    return false;
}

