/*
 * Runs the slash commands of administrators. run_admin_slash_command compares the first word of
 * the split line with its command words in a fixed order and runs the first that fits, in place or
 * through a helper of the unnamed namespace. Before that, admin_target_level reads the arguments
 * as a level position, which counts only for commands that fetch it through target_or_refuse. The
 * helpers share the slash_state of the line and change the server's global tables directly:
 * players, monsters, objects, artifacts, stores, houses and events. The answer true ends the line
 * here, false lets the caller go on with it.
 */
#include "cmd/slash_admin.h"

#include "cmd/knowledge.h"
#include "cmd/move.h"
#include "cmd/slash.h"
#include "core/bans.h"
#include "core/calendar.h"
#include "core/chat.h"
#include "core/connection.h"
#include "core/enter_game.h"
#include "core/files.h"
#include "core/log.h"
#include "core/maintenance.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/metaserver.h"
#include "core/net_server.h"
#include "core/player_texts.h"
#include "core/player_turn.h"
#include "core/rand.h"
#include "core/runlevel.h"
#include "core/tick.h"
#include "data/config.h"
#include "data/info_terrain.h"
#include "data/map_template.h"
#include "data/paths.h"
#include "magic/detection.h"
#include "magic/effects.h"
#include "magic/self_knowledge.h"
#include "magic/teleport.h"
#include "monster/monster.h"
#include "monster/monster_place.h"
#include "monster/monster_race.h"
#include "object/artifact.h"
#include "object/ego.h"
#include "object/flavour.h"
#include "object/house.h"
#include "object/object.h"
#include "object/object_kind.h"
#include "object/object_magic.h"
#include "object/object_name.h"
#include "object/pack.h"
#include "object/random_artifact.h"
#include "object/store.h"
#include "object/tval.h"
#include "player/account.h"
#include "player/birth.h"
#include "player/dm_commands.h"
#include "player/expiry.h"
#include "player/global_events.h"
#include "player/guild.h"
#include "player/id_table.h"
#include "player/monster_death.h"
#include "player/party.h"
#include "player/pending.h"
#include "player/player.h"
#include "script/script_functions.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/level_util.h"
#include "world/towns.h"
#include "world/traps.h"
#include "world/view.h"
#include "world/wilderness.h"
#include "world/world_gen.h"
#include "world/worldpos.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// The trap kind "/trap" places without a number.
constexpr int DEFAULT_ADMIN_TRAP = 53;
// Gold and skill points an administrator's kit comes with.
constexpr int32_t ADMIN_KIT_GOLD = 50000000;
constexpr int16_t ADMIN_KIT_SKILL_POINTS = 9999;
// The surroundings "/enlight" detects.
constexpr int ENLIGHT_RADIUS = 36;
// Distances of "/blink" and "/tport", and of the monsters "/respawn" places.
constexpr int BLINK_DISTANCE = 10;
constexpr int TPORT_DISTANCE = 100;
constexpr int RESPAWN_DISTANCE = 25;
// Minutes of a ban or kick that names none.
constexpr int32_t DEFAULT_BAN_MINUTES = 5;
// The heaviest kind "/wish" makes a full stack of, and the stack sizes.
constexpr int WISH_LIGHT_WEIGHT = 100;
constexpr int WISH_LIGHT_STACK = 99;
constexpr int WISH_HEAVY_STACK = 2;
// The seconds "/evnow" gives an event's sign-up without a number.
constexpr int EVNOW_DEFAULT_SECONDS = 60;
// The towns "/debug-town" swaps, and how many it needs.
constexpr int DEBUG_TOWN_A = 2;
constexpr int DEBUG_TOWN_B = 4;
// The map "/loadmap" lays on the administrator's level, and its limits.
constexpr const char *LOADMAP_FILE = "t_valinor.txt";
constexpr int LOADMAP_ROW_LIMIT = 21;
constexpr int LOADMAP_COL_LIMIT = 66;
// The file "/partydebug" writes, in the working directory.
constexpr const char *PARTY_DUMP_FILE = "quorvex_parties";

// What every administrator's command of one line sees.
struct admin_line {
    // A reference, so the state must outlive this struct; both live for the one call of
    // run_admin_slash_command.
    slash_state &st;
    // Starts as the level in slash_state and is overwritten only when the arguments give a usable
    // position. Read it through target_or_refuse, which checks target_valid and the world first.
    worldpos target;     // the level the arguments name
    bool target_valid;   // false: they name no level of the world
    // An index such as Ind can pass to somebody else when a player leaves, while the id stays with
    // the character. kill_level_monsters and "/mkill" look the administrator up again by it.
    int32_t admin_id;    // to find the administrator again after a disconnection
};

void say(int Ind, const char *text)
{
    msg_print(Ind, text);
}

// Whether a level of that position exists in the world: its sector lies on
// the grid and, off the surface, its tower or dungeon has that floor.
bool level_exists(const worldpos *w)
{
    // The grid test comes first, so that find_stack_floor is asked only about sectors that lie in
    // the world. Height 0 is the surface, which every sector has, so it needs no tower or dungeon.
    if (!worldpos_in_world(w))
        return false;
    return w->wz == 0 || find_stack_floor(w) != nullptr;
}

// The target level for a command acting on it, or null after telling the
// administrator that it names no level.
const worldpos *target_or_refuse(admin_line &al)
{
    // Two separate failures end in the same message: arguments that give no position at all, and a
    // well-formed position with no such sector or floor.
    if (!al.target_valid || !level_exists(&al.target)) {
        msg_print(al.st.Ind, "\xff" "oThere is no such level.");
        return nullptr;
    }
    // The pointer leads into al, so it stays good while the command runs, even if the
    // administrator is moved to another level meanwhile.
    return &al.target;
}

// The target player of a command by a name word; 0 after
// match_player_or_party_name has told the administrator.
int target_player(const slash_state &st, const char *name)
{
    // Only a positive result that still leads to a player counts. Callers therefore need just one
    // test against 0 and can use player_at_index(who) without checking it for null.
    int who = match_player_or_party_name(st.Ind, name, false);
    return who > 0 && player_at_index(who) ? who : 0;
}

// "/shutdown", "/quit": the countdown, its cancel, and edit mode.
bool run_shutdown(admin_line &al)
{
    slash_state &st = al.st;
    // Kept before set_runlevel changes it: the old value decides what a bare word switches to and,
    // further down, whether edit mode is being left.
    int32_t old_level = cfg.runlevel;
    int32_t level;
    // Without a number the command works as a toggle. Edit mode or a runlevel of 5 or less goes to
    // RUNLEVEL_NORMAL, anything else goes to 5; from runlevel 3, for example, a bare "/shutdown"
    // asks for RUNLEVEL_NORMAL.
    if (st.argc > 0)
        level = st.argnum;
    else if (old_level == RUNLEVEL_EDIT || old_level <= 5)
        level = RUNLEVEL_NORMAL;
    else
        level = 5;
    set_runlevel(level);
    msg_print_formatted(st.Ind, "Runlevel set to %d", (int)cfg.runlevel);
    // Both entering and leaving edit mode disconnect the players, so that none of them carries on
    // across the change.
    if (level == RUNLEVEL_EDIT || old_level == RUNLEVEL_EDIT) {
        msg_print(st.Ind, level == RUNLEVEL_EDIT ? "\xff" "rEntering edit mode!"
                                                 : "\xff" "rLeaving edit mode!");
        // From the top down: each disconnection moves the players above it.
        for (int i = NumPlayers; i >= 1; i--) {
            player_type *q = player_at_index(i);
            // Players with either administrator flag stay, and so does an entry whose connection
            // number is negative, since it has no connection to end.
            if (q && !q->admin_wiz && !q->admin_dm && q->conn >= 0)
                destroy_connection(q->conn, "kicked out");
        }
    }
    // Set on each run, whatever runlevel was asked for, so a later "/shutdown" restarts the time
    // counted from here.
    cfg.closetime = std::time(nullptr);
    return true;
}

// "/ban": bans the address of the target's connection and disconnects him.
bool run_ban(admin_line &al)
{
    slash_state &st = al.st;
    if (st.argc == 0) {
        say(st.Ind, "\xff" "oUsage: /ban (Player name) (time) [reason]");
        return true;
    }
    int who = target_player(st, st.words[1]);
    if (!who)
        return true;
    player_type *q = player_at_index(who);
    // The default applies only when the time is left out. A word without digits in its place gives
    // 0 minutes, because slash_number answers 0 for it.
    int32_t minutes = st.argc > 1 ? slash_number(st.words[2]) : DEFAULT_BAN_MINUTES;
    char reason[SLASH_COPY_LEN + 1] = "";
    if (st.argc > 2)
        std::snprintf(reason, sizeof reason, "%s", st.words[3]);
    // The ban has to come before destroy_connection: it finds its address through the player at
    // index who, and that index may be empty or belong to somebody else once the connection is
    // gone.
    ban_connection(who, minutes);
    // The reason for the disconnected player is put together in a buffer of its own, and q->name
    // is used up before destroy_connection, after which q must not be read.
    char why[160];
    if (reason[0]) {
        msg_print_formatted(st.Ind, "Banning %s for %d minutes (%s)...", q->name, (int)minutes,
                            reason);
        std::snprintf(why, sizeof why, "Banned for %d minutes (%s)", (int)minutes, reason);
    } else {
        msg_print_formatted(st.Ind, "Banning %s for %d minutes...", q->name, (int)minutes);
        std::snprintf(why, sizeof why, "banned for %d minutes", (int)minutes);
    }
    if (q->conn >= 0)
        destroy_connection(q->conn, why);
    return true;
}

