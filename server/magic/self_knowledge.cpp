/*
 * Writes a text report on the player's own state to his info file and then hands that file over
 * for display. The flags of worn items are combined first; the sections then follow in a fixed
 * order: condition, telepathy, protections and equipment. Most sections are tables of a condition
 * and a sentence, printed either for each condition that holds or only for the first. The file is
 * handed over only if all writing succeeded.
 */
#include "magic/self_knowledge.h"

#include "cmd/knowledge.h"
#include "object/examine.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/tval.h"
#include "player/player.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>

namespace {

// One line of the report and whether it is written.
struct report_line {
    // The tables write != 0 for integer fields because brace initialisation does not accept a
    // narrowing from int to bool.
    bool when;
    const char *text;
};

// For facts that are independent of each other: each line whose condition holds is printed, in
// list order.
void write_lines(FILE *f, std::initializer_list<report_line> lines)
{
    for (const report_line &l : lines)
        if (l.when)
            std::fprintf(f, "%s\n", l.text);
}

// The first line whose condition holds, if any.
void write_first(FILE *f, std::initializer_list<report_line> lines)
{
    // For grades of one quality. The order of the list matters: the strictest condition must come
    // first, or a milder one would hide it. If none holds, nothing is printed.
    for (const report_line &l : lines)
        if (l.when) {
            std::fprintf(f, "%s\n", l.text);
            return;
        }
}

// The flag words of everything worn, together.
struct worn_flags {
    // Start at 0 because combine_worn only ever adds bits; an empty set of equipment must leave no
    // flag set.
    uint32_t f1 = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0, esp = 0;
    // Kept apart from the flag words, as it is found by the item's kind and not by a flag.
    bool life_saving = false;
};

// Merges the flags with a bitwise or, so a flag counts once however many items carry it, and the
// report cannot tell which item gave it. A helmet with TR1_INT and a ring with TR1_STR give a word
// with both bits.
worn_flags combine_worn(const player_type *p)
{
    worn_flags w;
    // Starts at the wielded weapon and runs to the end of the inventory, which leaves out the
    // pack.
    for (int i = INVEN_WIELD; i < INVEN_TOTAL; i++) {
        const object_type *o = &p->inventory[i];
        // An empty slot has no kind, so there is nothing to read flags from.
        if (!o->k_idx)
            continue;
        // Fresh words for each item; they are merged below because the call hands back one item's
        // flags at a time.
        uint32_t f1, f2, f3, f4, f5, esp;
        get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
        w.f1 |= f1;
        w.f2 |= f2;
        w.f3 |= f3;
        w.f4 |= f4;
        w.f5 |= f5;
        w.esp |= esp;
        if (o->tval == TV_AMULET && o->sval == SV_AMULET_LIFE_SAVING)
            w.life_saving = true;
    }
    return w;
}

// Reports sanity, current effects and a number of abilities from the player's own fields, not from
// the combined item flags.
void write_condition(FILE *f, const player_type *p)
{
    // From worst to mildest. With msane 100 the limits are 12, 25 and 50: a csane of 20 misses the
    // first and prints the second line, and 50 or more prints nothing. The divisions round down,
    // so a very small msane can make a limit 0.
    write_first(f, {{p->csane < p->msane / 8, "You are next to mad."},
                    {p->csane < p->msane / 4, "Your mind is filled with insane thoughts."},
                    {p->csane < p->msane / 2, "You have a seed of insanity in your mind."}});
    // These states can hold together, so each is tested on its own.
    write_lines(f, {
        {p->blind != 0, "You cannot see."},
        {p->confused != 0, "You are confused."},
        {p->afraid != 0, "You are terrified."},
        {p->cut != 0, "\xffrYou are bleeding."},
        {p->stun != 0, "\xffoYou are stunned."},
        {p->poisoned != 0, "\xffGYou are poisoned."},
        {p->image != 0, "You are hallucinating."},
        {p->aggravate != 0, "You aggravate monsters."},
        {p->teleport != 0, "Your position is very uncertain."},
        {p->blessed != 0, "You feel rightous."},
        {p->hero != 0, "You feel heroic."},
        {p->shero != 0, "You are in a battle rage."},
        {p->protevil != 0, "You are protected from evil."},
        {p->shield != 0, "You are protected by a mystic shield."},
        {p->invuln != 0, "You are temporarily invulnerable."},
        {p->confusing != 0, "Your hands are glowing dull red."},
        {p->stunning != 0, "Your hands are very heavy."},
        {p->searching != 0, "You are looking around very carefully."},
        {p->word_recall != 0, "You will soon be recalled."},
        {p->see_infra != 0, "Your eyes are sensitive to infrared light."},
        {p->invis != 0, "You are invisible."},
        {p->see_inv != 0, "You can see invisible creatures."},
        {p->feather_fall != 0, "You land gently."},
        {p->climb != 0, "You can climb high mountains."},
        {p->fly != 0, "You can fly."},
        {p->can_swim != 0, "You can swim easily."},
        {p->free_act != 0, "You have free action."},
        {p->regenerate != 0, "You regenerate quickly."},
        {p->resist_time != 0, "You are resistant to time."},
        {p->resist_mana != 0, "You are resistant to magical energy."},
    });
    // Immunity hides resistance, as the weaker line would add nothing.
    write_first(f, {{p->immune_water != 0, "You are completely protected from unleashed water."},
                    {p->resist_water != 0, "You are resistant to unleashed water."}});
    write_lines(f, {{p->regen_mana != 0, "You accumulate mana quickly."},
                    {p->slow_digest != 0, "Your appetite is small."}});
}

// Reads the player's own telepathy word, in which each bit stands for one group of creatures.
void write_telepathy(FILE *f, const player_type *p)
{
    uint32_t t = (uint32_t)p->telepathy;
    // Full telepathy covers the groups below, so one line replaces them and the function ends.
    if (t & ESP_ALL) {
        std::fprintf(f, "You have ESP.\n");
        return;
    }
    write_lines(f, {
        {(t & ESP_ORC) != 0, "You can sense the presence of orcs."},
        {(t & ESP_TROLL) != 0, "You can sense the presence of trolls."},
        {(t & ESP_DRAGON) != 0, "You can sense the presence of dragons."},
        {(t & ESP_SPIDER) != 0, "You can sense the presence of spiders."},
        {(t & ESP_GIANT) != 0, "You can sense the presence of giants."},
        {(t & ESP_DEMON) != 0, "You can sense the presence of demons."},
        {(t & ESP_UNDEAD) != 0, "You can sense presence of undead."},
        {(t & ESP_EVIL) != 0, "You can sense the presence of evil beings."},
        {(t & ESP_ANIMAL) != 0, "You can sense the presence of animals."},
        {(t & ESP_DRAGONRIDER) != 0, "You can sense the presence of dragonriders."},
        {(t & ESP_GOOD) != 0, "You can sense the presence of good beings."},
        {(t & ESP_NONLIVING) != 0, "You can sense the presence of non-living things."},
        {(t & ESP_UNIQUE) != 0, "You can sense the presence of unique beings."},
    });
}

// Covers the anti-magic field, auras, susceptibilities, resistances and sustained stats. Elements
// that also have a temporary form of resistance get their own table and loop; the others need only
// plain conditions.
void write_protections(FILE *f, const player_type *p)
{
    // The field's strength picks one line. A field of 60 fails 74 and 64 and prints the strong
    // one; 40 fails the first four and is not 29 or less, so it falls to the last line, which
    // catches 30 to 49. A field of 0 prints nothing.
    int field = p->antimagic;
    if (field)
        write_first(f, {{field > 74, "You are surrounded by a complete anti-magic field."},
                        {field > 64, "You are surrounded by a mighty anti-magic field."},
                        {field > 54, "You are surrounded by a strong anti-magic field."},
                        {field > 49, "You are surrounded by an anti-magic field."},
                        {field <= 29, "You are surrounded by a feeble anti-magic field."},
                        {true, "You are surrounded by a weaker anti-magic field."}});
    // The shell is a separate state from the field above, so a player with both gets both lines.
    write_lines(f, {
        {p->anti_magic != 0, "You are surrounded by an anti-magic shell."},
        {p->hold_life != 0, "You have a firm hold on your life force."},
        {p->lite != 0, "You are carrying a permanent light."},
        {p->auto_id != 0, "You can sense magic."},
        {p->reflect != 0, "You reflect arrows and bolts."},
        {p->no_cut != 0, "You cannot be cut."},
        {p->reduce_insanity > 0, "Your mind is somewhat resistant against insanity."},
        {p->sensible_fire != 0, "You are susceptible to fire."},
        {p->sensible_cold != 0, "You are susceptible to cold."},
        {p->sensible_acid != 0, "You are susceptible to acid."},
        {p->sensible_elec != 0, "You are susceptible to electricity."},
        {p->sensible_pois != 0, "You are susceptible to poison."},
        {p->sensible_lite != 0, "You are susceptible to light."},
        {p->sensible_good != 0, "You are susceptible to evil-vanquishing effects."},
        {p->sensible_life != 0, "You are susceptible to undead-vanquishing effects."},
        {p->sh_fire != 0, "You are surrounded with a fiery aura."},
        {p->sh_elec != 0, "You are surrounded with electricity."},
        {p->sh_cold != 0, "You are surrounded with a freezing aura."},
        {p->anti_tele != 0, "The space-time continuum cannot be disrupted near you."},
        {p->no_tele != 0, "You cannot teleport."},
        {p->res_tele != 0, "You resist incoming teleportation effects."},
    });
    // Immunity, else resistance with its temporary twin, else either alone.
    struct element {
        // The three are used only as zero or non-zero; how large the resistance is or how long the
        // temporary one lasts makes no difference here.
        int immune, resist, oppose;
        const char *name;
    };
    const element elements[] = {
        {p->immune_acid, p->resist_acid, p->oppose_acid, "acid"},
        {p->immune_elec, p->resist_elec, p->oppose_elec, "lightning"},
        {p->immune_fire, p->resist_fire, p->oppose_fire, "fire"},
        {p->immune_cold, p->resist_cold, p->oppose_cold, "cold"},
        {p->immune_poison, p->resist_pois, p->oppose_pois, "poison"},
    };
    for (const element &e : elements) {
        // Immunity ends the choice. Without it, resist 1 and oppose 20 print the exceptional line,
        // while resist 1 and oppose 0, or the reverse, print the plain one.
        if (e.immune)
            std::fprintf(f, "You are completely immune to %s.\n", e.name);
        else if (e.resist && e.oppose)
            std::fprintf(f, "You resist %s exceptionally well.\n", e.name);
        else if (e.resist || e.oppose)
            std::fprintf(f, "You are resistant to %s.\n", e.name);
    }
    write_lines(f, {
        {p->resist_lite != 0, "You are resistant to bright light."},
        {p->resist_dark != 0, "You are resistant to darkness."},
        {p->resist_conf != 0, "You are resistant to confusion."},
        {p->resist_sound != 0, "You are resistant to sonic attacks."},
        {p->resist_disen != 0, "You are resistant to disenchantment."},
        {p->resist_chaos != 0, "You are resistant to chaos."},
        {p->resist_shard != 0, "You are resistant to blasts of shards."},
        {p->resist_nexus != 0, "You are resistant to nexus attacks."},
    });
    // Immunity is tested first so that a player with both does not get two lines on nether.
    write_first(f, {{p->immune_neth != 0, "You are immune to nether forces."},
                    {p->resist_neth != 0, "You are resistant to nether forces."}});
    write_lines(f, {
        {p->resist_fear != 0, "You are completely fearless."},
        {p->resist_blind != 0, "Your eyes are resistant to blindness."},
        {p->sustain_str != 0, "Your strength is sustained."},
        {p->sustain_int != 0, "Your intelligence is sustained."},
        {p->sustain_wis != 0, "Your wisdom is sustained."},
        {p->sustain_con != 0, "Your constitution is sustained."},
        {p->sustain_dex != 0, "Your dexterity is sustained."},
        {p->sustain_chr != 0, "Your charisma is sustained."},
        {p->black_breath != 0, "You suffer from Black Breath."},
    });
}

// Needs the flags from combine_worn for the item lines, but takes luck and the weapon slot from
// the player.
void write_equipment(FILE *f, const player_type *p, const worn_flags &w)
{
    // The flags show only that an item touches the ability, so the lines do not say whether it is
    // raised or lowered, or by how much.
    write_lines(f, {
        {(w.f1 & TR1_STR) != 0, "Your strength is affected by your equipment."},
        {(w.f1 & TR1_INT) != 0, "Your intelligence is affected by your equipment."},
        {(w.f1 & TR1_WIS) != 0, "Your wisdom is affected by your equipment."},
        {(w.f1 & TR1_DEX) != 0, "Your dexterity is affected by your equipment."},
        {(w.f1 & TR1_CON) != 0, "Your constitution is affected by your equipment."},
        {(w.f1 & TR1_CHR) != 0, "Your charisma is affected by your equipment."},
        {(w.f1 & TR1_STEALTH) != 0, "Your stealth is affected by your equipment."},
        {(w.f1 & TR1_SEARCH) != 0, "Your searching ability is affected by your equipment."},
        {(w.f5 & TR5_DISARM) != 0, "Your disarming ability is affected by your equipment."},
        {(w.f1 & TR1_INFRA) != 0, "Your infravision is affected by your equipment."},
        {(w.f1 & TR1_TUNNEL) != 0, "Your digging ability is affected by your equipment."},
        {(w.f1 & TR1_SPEED) != 0, "Your speed is affected by your equipment."},
        {(w.f1 & TR1_BLOWS) != 0, "Your attack speed is affected by your equipment."},
        {(w.f5 & TR5_CRIT) != 0,
         "Your ability to score critical hits is affected by your equipment."},
    });
    int32_t luck = p->luck_cur;
    // Falling limits again: 40 exactly is the top grade, 35 prints the second line and 15 the
    // fourth. Luck of 0 or below prints nothing.
    write_first(f, {{luck == 40, "You are ultimatively lucky!"},
                    {luck > 29, "You are lucky very frequently!"},
                    {luck > 19, "You are lucky often."},
                    {luck > 9, "You are lucky here and there."},
                    {luck > 0, "You are lucky sometimes."}});
    // Without a wielded weapon the sentences below would have no subject, whatever flags other
    // items set.
    if (!p->inventory[INVEN_WIELD].k_idx)
        return;
    // Several of these may hold for one weapon, so slays and brands are listed side by side
    // instead of picking the strongest.
    write_lines(f, {
        {(w.f3 & TR3_BLESSED) != 0, "Your weapon has been blessed by the gods."},
        {(w.f5 & TR5_CHAOTIC) != 0, "Your weapon is branded with the Sign of Chaos."},
        {(w.f5 & TR5_IMPACT) != 0, "The impact of your weapon can cause earthquakes."},
        {(w.f5 & TR5_VORPAL) != 0, "Your weapon is very sharp."},
        {(w.f1 & TR1_VAMPIRIC) != 0, "Your weapon drains life from your foes."},
        {(w.f1 & TR1_BRAND_ACID) != 0, "Your weapon melts your foes."},
        {(w.f1 & TR1_BRAND_ELEC) != 0, "Your weapon shocks your foes."},
        {(w.f1 & TR1_BRAND_FIRE) != 0, "Your weapon burns your foes."},
        {(w.f1 & TR1_BRAND_COLD) != 0, "Your weapon freezes your foes."},
        {(w.f1 & TR1_BRAND_POIS) != 0, "Your weapon poisons your foes."},
        {(w.f1 & TR1_SLAY_ANIMAL) != 0, "Your weapon strikes at animals with extra force."},
        {(w.f1 & TR1_SLAY_EVIL) != 0, "Your weapon strikes at evil with extra force."},
        {(w.f1 & TR1_SLAY_UNDEAD) != 0, "Your weapon strikes at undead with holy wrath."},
        {(w.f1 & TR1_SLAY_DEMON) != 0, "Your weapon strikes at demons with holy wrath."},
        {(w.f1 & TR1_SLAY_ORC) != 0, "Your weapon is especially deadly against orcs."},
        {(w.f1 & TR1_SLAY_TROLL) != 0, "Your weapon is especially deadly against trolls."},
        {(w.f1 & TR1_SLAY_GIANT) != 0, "Your weapon is especially deadly against giants."},
        {(w.f1 & TR1_SLAY_DRAGON) != 0, "Your weapon is especially deadly against dragons."},
        {(w.f1 & TR1_KILL_DRAGON) != 0, "Your weapon is a great bane of dragons."},
        {(w.f1 & TR1_KILL_DEMON) != 0, "Your weapon is a great bane of demons."},
        {(w.f1 & TR1_KILL_UNDEAD) != 0, "Your weapon is a great bane of undead."},
    });
}

}  // namespace

void self_knowledge(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // Without a file there is nowhere to write, so the call ends and the player's display is left
    // alone.
    FILE *f = open_info_file(p);
    if (!f)
        return;
    // Gathered once and before any section, because both the life saving line and the equipment
    // section read it.
    worn_flags w = combine_worn(p);
    if (w.life_saving)
        std::fprintf(f, "Your life will be saved from perilous scene once.\n");
    write_condition(f, p);
    write_telepathy(f, p);
    write_protections(f, p);
    write_equipment(f, p, w);
    // Output is buffered, so a full disk may show up only when it is flushed. The flush must
    // therefore come before the result is judged, and ferror adds any error from the earlier
    // prints.
    bool written = std::fflush(f) == 0 && !std::ferror(f);
    // Closed on success and failure alike, and before the file is handed over by name.
    std::fclose(f);
    // After a failed write the player gets no report instead of a cut-off one.
    if (written)
        set_info_file(Ind, p->infofile);
}
