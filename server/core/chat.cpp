/*
 * Splits chat text at tabs and routes each line to a party, a guild, one player or the public.
 * chat_dispatch loops over the lines, dispatch_line logs, runs slash commands, spam control and
 * hooks and picks the route, and deliver_addressed or deliver_public sends. Ind 0 stands for the
 * console, which has no player record, so the player pointer may be null along the public path.
 * Commands and hooks may remove the sender, so he is looked up again after them.
 */
#include "core/chat.h"

#include "cmd/slash.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/runlevel.h"
#include "core/sockbuf.h"
#include "core/world_link.h"
#include "data/init.h"
#include "player/dm_commands.h"
#include "player/guild.h"
#include "player/hostility.h"
#include "script/hooks.h"
#include "core/message.h"
#include "data/config.h"
#include "player/party.h"
#include "player/death.h"
#include "player/player.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <strings.h>

char *last_chat_line = nullptr;
char *last_chat_owner = nullptr;

// The sender's name as the lines show it.
static const char *sender_name(int Ind)
{
    const player_type *p = player_at_index(Ind);
    return p ? p->name : "Server Admin";
}

// The "[%s] %s" log line, with every control byte of the outside text shown
// as '?', so that a line cannot forge further log lines.
static void log_chat_line(const char *name, const char *line)
{
    std::string clean(line);
    for (char &ch : clean)
        if ((unsigned char)ch < 32 || ch == 127)
            ch = '?';
    server_log("[%s] %s\n", name, clean.c_str());
}

static void keep_for_scripts(const char *name, const char *line)
{
    // The copies are cut to 255 and 19 characters. The pair kept before is released first, so a
    // line the scripts have not taken is replaced, not leaked.
    char text[256], owner[20];
    snprintf(text, sizeof text, "%s", line);
    snprintf(owner, sizeof owner, "%.*s", (int)sizeof owner - 1, name);
    if (last_chat_line)
        string_release(last_chat_line);
    if (last_chat_owner)
        string_release(last_chat_owner);
    last_chat_line = string_duplicate(text);
    last_chat_owner = string_duplicate(owner);
}

// Decides whether the line with a colon is addressed; may remove the first
// colon of a doubled one, which makes the line public.
static bool line_is_addressed(std::string &line)
{
    size_t at = line.find(':');
    if (at == std::string::npos)
        return false;
    // strchr also finds the closing NUL of the set, so a missing character (NUL) has to be ruled
    // out first.
    auto in = [](char ch, const char *set) { return ch && std::strchr(set, ch); };
    char next = at + 1 < line.size() ? line[at + 1] : '\0';
    char after = at + 2 < line.size() ? line[at + 2] : '\0';
    // A smiley is taken as one when its colon starts the line or follows a space, or when a single
    // character other than '!' stands before it. The '!' is kept apart because "!:" addresses the
    // sender's own party.
    bool leads = at == 0 || line[at - 1] == ' ';
    bool one_before = at == 1 && line[0] != '!';
    if (!next)
        return false;
    // "hi :)" stays public: the colon is at 3, a space is before it and ')' is in the set. "Bob:)"
    // has neither a space nor a single character before the colon and stays addressed.
    if (in(next, "()OP[\\]op{|}") && (leads || one_before))
        return false;
    if (next == '/' && !after)
        return false;
    // ":-)" is a smiley, while ":-5" is not, because a digit from 1 to 9 follows the dash.
    if (next == '-' && (leads || one_before) && after && !(after >= '1' && after <= '9'))
        return false;
    // "Bob::hi" loses one colon and is said aloud as "Bob:hi". "Bob::)" keeps both: 3 characters
    // remain from the first colon and ')' is in the set, so Bob is sent ":)". After "!" the smiley
    // may have more text behind it.
    if (next == ':') {
        bool keep = false;
        if (!leads) {
            size_t rest = line.size() - at;
            keep = (rest == 3 || rest == 4) && in(after, "()-/<>DOP[\\]op{|}");
            if (!keep && at == 1 && line[0] == '!')
                keep = in(after, "()-<>DOP[]op{|}");
        }
        if (!keep) {
            line.erase(at, 1);
            return false;
        }
    }
    return true;
}

