/*
 * Keeps a character's level in step with his experience. Awards and drains change exp (an award
 * also lifts max_exp while it stands above exp) and then hand over to adjust_player_level, the one
 * place here that moves lev and max_lev along the table. max_plv remembers the highest level
 * reached, so skill points and training come once per level, however often it is drained and
 * regained. Work for the display and the bonuses is flagged on the way and flushed before a new
 * level is announced.
 */
#include "player/experience.h"

#include "core/format.h"
#include "core/log.h"
#include "core/maintenance.h"
#include "core/message.h"
#include "core/mind_link.h"
#include "core/rand.h"
#include "core/server_packets.h"
#include "core/world_link.h"
#include "data/config.h"
#include "magic/effects.h"
#include "player/bonuses.h"
#include "player/id_table.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/skills.h"
#include "script/hooks.h"

// The needs are the same for every race and class; the division by expfact in award_experience is
// what slows some of them down. Values must rise from entry to entry, because the level loops stop
// at the first one that settles the level. Level 50 needs 5800000 (index 48), level 51 needs
// 7000000 (index 49).
const int32_t player_exp[101] = {
    10,        25,        45,        70,        100,       140,       200,       280,
    380,       500,       650,       850,       1100,      1400,      1800,      2300,
    2900,      3600,      4400,      5400,      6800,      8400,      10200,     12500,
    17500,     25000,     35000,     50000,     75000,     100000,    150000,    200000,
    275000,    350000,    450000,    550000,    700000,    850000,    1050000,   1300000,
    1550000,   1850000,   2150000,   2500000,   2900000,   3400000,   4000000,   4800000,
    5800000,   7000000,   8200000,   9400000,   10800000,  12600000,  14600000,  16800000,
    19200000,  21800000,  24600000,  28000000,  31500000,  35500000,  40000000,  45000000,
    50500000,  56500000,  63000000,  70000000,  78000000,  87000000,  97000000,  108000000,
    120000000, 133000000, 147000000, 162000000, 178000000, 195000000, 213000000, 233000000,
    255000000, 279000000, 305000000, 333000000, 363000000, 395000000, 429000000, 465000000,
    503000000, 543000000, 585000000, 629000000, 675000000, 723000000, 773000000, 825000000,
    880000000, 938000000, 999000000, 999999998, 999999999,
};

// Takes 64 bits so that the sum of two 32-bit amounts reaches the clamp before it can overflow.
static int32_t clamp_exp(int64_t v)
{
    return (int32_t)(v < 0 ? 0 : (v > PY_MAX_EXP ? PY_MAX_EXP : v));
}

// Raises max_exp of a drained character by a tenth-share of the gain; a
// non-winner's maximum stays below the cap.
static void raise_drained_max(player_type *p, int64_t growth, bool capped)
{
    // With no gap between the two there is nothing to regrow; adjust_player_level lifts max_exp to
    // exp by itself.
    if (p->exp >= p->max_exp)
        return;
    int64_t max_exp = (int64_t)p->max_exp + growth;
    if (capped && !p->total_winner) {
        // A maximum already at 6999999 or above stays as it is; going on would pull a higher one
        // down to the cap.
        if (p->max_exp >= NON_WINNER_EXP_CAP - 1)
            return;
        if (max_exp > NON_WINNER_EXP_CAP - 1)
            max_exp = NON_WINNER_EXP_CAP - 1;
    }
    p->max_exp = clamp_exp(max_exp);
}

