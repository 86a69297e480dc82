// Stacking and the pack: which objects may share a stack, merging, carrying
// into the sorted pack, counts and removal, and what the client is sent of
// the pack and the equipment. Every slot a caller passes is range-checked.
#pragma once

#include "object/object.h"

#include <cstdint>

constexpr int MAX_STACK_SIZE = 99;
// The pack window bits: inventory, equipment and 0x08.
constexpr uint32_t PW_PACK_WINDOWS = 0x0B;
// Tolerance bit of the wield command: ammunition of different to-hit and
// to-dam bonuses may join the quiver.
constexpr int STACK_TOLERATE_BONUS = 0x01;

bool can_stack_objects(int Ind, object_type *a, object_type *b, int tolerance);
void merge_object_stacks(int Ind, object_type *a, const object_type *b);
// The pack slot the object went to, -1 when the pack is full.
int carry_into_pack(int Ind, object_type *o_ptr);
bool can_carry_object(int Ind, object_type *o_ptr);
void combine_pack(int Ind);
void reorder_pack(int Ind);

void change_inventory_count(int Ind, int slot, int delta);
bool remove_empty_inventory_item(int Ind, int slot);
void report_inventory_item(int Ind, int slot);
void report_charges(int Ind, int slot);
void change_floor_count(int o_idx, int delta);
void remove_empty_floor_item(int o_idx);
void report_floor_item(int Ind, int o_idx);
void report_floor_charges(int Ind, int o_idx);
// Takes amount objects from the pack slot (item from 0) or from the floor
// object -item, reports what is left and removes the emptied entry.
void take_from_item(int Ind, int item, int amount);

// Charges that leave with `amount` wands of the stack; -1 when the stack
// holds fewer.
int split_wand_charges(object_type *o_ptr, int amount);
void auto_inscribe_object(int Ind, object_type *o_ptr, bool force);

bool can_use(int Ind, object_type *o_ptr);
bool can_use_verbose(int Ind, object_type *o_ptr);

void send_all_inventory(int Ind);
void send_all_equipment(int Ind);

const char *describe_slot_use(int Ind, int slot);
// The equipment slot the object is worn in, -1 when it cannot be worn.
int get_wield_slot(int Ind, const object_type *o_ptr);