// "/kick": ends the target's connection.
bool run_kick(admin_line &al)
{
    slash_state &st = al.st;
    if (st.argc == 0) {
        say(st.Ind, "\xff" "oUsage: /kick (Player name) [reason]");
        return true;
    }
    int who = target_player(st, st.words[1]);
    if (!who)
        return true;
    player_type *q = player_at_index(who);
    // Built before the connection ends, for the same reason as in run_ban: neither q nor its name
    // may be used after destroy_connection.
    char why[160];
    if (st.argc > 1) {
        msg_print_formatted(st.Ind, "Kicking %s out (%s)...", q->name, st.words[2]);
        std::snprintf(why, sizeof why, "kicked out (%s)", st.words[2]);
    } else {
        msg_print_formatted(st.Ind, "Kicking %s out...", q->name);
        std::snprintf(why, sizeof why, "kicked out");
    }
    if (q->conn >= 0)
        destroy_connection(q->conn, why);
    return true;
}

// "/cfg [file]": the configuration read again, from another file of the
// same directory when a plain name is given.
bool run_reload_config(admin_line &al)
{
    slash_state &st = al.st;
    if (st.argc > 0) {
        // Only a plain name passes, so the argument picks a file beside the current configuration
        // and cannot lead to another directory.
        if (!is_plain_file_name(st.words[1])) {
            say(st.Ind, "\xff" "oUsage: /cfg [file name of the configuration's directory]");
            return true;
        }
        // The directory is taken from the current path, its last slash included. With
        // "conf/quorvex.cfg" in use, "/cfg test.cfg" gives "conf/test.cfg"; a path without a slash
        // leaves dir empty and the name stands alone.
        std::string dir;
        if (config_file_path) {
            const char *slash = std::strrchr(config_file_path, '/');
            if (slash)
                dir.assign(config_file_path, (size_t)(slash - config_file_path + 1));
        }
        // The new path is a complete string of its own before the call, so replacing
        // config_file_path cannot pull the text away from under it.
        set_config_file_path((dir + st.words[1]).c_str());
    }
    const char *path = config_file_path ? config_file_path : "quorvex.cfg";
    msg_print_formatted(st.Ind, "Reloading server option(%s).", path);
    // A failed read is only reported. A file name given with the command has been set by then and
    // is not put back here.
    if (!read_config_file())
        say(st.Ind, "\xff" "rThe configuration could not be read.");
    return true;
}

// "/log_u", "/noarts": a switch of the configuration, "on" or "off" exactly.
void run_switch(const slash_state &st, int8_t *value, const char *is_on, const char *is_off,
                const char *now_on, const char *now_off)
{
    // Without a word the switch is only shown. With one, nothing but the exact "on" or "off"
    // changes *value; "ON" or "off!" gets the list of valid words.
    if (st.argc == 0)
        say(st.Ind, *value ? is_on : is_off);
    else if (!std::strcmp(st.words[1], "on")) {
        say(st.Ind, now_on);
        *value = 1;
    } else if (!std::strcmp(st.words[1], "off")) {
        say(st.Ind, now_off);
        *value = 0;
    } else
        say(st.Ind, "valid parameters are 'on' or 'off'");
}

void tell_danote_usage(int Ind)
{
    say(Ind, "\xff" "oUse /danote <message index> to delete a message.");
    say(Ind, "\xff" "oTo clear all pending notes of yours, type: /danote *");
}

// "/anotes", "/danote", "/anote", "/broadcast-anotes". True when the word
// was one of them.
bool run_admin_notes(admin_line &al)
{
    slash_state &st = al.st;
    const char *word = st.words[0];
    int Ind = st.Ind;
    // "/anotes" is tested before "/anote", since the words are matched by their beginning and the
    // shorter test would catch the longer command too.
    if (string_has_prefix(word, "/anotes")) {
        int count = 0;
        for (const char *note : admin_notes)
            if (note[0])
                count++;
        if (!count)
            say(Ind, "\xff" "oNo admin wrote any pending note.");
        else
            msg_print_formatted(Ind, "\xff" "oAdmins wrote %d currently pending notes:", count);
        // The number shown is the place in the table, which is what "/danote" takes. Empty places
        // are left out, so the numbers may have gaps and need not end at the count above.
        for (int i = 0; i < MAX_ADMIN_NOTES; i++)
            if (admin_notes[i][0])
                msg_print_formatted(Ind, "\xff" "o(#%d)- %s", i, admin_notes[i]);
        return true;
    }
    if (string_has_prefix(word, "/danote")) {
        // "/danote" is 7 characters long and the blank after it stands at position 7, so the
        // argument begins at position 8. A copy of 7 characters or fewer has nothing there to
        // read.
        if (st.argc == 0 || std::strlen(st.copy) <= 7) {
            tell_danote_usage(Ind);
            return true;
        }
        // A star at the start of the argument clears the whole table, whatever follows it. For
        // "/danote 12" the test fails and slash_number reads "12" from the same position.
        if (st.copy[8] == '*') {
            int count = 0;
            for (char *note : admin_notes)
                if (note[0]) {
                    note[0] = '\0';
                    count++;
                }
            msg_print_formatted(Ind, "\xff" "oDeleted %d notes.", count);
            return true;
        }
        // Note 0 goes only with all of them.
        int32_t n = slash_number(st.copy + 8);
        // Numbers outside the table are passed over without a message, and so is a word without
        // digits, which reads as 0.
        if (n >= 1 && n < MAX_ADMIN_NOTES) {
            admin_notes[n][0] = '\0';
            msg_print_formatted(Ind, "\xff" "oDeleted note\xb4%d.", (int)n);
        }
        return true;
    }
    if (string_has_prefix(word, "/anote")) {
        if (st.argc == 0) {
            say(Ind, "\xff" "oUsage: /anote <text>");
            tell_danote_usage(Ind);
            return true;
        }
        // The note is cut from the copy of the line at its first blank, with further blanks
        // skipped, so the text keeps its own spacing instead of being joined again from the words.
        const char *text = std::strchr(st.copy, ' ');
        while (text && *text == ' ')
            text++;
        // The first empty place is taken, so the number of a deleted note is used again. A text
        // longer than NOTE_TEXT_SIZE - 1 characters is cut by snprintf.
        for (char *note : admin_notes)
            if (!note[0]) {
                std::snprintf(note, NOTE_TEXT_SIZE, "%s", text ? text : "");
                say(Ind, "\xff" "yNote has been stored.");
                return true;
            }
        msg_print_formatted(Ind, "\xff" "oSorry, the server reached the maximum of %d pending admin notes.",
                            MAX_ADMIN_NOTES);
        return true;
    }
    if (string_has_prefix(word, "/broadcast-anotes")) {
        for (int i = 0; i < MAX_ADMIN_NOTES; i++)
            if (admin_notes[i][0]) {
                static const char prefix[] = "\xff" "sGlobal Admin Note: ";
                // The prefix is 21 characters, 22 with its terminator, and the buffer has 32 to
                // spare. The precision thus comes to NOTE_TEXT_SIZE + 10, and a note stored by
                // "/anote" goes out whole.
                char line[NOTE_TEXT_SIZE + 32];
                // The note is cut to what the line holds after its prefix.
                std::snprintf(line, sizeof line, "%s%.*s", prefix,
                              (int)(sizeof line - sizeof prefix), admin_notes[i]);
                msg_broadcast(0, line);
            }
        return true;
    }
    return false;
}

// "/threaten", "/slap": a hit past invulnerability.
void run_bolt(const slash_state &st, bool slap)
{
    if (st.argc == 0) {
        say(st.Ind, slap ? "Usage: /slap <player name>" : "Usage: /threaten <player name>");
        return;
    }
    int who = target_player(st, st.words[1]);
    if (!who)
        return;
    player_type *q = player_at_index(who);
    // The name is copied because the hit may remove the player, while the messages to those nearby
    // still need a name that does not depend on q.
    char name[sizeof q->name];
    std::snprintf(name, sizeof name, "%s", q->name);
    // With 100 hit points a slap takes 50 and the threat takes 99, which leaves exactly 1. Both
    // are worked out from the current hit points, not from the maximum.
    int damage = slap ? q->chp / 2 : q->chp - 1;
    // A global switch, so it is on for this one take_hit only. Left on, it would let every later
    // hit of any player through invulnerability as well.
    bypass_invuln = 1;
    take_hit(who, damage, "", 0);
    bypass_invuln = 0;
    // The index may be empty after the hit. The messages below address who, so they are skipped
    // then.
    if (!player_at_index(who))
        return;
    if (slap) {
        say(who, "\xff" "rYou are slapped by something invisible!");
        msg_print_formatted_near(who, "\xff" "y%s is slapped by something invisible!", name);
    } else {
        msg_print_formatted_near(who, "\xff" "y%s is hit by a bolt from the blue!", name);
        say(who, "\xff" "rYou are hit by a bolt from the blue!");
        say(who, "\xff" "rThat was close huh?!");
    }
}

// The characters in play, for the name lookups that check against them.
int characters_in_play(in_play_character_type *out)
{
    int n = 0;
    // The caller provides room for MAX_PLAYERS entries. Indices start at 1 and stay below
    // MAX_PLAYERS, so at most MAX_PLAYERS - 1 are filled; the return value tells how many.
    for (int i = 1; i <= NumPlayers && i < MAX_PLAYERS; i++) {
        player_type *q = player_at_index(i);
        if (!q)
            continue;
        out[n].id = q->id;
        // A negative answer becomes 0 before the cast, since as an unsigned number it would turn
        // into a huge account number.
        int32_t account = player_id_account(q->id);
        out[n].account = account < 0 ? 0 : (uint32_t)account;
        out[n].name = q->name;
        n++;
    }
    return n;
}

