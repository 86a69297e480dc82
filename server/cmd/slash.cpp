#include "cmd/slash.h"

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

namespace {

// The copies of the line that commands read at fixed positions hold this much.
constexpr size_t SLASH_COPY_LEN = 79;
constexpr int SLASH_MAX_ARGS = 8;

// What every command of one line sees; it lives for that line only.
struct slash_state {
    int Ind;
    player_type *p;
    std::string line;            // the line itself; the word split writes into it
    char copy[SLASH_COPY_LEN + 1]; // the line as received, cut to 79 characters
    char rest[SLASH_COPY_LEN + 1]; // the text after the first blank, cut likewise
    const char *pos;             // the line from its first blank on, or null
    const char *words[SLASH_MAX_ARGS + 1];
    int argc;
    int32_t argnum;
    bool is_admin;
    worldpos wpos;
    int action_cost;
};

} // namespace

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
        if (st.pos)
            msg_print_formatted_near(Ind, "\xffB%^s shouts:%s", p->name, st.pos);
        else
            msg_print_formatted_near(Ind, "\xffBYou hear %s shout!", p->name);
        msg_print_formatted(Ind, "\xffBYou shout:%s", st.pos ? st.pos : "");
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
    for (int n = 0; n <= SLASH_MAX_ARGS; n++) {
        while (*s == ' ')
            s++;
        if (!*s)
            break;
        st.words[n] = s;
        if (n > 0)
            st.argc = n;
        while (*s && *s != ' ')
            s++;
        if (*s)
            *s++ = '\0';
    }
    if (!st.words[0])
        st.words[0] = "";
    st.argnum = st.argc > 0 ? slash_number(st.words[1]) : 0;
}

// "/page": a beep for someone away from the keyboard.
static void page_player(slash_state &st)
{
    int Ind = st.Ind;
    if (st.argc == 0) {
        msg_print(Ind, "\xffoUsage: /page <playername>");
        msg_print(Ind, "\xffoAllows you to send a 'beep' sound to someone who is currently afk.");
        return;
    }
    int target = match_player_or_party_name(Ind, st.rest, false);
    player_type *q = target > 0 ? player_at_index(target) : nullptr;
    if (!q || (q->admin_dm && cfg.secret_dungeon_master && !st.is_admin)) {
        msg_print_formatted(Ind, "\xffyPlayer %s not online.", st.rest);
        return;
    }
    if (q->paging)
        return;
    // Someone who ignores the pager hears nothing of him, as in private chat.
    if (ignores_player(target, Ind)) {
        msg_print_formatted(Ind, "\xffyPaged %s.", st.rest);
        return;
    }
    q->paging = 3;
    msg_print_formatted(Ind, "\xffyPaged %s.", st.rest);
    msg_print_formatted(target, "\xffy%s is paging you.", st.p->name);
}

// Offers a file of the library to the player as his information file.
static void show_text_file(int Ind, const char *dir, const char *name)
{
    char path[1024];
    std::snprintf(path, sizeof path, "%s/%s", dir ? dir : ".", name);
    set_info_file(Ind, path);
}

