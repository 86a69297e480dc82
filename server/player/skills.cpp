/*
 * Keeps each player's skills as fixed-point numbers, where SKILL_STEP is one level and SKILL_MAX
 * the top. A new character's values come from the class and race entries through
 * init_player_skills. Later, spend_skill_point raises one skill and shifts the related ones by
 * percentages. Each of those changes goes on to announce_skill_abilities with the old value in
 * tenths of a level, and skill_ability_messages picks the texts for the thresholds crossed. The
 * new value must already be stored at that point.
 */
#include "player/skills.h"

#include "core/log.h"
#include "core/message.h"
#include "core/server_packets.h"
#include "player/pending.h"
#include "player/player.h"

#include <cstring>

static bool skill_index_ok(int skill)
{
    // Index 0 is not a skill, so valid numbers run from 1 to MAX_SKILLS - 1.
    return skill >= 1 && skill < MAX_SKILLS;
}

int16_t player_skill_level(const player_type *p_ptr, int skill)
{
    if (!p_ptr || !skill_index_ok(skill))
        return 0;
    // The division drops the fraction: one and nine tenths of a level still counts as level 1.
    return (int16_t)(p_ptr->s_info[skill].value / SKILL_STEP);
}

int16_t player_skill_scaled(const player_type *p_ptr, int skill, int scale)
{
    if (!p_ptr || !skill_index_ok(skill))
        return 0;
    // Multiplying before dividing keeps the precision: half of SKILL_MAX at scale 50 gives 25, and
    // a full skill gives the scale itself. Both factors must not be negative, and their product
    // has to fit in 32 bits.
    uint32_t value = (uint32_t)p_ptr->s_info[skill].value;
    return (int16_t)((uint32_t)scale * value / (uint32_t)SKILL_MAX);
}

void init_player_skill(player_type *p_ptr, int32_t value, int16_t mod, int skill)
{
    if (!p_ptr || !skill_index_ok(skill))
        return;
    // The dev field is deliberately not written here: init_player_skills may already have opened
    // this skill as the parent of an earlier one. Without the skill table nothing is hidden.
    skill_player &entry = p_ptr->s_info[skill];
    entry.value = value;
    entry.mod = (uint16_t)mod;
    entry.hidden = (s_info && (s_info[skill].flags & SKF1_HIDDEN)) ? 1 : 0;
    entry.changed = 1;
}

static int64_t apply_skill_operator(char op, int64_t current, int64_t number)
{
    // With current 2000 and number 150, '+' gives 2150, '-' 1850, '%' 3000 and '=' 150. An unknown
    // operator discards the current value and gives 0.
    switch (op) {
    case '+':
        return current + number;
    case '-':
        return current - number;
    case '%':
        return current * number / 100;
    case '=':
        return number;
    default:
        return 0;
    }
}

static void apply_skill_entries(const race_class_skill_type *entries, int64_t *value,
                                int64_t *mod, int skill)
{
    for (int i = 0; i < MAX_SKILLS; i++) {
        // The whole list is scanned, so several entries for one skill build on each other in list
        // order. Entries for skill 0 never match, because callers have ruled that index out.
        if (entries[i].skill != skill)
            continue;
        *value = apply_skill_operator(entries[i].vmod, *value, entries[i].value);
        *mod = apply_skill_operator(entries[i].mmod, *mod, entries[i].mod);
    }
}

void apply_race_class_skill(const player_type *p_ptr, int32_t *value, int16_t *mod, int skill)
{
    if (!p_ptr || !skill_index_ok(skill))
        return;
    // The player's own pointers come first and the tables by number are the fallback. If neither
    // gives a class or race, its share is left out.
    const player_class_type *cp = p_ptr->class_ptr;
    if (!cp && p_ptr->pclass < MAX_CLASS)
        cp = &class_table[p_ptr->pclass];
    const player_race_type *rp = p_ptr->race_ptr;
    if (!rp && p_ptr->prace < MAX_RACE)
        rp = &race_table[p_ptr->prace];

    // Worked in 64 bits so that the percent products have room; the results are narrowed only when
    // they are stored.
    int64_t v = *value, m = *mod;
    // Class before race, and the order matters: class '+' 1000 and then race '%' 150 gives 1500,
    // while the reverse would scale 0 first and end at 1000.
    if (cp)
        apply_skill_entries(cp->skills, &v, &m, skill);
    if (rp)
        apply_skill_entries(rp->skills, &v, &m, skill);
    *value = (int32_t)v;
    *mod = (int16_t)m;
}