// "/citychown", "/fixchown", "/listhouses". True when the word was one.
bool run_house_owner_command(admin_line &al)
{
    slash_state &st = al.st;
    const char *word = st.words[0];
    int Ind = st.Ind;
    if (string_has_prefix(word, "/citychown")) {
        if (st.argc < 3) {
            say(Ind, "\xff" "oUsage: /citychown p|g <party-id|guild-id> <player-Index>");
            say(Ind, "\xff" "oExample: /citychown g 127 5");
            return true;
        }
        // The third argument is an index of a player in play, not an id. It must lie in
        // 1..NumPlayers and lead to a player, because his dna and id go into the houses.
        int32_t who = slash_number(st.words[3]);
        player_type *q = who >= 1 && who <= NumPlayers ? player_at_index(who) : nullptr;
        if (!q) {
            say(Ind, "\xff" "oUsage: /citychown p|g <party-id|guild-id> <player-Index>");
            return true;
        }
        msg_print_formatted(Ind, "Changing house owner of all %s to %s...", st.words[1],
                            st.words[2]);
        // Any word but exactly "p" or "g" gives kind 0. The loop below then does not run, and the
        // administrator is told that 0 houses were changed.
        int kind = !std::strcmp(st.words[1], "p") ? OT_PARTY
                   : !std::strcmp(st.words[1], "g") ? OT_GUILD
                                                    : 0;
        int32_t owner = slash_number(st.words[2]);
        int changed = 0;
        for (int32_t i = 0; kind && i < num_houses; i++) {
            house_owner_type *r = houses[i].owner_record;
            // Type and number must both fit, since party 127 and guild 127 are different owners.
            // "/citychown g 127 5" hands the houses of guild 127, and no others, to the player at
            // index 5.
            if (!r || r->owner_type != kind || r->owner != (uint32_t)owner)
                continue;
            // Creator, type and owner change together: the record names a player from here on, and
            // the number in owner is then read as a character id and no longer as a party or
            // guild.
            r->creator = q->dna;
            r->owner_type = OT_PLAYER;
            r->owner = (uint32_t)q->id;
            changed++;
        }
        msg_print_formatted(Ind, "%d houses have been changed.", changed);
        // The houses were changed behind the player's back, so his count is taken again after the
        // loop.
        lua_count_houses(who);
        return true;
    }
    if (string_has_prefix(word, "/fixchown")) {
        if (st.argc == 0) {
            say(Ind, "\xff" "oUsage: /fixchown <player>");
            return true;
        }
        int who = target_player(st, st.words[1]);
        if (!who)
            return true;
        msg_print_formatted(Ind, "Fixing house owner %s...", st.words[1]);
        in_play_character_type in_play[MAX_PLAYERS];
        int count = characters_in_play(in_play);
        // The id comes from a looser name lookup that also gets the list of characters in play.
        // With id 0 the loop does not run, so houses without an owner are not touched.
        int32_t id = lookup_player_id_messy(st.words[1], in_play, count);
        player_type *q = player_at_index(who);
        int changed = 0;
        for (int32_t i = 0; id && i < num_houses; i++) {
            house_owner_type *r = houses[i].owner_record;
            if (!r || r->owner_type != OT_PLAYER || r->owner != (uint32_t)id)
                continue;
            // Only the creator is renewed, with the dna the character has now. Type and owner
            // already name him and stay as they are.
            r->creator = q->dna;
            changed++;
        }
        msg_print_formatted(Ind, "%d houses have been changed.", changed);
        lua_count_houses(who);
        return true;
    }
    if (string_has_prefix(word, "/listhouses")) {
        if (st.argc == 0) {
            say(Ind, "\xff" "oUsage: /listhouses <owner-name>");
            return true;
        }
        // "/listhouses" is 11 characters, so the name starts after the blank at position 11. It is
        // taken from the copy in one piece, which keeps names of several words together.
        const char *name = std::strlen(st.copy) > 12 ? st.copy + 12 : "";
        int32_t id = lookup_player_id(name);
        int own = 0, party = 0, guild = 0;
        for (int32_t i = 0; i < num_houses; i++) {
            const house_owner_type *r = houses[i].owner_record;
            // Owner 0 means that nobody owns the house. Skipping it here keeps such houses out of
            // all three counts.
            if (!r || !r->owner)
                continue;
            // One name is compared three ways, as a character, a party and a guild, so the counts
            // may belong to different owners that share it. The range checks come before the
            // tables are indexed with a number from the house record.
            if (r->owner_type == OT_PLAYER && id && r->owner == (uint32_t)id)
                own++;
            else if (r->owner_type == OT_PARTY && r->owner < (uint32_t)MAX_PARTIES &&
                     !std::strcmp(party_table[r->owner].name, name))
                party++;
            else if (r->owner_type == OT_GUILD && r->owner < (uint32_t)MAX_GUILDS &&
                     !std::strcmp(guild_table[r->owner].name, name))
                guild++;
        }
        msg_print_formatted(Ind, "%s has houses: Player %d, Party %d, Guild %d.", name, own, party,
                            guild);
        return true;
    }
    return false;
}

// "/acclist": the characters of an account.
void run_account_list(const slash_state &st)
{
    int Ind = st.Ind;
    if (st.argc == 0) {
        say(Ind, "Usage: /acclist <account name>");
        return;
    }
    msg_print_formatted(Ind, "Looking up account %s.", st.rest);
    // The record belongs to this function until account_release. Only its id is needed, so it is
    // given back as soon as the list of characters has been made.
    account_record_type *acc = account_find_by_name(st.rest);
    if (!acc) {
        say(Ind, "Account not found.");
        return;
    }
    int32_t *ids = nullptr;
    int n = list_account_characters(&ids, acc->id);
    account_release(acc);
    for (int i = 0; i < n; i++) {
        int mode = player_id_mode(ids[i]);
        // The first bit found decides, from 0x8 down to 0x2: a mode of 0xA has both 0x8 and 0x2
        // set and gets the colour of 0x8.
        const char *colour = (mode & 0x8)   ? "\xff" "g"
                             : (mode & 0x4) ? "\xff" "D"
                             : (mode & 0x2) ? "\xff" "W"
                                            : "\xff" "w";
        const char *name = player_id_name(ids[i]);
        msg_print_formatted(Ind, "Character #%d: %s%s (%d)", i + 1, colour, name ? name : "",
                            player_id_level(ids[i]));
    }
    // list_account_characters leaves the array to its caller, and mem_release wants its size in
    // bytes, which is why n must still be the count it returned.
    mem_release(ids, (int32_t)(n * sizeof(int32_t)));
}

// "/partydebug": the party table written to a file of the working directory.
void run_party_dump(int Ind)
{
    // Mode "w" empties an earlier dump first, so the file holds the table of the latest run only.
    std::FILE *fp = std::fopen(PARTY_DUMP_FILE, "w");
    if (!fp) {
        msg_print_formatted(Ind, "\xff" "rError! Couldn't open %s", PARTY_DUMP_FILE);
        return;
    }
    // Entry 0 is left out. Empty parties are written as well, so each line can be matched with its
    // place in the table.
    for (int i = 1; i < MAX_PARTIES; i++)
        std::fprintf(fp, "Party: %s Owner: %s Members: %d Created: %d\n", party_table[i].name,
                     party_table[i].owner, (int)party_table[i].members,
                     (int)party_table[i].created);
    std::fclose(fp);
    msg_print_formatted(Ind, "Party data dumped to %s", PARTY_DUMP_FILE);
}

// "/meta": a report of that kind to the metaserver, the word exactly.
void run_meta(const slash_state &st)
{
    static const struct {
        const char *word;
        const char *answer;
        int kind;
    } reports[] = {
        {"update", "Sending updated info to the metaserver", REPORT_UPDATE},
        {"die", "Reporting to the metaserver that we are dead", REPORT_CLOSING},
        {"start", "Starting to report to the metaserver", REPORT_START},
    };
    // The whole rest of the line is compared, not its first word, so "/meta update now" fits no
    // row and gets the usage.
    for (const auto &r : reports)
        if (!std::strcmp(st.rest, r.word)) {
            say(st.Ind, r.answer);
            report_to_metaserver(r.kind);
            return;
        }
    say(st.Ind, "Usage: /meta <update|die|start>");
}

// "/mkill": the monsters of the level die by the administrator's hand, from
// the top of the list down, and the rest of them are cleared.
void kill_level_monsters(admin_line &al, const worldpos *w)
{
    // The index only goes down, so a monster that a death places above i is not slain in this
    // loop; the clearing after it takes care of those. Entry 0 is never used.
    for (int32_t i = m_max - 1; i >= 1; i--) {
        // Looked up anew for every monster, since a death can move the administrator to another
        // index or end his game. If he is gone the loop stops at once, and the final clearing is
        // left out too.
        int Ind = find_player_by_id(al.admin_id);
        if (!Ind)
            return;
        if (i < MAX_M_IDX && monster_list[i].r_idx && monster_list[i].wpos == *w)
            handle_monster_slain(Ind, i);
    }
    clear_level_monsters(w);
}

// A seed for a new random artifact: two draws of 16 bits.
uint32_t random_artifact_seed()
{
    // The first factor fills the upper 16 bits and the second the lower ones: draws of 1 and 2
    // give 65538. The sum stays within 32 bits.
    return (uint32_t)rand_int(0xFFFF) * 65536u + (uint32_t)rand_int(0xFFFF);
}

// The rows of the artifact table the commands walk: at most 256.
int artifact_rows()
{
    // Without a table the count is 0, so the loops over the artifacts do not run and no number
    // passes the checks against it.
    if (!a_info)
        return 0;
    return max_a_idx < 256 ? max_a_idx : 256;
}

