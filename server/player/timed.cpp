/*
 * Sets the character's timed effects: each setter takes the new total for a counter, not an amount
 * to add, so a caller that extends an effect passes the current value plus the extra. The plain
 * effects go through plain or plain_transition, which compare the new value with the stored one,
 * announce a start or an end and store the result. Stun, cuts and food compare grades instead of
 * zero and nonzero, and a few effects carry rules of their own. Noticed changes end in noticed(),
 * which marks the derived state and normally flushes it at once. The setters return 1 for a
 * noticed change and 0 for a silent one, with a few exceptions.
 */
#include "player/timed.h"

#include "core/format.h"
#include "core/message.h"
#include "core/rand.h"
#include "data/config.h"
#include "magic/effects.h"
#include "object/object.h"
#include "player/pending.h"
#include "player/player.h"
#include "object/object_flag_bits.h"
#include "player/skills.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/level_util.h"
#include "world/world_tables.h"
#include "world/worldpos.h"

#include <cstdarg>

// Counters are 16-bit fields: a configured limit beyond that range is held
// at the field's maximum.
static int stack_limit()
{
    // Read on each call, so a changed configuration applies from the next setter call. A negative
    // limit is held at 0, which makes clamp_counter turn any requested duration into 0.
    int32_t lim = cfg.spell_stack_limit;
    if (lim > INT16_MAX)
        lim = INT16_MAX;
    return lim < 0 ? 0 : (int)lim;
}

// Brings a requested duration into 0 to stack_limit(). With a limit of 200, 250 becomes 200 and -3
// becomes 0, so the result also fits the int16_t fields it is cast to.
static int clamp_counter(int v)
{
    int lim = stack_limit();
    if (v > lim)
        return lim;
    return v < 0 ? 0 : v;
}

// Gives code outside this file the same bounds the setters use, so that a value it computes
// matches what a setter would store.
int clamp_timed_value(int v)
{
    return clamp_counter(v);
}

// The onlookers' text: formatted once with the character's name. A dungeon
// master is never pointed out to others.
static void tell_near(int Ind, const char *fmt, ...)
{
    // A null format is the normal way for an effect to have no onlookers' text, so
    // plain_transition can call this without testing first.
    player_type *p = Players_real[Ind];
    if (!fmt || p->admin_dm)
        return;
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    format_args(text, sizeof text, fmt, ap);
    va_end(ap);
    msg_print_near(Ind, text);
}

// The end of every transition: interrupt when he asked for it, mark the
// derived state and carry it out.
static int noticed(int Ind, uint32_t update, uint32_t redraw, uint32_t window, bool flush = true)
{
    // The bits are added with OR, so work already pending survives. The flush must come after them
    // and after the caller has stored its counter, or the derived state would be computed from the
    // old value. With flush false the bits simply stay set until a later run.
    player_type *p = Players_real[Ind];
    if (p->disturb_state)
        interrupt_player(Ind, false, false);
    p->update |= update;
    p->redraw |= redraw;
    p->window |= window;
    if (flush)
        flush_player_state(Ind);
    return 1;
}

// What one plain effect says and which derived state it touches. Any text may be null, which keeps
// that message silent. The three masks are used only when the effect starts or ends, not when a
// running one is lengthened or shortened.
struct timed_texts {
    const char *start, *end;
    const char *near_start, *near_end;   // "%s" is his name
    uint32_t update, redraw, window;
};

// The common pattern of the plain effects; v is already clamped.
static int plain_transition(int Ind, int16_t *field, int v, const timed_texts &t, bool flush = true)
{
    // Both tests need the old value, so they stand before the store. Any nonzero old value counts
    // as running, a negative one included.
    bool start = v && !*field;
    bool end = !v && *field;
    if (start) {
        tell_near(Ind, t.near_start, Players_real[Ind]->name);
        if (t.start)
            msg_print(Ind, t.start);
    } else if (end) {
        tell_near(Ind, t.near_end, Players_real[Ind]->name);
        if (t.end)
            msg_print(Ind, t.end);
    }
    *field = (int16_t)v;
    // Changing a running effect is silent: a field of 10 set to 25 is stored, but nothing is
    // printed, interrupted or recomputed. Setting 0 on an effect that is not running also ends
    // here.
    if (!start && !end)
        return 0;
    return noticed(Ind, t.update, t.redraw, t.window, flush);
}

// The entry for setters that need no adjusted value. Those that change v after clamping, or need
// the clamped value for a companion field, call clamp_counter themselves and go straight to
// plain_transition.
static int plain(int Ind, int16_t *field, int v, const timed_texts &t, bool flush = true)
{
    return plain_transition(Ind, field, clamp_counter(v), t, flush);
}

// The level is inclusive: a skill of exactly 40 meets a demand of 40.
static bool skill_at_least(int Ind, int skill, int level)
{
    return player_skill_level(Players_real[Ind], skill) >= level;
}