// The player must not be null; unlike its helpers, this function does not test for it.
void init_player_skills(player_type *p_ptr)
{
    p_ptr->skill_points = 0;
    // Cleared in a loop of its own, because the second loop opens parents of any index. Clearing
    // there would close a parent that an earlier skill had just opened.
    for (int s = 1; s < MAX_SKILLS; s++)
        p_ptr->s_info[s].dev = 0;

    for (int s = 1; s < MAX_SKILLS; s++) {
        int32_t value = 0;
        int16_t mod = 0;
        p_ptr->s_info[s].changed = 1;
        apply_race_class_skill(p_ptr, &value, &mod, s);
        init_player_skill(p_ptr, value, mod, s);
        // A skill with neither value nor modifier does not open the branch above it.
        if ((value == 0 && mod == 0) || !s_info)
            continue;
        // Open the branch above the skill. The tree comes from the skill file,
        // so the walk stops at a parent outside the table and after as many
        // steps as there are skills, whatever loops the file holds.
        int parent = s_info[s].father;
        // Every ancestor is marked, not just the direct parent.
        for (int steps = 0; steps < MAX_SKILLS && skill_index_ok(parent); steps++) {
            p_ptr->s_info[parent].dev = 1;
            parent = s_info[parent].father;
        }
    }
}

static bool is_one_level_skill(int skill)
{
    // These skills must stay a contiguous run, since one_level_abilities is indexed by the
    // distance from SKILL_CLIMB.
    return skill >= SKILL_CLIMB && skill <= SKILL_RESCONF;
}

void spend_skill_point(int Ind, int skill)
{
    player_type *p_ptr = player_at_index(Ind);
    if (!p_ptr)
        return;
    if (!skill_index_ok(skill)) {
        server_log("$INTRUSION$ - %s asked to raise skill %d.\n", p_ptr->name, skill);
        return;
    }

    skill_player &entry = p_ptr->s_info[skill];
    // The last condition ties skills to the character level: at level 10 a skill that stands at
    // level 11 may still be raised, but one at 12 may not. A one-level skill is finished once it
    // reaches SKILL_STEP.
    bool may_spend = p_ptr->skill_points > 0 && entry.mod != 0 && entry.value <= SKILL_MAX - 1 &&
                     !(is_one_level_skill(skill) && entry.value >= SKILL_STEP) &&
                     entry.value / SKILL_STEP < p_ptr->lev + 2;
    if (!may_spend) {
        // The client's view of the entry is corrected.
        send_skill_mod(Ind, skill);
        return;
    }

    // Paid only after all checks, so a refused request costs nothing.
    p_ptr->skill_points--;
    // Kept for the announcement at the end, which needs the value before the change.
    int32_t old_value = entry.value;
    int32_t value = old_value + entry.mod;
    if (value > SKILL_MAX)
        value = SKILL_MAX;
    // The step is cut to exactly one level, which is also the only value at which
    // skill_ability_messages reports such a skill.
    if (is_one_level_skill(skill) && value >= SKILL_STEP)
        value = SKILL_STEP;
    entry.value = value;

    for (int i = 1; i < MAX_SKILLS; i++) {
        if (i == skill)
            continue;
        // Without the skill file no skill is related to another.
        int r = s_info ? s_info[skill].relation[i] : 0;
        skill_player &other = p_ptr->s_info[i];
        // SKILL_EXCLUSIVE is a marker, not a percentage, so it must be caught before the
        // calculation: the other skill drops to 0.
        if (r == SKILL_EXCLUSIVE) {
            other.value = 0;
            continue;
        }
        int32_t before = other.value;
        // The relation is a percentage of the other skill's own modifier: modifier 800 at 50 adds
        // 400, and at -50 takes 400 away. The result is then held between 0 and SKILL_MAX.
        int64_t moved = (int64_t)before + (int64_t)other.mod * r / 100;
        if (moved < 0)
            moved = 0;
        if (moved > SKILL_MAX)
            moved = SKILL_MAX;
        other.value = (int32_t)moved;
        send_skill_mod(Ind, i);
        // A related skill can cross thresholds too. One that fell crosses none and stays silent.
        announce_skill_abilities(Ind, before / 100, i);
    }

    send_skill_mod(Ind, skill);
    p_ptr->update |= PU_SEND_SKILL_MODS;
    announce_skill_abilities(Ind, old_value / 100, skill);
}

static const char MSG_ATTACK_SPEED[] = "\xffGYour attack speed has become faster due to your training!";
static const char MSG_SHOOT_SPEED[] = "\xffGYour shooting speed has become faster due to your training!";
static const char MSG_EXTRA_MIGHT[] =
    "\xffGYour general shooting power gains extra might due to your training!";
static const char MSG_MAGIC_ITEMS[] =
    "\xffGYou got better at recognizing the power of unknown magical items.";