// Whether n is a true artifact with a record.
bool true_artifact_exists(int32_t n)
{
    // 255 is left out because name1 of 255 marks a random artifact. A name_offset of 0 means a row
    // of the table without a record.
    return n >= 1 && n <= 254 && n < artifact_rows() && a_info[n].name_offset != 0;
}

// Takes the number already turned positive. Callers negate in 64 bits, and even -2147483648 is
// refused here: its negation comes back negative when it is passed as a 32-bit number.
bool ego_exists(int32_t e)
{
    return e >= 1 && e < max_e_idx && e_info && e_info[e].name_offset != 0;
}

// Kind 0 stands for no kind, so a failed find_kind_index can be passed straight in and is refused
// like any other bad number.
bool kind_exists(int32_t k)
{
    return k >= 1 && k < max_k_idx && k_info && k_info[k].name_offset != 0;
}

// "/artifact", "/art": one artifact findable or not, or the whole table.
void run_artifact(const slash_state &st)
{
    int Ind = st.Ind;
    const char *usage = "Usage: /artifact (No. | (show | fix | reset! | ban!)";
    int rows = artifact_rows();
    // A number other than 0 flips that one artifact; a word such as "show" reads as 0 and goes on
    // to the table commands below. "/artifact 0" ends at the usage.
    if (st.argnum) {
        int32_t n = st.argnum;
        if (n < 1 || n > 255 || n >= rows) {
            say(Ind, usage);
            return;
        }
        artifact_type *a = &a_info[n];
        // Both fields are set to the same value, so a flip also clears up an artifact that exists
        // without being known. Giving the same number twice leads back to findable only if it was
        // findable and unknown at first.
        if (a->existing) {
            a->existing = a->known = 0;
            msg_print_formatted(Ind, "Artifact %d is now \xff" "Gfindable\xff" "w.", (int)n);
        } else {
            a->existing = a->known = 1;
            msg_print_formatted(Ind, "Artifact %d is now \xff" "runfindable\xff" "w.", (int)n);
        }
        return;
    }
    const char *w = st.argc > 0 ? st.words[1] : nullptr;
    int count = 0;
    // Artifacts that exist but are unknown can be settled in two ways: "show" marks them known and
    // keeps them, "fix" makes them findable again.
    if (w && string_has_prefix(w, "show")) {
        for (int i = 0; i < rows; i++)
            if (a_info[i].existing && !a_info[i].known) {
                a_info[i].known = 1;
                count++;
            }
        msg_print_formatted(Ind, "%d 'found but unknown' artifacts are set as '\xff" "Gknown\xff" "w'.",
                            count);
    } else if (w && string_has_prefix(w, "fix")) {
        for (int i = 0; i < rows; i++)
            if (a_info[i].existing && !a_info[i].known) {
                a_info[i].existing = 0;
                count++;
            }
        msg_print_formatted(Ind,
                            "%d 'found but unknown' artifacts are set as '\xff" "rfindable\xff" "w'.",
                            count);
    } else if (w && string_has_prefix(w, "hack")) {
        for (int i = 0; i < rows; i++)
            if (a_info[i].existing && a_info[i].known) {
                a_info[i].known = 1;
                count++;
            }
        msg_print_formatted(Ind, "%d 'found but unknown' artifacts are set as '\xff" "yknown\xff" "w'.",
                            count);
    } else if (w && string_has_prefix(w, "reset!")) {
        // Walks the whole table and clears both fields, including those of artifacts that players
        // hold at the moment; the objects themselves are not touched.
        for (int i = 0; i < rows; i++)
            a_info[i].existing = a_info[i].known = 0;
        say(Ind, "All the artifacts are \xff" "rfindable\xff" "w!");
    } else if (w && string_has_prefix(w, "ban!")) {
        for (int i = 0; i < rows; i++)
            a_info[i].existing = a_info[i].known = 1;
        say(Ind, "All the artifacts are \xff" "runfindable\xff" "w!");
    } else {
        say(Ind, usage);
    }
}

// "/wish": an object made into the administrator's pack.
void run_wish(const slash_state &st)
{
    int Ind = st.Ind;
    const char *usage = "\xff" "oUsage: /wish (tval) (sval) (pval) [discount] [name] [name2b]  --or /wish (o_idx)";
    player_type *p = st.p;
    if (st.argc == 0 || st.argnum == 0) {
        say(Ind, usage);
        return;
    }
    // With one argument the number is the kind itself. With more, the first two are tval and sval,
    // and the kind is looked up from them.
    int32_t k_idx = st.argc == 1 ? st.argnum
                                 : (st.argnum >= 0 && st.argnum <= 255
                                        ? find_kind_index(st.argnum, slash_number(st.words[2]))
                                        : 0);
    // An sval outside 0..255 would not fit an object's byte, so the kind is dropped to 0 and the
    // command ends at the usage.
    if (st.argc > 1 && (slash_number(st.words[2]) < 0 || slash_number(st.words[2]) > 255))
        k_idx = 0;
    if (!kind_exists(k_idx)) {
        say(Ind, usage);
        return;
    }
    // The sign of the name number chooses the sort of object: 1 to 254 is a true artifact, 255 a
    // random one, below 0 an ego. "/wish 23 5 0 0 -12" asks for ego 12, and a negative sixth
    // number adds a second ego.
    int32_t name = st.argc >= 5 ? slash_number(st.words[5]) : 0;
    int32_t name2b = st.argc >= 6 ? slash_number(st.words[6]) : 0;
    bool randart = name == 255;
    bool art = name > 0 && name != 255;
    bool ego = name < 0;
    if ((art && !true_artifact_exists(name)) || name > 255 || (ego && !ego_exists(-(int64_t)name)) ||
        (ego && name2b < 0 && !ego_exists(-(int64_t)name2b))) {
        say(Ind, usage);
        return;
    }
    object_type o;
    clear_object(&o);
    prepare_object(&o, k_idx);
    // Without a name number a whole stack is made, 99 pieces up to a weight of 100 and 2 above
    // that. As soon as the fifth argument is there, even as 0, it is a single object.
    if (st.argc < 5) {
        o.number = k_info[k_idx].weight <= WISH_LIGHT_WEIGHT ? WISH_LIGHT_STACK : WISH_HEAVY_STACK;
    } else {
        o.number = 1;
        if (randart) {
            o.name1 = 255;
            // The seed in name3 is what a random artifact's properties are built from, so it has
            // to be set before apply_magic looks at the object.
            o.name3 = random_artifact_seed();
        } else if (art) {
            o.name1 = (uint8_t)name;
            // Counted as created before the object is handed over; the full-pack case at the end
            // takes this back.
            count_artifact_created(name);
        } else if (ego) {
            o.name2 = (uint8_t)-name;
            if (name2b < 0)
                o.name2b = (uint8_t)-name2b;
        }
    }
    bool special = randart || art || ego;
    apply_magic(&p->wpos, &o, -1, !ego, special, special, false, true);
    // Left out, the discount is 100. The value is held to 0..100 before it becomes a byte, so 150
    // gives 100 and -5 gives 0 instead of some wrapped number.
    int32_t discount = st.argc >= 4 ? slash_number(st.words[4]) : 100;
    o.discount = (uint8_t)(discount < 0 ? 0 : discount > 100 ? 100 : discount);
    mark_object_known(&o);
    o.owner = 0;
    // Written after apply_magic, so that the pval asked for replaces whatever the magic gave the
    // object.
    if (st.argc >= 3)
        o.pval = slash_number(st.words[3]);
    o.level = 1;
    // A negative result means that nothing was carried. A true artifact is then released again, or
    // it would count as existing while no such object is anywhere.
    if (carry_into_pack(Ind, &o) < 0) {
        if (art)
            release_artifact(name);
        say(Ind, "\xff" "oYour pack is full.");
    }
}

// "/reart": the random artifact in a slot built again from a new seed.
void run_reart(const slash_state &st)
{
    int Ind = st.Ind;
    player_type *p = st.p;
    if (st.argc == 0) {
        say(Ind, "\xff" "oUsage: /reart <inventory-slot>");
        return;
    }
    int32_t slot = st.argnum;
    // Slot 0 is refused along with words that hold no number, since both read as 0.
    if (slot < 1 || slot >= INVEN_TOTAL) {
        say(Ind, "\xff" "oInvalid inventory slot.");
        return;
    }
    object_type *o = &p->inventory[slot];
    if (o->name1 != 255) {
        say(Ind, "\xff" "oNot a randart.");
        return;
    }
    // The new seed alone changes the artifact: name1 stays 255 and the properties follow from
    // name3.
    o->name3 = random_artifact_seed();
    artifact_type made;
    // A trial whose result in made is not used further. If the seed builds nothing, both marks are
    // removed and the object stays in the slot as an ordinary one of its kind.
    if (!build_random_artifact(o, &made)) {
        o->name1 = 0;
        o->name3 = 0;
        say(Ind, "Randart creation failed..");
        return;
    }
    // The old artifact's recharge time must not carry over to the new one.
    o->timeout = 0;
    apply_magic(&p->wpos, o, p->lev, false, false, false, false, false);
    msg_print_formatted(Ind, "Re-rolled randart in inventory slot %d!", (int)slot);
    p->window |= PW_INVENTORY | PW_EQUIPMENT | PW_PLAYER;
}