int set_tim_thunder(int Ind, int v, int arg1, int arg2)
{
    player_type *p = Players_real[Ind];
    v = clamp_counter(v);
    // Must be worked out before plain_transition overwrites the counter. The arguments are cleared
    // only when a running effect ends; on any other call they replace the old ones, so a caller
    // that merely counts down has to pass the current arguments again.
    bool ends = !v && p->tim_thunder;
    p->tim_thunder_arg1 = (int16_t)(ends ? 0 : arg1);
    p->tim_thunder_arg2 = (int16_t)(ends ? 0 : arg2);
    return plain_transition(Ind, &p->tim_thunder, v,
                            {"The air around you charges with lightning!",
                             "The air around you discharges.", nullptr, nullptr,
                             PU_RECALC_BONUS | PU_REFRESH_MONSTERS, 0, 0});
}

int set_tim_regen(int Ind, int v, int arg)
{
    player_type *p = Players_real[Ind];
    v = clamp_counter(v);
    // Follows the same rule as the thunder arguments: zeroed when the effect ends, otherwise
    // overwritten by whatever this call passes.
    p->tim_regen_arg = (int16_t)((!v && p->tim_regen) ? 0 : arg);
    return plain_transition(Ind, &p->tim_regen, v,
                            {"Your body regeneration abilities greatly increase!",
                             "Your body regeneration abilities becomes normal again.", nullptr,
                             nullptr, 0, 0, 0});
}

// Falling and flying wait for the next pipeline run.
int set_tim_ffall(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->tim_ffall, v,
                 {"You feel very light.", "You are suddenly heavier.", nullptr, nullptr,
                  PU_RECALC_BONUS, 0, 0},
                 false);
}

int set_tim_fly(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->tim_fly, v,
                 {"You feel able to reach the clouds.", "You are suddenly a lot heavier.", nullptr,
                  nullptr, PU_RECALC_BONUS, 0, 0},
                 false);
}

// Starting adrenaline cancels biofeedback, an overlarge value is burnt down at the cost of damage,
// and a running surge can stop by chance. The counter is stored last, so up to that point
// p->adrenaline still holds the old value that the branches compare against.
int set_adrenaline(int Ind, int v)
{
    player_type *p = Players_real[Ind];
    v = clamp_counter(v);
    bool notice = false;
    if (v && !p->adrenaline) {
        msg_print(Ind, "Adrenaline surges through your veins!");
        if (p->biofeedback) {
            msg_print(Ind, "You lose control of your blood flow!");
            // The nested draw favours small numbers. The same y sets the damage dice, 2 with y + 1
            // sides, and the rounds lost from the surge, so a harder hit also means a shorter
            // effect.
            int y = rand_int(rand_int(v) + 1);
            take_hit(Ind, damroll(2, y + 1), "adrenaline poisoning", 0);
            // Cleared directly rather than through set_biofeedback, so its own end message does
            // not appear. The recalculation it needs is covered by the notice set below.
            p->biofeedback = 0;
            v -= y;
        }
        notice = true;
    } else if (v && p->adrenaline) {
        // The sudden stop needs a one in 500 draw and a new value no higher than the running one,
        // so raising the counter cannot trigger it. Setting v to 0 lets the end branch further
        // down print its message and set the notice.
        if (rand_int(500) == 0 && p->adrenaline >= v) {
            msg_print(Ind, "Your adrenaline suddenly runs out!");
            v = 0;
        }
    }
    if (v) {
        // A draw of 0 takes nothing off, so the rounds have a bound of their own.
        for (int guard = 0; guard < 1000 && rand_int(5 * p->lev) + 31 < v; guard++) {
            // Each round compares v with 31 plus a draw that widens with level. With v at 60, a
            // draw of 5 gives 36, which is below 60, so he is hit and v shrinks by y; a draw of 29
            // gives 60 and the loop stops. Higher levels therefore carry longer surges with fewer
            // hits.
            msg_print(Ind, "Your body can't handle that much adrenaline!");
            int y = rand_int(rand_int(v) + 1);
            take_hit(Ind, damroll(3, 2 * y + 2), "adrenaline poisoning", 0);
            v -= y;
        }
        if (v < 0)
            v = 0;
    }
    // Tests the old counter, so it covers a normal expiry, the sudden stop and a running surge
    // trimmed to nothing alike. Only the wording differs between the two messages; the effect ends
    // the same way.
    if (!v && p->adrenaline) {
        if (rand_int(3))
            msg_print(Ind, "Your heart slows down to normal.");
        else
            msg_print(Ind, "Your adrenaline runs out, leaving you tired and weak.");
        notice = true;
    }
    p->adrenaline = (int16_t)v;
    if (!notice)
        return 0;
    return noticed(Ind, PU_RECALC_BONUS | PU_RECALC_HP, 0, 0);
}

