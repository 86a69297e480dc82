/*
 * Writes one object into the binary save chain and reads it back, field by field. The record
 * carries no tags or lengths, so position alone says which field comes next: write_save_object and
 * read_save_object must keep the same order and the same widths. Both work on the shared
 * save_writer and save_reader, which must have been started beforehand. Reading returns no result;
 * the caller learns of a short file from save_reader.at_end.
 */
#include "data/player_save.h"

#include "core/intern.h"
#include "data/save_chain.h"
#include "object/object.h"

#include <cstring>

uint16_t file_revivals = 0;
uint16_t file_save_count = 0;
volatile uint16_t panic_save_in_progress = 0;

// The writer comes with its own module; until then nothing is ever saved, and
// saying so lets every caller keep the character in memory.
bool save_player(int Ind)
{
    (void)Ind;
    return false;
}

// The object record in its current layout, field for field; the kind checks
// and the older layouts come with the player file's own reader.
void write_save_object(const object_type *o)
{
    write_save_s32(o->owner);
    write_save_s16(o->level);
    write_save_u32(o->owner_mode);
    write_save_s16(o->k_idx);
    write_save_byte(o->iy);
    write_save_byte(o->ix);
    write_save_s16(o->wpos.wx);
    write_save_s16(o->wpos.wy);
    write_save_s16(o->wpos.wz);
    write_save_byte(o->tval);
    write_save_byte(o->sval);
    write_save_byte(o->tval2);
    write_save_byte(o->sval2);
    write_save_s32(o->bpval);
    write_save_s32(o->pval);
    write_save_s32(o->reserved1);
    write_save_s32(o->reserved2);
    write_save_s32(o->reserved3);
    write_save_s32(o->reserved4);
    write_save_byte(o->discount);
    write_save_byte(o->number);
    write_save_s16(o->weight);
    write_save_byte(o->name1);
    write_save_byte(o->name2);
    write_save_u32(o->name3);
    write_save_s32(o->timeout);
    write_save_s16(o->to_h);
    write_save_s16(o->to_d);
    write_save_s16(o->to_a);
    write_save_s16(o->ac);
    write_save_byte(o->dd);
    write_save_byte(o->ds);
    write_save_byte(o->ident);
    write_save_byte(o->name2b);
    // Fourteen filler bytes hold a fixed gap before xtra1. They pass through the chain too: a zero
    // XORed with the last stored byte stores that byte again and adds it to stored_sum.
    for (int i = 0; i < 14; i++)
        write_save_byte(0);
    write_save_byte(o->xtra1);
    write_save_byte(o->xtra2);
    // Memory holds an index but the file holds the text; index 0 is saved as an empty string, a
    // single zero byte.
    const char *note = o->note ? interned_string(o->note) : nullptr;
    write_save_string(note ? note : "");
    write_save_u16(o->next_object);
    write_save_u16(o->held_by_monster);
}

void read_save_object(object_type *o)
{
    // Leaves note at 0, no note, unless a text is interned below.
    std::memset(o, 0, sizeof *o);
    uint8_t skip;
    read_save_s32(&o->owner);
    read_save_s16(&o->level);
    read_save_u32(&o->owner_mode);
    read_save_s16(&o->k_idx);
    read_save_byte(&o->iy);
    read_save_byte(&o->ix);
    read_save_s16(&o->wpos.wx);
    read_save_s16(&o->wpos.wy);
    read_save_s16(&o->wpos.wz);
    read_save_byte(&o->tval);
    read_save_byte(&o->sval);
    read_save_byte(&o->tval2);
    read_save_byte(&o->sval2);
    read_save_s32(&o->bpval);
    read_save_s32(&o->pval);
    read_save_s32(&o->reserved1);
    read_save_s32(&o->reserved2);
    read_save_s32(&o->reserved3);
    read_save_s32(&o->reserved4);
    read_save_byte(&o->discount);
    read_save_byte(&o->number);
    read_save_s16(&o->weight);
    read_save_byte(&o->name1);
    read_save_byte(&o->name2);
    read_save_u32(&o->name3);
    read_save_s32(&o->timeout);
    read_save_s16(&o->to_h);
    read_save_s16(&o->to_d);
    read_save_s16(&o->to_a);
    read_save_s16(&o->ac);
    read_save_byte(&o->dd);
    read_save_byte(&o->ds);
    read_save_byte(&o->ident);
    read_save_byte(&o->name2b);
    for (int i = 0; i < 14; i++)
        read_save_byte(&skip);
    read_save_byte(&o->xtra1);
    read_save_byte(&o->xtra2);
    // At most 127 characters are kept, but a longer text is consumed up to its terminator, so
    // next_object still starts at the right byte.
    char note[128];
    read_save_string(note, sizeof note);
    // Bytes decoded past the end of the file must not be interned as a note.
    if (note[0] && !save_reader.at_end) {
        int16_t idx = intern_string(note);
        o->note = idx > 0 ? (uint16_t)idx : 0;
    }
    read_save_u16(&o->next_object);
    read_save_u16(&o->held_by_monster);
}
