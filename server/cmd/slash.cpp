#include "cmd/slash.h"

#include "core/memory.h"
#include "core/message.h"
#include "player/hostility.h"
#include "player/player.h"

#include <cstring>
#include <string>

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

// Placeholder: of the slash commands only "/ignchat" and "/ignore" are built; every other line
// gets the command list and nothing is run.
void run_slash_command(int Ind, const char *line)
{
    player_type *p = player_at_index(Ind);
    if (!p || !line)
        return;
    if (string_has_prefix(line, "/ignchat") || string_has_prefix(line, "/ic")) {
        if (p->private_mode) {
            p->private_mode = 0;
            msg_print(Ind, "\xffyYou're no longer ignoring normal chat messages.");
        } else {
            p->private_mode = 1;
            msg_print(Ind, "\xffyYou're now ignoring normal chat messages.");
            msg_print(Ind, "\xffyYou will only receive private and party messages.");
        }
        return;
    }
    if (string_has_prefix(line, "/ig")) {
        // The first word after the command word; runs of blanks count as one.
        std::string rest(line);
        size_t at = rest.find(' ');
        std::string name;
        if (at != std::string::npos) {
            size_t from = rest.find_first_not_of(' ', at);
            if (from != std::string::npos)
                name = rest.substr(from, rest.find(' ', from) - from);
        }
        toggle_ignore(Ind, name.empty() ? nullptr : name.c_str());
        return;
    }
    show_command_list(Ind, p);
}