// The counterpart of set_adrenaline: starting it drains adrenaline, with a chance of further harm,
// and a value too long for his level is cut down without damage.
int set_biofeedback(int Ind, int v)
{
    player_type *p = Players_real[Ind];
    v = clamp_counter(v);
    bool notice = false;
    if (v && !p->biofeedback) {
        msg_print(Ind, "Your pulse slows and your body prepares to resist damage.");
        if (p->adrenaline) {
            msg_print(Ind, "The adrenaline drains out of your veins.");
            // Written directly, so the end messages of set_adrenaline do not appear. Both effects
            // recompute the same bonuses and hit points, so the one noticed() call at the end
            // serves for both.
            p->adrenaline = 0;
            if (rand_int(8) == 0) {
                msg_print(Ind, "You start to tremble as your blood sugar crashes.");
                // The crash adds to whatever is already running and goes through the ordinary
                // setters, so limits, messages and skill reductions apply. The draws are nested:
                // paralysis is only tried after the slowness, and the stun only after the
                // paralysis. These setters may flush before p->biofeedback is stored.
                set_slow(Ind, p->slow + rand_int(rand_int(16)));
                if (rand_int(5) == 0) {
                    set_paralyzed(Ind, p->paralyzed + 1);
                    if (rand_int(3) == 0)
                        set_stun(Ind, p->stun + rand_int(30));
                }
            }
        }
        notice = true;
    } else if (!v && p->biofeedback) {
        msg_print(Ind, "Your veins return to normal.");
        notice = true;
    }
    // Each round takes off a fixed 20. With v at 50 and a draw of 0, 35 is below 50 and v drops to
    // 30, which 35 no longer undercuts, so the loop ends. The guard bounds the rounds
    // independently of the draws.
    for (int guard = 0; guard < 1000 && v > 0 && rand_int(rand_int(p->lev)) + 35 < v; guard++) {
        msg_print(Ind, "You speed up your pulse to avoid fainting!");
        v -= 20;
    }
    if (v < 0)
        v = 0;
    p->biofeedback = (int16_t)v;
    if (!notice)
        return 0;
    return noticed(Ind, PU_RECALC_BONUS | PU_RECALC_HP, 0, 0);
}

int set_tim_esp(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->tim_esp, v,
                 {"Your mind expands !", "Your mind retracts.", nullptr, nullptr,
                  PU_RECALC_BONUS | PU_REFRESH_MONSTERS, 0, 0});
}

int set_st_anchor(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->st_anchor, v,
                 {"The Space/Time Continuum seems to solidify !",
                  "The Space/Time Continuum seems more flexible.", nullptr, nullptr,
                  PU_RECALC_BONUS, 0, 0});
}

int set_prob_travel(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->prob_travel, v,
                 {"You feel instable !", "You feel more stable.", nullptr, nullptr,
                  PU_RECALC_BONUS, 0, 0});
}

// Indexed by the brand kind, 0 to 12. Kinds 8 to 11 repeat the wording of 2, 1, 0 and 3, so a new
// kind must be added at its own index, with the bound in brand_text raised to match. A hex escape
// takes in every hex digit that follows, so the character right after \xff must not be one of 0-9
// or a-f.
static const char *const weapon_brand_texts[13] = {
    "\xffoYour weapon sparkles with lightning !", "\xffoYour weapon freezes !",
    "\xffoYour weapon burns !",                   "\xffoYour weapon looks acidic !",
    "\xffoYour weapon is covered with venom !",   "\xffoYour weapon glows with power !",
    "\xffoYour weapon glows many colors !",       "\xffoYour weapon sharpens !",
    "\xffoYour weapon burns !",                   "\xffoYour weapon freezes !",
    "\xffoYour weapon sparkles with lightning !", "\xffoYour weapon looks acidic !",
    "\xffoYour weapon vibrates !",
};

// Runs parallel to weapon_brand_texts: the same index must mean the same kind in both, as
// brand_text applies one bound to either table.
static const char *const ammo_brand_texts[13] = {
    "\xffoYour ammo sparkles with lightnings !", "\xffoYour ammo freezes !",
    "\xffoYour ammo burns !",                    "\xffoYour ammo looks acidic !",
    "\xffoYour ammo is covered with venom !",    "\xffoYour ammo glows with power !",
    "\xffoYour ammo glows many colors !",        "\xffoYour ammo sharpens !",
    "\xffoYour ammo burns !",                    "\xffoYour ammo freezes !",
    "\xffoYour ammo sparkles with lightnings !", "\xffoYour ammo looks acidic !",
    "\xffoYour ammo vibrates !",
};

// An unknown kind yields null, and plain_transition then starts the brand without a message
// instead of reading past the table.
static const char *brand_text(const char *const *texts, int kind)
{
    return (kind >= 0 && kind <= 12) ? texts[kind] : nullptr;
}