// "/unique": the uniques' sightings and kills forgotten.
void run_unique(const slash_state &st)
{
    bool acted = false;
    // With an empty race table this is -1, and the loops below do not run.
    int last = race_rows() - 1;
    // All the words are looked at, so "/unique unseen nonkill" does both. Words that fit neither
    // are skipped, and the usage appears only when nothing was done.
    for (int a = 1; a <= st.argc; a++) {
        if (string_has_prefix(st.words[a], "unseen")) {
            for (int i = 0; i <= last; i++)
                if (r_info[i].flags1 & RF1_UNIQUE)
                    r_info[i].seen_count = 0;
            say(st.Ind, "All the uniques are set as '\xff" "onot seen\xff'.");
            acted = true;
        } else if (string_has_prefix(st.words[a], "nonkill")) {
            for (int i = 0; i <= last; i++)
                if (r_info[i].flags1 & RF1_UNIQUE)
                    r_info[i].slain_by_players = r_info[i].slain_total = 0;
            say(st.Ind, "All the uniques are set as '\xff" "onever killed\xff'.");
            acted = true;
        }
    }
    if (!acted)
        say(st.Ind, "Usage: /unique (unseen | nonkill)");
}

// "/uninum", "/unizero": one unique findable or not, or its kills forgotten.
void run_unique_race(const slash_state &st, bool zero)
{
    int32_t n = st.argnum;
    // 0 covers the missing number as well as a word without digits.
    if (n <= 0 || n >= race_rows()) {
        say(st.Ind, zero ? "Usage: /unizero <monster_index>" : "Usage: /uninum <monster_index>");
        return;
    }
    monster_race_type *r = &r_info[n];
    // Races that are not unique are left alone without a message, because setting max_num to 0 or
    // 1 would upset the limit of an ordinary race.
    if (!(r->flags1 & RF1_UNIQUE))
        return;
    if (zero) {
        r->slain_by_players = r->slain_total = 0;
        msg_print_formatted(st.Ind, "Monster %d kill count reset to \xff" "G0\xff" "w.", (int)n);
    } else if (r->max_num) {
        r->max_num = 0;
        msg_print_formatted(st.Ind, "Monster %d is now \xff" "Gunfindable\xff" "w.", (int)n);
    } else {
        r->max_num = 1;
        msg_print_formatted(st.Ind, "Monster %d is now \xff" "rfindable\xff" "w.", (int)n);
    }
}

// Whether n names a store of the towns (store i of a town has kind i).
bool store_number_valid(int32_t n)
{
    // The first town stands for the others when the number is checked. Code that goes through all
    // towns must still compare n with each town's own num_stores, as run_store_empty does.
    return n >= 0 && n < store_type_count && town_count > 0 && n < town_list[0].num_stores;
}

// "/stnew": store n of every town loses its stock.
void run_store_empty(const slash_state &st)
{
    // Store 0 cannot be emptied this way, since 0 is also what a missing number reads as.
    if (st.argnum == 0 || !store_number_valid(st.argnum)) {
        say(st.Ind, "\xff" "oUsage: /stnew <store#>");
        return;
    }
    for (int t = 0; t < town_count; t++) {
        if (st.argnum >= town_list[t].num_stores || !town_list[t].stores)
            continue;
        store_type *s = &town_list[t].stores[st.argnum];
        for (int i = 0; i < s->stock_num && s->stock; i++) {
            // True artifacts are released before clear_object wipes name1, so that they can be
            // found again. Random artifacts, marked 255, have no row in the artifact table to give
            // back.
            if (s->stock[i].name1 && s->stock[i].name1 != 255)
                release_artifact(s->stock[i].name1);
            clear_object(&s->stock[i]);
        }
        s->stock_num = 0;
    }
    say(st.Ind, "\xff" "oStores were emptied!");
}

// "/debug-store": a store's capacity against its kind's.
void run_store_size(const slash_state &st)
{
    // Unlike in run_store_empty, the argument count is tested instead of the number, so store 0
    // can be asked for.
    if (st.argc == 0 || !store_number_valid(st.argnum)) {
        say(st.Ind, "Usage: /debug-store <store#>");
        return;
    }
    int32_t n = st.argnum;
    const store_info_type *k = &st_info[n];
    msg_print_formatted(st.Ind, "Store %d '%s' has size %d (expected %d).", (int)n,
                        st_name ? st_name + k->name_offset : "",
                        town_list[0].stores ? (int)town_list[0].stores[n].stock_size : 0,
                        (int)k->stock_size);
}

// "/debug-dun": the flags of the tower and dungeon of one sector taken
// again from their dungeon kinds.
void refresh_stack_flags(int Ind, int x, int y, bool tell)
{
    wild_sector_type *w = &wild_grid[y][x];
    // Index 0 is the tower and 1 the dungeon, which the message at the end relies on. Either may
    // be null, as a sector can have one, both or none.
    level_stack_type *stacks[2] = {w->tower, w->dungeon};
    for (int s = 0; s < 2; s++) {
        level_stack_type *d = stacks[s];
        if (!d || !d_info || d->kind >= max_d_idx)
            continue;
        // Both words of flags are replaced, not added to, so bits set since the dungeon was made
        // are lost unless the code below sets them again.
        d->flags1 = d_info[d->kind].flags1;
        d->flags2 = d_info[d->kind].flags2 | DF2_RANDOM;
        // Kinds with DF2_NO_DEATH keep just their own flags and DF2_RANDOM. The rest get DF2_IRON,
        // joined by DF2_IRONRND1 where there is no town and by DF2_IRONFIX2 in towns other than
        // the one at the centre sector.
        if (!(d->flags2 & DF2_NO_DEATH)) {
            if (town_index_at(x, y) < 0)
                d->flags2 |= DF2_IRON | DF2_IRONRND1;
            else if (x == WILD_CENTRE_X && y == WILD_CENTRE_Y)
                d->flags2 |= DF2_IRON;
            else
                d->flags2 |= DF2_IRON | DF2_IRONFIX2;
        }
        if (tell)
            say(Ind, s == 0 ? "Tower flags updated." : "Dungeon flags updated.");
    }
}

// "/debug-stair": the first down staircase of the level moved under the
// administrator.
void run_move_stair(const slash_state &st)
{
    player_type *p = st.p;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return;
    // Column by column, so the first staircase is the one with the lowest x and, within that
    // column, the lowest y.
    for (int x = 0; x <= 132 && x < MAX_WID; x++)
        for (int y = 0; y < MAX_HGT; y++) {
            if (cave[y][x].feature != FEAT_DOWN_STAIR)
                continue;
            // The old grid becomes floor before the new staircase is set. If the administrator
            // already stands on that staircase, the grid ends as a staircase again; in the other
            // order it would be lost.
            set_grid_feature(cave, y, x, FEAT_FLOOR);
            set_grid_feature(cave, p->py, p->px, FEAT_DOWN_STAIR);
            // The level remembers where its way down is, apart from the grid itself, so the two
            // have to be changed together.
            set_level_down_y(&p->wpos, (uint8_t)p->py);
            set_level_down_x(&p->wpos, (uint8_t)p->px);
            return;
        }
    say(st.Ind, "No staircase downwards found.");
}

// "/debug-pos": where arrivals on the administrator's level are placed.
void run_arrival_spot(const slash_state &st)
{
    // A missing second number becomes -1, which the range check below refuses along with other bad
    // values.
    int32_t x = st.argnum, y = st.argc > 1 ? slash_number(st.words[2]) : -1;
    // A floor may be smaller than the largest level.
    int height = MAX_HGT, width = MAX_WID;
    // Only a level off the surface has a floor record. A height or width of 0 in it means that
    // none is given, and the largest size stays in force.
    if (const stack_floor_type *f = st.p->wpos.wz ? find_stack_floor(&st.p->wpos) : nullptr) {
        if (f->height)
            height = f->height;
        if (f->width)
            width = f->width;
    }
    if (st.argc < 2 || x < 0 || x >= width || y < 0 || y >= height) {
        say(st.Ind, "Usage: /debug-pos <x> <y>");
        return;
    }
    set_level_arrive_x(&st.p->wpos, (uint8_t)x);
    set_level_arrive_y(&st.p->wpos, (uint8_t)y);
    msg_print_formatted(st.Ind, "Set x=%d, y=%d for this wpos.", (int)x, (int)y);
}