// Tests 11-74, the commands open to every player. True when one took the line.
static bool run_player_command(slash_state &st)
{
    const char *word = st.words[0];
    int Ind = st.Ind;
    player_type *p = st.p;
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
        toggle_afk(Ind, std::strlen(st.copy) > 4 ? st.copy + 5 : "");
        return true;
    }
    if (string_has_prefix(word, "/page")) {
        page_player(st);
        return true;
    }
    if (string_has_prefix(word, "/tag")) {
        int16_t note = intern_string(st.argc > 0 ? st.words[1] : "!k");
        for (int i = 0; i < INVEN_PACK && p->inventory[i].k_idx; i++)
            if (!p->inventory[i].note)
                p->inventory[i].note = (uint16_t)note;
        p->window |= PW_INVENTORY | PW_EQUIPMENT;
        return true;
    }
    if (string_has_prefix(word, "/untag")) {
        const char *tag = st.argc > 0 ? st.words[1] : "!k";
        for (int i = 0; i < INVEN_PACK && p->inventory[i].k_idx; i++) {
            object_type *o = &p->inventory[i];
            if (o->note && std::strcmp(interned_string(o->note), tag) == 0)
                o->note = 0;
        }
        p->notice |= PN_COMBINE_PACK;
        p->window |= PW_INVENTORY | PW_EQUIPMENT;
        return true;
    }
    if (string_has_prefix(word, "/cast")) {
        msg_print(Ind, "\xffoSorry, /cast is not available for the time being.");
        return true;
    }
    if (string_has_prefix(word, "/refresh") || string_has_prefix(word, "/ref")) {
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
        p->target_who = 0;
        if (st.argc < 2) {
            msg_print(Ind, "\xffoUsage: /target (X) (Y) <from your position>");
            return true;
        }
        // The sums in 64 bits: the numbers may be anywhere in the 32-bit range.
        int64_t x = (int64_t)p->px + st.argnum;
        int64_t y = (int64_t)p->py + slash_number(st.words[2]);
        if (x < 1 || x > 196 || y < 1 || y > 64) {
            msg_print(Ind, "\xffoIllegal position!");
            return true;
        }
        p->target_col = (int16_t)x;
        p->target_row = (int16_t)y;
        p->target_who = TARGET_GRID;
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
    if (string_has_prefix(word, "/feeling") || string_has_prefix(word, "/fe")) {
        if (!show_level_feeling(Ind))
            msg_print(Ind, "You feel nothing special.");
        return true;
    }
    if (string_has_prefix(word, "/sip")) {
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
        if (st.argnum < 1 || st.argnum > 100) {
            msg_print(Ind, "\xffoNumber of dice must be between 1 and 100!");
            return true;
        }
        if (p->energy < st.action_cost)
            return true;
        p->energy = (int16_t)(p->energy - st.action_cost);
        int sum = 0;
        for (int i = 0; i < st.argnum; i++)
            sum += rand_int(6) + 1;
        msg_print_formatted(Ind, "\xffUYou throw %d dice and get a %d", (int)st.argnum, sum);
        msg_print_formatted_near(Ind, "\xffU%s throws %d dice and gets a %d", p->name, (int)st.argnum,
                                 sum);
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
        const char *card = cards[rand_int(13)];
        const char *suit = suits[rand_int(4)];
        msg_print_formatted(Ind, suit, p->name, card);
        msg_print_formatted_near(Ind, suit, p->name, card);
        return true;
    }
    if (string_has_prefix(word, "/martyr") || string_has_prefix(word, "/mar")) {
        msg_print(Ind, p->martyr_timeout ? "The heavens are not yet ready to accept your martyrium."
                                         : "The heavens are ready to accept your martyrium.");
        return true;
    }
    if (string_has_prefix(word, "/bbs")) {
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
        std::snprintf(text, sizeof text, "%s %s: %s",
                      std::strlen(stamp) > 7 ? stamp + 7 : "", p->name, st.rest);
        bbs_add_line(text);
        return true;
    }
    if (string_has_prefix(word, "/time")) {
        msg_print_formatted(Ind, "Current server time is %s", log_timestamp());
        return true;
    }
    return false;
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
    std::snprintf(st.copy, sizeof st.copy, "%s", line);
    const char *blank = std::strchr(line, ' ');
    std::snprintf(st.rest, sizeof st.rest, "%s", blank ? blank + 1 : "");
    st.wpos = p->wpos;
    st.action_cost = level_action_cost(&p->wpos);
    size_t at = st.line.find(' ');
    st.pos = at == std::string::npos ? nullptr : st.line.c_str() + at;

    if (run_raw_line_command(st))
        return;
    split_words(st);
    st.pos = nullptr;
    if (run_player_command(st))
        return;

    // The administrators' words come after this gate.
    show_command_list(Ind, p);
}
