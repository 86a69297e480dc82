// Stand-ins until the caster's effects land.
#pragma once
// The bool results report whether anything was noticed and the curse removers return an int; the
// definitions behind these declarations have no effect and answer false or 0.
bool restore_level(int Ind);
void identify_pack(int Ind);
int remove_curse(int Ind);
int remove_all_curse(int Ind);
void warding_glyph(int Ind);
bool detect_treasure(int Ind, int rad);
bool detect_object(int Ind, int rad);
bool detect_trap(int Ind, int rad);
bool detect_sdoor(int Ind, int rad);
bool detect_invisible(int Ind);
bool dispel_undead(int Ind, int dam);
bool genocide(int Ind);
bool mass_genocide(int Ind);
bool lite_area(int Ind, int dam, int rad);
void self_knowledge(int Ind);
void set_info_file(int Ind, const char *path);