void award_experience(int Ind, int64_t amount)
{
    player_type *p = player_at_index(Ind);
    if (!p || amount <= 0)
        return;
    // A factor of 0 or less would divide by nothing or turn gains into losses.
    int64_t factor = p->expfact > 0 ? p->expfact : 100;
    // An amount of 50 at factor 250 gives 5000 / 250 = 20. Huge amounts skip the multiplication,
    // which would overflow.
    int64_t gain = amount > INT64_MAX / 100 ? INT64_MAX / factor : amount * 100 / factor;
    // The division may round a small award to 0; it still counts as 1. The ghost's halving comes
    // afterwards, so a ghost can end up with 0.
    if (gain <= 0)
        gain = 1;
    if (p->ghost)
        gain /= 2;
    // The gain is cut so that exp stops at 6999999: with 6999000 and a gain of 5000, only 999 is
    // added. A character already there leaves at once, so neither his maximum nor a linked partner
    // gets anything.
    if (!p->total_winner && (int64_t)p->exp + gain + 1 >= NON_WINNER_EXP_CAP) {
        if ((int64_t)p->exp + 1 >= NON_WINNER_EXP_CAP)
            return;
        gain = NON_WINNER_EXP_CAP - (int64_t)p->exp - 1;
    }
    if (gain > PY_MAX_EXP)
        gain = PY_MAX_EXP;

    // A link with this flag splits the gain: each side gets half, and an odd point is lost (101
    // gives 50 and 50). The drained maximum grows by a tenth of the whole gain here, by a
    // twentieth for the partner. Both levels are then adjusted separately.
    if (p->esp_link_type && p->esp_link && (p->esp_link_flags & 4)) {
        int partner = find_player_by_id(p->esp_link);
        player_type *q = partner != Ind ? player_at_index(partner) : nullptr;
        if (q) {
            int64_t half = gain / 2;
            p->exp = clamp_exp((int64_t)p->exp + half);
            raise_drained_max(p, gain / 10, false);
            adjust_player_level(Ind);
            q->exp = clamp_exp((int64_t)q->exp + half);
            raise_drained_max(q, gain / 20, false);
            adjust_player_level(partner);
            return;
        }
        // The partner cannot be found, so the link ends and the whole gain falls through to this
        // character.
        break_mind_link(Ind, true);
    }

    p->exp = clamp_exp((int64_t)p->exp + gain);
    raise_drained_max(p, gain / 10, true);
    adjust_player_level(Ind);
}

// Leaves max_exp alone, and that gap is what marks the character as drained for later awards.
void drain_experience(int Ind, int32_t amount)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    if (amount < 0)
        amount = 0;
    // An amount equal to exp leaves 0; a larger one leaves 1.
    if (p->exp >= amount)
        p->exp -= amount;
    else
        p->exp = 1;
    adjust_player_level(Ind);
}

struct level_message_type {
    int who;          // race, or class + 100
    int threshold;
    const char *text; // after the colour code
};

// Lets one column hold both kinds: 12 is race 12, 109 is class 9. Race indices must therefore stay
// below 100.
static constexpr int CLASS_ROW = 100;

