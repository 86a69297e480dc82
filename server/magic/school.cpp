/*
 * Keeps the tables of schools and spells and decides whether a cast from a book may reach the
 * scripts. A request passes range checks, then the book's usability, type and contents, then the
 * caster's anti-magic; the first failure ends it. The range check on spells relies on max_spells,
 * so the spell table must be allocated before casts can succeed.
 */
#include "magic/school.h"

#include "core/log.h"
#include "core/message.h"
#include "core/player_texts.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/player.h"
#include "script/script_calls.h"

#include <cstdlib>

school_type *schools = nullptr;
int16_t max_schools = 0;
spell_type *spells = nullptr;
int16_t max_spells = 0;

// Shared by both tables. Names are released with free, so they must come from malloc or its kin; a
// name never set is null, which free accepts.
template <class T>
static void realloc_records(T *&records, int16_t &count, int16_t wanted)
{
    for (int i = 0; records && i < count; i++)
        std::free(records[i].name);
    delete[] records;
    records = nullptr;
    // Reset before the early return, so the count never outlives the array it describes.
    count = 0;
    if (wanted < 1)
        return;
    // The parentheses zero each record, names included.
    records = new T[wanted]();
    count = wanted;
}

void alloc_schools(int16_t count)
{
    realloc_records(schools, max_schools, count);
}

void alloc_spells(int16_t count)
{
    realloc_records(spells, max_spells, count);
}

// The values of the request, as the client or the caller sent them.
static bool cast_request_valid(const player_type *p, int book, int spell, int dir, int item)
{
    // The range test comes first, as the slot is then used as an index.
    if (book < 0 || book >= INVEN_PACK || !p->inventory[book].k_idx)
        return false;
    if (spell < -1 || spell >= max_spells)
        return false;
    if (item != -1 && (item < 0 || item >= INVEN_TOTAL || !p->inventory[item].k_idx))
        return false;
    return dir >= -1 && dir <= 9;
}

// Tells the player and logs the same reason, for requests whose numbers are in range but do not
// fit the book.
static void refuse_hack(int Ind, const player_type *p, const char *what)
{
    msg_print_formatted(Ind, "Ahah dont try to hack your client please :) :: %s", what);
    server_log("$INTRUSION$ Spell book refused (%s)! Cast by %s.\n", what, p->name);
}

void cast_spell_from_book(int Ind, int book, int spell, int dir, int item, int aux)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    if (!cast_request_valid(p, book, spell, dir, item)) {
        server_log("$INTRUSION$ Bad book %d, spell %d, item %d or direction %d! Cast by %s.\n", book,
                   spell, item, dir, p->name);
        return;
    }
    object_type *o = &p->inventory[book];
    if (!can_use_verbose(Ind, o))
        return;
    if (o->tval != TV_BOOK) {
        refuse_hack(Ind, p, "tval");
        return;
    }
    // Such a book carries its one spell in pval; other books are looked up by the scripts through
    // their sval.
    if (o->sval == SV_BOOK_ONE_SPELL) {
        if (o->pval != spell) {
            refuse_hack(Ind, p, "sval 255");
            return;
        }
    } else if (!script_spell_in_book(Ind, o->sval, spell)) {
        refuse_hack(Ind, p, "sval != 255");
        return;
    }
    if (p->anti_magic) {
        msg_print(Ind, "Your anti-magic shell disrupts any magic attempts.");
        return;
    }
    if (p->antimagic) {
        msg_print(Ind, "Your anti-magic field disrupts any magic attempts.");
        return;
    }
    // Only a cast that passed the checks ends the away state.
    if (p->afk)
        toggle_afk(Ind, "");
    if (spell == -1)
        return;
    script_cast_school_spell(Ind, spell, dir, book, item, aux);
}