// Spam control: false when the line is to be dropped.
static bool passes_spam_control(int Ind)
{
    player_type *p = player_at_index(Ind);
    // The clock is read at every 13th line. If at most 5 seconds passed since the last reading a
    // warning is added, and if more than 240 passed one is taken back; anything between leaves the
    // warnings alone.
    if (++p->chat_count > 12) {
        time_t now = time(nullptr);
        time_t since = now - p->chat_time;
        p->chat_time = now;
        if (since <= 5) {
            p->chat_warnings++;
            if (p->chat_warnings == 1)
                msg_print(Ind, "\xffyPlease don't spam the server");
            else if (p->chat_warnings == 3 || p->chat_warnings == 4)
                msg_print(Ind, "\xffrWarning! this behaviour is unacceptable!");
            else if (p->chat_warnings >= 5) {
                // The fifth warning kills the player. The counters are set before kill_player,
                // since p is not to be touched once it has run.
                snprintf(p->died_from, sizeof p->died_from, "%s", "hypoxia");
                p->chat_warnings = 1;
                p->chat_count = 0;
                p->chp = -3;
                p->deathblow = 0;
                kill_player(Ind);
                return false;
            }
        } else if (since > 240 && p->chat_warnings > 0) {
            p->chat_warnings--;
        }
        p->chat_count = 0;
    }
    // With one warning lines still pass. From the second on they are dropped, until slower talk
    // brings the count below 2 again.
    return p->chat_warnings < 2;
}

// Replaces the counted swear words of line by stars; the highest level found.
static int star_swear_words(std::string &line)
{
    // The search runs on a lower-case copy of equal length, so a position found there holds in
    // line too; the stars keep the length as well.
    std::string low(line);
    for (char &ch : low)
        ch = (char)std::tolower((unsigned char)ch);
    int level = 0;
    for (int i = 0; i < SWEAR_WORDS && swear_words[i].word[0]; i++) {
        size_t at = low.find(swear_words[i].word);
        if (at == std::string::npos)
            continue;
        // A word counts at the start, after a space, or right after a colour code, which is the
        // byte 0xFF and one letter: hence the look two places back. Inside another word it is left
        // alone.
        bool counts = at == 0 || low[at - 1] == ' ' || (at >= 2 && (unsigned char)low[at - 2] == 0xFF);
        if (!counts)
            continue;
        size_t len = std::strlen(swear_words[i].word);
        line.replace(at, len, len, '*');
        if (swear_words[i].level > level)
            level = swear_words[i].level;
    }
    return level;
}

// The colour letter of a public line; a "}" and a colour letter at the start
// of text choose it and are taken off.
static char public_colour(int Ind, const char **text)
{
    const player_type *p = player_at_index(Ind);
    if (!p)
        return 'y';
    // This moves the caller's pointer past both characters. A "}" before a letter that is no
    // colour stays in the text.
    if ((*text)[0] == '}' && (*text)[1] && color_letter_to_index((*text)[1]) >= 0) {
        char letter = (*text)[1];
        *text += 2;
        return letter;
    }
    // Later tests override earlier ones: a hard-mode ghost gets 'r' rather than 's', and an
    // administrator gets 'b' whatever else he is.
    char c = (p->mode & MODE_EVERLASTING) ? 'B' : 'W';
    if (p->mode & MODE_HARD)
        c = 's';
    if (p->mode & MODE_NO_GHOST)
        c = 'D';
    if (p->total_winner)
        c = 'v';
    else if (p->ghost)
        c = 'r';
    if (is_admin(p))
        c = 'b';
    return c;
}

// Counts the lines a player says with nobody else speaking between them: too
// long a run of lines that others hear jails him.
static void count_talking(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // Whoever speaks ends the run of everybody else, so two players in turn never get past 1.
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *q = player_at_index(i);
        if (q && i != Ind)
            q->chat_run = 0;
    }
    if (NumPlayers < 2)
        return;
    // The eleventh line in a row jails him, and the run starts again from 0.
    if (++p->chat_run > 10) {
        p->chat_run = 0;
        imprison(Ind, 30, "talking too much.");
    }
}

enum chat_kind { CHAT_SAY, CHAT_ACTION, CHAT_ANNOUNCE };