static const level_message_type level_messages[] = {
    {5, 30, "You learn to climb mountains easily!"},
    {12, 4, "You learn to see the invisible!"},
    {12, 10, "You learn to telepathically sense animals!"},
    {12, 15, "You learn to telepathically sense orcs!"},
    {12, 20, "You learn to telepathically sense trolls!"},
    {12, 25, "You learn to telepathically sense giants!"},
    {12, 30, "You learn to telepathically sense dragons!"},
    {12, 40, "You learn to telepathically sense demons!"},
    {12, 50, "You learn to telepathically sense evil!"},
    {13, 5, "You learn to telepathically sense dragons!"},
    {13, 10, "You become more resistant to fire!"},
    {13, 15, "You become more resistant to cold!"},
    {13, 20, "You become more resistant to acid!"},
    {13, 25, "You become more resistant to lightning!"},
    {13, 30, "You learn how to fly!"},
    {14, 20, "You learn to see the invisible!"},
    {15, 20, "You are now able to turn into a vampire bat (#391)!"},
    {CLASS_ROW + 8, 20, "You learn how to move through dense forests easily."},
    {CLASS_ROW + 9, 5, "You learn how to change into a Cave Bear (#160) and Panther (#198)"},
    {CLASS_ROW + 9, 10, "You learn how to change into a Grizzly Bear (#191) and Yeti (#154)"},
    {CLASS_ROW + 9, 10, "You learn how to walk among your brothers through deep forest."},
    {CLASS_ROW + 9, 15, "You learn how to change into a Griffon (#279) and Sasquatch (#343)"},
    {CLASS_ROW + 9, 20,
     "You learn how to change into a Werebear (#414), Great Eagle (#335), Aranea (#963) and "
     "White Shark (#901)"},
    {CLASS_ROW + 9, 25,
     "You learn how to change into a Wyvern (#334) and Multi-hued Hound (#513)"},
    {CLASS_ROW + 9, 30,
     "You learn how to change into a 5-h-Hydra (#440), Minotaur (#641) and Giant Squid (#482)"},
    {CLASS_ROW + 9, 35,
     "You learn how to change into a 7-h-Hydra (#614), Elder Aranea (#964) and Plasma Hound "
     "(#726)"},
    {CLASS_ROW + 9, 40,
     "You learn how to change into an 11-h-Hydra (#688), Giant Roc (#640) and Lesser Kraken "
     "(#740)"},
    {CLASS_ROW + 9, 45,
     "You learn how to change into a Maulotaur (#723), Winged Horror (#704) and Behemoth "
     "(#716)"},
    {CLASS_ROW + 9, 50,
     "You learn how to change into a Spectral tyrannosaur (#705), Jabberwock (#778) and "
     "Leviathan (#782)"},
    {CLASS_ROW + 10, 20, "You learn to see the invisible!"},
};

// The training chances of a new level: stat gains and one more skill point.
static void train_on_new_level(int Ind)
{
    player_type *p = Players_real[Ind];
    // The skill scaled to 50 serves as a percentage below; without the skill no dice are rolled.
    int t = player_skill_scaled(p, SKILL_TRAINING, 50);
    if (t <= 0)
        return;
    for (int s = 0; s < STAT_COUNT; s++) {
        int v = p->stat_cur[s];
        if (p->prace < MAX_RACE)
            v += race_table[p->prace].r_adj[s];
        if (p->pclass < MAX_CLASS)
            v += class_table[p->pclass].c_adj[s];
        // With t at 40 the chance is 40 for a value up to 12, 20 from 13 to 17, and 5 from 18 on.
        int chance = v <= 12 ? t : t / 2;
        if (v >= 18)
            chance /= 4;
        int ind = p->stat_ind[s];
        ind = ind < 0 ? 0 : (ind >= STAT_TABLE_SIZE ? STAT_TABLE_SIZE - 1 : ind);
        // The first roll fails more often the larger the table's entry for this stat. A success
        // restores a drained stat, and raises it only when res_stat had nothing to restore.
        if (rand_int(100) >= weight_limit_table[ind] && rand_int(100) < chance) {
            if (!res_stat(Ind, s))
                do_inc_stat(Ind, s);
        }
    }
    if (rand_int(100) < t && p->skill_points < INT16_MAX)
        p->skill_points++;
}

static void announce_new_level(int Ind, int start_lev)
{
    player_type *p = Players_real[Ind];
    char text[160];
    format_to_buffer(text, sizeof text, "\xffGWelcome to level %d. You have %d skill points.",
                     p->lev, p->skill_points);
    msg_print(Ind, text);
    for (const level_message_type &m : level_messages) {
        bool mine = m.who >= CLASS_ROW ? m.who - CLASS_ROW == p->pclass : m.who == p->prace;
        // Thresholds above the old level and up to the new one match, so a jump over several
        // levels shows each message passed. Going from 9 to 15, class 9 gets both rows of 10 and
        // the one of 15.
        if (!mine || m.threshold <= start_lev || m.threshold > p->lev)
            continue;
        format_to_buffer(text, sizeof text, "\xffG%s", m.text);
        msg_print(Ind, text);
    }
    if (p->lev == 50 && !p->total_winner)
        msg_print(Ind, "\xffGYou can't gain more levels until you defeat Morgoth, Lord of Darkness!");
    format_to_buffer(text, sizeof text, "\xffG%s has attained level %d.", p->name, p->lev);
    server_log("%s has attained level %d.\n", p->name, p->lev);
    refresh_player_id_entry(p->id, PLAYER_ID_LEVEL, p->lev);
    if (cfg.worldd_lvlup)
        world_send_message(text);
    msg_broadcast(Ind, text);
    send_skill_mod(Ind, 0);
}