// "/mblowdice": the blows of the monster beside the administrator.
void run_blow_dice(const slash_state &st)
{
    player_type *p = st.p;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return;
    // Dice and sides are stored in bytes, so both must lie in 0..255; a missing one becomes -1 and
    // leads to the usage.
    int32_t dice = st.argnum, sides = st.argc > 1 ? slash_number(st.words[2]) : -1;
    if (st.argc < 2 || p->last_dir < 1 || p->last_dir > 9 || dice < 0 || dice > 255 ||
        sides < 0 || sides > 255) {
        say(st.Ind, "\xff" "oUsage: /mblowdice <dice> <sides>");
        return;
    }
    // The monster is looked for one step from the administrator in the direction last used, which
    // is why last_dir must be checked before it indexes ddy and ddx.
    int y = p->py + ddy[p->last_dir], x = p->px + ddx[p->last_dir];
    if (y < 0 || y >= MAX_HGT || x < 0 || x >= MAX_WID)
        return;
    int m_idx = cave[y][x].occupant;
    // Only positive numbers of occupant are monsters. The test of r_idx passes over a dead entry
    // that the grid still names.
    if (m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return;
    // Every blow of this one monster gets the same dice; its race and other monsters of that race
    // keep theirs.
    for (monster_blow_type &b : monster_list[m_idx].blow) {
        b.d_dice = (uint8_t)dice;
        b.d_side = (uint8_t)sides;
    }
}

// "/minvcheck": the chains of objects the monsters hold.
void run_monster_inventory_check(int Ind)
{
    say(Ind, "Checking monster inventories...");
    // Only reports and repairs nothing. Findings about items go to the administrator, while a
    // chain that does not end goes to the server log.
    for (int32_t i = 1; i < m_max && i < MAX_M_IDX; i++) {
        int first = monster_list[i].first_object;
        int steps = 0;
        for (int o = first; o; o = o_list[o].next_object) {
            // A chain without a loop cannot have more than MAX_O_IDX links, so passing that count
            // means that it runs in a circle. Without this stop the server would hang here.
            if (o >= MAX_O_IDX || ++steps > MAX_O_IDX) {
                server_log("The objects held by monster %d do not end\n", (int)i);
                break;
            }
            if (!o_list[o].k_idx) {
                msg_print_formatted(Ind, "Monster #%d is holding an invalid item (#%d)!", (int)i,
                                    first);
                break;
            }
            if (o_list[o].held_by_monster != i)
                msg_print_formatted(Ind, "Item #%d has wrong held_m_idx! (is %d, should be %d)", o,
                                    (int)o_list[o].held_by_monster, (int)i);
        }
    }
    say(Ind, "Check complete.");
}

// "/findarts": where the true artifacts of the object list lie.
void run_find_artifacts(int Ind)
{
    say(Ind, "finding arts..");
    for (int32_t i = 0; i < o_max && i < MAX_O_IDX; i++) {
        const object_type *o = &o_list[i];
        // Skips empty entries, ordinary objects and random artifacts, which leaves those whose
        // name1 is the number of a true artifact.
        if (!o->k_idx || !o->name1 || o->name1 == 255)
            continue;
        char name[OBJECT_NAME_LEN];
        describe_object(Ind, name, o, 0, 0);
        msg_print_formatted(Ind, "%s is at (%d, %d, %d) (x=%d,y=%d)", name, o->wpos.wx, o->wpos.wy,
                            o->wpos.wz, o->ix, o->iy);
    }
    say(Ind, "done.");
}

// "/game rugby", "/game stop": the ball game started or stopped, every
// player off his team (the team sizes count the players on them). False
// without a word, so that the line goes on.
bool run_rugby(const slash_state &st)
{
    if (st.argc == 0)
        return false;
    if (!std::strcmp(st.words[1], "rugby")) {
        int k_idx = find_kind_index(TV_CURIOSITY, SV_BALL);
        // If the data has no ball, or the pack is full, the game begins all the same and only the
        // ball is missing.
        if (k_idx) {
            object_type ball;
            clear_object(&ball);
            prepare_object(&ball, k_idx);
            ball.level = 1;
            ball.number = 1;
            if (carry_into_pack(st.Ind, &ball) < 0)
                say(st.Ind, "\xff" "oYour pack is full.");
        }
        ball_score_red = ball_score_blue = 0;
        ball_game_state = BALL_GAME_RUGBY;
        msg_broadcast(0, "\xff" "pA new game of rugby has started!");
    } else if (!std::strcmp(st.words[1], "stop")) {
        msg_broadcast(0, "\xff" "pThe game has been stopped!");
        char score[80];
        // The score is written into the message before the two counters are cleared.
        std::snprintf(score, sizeof score, "Score: \xff" "RReds: %d  \xff" "BBlues: %d",
                      (int)ball_score_red, (int)ball_score_blue);
        msg_broadcast(0, score);
        ball_score_red = ball_score_blue = 0;
        ball_game_state = 0;
    } else {
        // Another word is swallowed without any effect: the teams stay, because the loop below is
        // reached only after a start or a stop.
        return true;
    }
    for (int i = 1; i <= NumPlayers; i++)
        if (player_type *q = player_at_index(i))
            q->team = 0;
    return true;
}

// The event slot of "/stopev n" and its kin, or -1 after the usage.
int event_slot(const slash_state &st, const char *usage, bool must_run)
{
    if (st.argc == 0 || st.argnum < 1 || st.argnum > MAX_GLOBAL_EVENTS) {
        // The usage text is itself the format, so each caller's text must hold exactly one %d for
        // the highest event number.
        msg_print_formatted(st.Ind, usage, MAX_GLOBAL_EVENTS);
        return -1;
    }
    // Players count events from 1 and the table from 0, so "/stopev 3" means slot 2. Messages add
    // the 1 again.
    int slot = st.argnum - 1;
    if (must_run && !global_event_table[slot].type) {
        say(st.Ind, "no such event.");
        return -1;
    }
    return slot;
}

// "/startev", "/stopev", "/pauseev", "/evnow", "/evinfo". True when the word
// was one of them.
bool run_event_command(const slash_state &st)
{
    const char *word = st.words[0];
    int Ind = st.Ind;
    if (string_has_prefix(word, "/startev")) {
        if (st.argc == 0) {
            say(Ind, "Usage: /startev <predefined type> [parameters...]");
            return true;
        }
        // st.rest starts with the event type; what follows its first blank goes on as the
        // parameters. "/startev 2 30 x" creates type 2 with "30 x", and a type alone gets an empty
        // text.
        const char *blank = std::strchr(st.rest, ' ');
        if (create_global_event(Ind, st.argnum, blank ? blank + 1 : ""))
            say(Ind, "Error: no more global events.");
        return true;
    }
    if (string_has_prefix(word, "/stopev")) {
        int slot = event_slot(st, "Usage: /stopev 1..%d", false);
        if (slot < 0)
            return true;
        if (global_event_table[slot].type)
            cancel_global_event(Ind, slot);
        else
            say(Ind, "no such event.");
        return true;
    }
    if (string_has_prefix(word, "/pauseev")) {
        int slot = event_slot(st, "Usage: /pauseev 1..%d", true);
        if (slot < 0)
            return true;
        global_event_slot_type *e = &global_event_table[slot];
        e->paused = !e->paused;
        msg_print_formatted(Ind,
                            e->paused ? "Global event #%d of type %d is now paused."
                                      : "Global event #%d of type %d has been resumed.",
                            slot + 1, (int)e->type);
        return true;
    }
    if (string_has_prefix(word, "/evnow")) {
        int slot = event_slot(st, "Usage: /evnow 1..%d [<new T-x>]", true);
        if (slot < 0)
            return true;
        global_event_slot_type *e = &global_event_table[slot];
        // The time is read only when there are exactly two arguments; otherwise the sign-up gets
        // 60 seconds. A negative number is raised to 0 below.
        int64_t seconds = st.argc == 2 ? slash_number(st.words[2]) : EVNOW_DEFAULT_SECONDS;
        if (seconds < 0)
            seconds = 0;
        // Turns since the creation, divided by the turns per second, give the seconds gone by. The
        // guard replaces an fps of 0 or less with 1 to avoid a division by zero.
        int64_t elapsed = ((int64_t)turn - e->created_turn) / (cfg.fps > 0 ? cfg.fps : 1);
        // The event has already begun, so there is no sign-up left to shorten or lengthen.
        if (elapsed >= e->start_delay)
            return true;
        // start_delay counts from the creation, so the time gone by is added. At 60 fps and 3000
        // turns, 50 seconds have passed; "/evnow 2 90" sets the delay to 140, and the event starts
        // 90 seconds from now.
        int64_t delay = elapsed + seconds;
        e->start_delay = (int32_t)(delay > INT32_MAX ? INT32_MAX : delay);
        char line[160];
        // From 120 seconds on the time is told in whole minutes, rounded down: 119 is shown as
        // seconds, 150 as 2 minutes.
        if (seconds > 119)
            std::snprintf(line, sizeof line, "\xff" "o[>%s starts in %d minutes!<]", e->title,
                          (int)(seconds / 60));
        else
            std::snprintf(line, sizeof line, "\xff" "o[>%s starts in %d seconds!<]", e->title,
                          (int)seconds);
        msg_broadcast(0, line);
        return true;
    }
    if (string_has_prefix(word, "/evinfo")) {
        int slot = event_slot(st, "Usage: /evinfo 1..%d", true);
        if (slot < 0)
            return true;
        const global_event_slot_type *e = &global_event_table[slot];
        msg_print_formatted(Ind, "Event %d '%s' details:", slot + 1, e->title);
        say(Ind, " Subscribers:");
        // The participants are character ids, with 0 for a free place. Someone who has left the
        // game is therefore still on the list and appears as his number in angle brackets.
        for (int32_t id : e->participants) {
            if (!id)
                continue;
            bool online = false;
            for (int i = 1; i <= NumPlayers; i++) {
                const player_type *q = player_at_index(i);
                if (q && q->id == id) {
                    msg_print_formatted(Ind, "  %s", q->name);
                    online = true;
                }
            }
            if (!online)
                msg_print_formatted(Ind, "  <%ld>", (long)id);
        }
        return true;
    }
    return false;
}

// Compares beginnings only, so "/geno-now" counts as "/geno". Callers must test a longer word
// before a shorter one that it begins with, as with "/treset" before "/tr" and "/strathash" before
// "/strat".
bool is_word(const char *word, const char *a, const char *b = nullptr)
{
    return string_has_prefix(word, a) || (b && string_has_prefix(word, b));
}

// The commands acting on the target level; true when the word was one.
bool run_level_command(admin_line &al)
{
    slash_state &st = al.st;
    const char *word = st.words[0];
    int Ind = st.Ind;
    enum { CLEAR_ALL, CLEAR_ITEMS, CLEAR_EXTRA } what;
    if (is_word(word, "/clear-level", "/clv"))
        what = CLEAR_ALL;
    else if (is_word(word, "/clear-items", "/cli"))
        what = CLEAR_ITEMS;
    else if (is_word(word, "/clear-extra", "/xcli"))
        what = CLEAR_EXTRA;
    else
        return false;
    const worldpos *w = target_or_refuse(al);
    if (!w)
        return true;
    // "/clear-extra" goes through purge_level_objects and the other two through
    // wipe_level_objects; only "/clear-level" also removes the monsters.
    if (what == CLEAR_EXTRA)
        purge_level_objects(w);
    else
        wipe_level_objects(w);
    if (what == CLEAR_ALL)
        clear_level_monsters(w);
    msg_print_formatted(Ind, what == CLEAR_ALL ? "\xff" "rItems/monsters on %s are cleared."
                                               : "\xff" "rItems on %s are cleared.",
                        describe_worldpos(Ind, w));
    return true;
}
} // namespace