static void deliver_public(int Ind, std::string line, chat_kind kind)
{
    player_type *p = player_at_index(Ind);
    if (p && p->mutedchat)
        return;
    // "/me " alone is 4 characters long and leaves nothing to show.
    if (kind == CHAT_ACTION && line.size() <= 4)
        return;
    const char *body = line.c_str();
    if (kind == CHAT_ACTION)
        body += 4;
    else if (kind == CHAT_ANNOUNCE)
        body += 11;
    // Must come before the copy into text, because it may move body past a colour choice.
    char colour = public_colour(Ind, &body);
    std::string text(body);

    if (p) {
        int level = star_swear_words(text);
        if (level > 0)
            msg_print(Ind, "Please do not swear");
        // A level 2 word gives 40, a level 3 word 60; level 1 brings only the request above.
        if (level > 1)
            imprison(Ind, (int16_t)(20 * level), "swearing");
    }

    char out[160];
    const char *name = sender_name(Ind);
    if (kind == CHAT_ANNOUNCE) {
        // The literal is split before B because B is a hex digit and would otherwise be read as
        // part of the \xff escape.
        snprintf(out, sizeof out, "\xffr[\xff%c%s\xffr] \xff" "B%s", colour, name, text.c_str());
    } else if (kind == CHAT_ACTION) {
        snprintf(out, sizeof out, "\xff%c[%s %s]", colour, name, text.c_str());
    } else {
        snprintf(out, sizeof out, "\xff%c[%s] \xff" "B%s", colour, name, text.c_str());
    }

    if (p && ((kind == CHAT_ANNOUNCE && cfg.worldd_broadcast) ||
              (kind != CHAT_ANNOUNCE && cfg.worldd_pubchat)))
        world_chat(p->id, out);

    bool from_admin = !p || is_admin(p);
    for (int i = 1; i <= NumPlayers; i++) {
        const player_type *q = player_at_index(i);
        if (!q || q->conn == -1)
            continue;
        // Ignoring, private mode and local chat do not hold back the console or an administrator.
        // Local chat on either side limits ordinary lines to the same world position, but not a
        // "/broadcast".
        if (!from_admin) {
            if (ignores_player(i, Ind) || q->private_mode)
                continue;
            if (kind != CHAT_ANNOUNCE && (p->local_chat || q->local_chat) && !(p->wpos == q->wpos))
                continue;
        }
        msg_print(i, out);
    }
    if (p)
        count_talking(Ind);
}

static const char *const INVALID_ACCOUNT = "Your account is not valid! Ask an admin to validate it.";

// An addressed line of a player: to his guild, a player here or elsewhere,
// or a party. False when it turns into a public line.
static bool deliver_addressed(int Ind, std::string &line)
{
    player_type *p = player_at_index(Ind);
    // True without a word to the sender: the line counts as handled, so it does not go public
    // instead.
    if (p->mutedchat >= 2)
        return true;
    if (p->inval) {
        msg_print(Ind, INVALID_ACCOUNT);
        return true;
    }
    size_t at = line.find(':');
    std::string name = line.substr(0, at < 103 ? at : 103);
    const char *text = line.c_str() + at + 1;

    if (strcasecmp(name.c_str(), "Guild") == 0) {
        if (!p->guild)
            msg_print(Ind, "You are not in a guild");
        else
            guild_broadcast(p->guild, "\xffv[\xffw%s\xffv]\xffy %s", p->name, text);
        return true;
    }

    // A player on another server is tried before the local names, so he wins over a local player
    // whose name merely begins the same way.
    const remote_player_type *remote = find_remote_player(name.c_str(), 0);
    if (remote && cfg.worldd_privchat) {
        world_private_message(p->id, p->name, remote->name, text);
        msg_print_formatted(Ind, "\xffs[%s:%s] %s", p->name, remote->name, text);
        return true;
    }

    // Above 0 is a player, below 0 a party, and 0 means the asker has already been told why.
    int target = match_player_or_party_name(Ind, name.c_str(), true);
    if (!target) {
        msg_print_formatted(Ind, "(no receipient for: %s)", text);
        return true;
    }
    if (target > 0) {
        player_type *q = player_at_index(target);
        if (ignores_player(target, Ind)) {
            // He does not hear it, and nobody else is told what was meant
            // for him: the sender sees only his own echo.
            msg_print_formatted(Ind, "\xffg[%s:%s] %s", q->name, p->name, text);
            return true;
        }
        msg_print_formatted(target, "\xffg[%s:%s] %s", q->name, p->name, text);
        msg_print_formatted(Ind, "\xffg[%s:%s] %s", q->name, p->name, text);
        if (q->afk)
            msg_print_formatted(Ind, "\xffo%s seems to be Away From Keyboard.", q->name);
        return true;
    }
    int party = -target;
    party_broadcast_unignored(Ind, party, "\xffG[%s:%s] %s", party_table[party].name, p->name, text);
    // Party members get the line through the broadcast; a sender from outside needs his own echo.
    if (p->party != party)
        msg_print_formatted(Ind, "\xffG[%s:%s] %s", party_table[party].name, p->name, text);
    return true;
}