int set_brand(int Ind, int v, int kind, int power)
{
    player_type *p = Players_real[Ind];
    v = clamp_counter(v);
    // Taken before the counter changes, like the thunder arguments: kind and power fall back to 0
    // when a running brand ends and are otherwise replaced by this call's values.
    bool ends = !v && p->brand;
    p->brand_t = (int16_t)(ends ? 0 : kind);
    p->brand_d = (int16_t)(ends ? 0 : power);
    // Without a wielded weapon there is nothing to see glow or fade.
    if (!p->inventory[INVEN_WIELD].k_idx) {
        // The counter still runs without a weapon, but the change is not announced, marked or
        // flushed, and the caller gets 0 even when the brand starts or ends.
        p->brand = (int16_t)v;
        return 0;
    }
    return plain_transition(Ind, &p->brand, v,
                            {brand_text(weapon_brand_texts, kind),
                             "\xffoYour weapon seems normal again.", nullptr, nullptr,
                             PU_RECALC_BONUS | PU_REFRESH_MONSTERS, 0, 0});
}

int set_bow_brand(int Ind, int v, int kind, int power)
{
    player_type *p = Players_real[Ind];
    v = clamp_counter(v);
    bool ends = !v && p->bow_brand;
    p->bow_brand_t = (uint8_t)(ends ? 0 : kind);
    p->bow_brand_d = (int16_t)(ends ? 0 : power);
    return plain_transition(Ind, &p->bow_brand, v,
                            {brand_text(ammo_brand_texts, kind),
                             "\xffoYour ammo seems normal again.", nullptr, nullptr,
                             PU_RECALC_BONUS | PU_REFRESH_MONSTERS, 0, 0});
}

int set_mimic(int Ind, int v, int what)
{
    player_type *p = Players_real[Ind];
    // Held to 0 to 12, so 20 becomes 12 and -1 becomes 0. It is stored on each call, including one
    // that ends the effect or only counts it down, so the caller must pass the form it wants kept.
    p->tim_mimic_what = (int16_t)(what < 0 ? 0 : (what > 12 ? 12 : what));
    return plain(Ind, &p->tim_mimic, v,
                 {"Your image changes !", "Your image is back to normality.", nullptr, nullptr,
                  PU_RECALC_BONUS | PU_REFRESH_MONSTERS, 0, 0});
}

int set_tim_manashield(int Ind, int v)
{
    player_type *p = Players_real[Ind];
    int r = plain(Ind, &p->tim_manashield, v,
                  {"\xffvA purple shimmering shield forms around your body!",
                   "\xffvThe disruption shield fades away.", nullptr, nullptr,
                   PU_RECALC_BONUS | PU_RECALC_HP | PU_RECALC_MANA, 0, 0});
    // The character's grid is redrawn only when the shield appears or goes, not at each tick of
    // the counter.
    if (r)
        redraw_grid_for_level(&p->wpos, p->py, p->px);
    return r;
}

int set_tim_traps(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->tim_traps, v,
                 {"You can avoid all the traps !", "You should worry about traps again.", nullptr,
                  nullptr, PU_RECALC_BONUS, 0, 0});
}

// set_biofeedback also calls this with p->slow plus a draw, which shows the convention for
// extending an effect: the caller adds, the setter stores the sum.
int set_slow(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->slow, v,
                 {"You feel yourself moving slower!", "You feel yourself speed up.",
                  "%s begins moving slower!", "%s speeds up.", PU_RECALC_BONUS, 0, 0});
}

int set_paralyzed(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->paralyzed, v,
                 {"You are paralyzed!", "You can move again.", "%s becomes rigid!",
                  "%s can move again.", 0, PR_STATE, 0});
}

int set_invis(int Ind, int v, int power)
{
    player_type *p = Players_real[Ind];
    v = clamp_counter(v);
    // Uses the clamped v, so the power is dropped whenever the counter will be stored as 0. It is
    // set before plain_transition because that call can recompute the bonuses at once.
    p->tim_invis_power = (int16_t)(v ? power : 0);
    return plain_transition(Ind, &p->tim_invisibility, v,
                            {"You fade in the shadow!", "The shadows enveloping you disipate.",
                             "%s fades in the shadows!", "The shadows enveloping %s disipate.",
                             PU_RECALC_BONUS | PU_REFRESH_MONSTERS, 0, 0});
}

int set_fury(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->fury, v,
                 {"You grow a fury!", "The fury stops.", nullptr, nullptr, PU_RECALC_BONUS, 0, 0});
}

int set_tim_meditation(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->tim_meditation, v,
                 {"You start a calm meditation!", "You stop your meditation.",
                  "%s starts a calm meditation!", "%s stops meditating.",
                  PU_RECALC_HP | PU_RECALC_MANA, 0, 0});
}


