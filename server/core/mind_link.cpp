#include "core/mind_link.h"

#include "core/message.h"
#include "player/pending.h"
#include "player/player.h"

void break_mind_link(int Ind, bool redraw)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // A link flagged to end quietly says nothing.
    if (!(p->esp_link_flags & 0x80))
        msg_print(Ind, "\xffREnding mind link.");
    p->esp_link_type = 0;
    p->esp_link = 0;
    p->esp_link_flags = 0;
    if (redraw) {
        p->window |= PW_INVENTORY | PW_EQUIPMENT | PW_PLAYER;
        p->update |= PU_RECALC_BONUS;
        p->redraw |= PR_BASIC | PR_EXTRA;
    }
}
