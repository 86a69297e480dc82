#include "core/mind_link.h"

#include "core/format.h"
#include "core/message.h"
#include "core/server_packets.h"
#include "player/pending.h"
#include "player/player.h"
#include "world/view.h"

static void drop_link(player_type *p, bool redraw)
{
    p->esp_link_type = 0;
    p->esp_link = 0;
    p->esp_link_flags = 0;
    if (redraw) {
        p->window |= PW_INVENTORY | PW_EQUIPMENT | PW_PLAYER;
        p->update |= PU_RECALC_BONUS | PU_RECALC_HP | PU_RECALC_MANA | PU_RECALC_VIEW;
        p->redraw |= PR_EXTRA | PR_BASIC | PR_MAP;
    }
}

void break_mind_link(int Ind, bool redraw)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // The link is gone before the player is told: the message itself would
    // otherwise try to reach the partner, find him offline and end the link
    // again, without end.
    bool silent = (p->esp_link_flags & LINKF_HIDDEN) != 0;
    drop_link(p, redraw);
    if (!silent)
        msg_print(Ind, "\xffREnding mind link.");
}

void break_mind_link_with(int Ind, int partner)
{
    player_type *p = player_at_index(Ind);
    player_type *q = partner != Ind ? player_at_index(partner) : nullptr;
    if (!p)
        return;
    if (!q) {
        break_mind_link(Ind, true);
        return;
    }
    if (!(p->esp_link_flags & LINKF_HIDDEN)) {
        char text[120];
        format_to_buffer(text, sizeof text, "\xffRYou break the mind link with %s.", q->name);
        msg_print(Ind, text);
        format_to_buffer(text, sizeof text, "\xffR%s breaks the mind link with you.", p->name);
        msg_print(partner, text);
    }
    drop_link(p, true);
    drop_link(q, true);
}
