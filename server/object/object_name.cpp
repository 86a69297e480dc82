/*
 * Builds the line of text a player reads for an object, and picks item colours and slot letters.
 * describe_object calls build_name, which chooses a template by tval, puts count or article and
 * egos around it, and then adds artifact name, owner, level and bracketed details as the detail
 * level allows. What is shown depends on whether the viewer is aware of the kind and knows the
 * object; viewer 0 sees everything. Names live in shared text blocks reached by offset, and the
 * small lookup helpers check index and offset so that bad data yields an empty name.
 * describe_object_known works by granting that knowledge for the length of one call.
 */
#include "object/object_name.h"

#include "core/calendar.h"
#include "core/intern.h"
#include "core/log.h"
#include "data/info_terrain.h"
#include "magic/school.h"
#include "monster/monster_race.h"
#include "object/artifact.h"
#include "object/ego.h"
#include "object/ego_powers.h"
#include "object/flavour.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/object_kind.h"
#include "object/random_artifact.h"
#include "object/tval.h"
#include "player/id_table.h"
#include "player/player.h"
#include "script/script_calls.h"

#include <cstdio>
#include <cstring>
#include <string>

// Index 0 counts as no kind, just like an index outside the table or a table that is not loaded.
static const object_kind_type *kind_of(const object_type *o)
{
    if (!k_info || o->k_idx < 1 || o->k_idx >= MAX_K_IDX)
        return nullptr;
    return &k_info[o->k_idx];
}

static const object_kind_type *kind_of_index(int k_idx)
{
    if (!k_info || k_idx < 1 || k_idx >= MAX_K_IDX)
        return nullptr;
    return &k_info[k_idx];
}

// Gives an empty string instead of null, so callers can append or copy the result without a test.
static const char *kind_name(const object_kind_type *k)
{
    return (k && k_name && k->name_offset < INFO_NAME_BLOCK_SIZE) ? k_name + k->name_offset : "";
}

static const char *ego_name(int e)
{
    if (!e_info || !e_name || e < 1 || e >= MAX_E_IDX ||
        e_info[e].name_offset >= INFO_NAME_BLOCK_SIZE)
        return "";
    return e_name + e_info[e].name_offset;
}

// True when the ego's name stands before the noun. An empty slot (0) gives false, so code looking
// for an ego that goes behind the noun must also test that the slot is filled.
static bool ego_is_prefix(int e)
{
    return e_info && e >= 1 && e < MAX_E_IDX && e_info[e].before;
}

// A race index held in an object field; a value beyond the table names
// nothing.
static const monster_race_type *race_of(int32_t r)
{
    if (!r_info || r < 1 || r >= MAX_R_IDX)
        return nullptr;
    return &r_info[r];
}

static const char *race_name(const monster_race_type *r)
{
    return (r && r_name && r->name < INFO_NAME_BLOCK_SIZE) ? r_name + r->name : "";
}

// Flags are layered: the kind's first, then the artifact's, then the egos'. An object without a
// valid kind leaves all six at 0.
void get_object_flags(const object_type *o_ptr, uint32_t *f1, uint32_t *f2, uint32_t *f3,
                      uint32_t *f4, uint32_t *f5, uint32_t *esp)
{
    *f1 = *f2 = *f3 = *f4 = *f5 = *esp = 0;
    const object_kind_type *k = kind_of(o_ptr);
    if (!k)
        return;
    *f1 = k->flags1, *f2 = k->flags2, *f3 = k->flags3, *f4 = k->flags4, *f5 = k->flags5;
    *esp = k->esp;
    object_type *o = const_cast<object_type *>(o_ptr);
    if (o->name1 >= 1 && o->name1 <= 254 && a_info) {
        const artifact_type *a = &a_info[o->name1];
        *f1 |= a->flags1, *f2 |= a->flags2, *f3 |= a->flags3, *f4 |= a->flags4;
        *f5 |= a->flags5, *esp |= a->esp;
    } else if (o->name1 == ART_RANDART) {
        artifact_type rec;
        // A random artifact's flags replace those of the kind, where the ones of a listed artifact
        // are added to them. If the build fails, the kind's flags stay.
        if (build_random_artifact(o, &rec)) {
            const artifact_type *a = &rec;
            *f1 = a->flags1, *f2 = a->flags2, *f3 = a->flags3, *f4 = a->flags4;
            *f5 = a->flags5, *esp = a->esp;
        }
    }
    // Egos are added last with |=, so they can extend the flags gathered so far but not remove
    // one.
    if (o->name2) {
        artifact_type ego_rec;
        build_ego_powers(o, &ego_rec);
        const artifact_type *e = &ego_rec;
        *f1 |= e->flags1, *f2 |= e->flags2, *f3 |= e->flags3, *f4 |= e->flags4;
        *f5 |= e->flags5, *esp |= e->esp;
    }
}