// Starting can be refused by the place, and ending can be refused by the grid or by worn
// equipment. A refused ending changes v and stores it silently, so the form carries on without a
// message.
int set_tim_wraith(int Ind, int v)
{
    player_type *p = Players_real[Ind];
    level_cave cave = find_level_cave(&p->wpos);
    // The grid is needed for both decisions, so without a cave the counter is left exactly as it
    // was.
    if (!cave)
        return 0;
    v = clamp_counter(v);
    // Guards the later reads of cave[py][px]. The outermost rows and columns count as outside
    // along with positions off the map.
    bool inside = p->py >= 1 && p->py <= MAX_HGT - 2 && p->px >= 1 && p->px <= MAX_WID - 2;
    bool notice = false;
    if (v && !p->tim_wraith) {
        // The no-magic floor test applies only away from wz 0; there floor stays null and only the
        // jail grid can refuse.
        stack_floor_type *floor = p->wpos.wz ? find_stack_floor(&p->wpos) : nullptr;
        // Neither a jail nor a floor without magic lets the form begin.
        bool grid_forbids = inside && (cave[p->py][p->px].info & CELL_JAIL);
        if (grid_forbids || (floor && (floor->flags & LF_NO_MAGIC))) {
            msg_print(Ind, "You feel different for a moment");
            return 0;
        }
        tell_near(Ind, "%s turns into a wraith!", p->name);
        msg_print(Ind, "You turn into a wraith!");
        p->wraith_in_wall = 1;
        notice = true;
    } else if (!v && p->tim_wraith) {
        bool on_floor = inside && feature_has_flag(cave[p->py][p->px].feature, FF_FLOOR);
        // On wz 0 the form lasts until he stands on a floor grid: v becomes 1, so a later call
        // with 0 tries again. On other levels it may end off a floor grid, and wraith_in_wall then
        // stays set. A position outside the map postpones the end on any level.
        if (!inside || (p->wpos.wz == 0 && !on_floor)) {
            // He may not turn solid inside a wall: the form lasts one more turn.
            v = 1;
        } else {
            bool kept = false;
            // Looks through the equipment slots, from INVEN_WIELD up to INVEN_TOTAL, and stops at
            // the first item whose flags carry TR3_WRAITH.
            for (int i = INVEN_WIELD; i < INVEN_TOTAL && !kept; i++) {
                const object_type *o = &p->inventory[i];
                if (!o->k_idx)
                    continue;
                uint32_t f1, f2, f3, f4, f5, esp;
                get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
                if (f3 & TR3_WRAITH)
                    kept = true;
            }
            if (kept) {
                // The worn item renews the form without a message. The value bypasses the
                // configured stack limit but still fits the 16-bit field.
                v = 30000;
            } else {
                tell_near(Ind, "%s loses %s wraith powers.", p->name, p->male ? "his" : "her");
                msg_print(Ind, "You lose your wraith powers.");
                if (on_floor)
                    p->wraith_in_wall = 0;
                notice = true;
            }
        }
    }
    p->tim_wraith = (int16_t)v;
    if (!notice)
        return 0;
    return noticed(Ind, PU_RECALC_BONUS, 0, 0);
}

// Bounds are inclusive: 1 to 50 is grade 1, 51 to 100 grade 2, and from 101 he is knocked out. The
// grades index the message tables in set_stun.
static int stun_grade(int v)
{
    return v <= 0 ? 0 : v <= 50 ? 1 : v <= 100 ? 2 : 3;
}

int set_stun(int Ind, int v)
{
    player_type *p = Players_real[Ind];
    v = clamp_counter(v);
    // The halving applies to the whole new value, including what was already running. At this
    // skill, 110 becomes 55 and gives grade 2 instead of 3, and passing 39 while 40 runs stores
    // 19.
    if (skill_at_least(Ind, SKILL_HCURING, 40))
        v /= 2;
    // Only a change of grade is noticed. Going from 60 to 90 stays in grade 2, so the counter is
    // stored, nothing is printed and 0 is returned. A drop from grade 3 to 2 is noticed but has no
    // message.
    int old_grade = stun_grade(p->stun), new_grade = stun_grade(v);
    bool notice = false;
    if (new_grade > old_grade) {
        static const char *const self[4] = {nullptr, "\xffoYou have been stunned.",
                                            "\xffoYou have been heavily stunned.",
                                            "You have been knocked out."};
        static const char *const near[4] = {nullptr, "\xffo%s appears stunned.",
                                            "\xffo%s is very stunned.", "%s has been knocked out."};
        tell_near(Ind, near[new_grade], p->name);
        msg_print(Ind, self[new_grade]);
        notice = true;
    } else if (new_grade < old_grade) {
        if (new_grade == 0) {
            tell_near(Ind, "\xffo%s is no longer stunned.", p->name);
            msg_print(Ind, "\xffoYou are no longer stunned.");
            if (p->disturb_state)
                interrupt_player(Ind, false, false);
        }
        notice = true;
    }
    p->stun = (int16_t)v;
    if (!notice)
        return 0;
    return noticed(Ind, PU_RECALC_BONUS, PR_STUN, 0);
}

int set_blind(int Ind, int v)
{
    player_type *p = Players_real[Ind];
    // Returns 1 without touching the counter, so here the result does not prove that anything
    // changed.
    if (p->admin_wiz)
        return 1;
    // Halved before plain() clamps, unlike confusion and poison, which clamp first. With a limit
    // of 100, a request of 180 is stored as 90 here but as 50 there.
    if (skill_at_least(Ind, SKILL_HCURING, 30))
        v /= 2;
    return plain(Ind, &p->blind, v,
                 {"You are blind!", "You can see again.", "%s gropes around blindly!",
                  "%s can see again.",
                  PU_FORGET_VIEW | PU_FORGET_LIGHT | PU_RECALC_VIEW | PU_RECALC_LIGHT |
                      PU_REFRESH_MONSTERS,
                  PR_MAP | PR_BLIND, PW_MAP});
}