static const char MSG_FEEBLE_TELE[] = "\xffGYou laugh about feeble teleportation attacks.";

// One threshold of a skill, in tenths of a level. Entries with a group above
// 0 send only the first of their group that is crossed in one change (the
// lowest threshold, as the entries of a group rise).
struct skill_ability_type {
    int16_t skill;
    int16_t threshold;
    uint8_t group;
    const char *message;
};

// Within a group the thresholds of a skill must rise, because the first match in table order is
// the one sent. Skill 10 going from 240 to 500 thus sends the 250 entry of group 1 and that of
// group 2, and neither 500 entry.
static const skill_ability_type skill_abilities[] = {
    {1, 110, 0, "\xffGYou got better at recognizing the power of unknown weapons."},
    {1, 310, 0, "\xffGYou got better at recognizing the power of unknown ranged weapons and ammo."},
    {1, 410, 0, MSG_MAGIC_ITEMS},
    {3, 250, 1, MSG_ATTACK_SPEED}, {3, 500, 1, MSG_ATTACK_SPEED},
    {5, 250, 1, MSG_ATTACK_SPEED}, {5, 500, 1, MSG_ATTACK_SPEED},
    {6, 250, 1, MSG_ATTACK_SPEED}, {6, 500, 1, MSG_ATTACK_SPEED},
    {47, 250, 1, MSG_ATTACK_SPEED}, {47, 500, 1, MSG_ATTACK_SPEED},
    {7, 100, 0, "\xffGYou learn how to create ammunition from bones and rubble!"},
    {7, 110, 0, "\xffGYou got better at recognizing the power of unknown ranged weapons!"},
    {7, 200, 0, "\xffGYour ability to create ammunition improved remarkably!"},
    {7, 500, 0, MSG_EXTRA_MIGHT},
    {8, 100, 1, MSG_SHOOT_SPEED}, {8, 200, 1, MSG_SHOOT_SPEED}, {8, 300, 1, MSG_SHOOT_SPEED},
    {8, 400, 1, MSG_SHOOT_SPEED}, {8, 500, 1, MSG_SHOOT_SPEED},
    {9, 125, 1, MSG_SHOOT_SPEED}, {9, 250, 1, MSG_SHOOT_SPEED}, {9, 375, 1, MSG_SHOOT_SPEED},
    {9, 500, 1, MSG_SHOOT_SPEED},
    {10, 250, 1, MSG_SHOOT_SPEED}, {10, 500, 1, MSG_SHOOT_SPEED},
    {10, 250, 2, MSG_EXTRA_MIGHT}, {10, 500, 2, MSG_EXTRA_MIGHT},
    {12, 110, 0, MSG_MAGIC_ITEMS},
    {37, 10, 0, MSG_ATTACK_SPEED},
    {37, 100, 0, "\xffGYou learn how to fall safely!"}, {37, 100, 0, MSG_ATTACK_SPEED},
    {37, 150, 0, "\xffGYou learn how to tame your fear!"},
    {37, 200, 0, "\xffGYou learn how to keep your mind focussed and avoid confusion!"},
    {37, 200, 0, MSG_ATTACK_SPEED},
    {37, 250, 0, "\xffGYou learn how to resist paralysis and move freely!"},
    {37, 300, 0, "\xffGYou learn how to swim easily!"}, {37, 300, 0, MSG_ATTACK_SPEED},
    {37, 400, 0, "\xffGYou learn how to climb mountains!"}, {37, 400, 0, MSG_ATTACK_SPEED},
    {37, 450, 0, MSG_ATTACK_SPEED},
    {37, 500, 0, "\xffGYou learn the technique of flying!"}, {37, 500, 0, MSG_ATTACK_SPEED},
    {39, 166, 1, MSG_SHOOT_SPEED}, {39, 333, 1, MSG_SHOOT_SPEED}, {39, 500, 1, MSG_SHOOT_SPEED},
    {43, 300, 0, "\xffGYou feel healthy."}, {43, 400, 0, "\xffGYou feel healthy."},
    {43, 500, 0, "\xffGYou feel healthy."},
    {48, 300, 0, MSG_FEEBLE_TELE},
    {50, 400, 0, "\xffGYou feel able to defend from mana attacks easily."},
    {51, 300, 0, "\xffGYou feel able to resist fire easily."},
    {51, 500, 0, "\xffGYou feel that fire cannot harm you anymore."},
    {52, 300, 0, "\xffGYou feel light as a feather."},
    {52, 400, 0, "\xffGYou feel able to breathe within poisoned air."},
    {52, 500, 0, "\xffGYou feel flying is easy."},
    {53, 300, 0, "\xffGYou feel able to prevent water streams from striking you."},
    {53, 400, 0, "\xffGYou feel able to move through water easily."},
    {53, 500, 0, "\xffGYou feel able to prevent tidal waves from striking you."},
    {54, 300, 0, "\xffGYour magic allows you to pass trees and forests easily."},
    {54, 400, 0, "\xffGYour magic allows you to pass water easily."},
    {55, 300, 0, "\xffGYou feel able to prevent shards of rock from striking you."},
    {55, 450, 0, "\xffGYou feel able to prevent large masses of rock from striking you."},
    {56, 500, 0, "\xffGYou find identifying items ridiculously easy."},
    {57, 500, 0, "\xffGYou don't fear time attacks as much anymore."},
    {59, 300, 0, "\xffGYou feels strong against confusion and hallucinations."},
    {59, 400, 0, "\xffGYou feels strong against insanity attacks."},
    {59, 500, 0, "\xffGYou feels very strong against insanity attacks."},
    {60, 300, 0, MSG_FEEBLE_TELE},
    {60, 400, 0, "\xffGYou have strong control over your life force."},
    {70, 300, 0, "\xffGYou fight against undead with holy wrath."},
    {70, 400, 0, "\xffGYou fight against demons with holy wrath."},
    {70, 500, 0, "\xffGYou fight against evil with holy fury."},
    {71, 300, 0, "\xffGYou stand fast against undead."},
    {71, 400, 0, "\xffGYou stand fast against demons."},
    {71, 500, 0, "\xffGYou stand fast against evil."},
    {72, 300, 0, "\xffGYou feel strong against blindness and poison."},
    {72, 400, 0, "\xffGYou feel strong against stun and cuts."},
    {72, 500, 0, "\xffGYou feel strong against hallucination and black breath."},
    {73, 400, 0, "\xffGYou don't feel hunger for worldly food anymore."},
    {73, 500, 0, "\xffGYou feel superior to ancient curses."},
    {76, 150, 1, "\xffGYou are able to cast bolt rune spells without breaking the runes!"},
    {76, 250, 1, "\xffGYou are able to cast beam rune spells without breaking the runes!"},
    {76, 350, 1, "\xffGYou are able to cast ball rune spells without breaking the runes!"},
    {76, 500, 1, "\xffGYou are able to cast cloud rune spells without breaking the runes!"},
    {76, 250, 0, "\xffGYou feel your potential unleashed."},
};