// Caps large values to keep the name short: 150000 reads as 99999. Negative values pass unchanged.
static std::string number(long v)
{
    if (v > 99999)
        v = 99999;
    return std::to_string(v);
}

// The sign is always written, so 5 gives "+5" and 0 gives "+0".
static std::string signed_number(long v)
{
    char b[24];
    std::snprintf(b, sizeof b, "%+ld", v);
    return b;
}

// Copies a template: "& " is skipped at the start, "~" is the plural ending
// and "#" the insert text.
static void copy_template(std::string &out, const char *tmpl, const char *insert, int count)
{
    // With insert "Clear" and count 3, "& # Potion~" becomes "Clear Potions". The article mark is
    // only dropped here; build_name has already written the real article or number.
    const char *s = tmpl;
    if (s[0] == '&' && s[1])
        s += 2;
    else if (s[0] == '&')
        s += 1;
    for (; *s; s++) {
        if (*s == '~') {
            if (count != 1) {
                // The ending follows the last letter written so far: "Torch~" gives "Torches" but
                // "Wand~" gives "Wands". A count of 0 takes the plural too, to fit "no more".
                char prev = out.empty() ? '\0' : out.back();
                out += (prev == 'h' || prev == 's') ? "es" : "s";
            }
        } else if (*s == '#') {
            // The insert is copied as it stands; a "~" or "#" inside it is not expanded.
            out += insert;
        } else {
            out += *s;
        }
    }
}