int set_confused(int Ind, int v)
{
    v = clamp_counter(v);
    if (skill_at_least(Ind, SKILL_MIND, 30))
        v /= 2;
    return plain_transition(Ind, &Players_real[Ind]->confused, v,
                            {"You are confused!", "You feel less confused now.",
                             "%s appears confused!", "%s appears less confused now.", 0,
                             PR_CONFUSED, 0});
}

int set_poisoned(int Ind, int v)
{
    v = clamp_counter(v);
    if (skill_at_least(Ind, SKILL_HCURING, 30))
        v /= 2;
    return plain_transition(Ind, &Players_real[Ind]->poisoned, v,
                            {"You are poisoned!", "You are no longer poisoned.", nullptr, nullptr,
                             0, PR_POISONED, 0});
}

int set_afraid(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->afraid, v,
                 {"You are terrified!", "You feel bolder now.", "%s cowers in fear!",
                  "%s appears bolder now.", 0, PR_AFRAID, 0});
}

int set_image(int Ind, int v)
{
    player_type *p = Players_real[Ind];
    v = clamp_counter(v);
    // The two skills combine: a clamped 100 becomes 50 with one and 25 with both.
    if (skill_at_least(Ind, SKILL_MIND, 30))
        v /= 2;
    if (skill_at_least(Ind, SKILL_HCURING, 50))
        v /= 2;
    // Handled here instead of by plain_transition because the onlookers' end text takes a second
    // argument, the pronoun, while plain_transition passes only the name.
    bool start = v && !p->image, end = !v && p->image;
    if (start) {
        tell_near(Ind, "%s has been drugged.", p->name);
        msg_print(Ind, "You feel drugged!");
    } else if (end) {
        tell_near(Ind, "%s has recovered from %s drug induced stupor.", p->name,
                  p->male ? "his" : "her");
        msg_print(Ind, "You can see clearly again.");
    }
    p->image = (int16_t)v;
    if (!start && !end)
        return 0;
    return noticed(Ind, PU_REFRESH_MONSTERS, PR_MAP, PW_MAP);
}

int set_fast(int Ind, int v, int amount)
{
    player_type *p = Players_real[Ind];
    p->fast_amount = (int16_t)amount;
    // The sign chooses all four texts, and 0 reads as slower. The amount is this call's, not the
    // one stored at the start, so the call that ends the effect must pass the same sign to get the
    // matching message.
    bool faster = amount > 0;
    return plain(Ind, &p->fast, v,
                 {faster ? "You feel yourself moving faster!" : "You feel yourself moving slower!",
                  faster ? "You feel yourself slow down." : "You feel yourself moving faster",
                  faster ? "%s begins moving faster!" : "%s moves slower!",
                  faster ? "%s slows down." : "%s moves faster.", PU_RECALC_BONUS, 0, 0});
}

int set_shield(int Ind, int v, int strength, int kind, int arg1, int arg2)
{
    player_type *p = Players_real[Ind];
    // The four values are replaced on each call and not cleared at the end, so a caller that only
    // shortens the shield has to pass them again.
    p->shield_power = (int16_t)strength;
    p->shield_opt = (int16_t)kind;
    p->shield_opt2 = (int16_t)arg1;
    p->shield_opt3 = (int16_t)arg2;
    return plain(Ind, &p->shield, v,
                 {"A mystic shield forms around your body!", "Your mystic shield crumbles away.",
                  nullptr, nullptr, PU_RECALC_BONUS, 0, 0});
}

int set_blessed(int Ind, int v)
{
    player_type *p = Players_real[Ind];
    int r = plain(Ind, &p->blessed, v,
                  {"You feel righteous!", "The prayer has expired.", "%s has become righteous.",
                   "%s has become less righteous.", PU_RECALC_BONUS, 0, 0});
    // Reads the field after plain() has stored it, so the power is dropped on expiry and also when
    // clamping brought the request down to 0.
    if (!p->blessed)
        p->blessed_power = 0;
    return r;
}

int set_hero(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->hero, v,
                 {"You feel like a hero!", "The heroism wears off.", "%s has become a hero.",
                  "%s has become less of a hero.", PU_RECALC_BONUS | PU_RECALC_HP, 0, 0});
}

int set_shero(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->shero, v,
                 {"You feel like a killing machine!", "You feel less Berserk.",
                  "%s has become a killing machine.", "%s has returned to being a wimp.",
                  PU_RECALC_BONUS | PU_RECALC_HP, 0, 0});
}

int set_protevil(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->protevil, v,
                 {"You feel safe from evil!", "You no longer feel safe from evil.", nullptr,
                  nullptr, 0, 0, 0});
}