// Works out the level that the arguments name. None keeps the level of st, one is a depth in the
// same sector, two a sector's surface, three a sector and depth. On false, *target is still the
// level of st, so a caller must look at the answer before acting on it. A word without digits
// reads as 0, which as a single argument means the surface.
bool admin_target_level(const slash_state &st, worldpos *target)
{
    const player_type *p = st.p;
    *target = st.wpos;
    // For a player who sees depths in feet, 50 feet make one level: "500" means level 10 and
    // "-500" level -10. The division drops the rest, so "49" is the surface.
    auto depth = [&](int32_t n) { return p && p->depth_in_feet ? n / 50 : n; };
    int64_t wx = st.wpos.wx, wy = st.wpos.wy, wz = st.wpos.wz;
    if (st.argc == 1) {
        wz = depth(st.argnum);
    } else if (st.argc == 2 || st.argc == 3) {
        // The remainders keep the sign of the dividend: a negative number
        // names no sector.
        wx = st.argnum % MAX_WILD_X;
        wy = slash_number(st.words[2]) % MAX_WILD_Y;
        wz = st.argc == 3 ? depth(slash_number(st.words[3])) : 0;
    }
    // The values are held in 64 bits until here, so a depth too large for the 16-bit field is
    // refused and not wrapped into some other level.
    if (wx < 0 || wy < 0 || wz < INT16_MIN || wz > INT16_MAX)
        return false;
    target->wx = (int16_t)wx;
    target->wy = (int16_t)wy;
    target->wz = (int16_t)wz;
    return true;
}