// Appends to out, so the caller passes an empty string or clears it before a second run. Ind 0
// means no viewer: kind and object then count as fully known.
static void build_name(int Ind, std::string &out, const object_type *o, int pref, int mode)
{
    player_type *p = (Ind >= 1 && Ind < MAX_PLAYERS) ? Players_real[Ind] : nullptr;
    const object_kind_type *k = kind_of(o);
    bool shrt = mode & ODESC_SHORT;
    // The low three bits of mode are the detail level, and values above 3 act as 3. The ODESC bits
    // are tested separately.
    int detail = mode & 7;
    if (detail > 3)
        detail = 3;

    uint32_t f1, f2, f3, f4, f5, esp;
    get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
    bool no_egos = false;
    // This one soft armour shows neither its pval nor its egos; get_object_colour treats the same
    // sval specially, keeping a colour in xtra1.
    if (o->tval == TV_SOFT_ARMOR && o->sval == 18) {
        mode |= ODESC_NO_PVAL;
        no_egos = true;
    }

    bool aware = !Ind || object_aware_to(Ind, o);
    bool known = !Ind || object_known_to(Ind, o);
    bool hide = p && p->hide_aware_flavours;
    bool known_art = known && o->name1;
    int count = o->number;

    // The kind's own name is the template unless a case below replaces it.
    const char *kname = kind_name(k);
    std::string tmpl = kname;
    std::string insert;
    // When set, " of " and the kind's name follow the template; this is how the true kind of a
    // flavoured object is told.
    bool append = false;
    bool show_weapon = false, show_armour = false;

    // The flavoured classes: with no flavour to show (an aware kind under the
    // option, or a kind whose sval has none) the bare class word stands.
    auto flavoured = [&](const char *with, const char *without) {
        // For a "Clear" potion of Speed, an unaware viewer reads "Clear Potion", an aware one
        // "Clear Potion of Speed", and an aware one who hides flavours "Potion of Speed".
        insert = flavour_name(o->tval, o->sval);
        tmpl = (aware && hide) || insert.empty() ? without : with;
        append = aware;
    };

    switch (o->tval) {
    case 1: case 2: case 3: case 5: case 7: case 11: case 12: case 14: case 39: case 51: case 52:
    case 77: case 127:
        break;
    case TV_BOOK:
        // A folio of one spell is named for the school spell it holds.
        if (o->sval == SV_BOOK_ONE_SPELL && spells && o->pval >= 0 && o->pval < max_spells &&
            spells[o->pval].name)
            insert = spells[o->pval].name;
        break;
    case 6: case 15: case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 23:
    case 24:
        show_weapon = true;
        break;
    case 8:
        // The kind's name moves into the insert, so the article and plural belong to "Parchment".
        tmpl = "& Parchment~ - #";
        insert = kname;
        break;
    case 30: case 31: case 32: case 33: case 34: case 35: case 36: case 37: case 38:
        show_armour = true;
        break;
    case 40:
        if (!known_art && !(o->sval == 39 && aware)) {
            flavoured("& # Amulet~", "& Amulet~");
            // Overrides what flavoured() has just set: an amulet that is an artifact does not get
            // its kind's name added.
            append = aware && !o->name1;
        }
        break;
    case 45:
        if (!known_art) {
            flavoured("& # Ring~", "& Ring~");
            // Must come after flavoured(), whose flavour and template it replaces. The viewer is
            // unaware here, so no kind name follows.
            if (o->sval == 37 && !aware) {
                insert = "Plain Gold";
                tmpl = "& # Ring~";
            }
        } else if (o->sval == 5) {
            tmpl = "The Ring of Power";
        }
        break;
    case 46:
        tmpl = "& # Trap Set~";
        insert = kname;
        break;
    case 55:
        flavoured("& # Staff~", "& Staff~");
        break;
    case 65:
        flavoured("& # Wand~", "& Wand~");
        break;
    case 66:
        flavoured("& # Rod~", "& Rod~");
        break;
    case 67: {
        // The ego goes into the insert between blanks, before the name of the rod kind. That is
        // why egos_shown below leaves this tval out; otherwise the ego would appear twice.
        insert = " ";
        if (known && o->name2) {
            insert += ego_name(o->name2);
            insert += " ";
        }
        // The rod kind comes from pval; one that names no kind adds nothing.
        if (o->pval >= 0 && o->pval <= 255)
            insert += kind_name(kind_of_index(find_kind_index(66, o->pval)));
        break;
    }
    case 70:
        if (!known_art) {
            // Written out instead of using flavoured(), because an aware viewer gets the flavour
            // in quotes and an unaware one gets it after "titled".
            insert = flavour_name(70, o->sval);
            if (aware && (hide || insert.empty()))
                tmpl = "& Scroll~";
            else if (aware)
                tmpl = "& Scroll~ \"#\"";
            else
                tmpl = "& Scroll~ titled \"#\"";
            append = aware;
        }
        break;
    case 71: case 72:
        if (!(o->name1 && aware))
            flavoured("& # Potion~", "& Potion~");
        break;
    case 80:
        // Svals 20 to 49 are not flavoured and keep the kind's name as template.
        if (o->sval < 20 || o->sval > 49) {
            flavoured("& # Mushroom~", "& Mushroom~");
        }
        break;
    case 100:
        // Returns at once with the raw kind name: no count, owner, level or details are added.
        out = kname;
        return;
    case 104:
        tmpl = "& Basic Rune~#";
        // Set without asking aware, so the kind's name is always told. The insert is empty, so the
        // "#" in the template vanishes.
        append = true;
        break;
    case 105:
        tmpl = "& Modifiying Rune~#";
        append = true;
        break;
    default:
        // tval 0 is an ordinary empty object and stays out of the log; any other tval reaching
        // this point is reported.
        if (o->tval)
            server_log("NOTHING_NOTICED: tval %d, sval %d\n", o->tval, o->sval);
        out = "(nothing)";
        return;
    }

    const char *prefix_ego = nullptr;
    bool egos_shown = known && (o->name2 || o->name2b) && o->tval != TV_ROD_MAIN && !no_egos;
    // Only the first ego that stands before the noun is kept here, since it alone decides between
    // "a" and "an".
    if (egos_shown) {
        if (ego_is_prefix(o->name2))
            prefix_ego = ego_name(o->name2);
        else if (ego_is_prefix(o->name2b))
            prefix_ego = ego_name(o->name2b);
    }

    if (pref) {
        if (count == 0) {
            out += "no more ";
        } else if (count > 1) {
            // The short form drops the article but keeps a count above 1.
            out += std::to_string(count) + " ";
        } else if (!shrt) {
            if (known_art) {
                out += "The ";
            } else if (tmpl[0] == '&') {
                // In "& # Ring~" the character at 2 is "#", so the insert's first letter decides.
                // A "#" is no vowel itself, so an insert starting with a consonant falls through
                // to "a ". With a leading ego, its first letter decides, unless the insert already
                // gave "an ".
                char first = tmpl.size() > 2 ? tmpl[2] : '\0';
                if (first == '#' && !insert.empty() && is_vowel(insert[0]))
                    out += "an ";
                else if (!prefix_ego)
                    out += is_vowel(first) ? "an " : "a ";
                else
                    out += is_vowel(prefix_ego[0]) ? "an " : "a ";
            }
        }
    }

    if (egos_shown) {
        if (ego_is_prefix(o->name2))
            out += std::string(ego_name(o->name2)) + " ";
        if (ego_is_prefix(o->name2b))
            out += std::string(ego_name(o->name2b)) + " ";
    }

    copy_template(out, tmpl.c_str(), insert.c_str(), count);

    if (append) {
        out += shrt ? " " : " of ";
        // The kind's name is a template too, so its own "~" follows the same count.
        copy_template(out, kname, "", count);
    }

    if (known) {
        // At most one ego is written behind the noun; the second slot gets its turn only when the
        // first holds none of that sort.
        if (egos_shown) {
            if (o->name2 && !ego_is_prefix(o->name2))
                out += std::string(" ") + ego_name(o->name2);
            else if (o->name2b && !ego_is_prefix(o->name2b))
                out += std::string(" ") + ego_name(o->name2b);
        }
        if (o->name1 == ART_RANDART) {
            out += " ";
            if (o->tval == TV_RING && o->sval == 5) {
                // On this ring bpval holds a race index instead of a bonus, and only a race with
                // the RF7_NAZGUL flag is named.
                const monster_race_type *r = race_of(o->bpval);
                out += "of ";
                out += (r && (r->flags7 & RF7_NAZGUL)) ? race_name(r) : "bug";
            } else {
                char art[OBJECT_NAME_LEN];
                name_random_artifact(o, art, sizeof art);
                out += art;
            }
        } else if (o->name1 && a_info && a_name &&
                   a_info[o->name1].name_offset < INFO_NAME_BLOCK_SIZE) {
            out += " ";
            out += a_name + a_info[o->name1].name_offset;
        }
        // An inscription is split at its first "#". With "keep# of Ash" the part " of Ash" joins
        // the name here, without an added blank, and "keep" is left for the note at detail 3.
        if (o->note) {
            const char *note = interned_string(o->note);
            const char *hash = note ? std::strchr(note, '#') : nullptr;
            if (hash)
                out += hash + 1;
        }
    }

    // Owner and level are written at every detail level, as in "{+,12}" for the viewer's own
    // object of level 12. An object without an owner shows the level alone.
    out += " {";
    if (o->owner) {
        // An id without a name gives "-". The viewer is recognised by comparing names, so with no
        // viewer "+" cannot appear.
        const char *owner = player_id_name(o->owner);
        if (!owner)
            out += "-";
        else if (p && !std::strcmp(owner, p->name))
            out += "+";
        else if (mode & ODESC_HIDE_OWNER)
            out += "*";
        else
            out += owner;
        out += ",";
    }
    if (known)
        out += o->level < 0 ? std::string("99999") : std::to_string(o->level);
    else
        out += "?";
    out += "}";

    const char *open = shrt ? "(" : " (";
    const char *open_sq = shrt ? "[" : " [";

    if (detail >= 1) {
        if (o->tval == TV_CHEST && known) {
            // A chest's pval tells its state: 0 is empty, below 0 disarmed, above 0 the index of
            // its trap. The trap is named only if this viewer has identified it, or if there is no
            // viewer.
            if (o->pval == 0) {
                out += shrt ? "(empty)" : " (empty)";
            } else if (o->pval < 0) {
                out += shrt ? "(disarmed)" : " (disarmed)";
            } else {
                out += open;
                // The trap kind comes from pval; an index beyond the table
                // reads as an unknown trap.
                bool named = o->pval < MAX_T_IDX && tr_info && tr_name &&
                             tr_info[o->pval].name < INFO_NAME_BLOCK_SIZE &&
                             (!p || p->trap_ident[o->pval]);
                out += named ? tr_name + tr_info[o->pval].name : "trapped";
                out += ")";
            }
        }
        // Two non-zero bonuses, or the flag, give the pair "(+5,+3)". A single one without the
        // flag is shown alone, as "(+5)".
        if ((f3 & TR3_SHOW_MODS) || (o->to_h && o->to_d))
            show_weapon = true;
        if (o->ac)
            show_armour = true;
        switch (o->tval) {
        case 16: case 17: case 18:
            // On missiles a non-zero pval marks an exploding one. The case then falls through, as
            // missiles show their dice like melee weapons.
            if (known && o->pval)
                out += shrt ? "(exploding)" : " (exploding)";
            [[fallthrough]];
        case 6: case 15: case 20: case 21: case 22: case 23: case 24:
            out += open + number(o->dd) + "d" + number(o->ds) + ")";
            break;
        case 19:
            // The multiplier is the last digit of sval, plus one for extra might: sval 13 gives
            // x3, or x4 with the flag.
            out += std::string(open) + "x" + number(o->sval % 10 + ((f3 & TR3_XTRA_MIGHT) ? 1 : 0)) + ")";
            break;
        default:
            break;
        }
        // Bonuses need a known object. Unknown armour shows its base value alone.
        if (known) {
            if (show_weapon)
                out += open + signed_number(o->to_h) + "," + signed_number(o->to_d) + ")";
            else if (o->to_h)
                out += open + signed_number(o->to_h) + ")";
            else if (o->to_d)
                out += open + signed_number(o->to_d) + ")";
            if (show_armour)
                out += open_sq + number(o->ac) + "," + signed_number(o->to_a) + "]";
            else if (o->to_a)
                out += open_sq + signed_number(o->to_a) + "]";
        } else if (show_armour) {
            out += open_sq + number(o->ac) + "]";
        }
    }

    if (detail >= 2) {
        if (known && (o->tval == TV_STAFF || o->tval == TV_WAND)) {
            // A one-letter literal before a number is appended on its own:
            // '"(" + number(...)' makes g++ 12 at -O3 warn of an overlap
            // (-Wrestrict) that cannot happen.
            if (shrt)
                (out += "(") += number(o->pval) + ")";
            else
                out += " (" + number(o->pval) + " charge" + (o->pval == 1 ? "" : "s") + ")";
        } else if (known && o->tval == TV_ROD && o->pval) {
            out += shrt ? "(#)" : " (charging)";
        } else if (o->tval == TV_LITE && (f4 & TR4_FUEL_LITE)) {
            if (shrt)
                (out += "(") += number(o->timeout) + "t)";
            else
                out += " (with " + number(o->timeout) + " turns of light)";
        }

        bool pval_flags = (f1 & TR1_PVAL_MASK) || (f5 & (TR5_CRIT | TR5_LUCK | TR5_DISARM)) ||
                          o->tval == TV_GOLEM;
        if (known && !(mode & ODESC_NO_PVAL) && pval_flags) {
            // Left out on the ring whose bpval is a race index.
            if (o->bpval && !(o->tval == TV_RING && o->sval == 5))
                out += open + signed_number(o->bpval) + ")";
            if (o->pval) {
                out += open + signed_number(o->pval);
                // The empty branch leaves the bare number when the flag hides its meaning.
                // Otherwise the first match names it: a pval of 3 with both speed and stealth
                // reads "(+3 to speed)".
                if (f3 & TR3_HIDE_TYPE) {
                } else if (f1 & TR1_SPEED) {
                    out += shrt ? "spd" : " to speed";
                } else if (f1 & TR1_BLOWS) {
                    out += shrt ? "at" : " attack";
                    if (!shrt && o->pval != 1 && o->pval != -1)
                        out += "s";
                } else if (f5 & TR5_CRIT) {
                    out += shrt ? "crt" : "% of critical hits";
                } else if (f1 & TR1_STEALTH) {
                    out += shrt ? "stl" : " to stealth";
                } else if (f1 & TR1_SEARCH) {
                    out += shrt ? "srch" : " to searching";
                } else if (f1 & TR1_INFRA) {
                    out += shrt ? "infr" : " to infravision";
                }
                out += ")";
            }
        }

        // This ring keeps a race index in pval and its remaining energy in timeout, so both are
        // spelled out here and the ring is excluded from the charging mark below.
        bool energy_ring = o->tval == TV_RING && o->sval == SV_RING_POLYMORPH;
        if (known && energy_ring && aware) {
            out += shrt ? "-" : " of ";
            out += race_name(race_of(o->pval));
            (out += "(") += number(o->timeout) + (shrt ? "t)" : " turns of energy)");
        }
        // Fuelled lights are excluded because their timeout is fuel, already shown above.
        if (known && o->timeout && !(o->tval == TV_LITE && (f4 & TR4_FUEL_LITE)) && !energy_ring)
            out += shrt ? "(#)" : " (charging)";
    }

    if (detail >= 3) {
        // One note at most is shown. An inscription comes first and shuts out the rest, even when
        // nothing stands before its "#"; then come cursed, empty, tried and the discount.
        std::string note;
        if (o->note) {
            const char *text = interned_string(o->note);
            if (text) {
                note = text;
                size_t hash = note.find('#');
                if (hash != std::string::npos)
                    note.resize(hash);
            }
        } else if ((o->ident & IDENT_CURSED) && (known || (o->ident & IDENT_SENSED))) {
            note = "cursed";
        } else if (!known && (o->ident & IDENT_EMPTY)) {
            note = "empty";
        } else if (!aware && p && o->k_idx >= 0 && o->k_idx < MAX_K_IDX && p->obj_tried[o->k_idx]) {
            note = "tried";
        } else if (o->discount) {
            note = std::to_string(o->discount) + "% off";
        }
        if (!note.empty()) {
            // The note is cut to what is left of 90 characters: a text of 80 leaves room for 10.
            // The brackets are not counted.
            long room = 90 - (long)out.size();
            if (room < 0)
                room = 0;
            if ((long)note.size() > room)
                note.resize((size_t)room);
            out += shrt ? "{" : " {";
            out += note + "}";
        }
    }
}