// The power comes before the duration here, the reverse of set_invis and set_fast. Both are plain
// ints, so the compiler will not catch a swap.
int set_zeal(int Ind, int power, int v)
{
    player_type *p = Players_real[Ind];
    p->zeal_power = (int16_t)power;
    return plain(Ind, &p->zeal, v,
                 {"You heed a holy call!", "The holy call fades.", nullptr, nullptr,
                  PU_RECALC_BONUS, 0, 0});
}

// Unlike the plain effects, a call with a nonzero v while martyrdom runs does something: it resets
// his hit points from the counter, so they fall as it counts down.
int set_martyr(int Ind, int v)
{
    player_type *p = Players_real[Ind];
    v = clamp_counter(v);
    bool notice = false;
    if (v && !p->martyr) {
        msg_print(Ind, "\xffvYou feel the heavens grant your their powers.");
        hp_player_quiet(Ind, 5000);
        p->martyr_timeout = 1000;
        notice = true;
    } else if (v && p->martyr) {
        msg_print(Ind, "\xffwYou burn in holy fire!");
        // Uses the old counter, since the new one is stored at the end. With 300 maximum hit
        // points, 15 left gives 300 and 5 left gives 100. The product is formed in 64 bits and
        // capped so that it fits chp.
        int64_t hp = (int64_t)p->martyr * p->mhp / 15;
        p->chp = (int16_t)(hp > INT16_MAX ? INT16_MAX : hp);
        refresh_monster_health(-Ind);
        p->redraw |= PR_HP;
        redraw_grid_for_level(&p->wpos, p->py, p->px);
    } else if (!v && p->martyr) {
        // He is left with a fifteenth of his maximum, capped at 30: 300 gives 20, and at 450 both
        // rules give 30.
        p->chp = (int16_t)(p->mhp >= 450 ? 30 : p->mhp / 15);
        refresh_monster_health(-Ind);
        p->redraw |= PR_HP;
        msg_print(Ind, "\xffvYou collapse as your martyrium ends!");
        notice = true;
    }
    p->martyr = (int16_t)v;
    if (!notice)
        return 0;
    // Passes no bits of its own, but it interrupts him if he asked for that and flushes the PR_HP
    // set above. The countdown branch never gets here, so its PR_HP waits for a later flush.
    noticed(Ind, 0, 0, 0);
    redraw_grid_for_level(&p->wpos, p->py, p->px);
    return 1;
}

int set_invuln(int Ind, int v)
{
    player_type *p = Players_real[Ind];
    // Below this skill the end text is null, so the shield drops without a word to him. The
    // transition still counts: bonuses are recomputed, the grid is redrawn and 1 is returned.
    const char *end = skill_at_least(Ind, SKILL_MAGERY, 40)
                          ? "\xffvThe invulnerability shield fades away."
                          : nullptr;
    int r = plain(Ind, &p->invuln, v,
                  {"\xffvA powerful iridescent shield forms around your body!", end, nullptr,
                   nullptr, PU_RECALC_BONUS, 0, 0});
    if (r)
        redraw_grid_for_level(&p->wpos, p->py, p->px);
    return r;
}

int set_invuln_short(int Ind, int v)
{
    player_type *p = Players_real[Ind];
    // A dungeon master's lasting invulnerability (-1) is not shortened.
    if (p->invuln < 0)
        return 0;
    // Only ever extends: with 20 running, a request for 5 is ignored and one for 30 is stored. It
    // prints nothing and returns 0 even when it starts the effect, so callers cannot learn from
    // the result whether it took hold.
    if (v >= p->invuln) {
        p->invuln = (int16_t)clamp_counter(v);
        p->update |= PU_RECALC_BONUS;
        flush_player_state(Ind);
    }
    return 0;
}

// Writes tim_invis, a different counter from tim_invisibility, which set_invis runs.
int set_tim_invis(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->tim_invis, v,
                 {"Your eyes feel very sensitive!", "Your eyes feel less sensitive.", nullptr,
                  nullptr, PU_RECALC_BONUS | PU_REFRESH_MONSTERS, 0, 0});
}

int set_tim_infra(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->tim_infra, v,
                 {"Your eyes begin to tingle!", "Your eyes stop tingling.", nullptr, nullptr,
                  PU_RECALC_BONUS | PU_REFRESH_MONSTERS, 0, 0});
}

// The resistance setters from here to poison mark no derived state of their own; a start or end
// still interrupts him if he asked for it and flushes whatever was pending.
int set_oppose_acid(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->oppose_acid, v,
                 {"You feel resistant to acid!", "You feel less resistant to acid.", nullptr,
                  nullptr, 0, 0, 0});
}

int set_oppose_elec(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->oppose_elec, v,
                 {"You feel resistant to electricity!", "You feel less resistant to electricity.",
                  nullptr, nullptr, 0, 0, 0});
}

int set_oppose_fire(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->oppose_fire, v,
                 {"You feel resistant to fire!", "You feel less resistant to fire.", nullptr,
                  nullptr, 0, 0, 0});
}