// One line of a chat text. Ind stays valid for the whole line.
static void dispatch_line(int Ind, std::string line)
{
    player_type *p = player_at_index(Ind);
    if (p && p->muted && !is_admin(p))
        return;

    // The console's lines are public as they stand.
    bool addressed = p && line_is_addressed(line);
    const char *name = sender_name(Ind);
    // Runs after line_is_addressed, so a doubled colon is logged as it will be heard, and
    // addressed lines stay out of both the log and the scripts' copy.
    if (cfg.log_u && !addressed) {
        log_chat_line(name, line.c_str());
        keep_for_scripts(name, line.c_str());
    }

    if (p && is_admin(p) && string_has_prefix(line.c_str(), "@!shutdown")) {
        shutdown_server();
        return;
    }

    chat_kind kind = CHAT_SAY;
    if (line[0] == '/') {
        if (string_has_prefix(line.c_str(), "/me "))
            kind = CHAT_ACTION;
        else if (string_has_prefix(line.c_str(), "/broadcast "))
            kind = CHAT_ANNOUNCE;
        else {
            // The slash commands need a player record: the console has none.
            if (p)
                run_slash_command(Ind, line.c_str());
            return;
        }
    }

    if (!p) {
        deliver_public(0, line, kind);
        return;
    }

    // Slash commands have returned by now and do not count as spam, while "/me" and "/broadcast"
    // do.
    if (!passes_spam_control(Ind))
        return;
    invoke_hooks(HOOK_CHAT, "d", Ind);
    // A death by the hooks may have closed him.
    p = player_at_index(Ind);
    if (!p)
        return;

    // "!:" is the short form for the sender's own party; the text starts after those two
    // characters.
    if (addressed && line.size() > 1 && line[0] == '!' && line[1] == ':' && p->party) {
        if (p->inval)
            msg_print(Ind, INVALID_ACCOUNT);
        else if (p->mutedchat < 2)
            party_broadcast_unignored(Ind, p->party, "\xffG[%s:%s] %s",
                                      party_table[p->party].name, p->name, line.c_str() + 2);
        return;
    }
    if (addressed && deliver_addressed(Ind, line))
        return;
    deliver_public(Ind, line, kind);
}

// The index of the player with that character id, 0 when he is gone.
static int player_by_id(int32_t id)
{
    for (int i = 1; i <= NumPlayers; i++) {
        const player_type *q = player_at_index(i);
        if (q && q->id == id)
            return i;
    }
    return 0;
}

void chat_dispatch(int Ind, const char *text)
{
    if (!text || !*text)
        return;
    const player_type *p = Ind ? player_at_index(Ind) : nullptr;
    if (Ind && !p)
        return;
    // The character id is kept because an index may belong to somebody else after a line has run.
    int32_t id = p ? p->id : 0;
    const char *s = text;
    while (true) {
        const char *tab = std::strchr(s, '\t');
        std::string line = tab ? std::string(s, tab - s) : std::string(s);
        if (!line.empty())
            dispatch_line(Ind, line);
        if (!tab)
            break;
        s = tab + 1;
        // A command of the line may have closed him or moved the table.
        if (Ind && !(Ind = player_by_id(id)))
            break;
    }
}

int match_player_or_party_name(int Ind, const char *name, bool parties)
{
    if (!name || !name[0])
        return 0;
    size_t len = std::strlen(name);
    int candidate = 0;
    const char *ambiguous = nullptr;

    // Parties are noted as negative numbers in the same candidate, so a party and a player sharing
    // a prefix count as ambiguous too.
    if (parties) {
        for (int i = 1; i < MAX_PARTIES; i++) {
            const party_record_type *rec = &party_table[i];
            if (rec->members <= 0 || !rec->name[0])
                continue;
            bool online = false;
            for (int j = 1; j <= NumPlayers && !online; j++) {
                const player_type *q = player_at_index(j);
                online = q && q->conn != -1 && q->party == i;
            }
            if (!online || strncasecmp(rec->name, name, len) != 0)
                continue;
            if (rec->name[len] == '\0') {
                candidate = -i;
                ambiguous = nullptr;
                break;
            }
            if (candidate)
                ambiguous = "parties";
            else
                candidate = -i;
        }
    }

    const player_type *asker = player_at_index(Ind);
    bool finds_masters = asker && (asker->admin_wiz || asker->admin_dm ||
                                   config_list_holds(cfg.dm_finder_accounts, asker->accountname));
    for (int j = 1; j <= NumPlayers; j++) {
        const player_type *q = player_at_index(j);
        if (!q || q->conn == -1)
            continue;
        if (q->admin_dm && !finds_masters)
            continue;
        if (strncasecmp(q->name, name, len) != 0)
            continue;
        // An exact player name returns at once: for "Bob", with Bobby at index 1 and Bob at 2, the
        // result is 2. Reading name[len] stays inside the string because the first len characters
        // have just matched.
        if (q->name[len] == '\0')
            return j;
        if (candidate)
            ambiguous = "players";
        else
            candidate = j;
    }

    if (!candidate) {
        msg_print_formatted(Ind, "Could not match name '%s'.", name);
        return 0;
    }
    if (ambiguous) {
        msg_print_formatted(Ind, "'%s' matches too many %s.", name, ambiguous);
        return 0;
    }
    return candidate;
}