// buf must have room for OBJECT_NAME_LEN characters; a longer text is cut to fit.
void describe_object(int Ind, char *buf, const object_type *o_ptr, int pref, int mode)
{
    std::string out;
    build_name(Ind, out, o_ptr, pref, mode);
    if (out.size() > 65) {
        // A text over 65 characters is built again in the short form, unless it was short already.
        // At full detail, a call that hides the owner or the pval also keeps its long text.
        int detail = mode & 7;
        bool rebuild = detail < 3 ? !(mode & ODESC_SHORT)
                                  : !(mode & (ODESC_SHORT | ODESC_HIDE_OWNER | ODESC_NO_PVAL));
        if (rebuild) {
            out.clear();
            build_name(Ind, out, o_ptr, pref, mode | ODESC_SHORT);
        }
    }
    std::snprintf(buf, OBJECT_NAME_LEN, "%s", out.c_str());
}

// Marks the kind as aware and the object as known, describes it, and then puts both back, so the
// object must be writable. With Ind 0 the known mark is not taken back.
void describe_object_known(int Ind, char *buf, object_type *o_ptr, int pref, int mode)
{
    player_type *p = (Ind >= 1 && Ind < MAX_PLAYERS) ? Players_real[Ind] : nullptr;
    bool kind_ok = o_ptr->k_idx >= 0 && o_ptr->k_idx < MAX_K_IDX;
    int8_t was_aware = (p && kind_ok) ? p->obj_aware[o_ptr->k_idx] : 0;
    bool was_known = o_ptr->ident & IDENT_KNOWN;
    if (p && kind_ok)
        p->obj_aware[o_ptr->k_idx] = 1;
    o_ptr->ident |= IDENT_KNOWN;
    describe_object(Ind, buf, o_ptr, pref, mode);
    if (p && kind_ok)
        p->obj_aware[o_ptr->k_idx] = was_aware;
    if (Ind && !was_known)
        o_ptr->ident &= (uint8_t)~IDENT_KNOWN;
}

