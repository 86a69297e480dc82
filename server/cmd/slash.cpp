/*
 * Takes a slash line typed by a player and offers it in turn to the words that need the raw line,
 * the player commands and, for administrators only, their own commands; if none takes it, the
 * command list is shown. All of them share one slash_state, which holds the line, its words and
 * the player's position. The raw-line words must run before split_words, which cuts the line up in
 * place.
 */
#include "cmd/slash.h"
#include "cmd/slash_admin.h"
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

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>


// The number a word begins with: an optional sign, then digits, reading up to
// the first other character; 0 when there is none. Values beyond the 32-bit
// range stop at its ends.
int32_t slash_number(const char *word)
{
    if (!word)
        return 0;
    const char *s = word;
    bool negative = false;
    if (*s == '-' || *s == '+') {
        negative = *s == '-';
        s++;
    }
    int64_t value = 0;
    for (; *s >= '0' && *s <= '9'; s++) {
        value = value * 10 + (*s - '0');
        // Capping inside the loop keeps a long row of digits from overflowing 64 bits. The cap is
        // one above INT32_MAX so that -2147483648 can still be reached; a positive value is
        // trimmed below.
        if (value > (int64_t)INT32_MAX + 1)
            value = (int64_t)INT32_MAX + 1;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    if (value < INT32_MIN)
        value = INT32_MIN;
    return (int32_t)value;
}

static void show_command_list(int Ind, const player_type *p)
{
    msg_print(Ind, "Commands: afk at bed broadcast bug cast dis dress ex feel fill help ignore me");
    msg_print(Ind, "          pk quest rec ref rfe shout sip tag target untag;");
    if (p->admin_wiz || p->admin_dm) {
        msg_print(Ind, "  art cfg cheeze clv cp en eq geno id kick lua purge respawn shutdown");
        msg_print(Ind, "  sta store trap unc unst wish");
    } else {
        msg_print(Ind, "  /dis \xffrdestroys \xffwall the uninscribed items in your inventory!");
    }
    msg_print(Ind, "  please type '/help' for detailed help.");
}

// Tests 1-10: the words that read the line as it came, before the split.
// True when one of them took the line.
static bool run_raw_line_command(slash_state &st)
{
    const char *line = st.line.c_str();
    int Ind = st.Ind;
    player_type *p = st.p;
    // These are prefix tests, so longer words match too: "/shop" would be taken as a shout further
    // down. A new command that begins like one of them never reaches the later tables.
    if (st.is_admin && (string_has_prefix(line, "/script") || string_has_prefix(line, "/scr") ||
                        string_has_prefix(line, "/ ") || string_has_prefix(line, "//") ||
                        string_has_prefix(line, "/lua"))) {
        if (st.pos)
            run_admin_script_line(Ind, st.pos);
        else
            msg_print(Ind, "\xffoUsage: /lua (LUA script command)");
        return true;
    }
    if (string_has_prefix(line, "/rfe") || string_has_prefix(line, "/bug") ||
        string_has_prefix(line, "/cookie")) {
        if (!st.pos) {
            msg_print(Ind, "\xffoUsage: /rfe (message)");
            return true;
        }
        // One request is one line of the file: control bytes of the chat
        // text become blanks.
        std::string text(st.pos);
        for (char &c : text)
            if ((unsigned char)c < 32 || (unsigned char)c == 127)
                c = ' ';
        rfe_log("[%s]%s\n", p->name, text.c_str());
        msg_print(Ind, "\xffGThank you for sending us a message!");
        return true;
    }
    if (string_has_prefix(line, "/shout") || string_has_prefix(line, "/sho")) {
        aggravate_monsters(Ind, 1);
        // The monsters' wakening may not outlive the shouter's record.
        p = player_at_index(Ind);
        if (!p)
            return true;
        // The literal is split after \xff because B is a hex digit and would otherwise be read as
        // part of the escape. st.pos starts with the blank, so no space is needed after the colon.
        if (st.pos)
            msg_print_formatted_near(Ind, "\xff" "B%^s shouts:%s", p->name, st.pos);
        else
            msg_print_formatted_near(Ind, "\xff" "BYou hear %s shout!", p->name);
        msg_print_formatted(Ind, "\xff" "BYou shout:%s", st.pos ? st.pos : "");
        return true;
    }
    return false;
}

// Cuts the line into the command word and up to eight argument words.
static void split_words(slash_state &st)
{
    char *s = &st.line[0];
    st.argc = 0;
    for (const char *&w : st.words)
        w = nullptr;
    // Word 0 is the command itself; words beyond SLASH_MAX_ARGS are dropped.
    for (int n = 0; n <= SLASH_MAX_ARGS; n++) {
        while (*s == ' ')
            s++;
        if (!*s)
            break;
        // The words point into st.line, so that string must not be changed or reassigned while
        // they are in use.
        st.words[n] = s;
        if (n > 0)
            st.argc = n;
        while (*s && *s != ' ')
            s++;
        if (*s)
            *s++ = '\0';
    }
    // A line without words gets an empty command, so later code can compare words[0] without a
    // null test.
    if (!st.words[0])
        st.words[0] = "";
    // A missing argument and one that is not a number both give 0; argc tells the first case
    // apart.
    st.argnum = st.argc > 0 ? slash_number(st.words[1]) : 0;
}

void run_slash_command(int Ind, const char *line)
{
    player_type *p = player_at_index(Ind);
    if (!p || !line)
        return;

    slash_state st;
    st.Ind = Ind;
    st.p = p;
    st.line = line;
    st.is_admin = p->admin_wiz || p->admin_dm;
    // copy and rest keep the text whole, up to their buffer sizes, after the split has cut up
    // st.line.
    std::snprintf(st.copy, sizeof st.copy, "%s", line);
    const char *blank = std::strchr(line, ' ');
    std::snprintf(st.rest, sizeof st.rest, "%s", blank ? blank + 1 : "");
    st.wpos = p->wpos;
    st.action_cost = level_action_cost(&p->wpos);
    size_t at = st.line.find(' ');
    // pos includes the first blank and rest does not: for "/shout hi" they are " hi" and "hi".
    // Without a blank pos is null and rest is empty.
    st.pos = at == std::string::npos ? nullptr : st.line.c_str() + at;

    if (run_raw_line_command(st))
        return;
    split_words(st);
    // The split has put terminators into the line, so pos no longer reaches the whole tail and is
    // withdrawn.
    st.pos = nullptr;
    if (run_player_slash_command(st))
        return;

    // The administrators' words come after this gate.
    if (st.is_admin && run_admin_slash_command(st))
        return;
    show_command_list(Ind, p);
}
