// The skill definitions of the skill data file: names, descriptions, the
// relations between skills and the skill tree.
#pragma once

#include "data/parse.h"

#include <cstdint>

constexpr int MAX_SKILLS = 128;
// A relation that makes two skills exclude each other.
constexpr int16_t SKILL_EXCLUSIVE = 9999;
constexpr uint32_t SKF1_HIDDEN = 1u << 0;

struct skill_definition_type {
    uint32_t name;         // into s_name
    uint32_t text;         // into s_text: the D lines, one line end between them
    uint32_t action_text;  // into s_text
    int16_t action_mkey;
    int16_t i_param_1;
    // For every other skill, the percentage of its gain it gains when a point
    // is spent on this one; SKILL_EXCLUSIVE sets it to 0 instead.
    int16_t relation[MAX_SKILLS];
    int16_t father;        // parent in the tree; 0 or -1 for none
    int16_t tree_order;    // place among the tree lines of the file, from 1
    uint32_t flags;
    uint8_t i_param_2;
};

extern skill_definition_type *s_info;
extern info_header_type *s_head;
extern char *s_name;
extern char *s_text;

extern const flag_name_table skill_flag_names;

// The index 1 to 127 of the first skill whose name is exactly name, or -1.
int find_skill_by_name(const char *name);