void adjust_player_level(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // Taken before the range repair, so that a repaired level also counts as changed further down.
    int start_lev = p->lev;
    // Without this, a record whose max_plv lags behind would be paid again for levels it already
    // holds.
    if (p->max_plv < p->lev)
        p->max_plv = p->lev;

    p->exp = clamp_exp(p->exp);
    p->max_exp = clamp_exp(p->max_exp);
    if (p->max_exp < p->exp)
        p->max_exp = p->exp;
    p->redraw |= PR_EXP;

    // Levels out of range in a record are brought back before the tables are read.
    if (p->lev < 1)
        p->lev = 1;
    if (p->lev > PY_MAX_LEVEL)
        p->lev = PY_MAX_LEVEL;
    if (p->max_lev < 1)
        p->max_lev = 1;
    if (p->max_lev > PY_MAX_LEVEL)
        p->max_lev = PY_MAX_LEVEL;

    // Level 10 needs player_exp[8] = 380 and level 9 needs 280, so at 300 experience a level 10
    // character drops to 9 and stays there.
    while (p->lev > 1 && p->exp < player_exp[p->lev - 2]) {
        p->lev--;
        refresh_player_id_entry(p->id, PLAYER_ID_LEVEL, p->lev);
    }
    while (p->max_lev > 1 && p->max_exp < player_exp[p->max_lev - 2])
        p->max_lev--;

    bool new_level = false;
    // Index lev - 1 is the need of the next level: from level 1 with 50 experience, 10, 25 and 45
    // are met and 70 is not, which gives level 4.
    while (p->lev < PY_MAX_LEVEL && p->exp >= player_exp[p->lev - 1]) {
        // Stops at level 25 but keeps the experience, so the held levels follow at the first
        // adjustment after inval is cleared.
        if (p->inval && p->lev > 24) {
            msg_print(Ind,
                      "\xffrYou cannot gain level further. Ask an admin to validate your account.");
            break;
        }
        invoke_hooks(HOOK_PLAYER_LEVEL, "d", Ind);
        // The hook may have changed the table under us.
        p = player_at_index(Ind);
        if (!p)
            return;
        p->lev++;
        refresh_player_id_entry(p->id, PLAYER_ID_LEVEL, p->lev);
        // False for a level regained after a drain, which brings only the sound and the
        // recalculation.
        if (p->lev > p->max_plv) {
            p->max_plv = p->lev;
            p->redraw |= PR_STUDY;
            p->update |= PU_SEND_SKILL_MODS;
            p->skill_points = (int16_t)(p->skill_points > INT16_MAX - 5 ? INT16_MAX
                                                                        : p->skill_points + 5);
            new_level = true;
            train_on_new_level(Ind);
        }
        play_sound(Ind, SOUND_LEVEL_GAIN);
    }

    while (p->max_lev < PY_MAX_LEVEL && p->max_exp >= player_exp[p->max_lev - 1])
        p->max_lev++;

    // Everything derived from the level is flagged before the flush below.
    if (p->lev != start_lev) {
        p->update |= PU_RECALC_BONUS | PU_RECALC_SANITY | PU_RECALC_HP | PU_RECALC_MANA;
        p->redraw |= PR_TITLE | PR_LEVEL;
        p->window |= PW_INVENTORY | PW_EQUIPMENT | PW_PLAYER;
    }
    flush_player_state(Ind);

    if (new_level)
        announce_new_level(Ind, start_lev);
}