bool describe_artifact_known(int Ind, char *buf, int a_idx)
{
    // Written first so that buf holds a usable text even when false is returned. a_info must be
    // loaded and a_idx lie inside it, as neither is tested.
    std::snprintf(buf, OBJECT_NAME_LEN, "%s", "Unknown Artifact");
    int k = find_kind_index(a_info[a_idx].tval, a_info[a_idx].sval);
    if (k <= 0)
        return false;
    // A throwaway object of the artifact's kind carries the name through the normal path, so no
    // real object is touched.
    object_type sample;
    prepare_object(&sample, k);
    sample.name1 = (uint8_t)a_idx;
    describe_object_known(Ind, buf, &sample, 0, 0);
    return true;
}

char index_to_label(int slot)
{
    // Slots 0 to 23 give a to x, and from 24 the letters start again: 24 is a, 26 is c.
    return slot < 24 ? (char)('a' + slot) : (char)('a' + (slot - 24));
}

uint8_t get_object_colour(object_type *o_ptr)
{
    // The table covers tvals below 128; anything above gets colour 1.
    uint8_t colour = o_ptr->tval < 128 ? tval_colour_table[o_ptr->tval] : 1;
    if (o_ptr->tval == TV_SOFT_ARMOR && o_ptr->sval == 18) {
        // An unset colour is filled in and stored on first use, so asking for the colour can
        // change the object.
        if (!o_ptr->xtra1)
            o_ptr->xtra1 = colour;
        return o_ptr->xtra1;
    }
    return colour;
}

// For sval 255 the script chooses the colour from pval and only the low byte of its answer is
// kept; other books go by sval range.
uint8_t get_spellbook_colour(int Ind, const object_type *o_ptr)
{
    if (o_ptr->sval == 255)
        return (uint8_t)(script_get_spellbook_name_colour(Ind, o_ptr->pval) & 0xFF);
    if (o_ptr->sval >= 12 && o_ptr->sval <= 15)
        return 5;
    if (o_ptr->sval == 16 || o_ptr->sval == 17)
        return 13;
    return 14;
}