// The order of the tests is part of the behaviour, since words are matched by their beginning: a
// new command must go before any shorter one that would catch it. Needs a valid st.p. Usually a
// known word gives true even when its arguments are refused; "/mute" and "/unmute" without a name,
// a bare "/game" and "/everhouse" give false.
bool run_admin_slash_command(slash_state &st)
{
    admin_line al{st, st.wpos, false, st.p->id};
    al.target_valid = admin_target_level(st, &al.target);
    const char *word = st.words[0];
    int Ind = st.Ind;
    player_type *p = st.p;

    if (is_word(word, "/world")) {
        world_server_connect(Ind);
        return true;
    }
    if (is_word(word, "/shutdown", "/quit"))
        return run_shutdown(al);
    if (is_word(word, "/shutempty")) {
        say(Ind, "\xff" "y* Shutting down as soon as dungeons are empty *");
        cfg.runlevel = RUNLEVEL_UPDATE;
        return true;
    }
    if (is_word(word, "/shutlow")) {
        say(Ind, "\xff" "y* Shutting down as soon as dungeons are empty and few players are on *");
        cfg.runlevel = RUNLEVEL_UPDATE_FEW;
        return true;
    }
    if (is_word(word, "/val")) {
        if (st.argc == 0)
            return true;
        // approve_account fills in the account's number, which then serves to lift inval from the
        // characters of that account that are in play right now, without waiting for a new login.
        uint32_t account = 0;
        if (approve_account(st.rest, &account)) {
            msg_print_formatted(Ind, "\xff" "GValidating %s", st.rest);
            for (int i = 1; i <= NumPlayers; i++)
                if (player_type *q = player_at_index(i); q && q->account == account)
                    q->inval = 0;
        } else {
            msg_print_formatted(Ind, "\xff" "rAccount %s not found", st.rest);
        }
        return true;
    }
    if (is_word(word, "/ban"))
        return run_ban(al);
    if (is_word(word, "/ipban")) {
        if (st.argc == 0) {
            say(Ind, "\xff" "oUsage: /ipban (IP address) (time) [reason]");
            return true;
        }
        int32_t minutes = st.argc > 1 ? slash_number(st.words[2]) : DEFAULT_BAN_MINUTES;
        ban_address(st.words[1], minutes);
        if (st.argc > 2)
            msg_print_formatted(Ind, "Banning %s for %d minutes (%s)...", st.words[1],
                                (int)minutes, st.words[3]);
        else
            msg_print_formatted(Ind, "Banning %s for %d minutes...", st.words[1], (int)minutes);
        return true;
    }
    if (is_word(word, "/kick"))
        return run_kick(al);
    if (is_word(word, "/mute") || is_word(word, "/unmute")) {
        // "/unmute" does not begin with "/mute", so this one test tells the two apart. The usage
        // case below answers false, unlike most others.
        bool mute = is_word(word, "/mute");
        if (st.argc == 0) {
            say(Ind, mute ? "\xff" "oUsage: /mute (player name)" : "\xff" "oUsage: /unmute (player name)");
            return false;
        }
        int who = target_player(st, st.words[1]);
        if (!who)
            return true;
        player_at_index(who)->muted = mute ? 1 : 0;
        if (mute)
            say(who, "\xff" "fYou have been muted.");
        return true;
    }
    if (run_level_command(al))
        return true;
    if (is_word(word, "/cp")) {
        check_party_owners(Ind);
        purge_lost_player_ids(Ind, msg_print);
        return true;
    }
    // Takes the monsters away without handle_monster_slain, so no deaths are worked through.
    // "/mkill" is the command that slays them.
    if (is_word(word, "/geno-level", "/geno")) {
        if (const worldpos *w = target_or_refuse(al)) {
            clear_level_monsters(w);
            msg_print_formatted(Ind, "\xff" "rMonsters on %s are cleared.", describe_worldpos(Ind, w));
        }
        return true;
    }
    if (is_word(word, "/mkill-level", "/mkill")) {
        if (const worldpos *w = target_or_refuse(al)) {
            worldpos level = *w;
            kill_level_monsters(al, &level);
            // The deaths may have taken the administrator away.
            Ind = find_player_by_id(al.admin_id);
            if (Ind)
                msg_print_formatted(Ind, "\xff" "rMonsters on %s were killed.",
                                    describe_worldpos(Ind, &level));
        }
        return true;
    }
    if (is_word(word, "/game"))
        return run_rugby(st);
    if (is_word(word, "/unstatic-level", "/unst")) {
        if (const worldpos *w = target_or_refuse(al))
            unstatic_named_level(Ind, w, "u");
        return true;
    }
    if (is_word(word, "/treset")) {
        worldpos was = p->wpos;
        if (const worldpos *w = target_or_refuse(al)) {
            unstatic_named_level(Ind, w, "u");
            // A level somebody still stands on stays until it is empty; the
            // players told to leave go at the next tick.
            int on = 0;
            players_on_level(&was, &on);
            if (on == 0 && find_level_cave(&was))
                free_level_cave(&was);
        }
        return true;
    }
    if (is_word(word, "/static-level", "/stat")) {
        if (const worldpos *w = target_or_refuse(al))
            unstatic_named_level(Ind, w, "s");
        return true;
    }
    if (is_word(word, "/identify", "/id")) {
        identify_pack(Ind);
        p->notice |= PN_COMBINE_PACK;
        p->window |= PW_INVENTORY | PW_EQUIPMENT;
        return true;
    }
    if (is_word(word, "/artifact", "/art")) {
        run_artifact(st);
        return true;
    }
    if (is_word(word, "/unique")) {
        run_unique(st);
        return true;
    }
    if (is_word(word, "/uninum")) {
        run_unique_race(st, false);
        return true;
    }
    if (is_word(word, "/unizero")) {
        run_unique_race(st, true);
        return true;
    }
    if (is_word(word, "/reload-config", "/cfg"))
        return run_reload_config(al);
    if (is_word(word, "/wish")) {
        run_wish(st);
        return true;
    }
    if (is_word(word, "/trap", "/tr")) {
        // The default is used only when no word was given; "/trap 0" passes 0 on.
        place_trap_kind(Ind, st.argc > 0 ? st.argnum : DEFAULT_ADMIN_TRAP);
        return true;
    }
    if (is_word(word, "/enlight", "/en")) {
        wiz_lite(Ind);
        detect_treasure(Ind, ENLIGHT_RADIUS);
        detect_object(Ind, ENLIGHT_RADIUS);
        detect_sdoor(Ind, ENLIGHT_RADIUS);
        detect_trap(Ind, ENLIGHT_RADIUS);
        // A number other than 0 adds the identification of the pack and the self-knowledge to the
        // detection.
        if (st.argnum) {
            identify_pack(Ind);
            self_knowledge(Ind);
            p->notice |= PN_COMBINE_PACK;
            p->window |= PW_INVENTORY | PW_EQUIPMENT;
        }
        return true;
    }
    if (is_word(word, "/equip", "/eq")) {
        if (st.argc > 0) {
            grant_admin_kit(Ind);
        } else {
            say(Ind, "usage: /eq (realm no.)");
            say(Ind, "    Mage(0) Pray(1) sorc(2) fight(3) shad(4) hunt(5) psi(6) None(else)");
        }
        // Set and not added, and done with or without an argument, so a bare "/eq" also resets
        // gold and skill points to these amounts.
        p->au = ADMIN_KIT_GOLD;
        p->skill_points = ADMIN_KIT_SKILL_POINTS;
        p->redraw |= PR_GOLD;
        return true;
    }
    if (is_word(word, "/uncurse", "/unc")) {
        remove_all_curse(Ind);
        return true;
    }
    if (is_word(word, "/purge")) {
        msg_print_formatted(Ind, "previous server status: m_max(%d) o_max(%d)", (int)m_max, (int)o_max);
        compress_monster_list(0, true);
        compact_object_list(0, true);
        msg_print_formatted(Ind, "current server status: m_max(%d) o_max(%d)", (int)m_max, (int)o_max);
        return true;
    }
    if (is_word(word, "/store")) {
        // The upkeep runs in either case. The word "owner" adds new owners for the stores of all
        // towns.
        store_upkeep_all();
        if (st.argc > 0 && string_has_prefix(st.words[1], "owner")) {
            for (int t = 0; t < town_count; t++)
                for (int i = 0; i < town_list[t].num_stores && town_list[t].stores; i++)
                    shuffle_store_owner(&town_list[t].stores[i]);
            say(Ind, "\xff" "oStore owners had been changed!");
        } else {
            say(Ind, "\xff" "GStore inventory had been changed.");
        }
        return true;
    }
    if (is_word(word, "/stnew")) {
        run_store_empty(st);
        return true;
    }
    if (is_word(word, "/cheeze")) {
        char path[1024];
        std::snprintf(path, sizeof path, "%s/quorvex.log", lib_dir_data ? lib_dir_data : ".");
        set_info_file(Ind, path);
        return true;
    }
    if (is_word(word, "/respawn")) {
        // spawn_level is shared by the whole server, so it is set from this level's depth before a
        // monster is placed. The surface has a spawning function of its own.
        spawn_level = (int16_t)worldpos_depth(&p->wpos);
        if (p->wpos.wz)
            spawn_monster_far(&p->wpos, RESPAWN_DISTANCE, false);
        else
            spawn_wild_monster(&p->wpos);
        return true;
    }
    if (is_word(word, "/log_u")) {
        run_switch(st, &cfg.log_u, "log_u is on", "log_u is off", "log_u is now on",
                   "log_u is now off");
        return true;
    }
    if (is_word(word, "/noarts")) {
        run_switch(st, &cfg.arts_disabled, "artifact generation is currently supressed",
                   "artifact generation is currently allowed", "artifact generation is now supressed",
                   "artifact generation is now back to normal");
        return true;
    }
    if (is_word(word, "/debug-town")) {
        // Index 4 is used, so at least five towns are needed.
        if (town_count <= DEBUG_TOWN_B) {
            say(Ind, "\xff" "oThere are fewer than five towns: nothing was swapped.");
            return true;
        }
        town_site_type *a = &town_list[DEBUG_TOWN_A], *b = &town_list[DEBUG_TOWN_B];
        // Only the coordinates change places. Stores and all other fields stay with their entries,
        // and the wilderness grid is not touched here.
        std::swap(a->x, b->x);
        std::swap(a->y, b->y);
        return true;
    }
    if (is_word(word, "/debug-stair")) {
        run_move_stair(st);
        return true;
    }
    if (is_word(word, "/debug-dun")) {
        // Without an argument only the administrator's sector is refreshed, with a single message.
        // Any argument, whatever it says, runs over all sectors and reports each tower and
        // dungeon.
        if (st.argc == 0) {
            refresh_stack_flags(Ind, p->wpos.wx, p->wpos.wy, false);
            say(Ind, "Dungeon/tower flags updated.");
        } else {
            for (int y = 0; y < MAX_WILD_Y; y++)
                for (int x = 0; x < MAX_WILD_X; x++)
                    refresh_stack_flags(Ind, x, y, true);
        }
        return true;
    }
    if (is_word(word, "/debug-pos")) {
        run_arrival_spot(st);
        return true;
    }
    if (run_admin_notes(al))
        return true;
    if (is_word(word, "/reart")) {
        run_reart(st);
        return true;
    }
    if (is_word(word, "/threaten", "/thr") || is_word(word, "/slap")) {
        run_bolt(st, is_word(word, "/slap"));
        return true;
    }
    if (is_word(word, "/deltown")) {
        regenerate_wild_around(Ind);
        return true;
    }
    if (is_word(word, "/counthouses")) {
        // The number is a player index and goes straight to the script function, so it is checked
        // against NumPlayers and for an actual player first.
        if (st.argc > 0 && st.argnum >= 1 && st.argnum <= NumPlayers && player_at_index(st.argnum))
            lua_count_houses(st.argnum);
        else
            say(Ind, "Usage: /counthouses <player-Index>");
        return true;
    }
    if (is_word(word, "/mblowdice", "/mbd")) {
        run_blow_dice(st);
        return true;
    }
    if (is_word(word, "/crash")) {
        say(Ind, "\xff" "RCRASHING");
        server_log("$CRASHING$\n");
        // The fatal-signal path saves every player and the world, then aborts.
        std::raise(SIGSEGV);
        return true;
    }
    if (run_house_owner_command(al))
        return true;
    if (is_word(word, "/rollchar")) {
        if (st.argc == 0) {
            say(Ind, "\xff" "oUsage: /rollchar <player name>");
            return true;
        }
        if (int who = target_player(st, st.words[1])) {
            lua_recalc_char(who);
            msg_print_formatted(Ind, "Rerolled HP and recalculated exp ratio for %s.", st.words[1]);
        }
        return true;
    }
    if (is_word(word, "/everhouse"))
        return false;
    if (is_word(word, "/blink") || is_word(word, "/tport")) {
        bool blink = is_word(word, "/blink");
        if (st.argc == 0) {
            say(Ind, blink ? "\xff" "oUsage: /blink <player name>" : "\xff" "oUsage: /tport <player name>");
            return true;
        }
        if (int who = target_player(st, st.words[1])) {
            teleport_player(who, blink ? BLINK_DISTANCE : TPORT_DISTANCE);
            // The teleport may change who sits at index Ind, for instance when the administrator
            // names himself. The message goes out only if the same player is still there.
            if (player_at_index(Ind) == p)
                say(Ind, blink ? "Phased that player." : "Teleported that player.");
        }
        return true;
    }
    if (is_word(word, "/strathash")) {
        say(Ind, "Stripping all players.");
        lua_strip_true_arts_from_absent_players();
        return true;
    }
    if (is_word(word, "/stratmap")) {
        say(Ind, "Stripping all floors.");
        lua_strip_true_arts_from_floors();
        return true;
    }
    // Has to stay below "/strathash" and "/stratmap", which begin with the same letters and would
    // otherwise end up here.
    if (is_word(word, "/strat")) {
        if (st.argc == 0) {
            say(Ind, "\xff" "oUsage: /strat <player name>");
            return true;
        }
        if (int who = target_player(st, st.words[1])) {
            // Copied before the script function runs, so the message does not read the player's
            // record after his things have been taken.
            char name[sizeof p->name];
            std::snprintf(name, sizeof name, "%s", player_at_index(who)->name);
            lua_strip_true_arts_from_present_player(who, 0);
            msg_print_formatted(Ind, "Stripped arts from player %s.", name);
        }
        return true;
    }
    if (is_word(word, "/wipewild")) {
        if (st.argc == 0) {
            say(Ind, "\xff" "oUsage: /wipewild <player name>");
            return true;
        }
        // The whole rest of the line is the name here, while "/strat" and "/blink" use the first
        // word only.
        if (int who = target_player(st, st.rest)) {
            player_type *q = player_at_index(who);
            std::memset(q->wild_map, 0, sizeof q->wild_map);
            msg_print_formatted(Ind, "Wiped wilderness map of player %s.", q->name);
        }
        return true;
    }
    if (is_word(word, "/findarts")) {
        run_find_artifacts(Ind);
        return true;
    }
    if (is_word(word, "/debug-store")) {
        run_store_size(st);
        return true;
    }
    if (is_word(word, "/acclist")) {
        run_account_list(st);
        return true;
    }
    if (is_word(word, "/addnewdun")) {
        say(Ind, "Trying to add new dungeons..");
        place_missing_dungeons();
        say(Ind, "done.");
        return true;
    }
    if (is_word(word, "/loadmap")) {
        say(Ind, "Trying to load map..");
        int row = 0, col = 0;
        // 0 means success. The map is laid on the level the administrator stands on, starting at
        // row and column 0, within the limits of 21 rows and 66 columns.
        if (load_map_template(LOADMAP_FILE, &p->wpos, &row, &col, LOADMAP_ROW_LIMIT,
                              LOADMAP_COL_LIMIT, true) == 0)
            say(Ind, "done.");
        else
            msg_print_formatted(Ind, "\xff" "rThe map %s could not be loaded.", LOADMAP_FILE);
        return true;
    }
    if (is_word(word, "/minvcheck")) {
        run_monster_inventory_check(Ind);
        return true;
    }
    if (is_word(word, "/erasechar")) {
        if (st.argc == 0) {
            say(Ind, "Usage: /erasechar <character name>");
            return true;
        }
        msg_print_formatted(Ind, "Erasing character %s.", st.rest);
        erase_character(st.rest);
        return true;
    }
    // The shortened word accepts "/checkexpiry", the form that the usage names.
    if (is_word(word, "/checkexpir")) {
        if (st.argc == 0)
            say(Ind, "Usage: /checkexpiry <number of days>");
        else
            list_expiring_characters(Ind, st.argnum);
        return true;
    }
    if (run_event_command(st))
        return true;
    if (is_word(word, "/partydebug")) {
        run_party_dump(Ind);
        return true;
    }
    if (is_word(word, "/partyclean")) {
        // Parties that still have members keep their creation time, and entry 0 is skipped as in
        // the dump.
        for (int i = 1; i < MAX_PARTIES; i++)
            if (!party_table[i].members)
                party_table[i].created = 0;
        say(Ind, "Empty party creation times succesfully reseted!");
        return true;
    }
    if (is_word(word, "/meta")) {
        run_meta(st);
        return true;
    }
    // No administrator's command fits the word, so the caller may try it elsewhere.
    return false;
}