// Skills 90..93 give their one ability at exactly one level.
static const char *const one_level_abilities[4] = {
    "\xffGYou learn how to climb mountains!",
    "\xffGYou learn how to fly!",
    "\xffGYou learn how to resist paralysis and move freely!",
    "\xffGYou learn how to keep a focussed mind and avoid confusion!",
};

// Fills out with pointers to constant texts, which the caller must not free, and returns how many
// were stored, never more than max.
int skill_ability_messages(int skill, int old_tenths, int new_tenths, const char **out, int max)
{
    int count = 0;
    if (new_tenths == old_tenths || skill > SKILL_RESCONF || skill < 1)
        return 0;
    if (is_one_level_skill(skill)) {
        // Reported only on arrival at exactly 10 tenths from below.
        if (new_tenths == 10 && old_tenths < new_tenths && count < max)
            out[count++] = one_level_abilities[skill - SKILL_CLIMB];
        return count;
    }
    unsigned groups_sent = 0;
    for (const skill_ability_type &a : skill_abilities) {
        // A threshold counts when it lies above the old value and not above the new one. Going
        // from 240 to 250 reports 250; going on from 250 to 260 does not report it again.
        if (a.skill != skill || a.threshold <= old_tenths || a.threshold > new_tenths)
            continue;
        if (a.group) {
            // One bit for each group, fresh on every call, so group numbers have to stay below 32.
            // Group 0 has no such limit: skill 37 going from 90 to 200 sends five messages.
            if (groups_sent & (1u << a.group))
                continue;
            groups_sent |= 1u << a.group;
        }
        if (count < max)
            out[count++] = a.message;
    }
    return count;
}

void announce_skill_abilities(int Ind, int old_tenths, int skill)
{
    player_type *p_ptr = player_at_index(Ind);
    if (!p_ptr || !skill_index_ok(skill))
        return;
    // Sixteen is enough for the longest case: skill 37 has fourteen entries, all in group 0.
    const char *messages[16];
    // The new value is read from the player, so callers must store it first and pass the old one
    // in tenths, that is value / 100.
    int n = skill_ability_messages(skill, old_tenths, p_ptr->s_info[skill].value / 100, messages,
                                   16);
    for (int i = 0; i < n; i++)
        msg_print(Ind, messages[i]);
}