int set_oppose_cold(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->oppose_cold, v,
                 {"You feel resistant to cold!", "You feel less resistant to cold.", nullptr,
                  nullptr, 0, 0, 0});
}

int set_oppose_pois(int Ind, int v)
{
    return plain(Ind, &Players_real[Ind]->oppose_pois, v,
                 {"You feel resistant to poison!", "You feel less resistant to poison.", nullptr,
                  nullptr, 0, 0, 0});
}

static int cut_grade(int v)
{
    if (v <= 0)
        return 0;
    // Inclusive upper bounds of grades 1 to 6: 10 is still grade 1, 11 is grade 2, and anything
    // above 1000 falls through to grade 7. The grades index the texts in set_cut, so the two must
    // change together.
    static const int bounds[6] = {10, 25, 50, 100, 200, 1000};
    for (int g = 0; g < 6; g++)
        if (v <= bounds[g])
            return g + 1;
    return 7;
}

int set_cut(int Ind, int v)
{
    player_type *p = Players_real[Ind];
    v = clamp_counter(v);
    if (skill_at_least(Ind, SKILL_HCURING, 40))
        v /= 2;
    // Forcing 0 instead of returning lets the normal path run, so a wound that is already open
    // closes with its message and the state is refreshed.
    if (p->no_cut || (v && p->ghost))
        v = 0;
    int old_grade = cut_grade(p->cut), new_grade = cut_grade(v);
    bool notice = false;
    // The text names the grade reached, even when several are skipped: going from 5 to 150 prints
    // only the severe cut. Index 0 is unused, because a rise cannot end at grade 0.
    if (new_grade > old_grade) {
        static const char *const texts[8] = {
            nullptr,
            "You have been given a graze.",
            "You have been given a light cut.",
            "You have been given a bad cut.",
            "You have been given a nasty cut.",
            "You have been given a severe cut.",
            "You have been given a deep gash.",
            "You have been given a mortal wound.",
        };
        msg_print(Ind, texts[new_grade]);
        notice = true;
    } else if (new_grade < old_grade) {
        if (new_grade == 0) {
            msg_print(Ind, "You are no longer bleeding.");
            if (p->disturb_state)
                interrupt_player(Ind, false, false);
        }
        notice = true;
    }
    p->cut = (int16_t)v;
    if (!notice)
        return 0;
    return noticed(Ind, PU_RECALC_BONUS, PR_CUT, 0);
}

// Lower bounds are inclusive: 999 is grade 0, 1000 grade 1, 9999 grade 3 and 15000 grade 5.
static int food_grade(int v)
{
    return v < 1000 ? 0 : v < 2000 ? 1 : v < 3000 ? 2 : v < 10000 ? 3 : v < 15000 ? 4 : 5;
}

int set_food(int Ind, int v)
{
    player_type *p = Players_real[Ind];
    if (p->ghost || skill_at_least(Ind, SKILL_HSUPPORT, 40)) {
        // 9999 is the highest value of grade 3, just short of full. It is set whatever v was, with
        // no message and no notice.
        p->food = 9999;
        return 0;
    }
    // Food is held to FOOD_MAX rather than the spell stack limit, so the configured limit does not
    // affect it.
    v = v < 0 ? 0 : (v > FOOD_MAX ? FOOD_MAX : v);
    int old_grade = food_grade(p->food), new_grade = food_grade(v);
    bool notice = false;
    if (new_grade > old_grade) {
        // The rising and falling tables are both indexed by the grade reached. Rising from 500 to
        // 12000 goes from grade 0 to 4 and prints only that he is full. A fall cannot end at grade
        // 5, so the second table needs just five entries.
        static const char *const texts[6] = {
            nullptr,
            "You are still weak.",
            "You are still hungry.",
            "You are no longer hungry.",
            "You are full!",
            "You have gorged yourself!",
        };
        msg_print(Ind, texts[new_grade]);
        notice = true;
    } else if (new_grade < old_grade) {
        static const char *const texts[5] = {
            "You are getting faint from hunger!",
            "You are getting weak from hunger!",
            "You are getting hungry.",
            "You are no longer full.",
            "You are no longer gorged.",
        };
        msg_print(Ind, texts[new_grade]);
        notice = true;
    }
    p->food = (int16_t)v;
    if (!notice)
        return 0;
    return noticed(Ind, PU_RECALC_BONUS, PR_HUNGER, 0);
}

// Adds up the running impairments, each by a fixed amount whatever its remaining time. Only stun
// has two steps: 50 costs 15 and 51 costs 25, the bound between the first two grades of
// stun_grade. With all four at their worst the sum is 80.
int impairment_penalty(const player_type *p)
{
    int penalty = 0;
    if (p->stun)
        penalty += p->stun > 50 ? 25 : 15;
    if (p->confused)
        penalty += 25;
    if (p->image)
        penalty += 10;
    if (p->blind)
        penalty += 20;
    return penalty;
}
