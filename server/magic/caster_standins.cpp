/*
 * Bodies that ignore their arguments and change nothing: the bool ones answer false and the curse
 * removers 0, so a caller is told that nothing was found, lifted or lit.
 */
#include "magic/caster_standins.h"
bool restore_level(int) { return false; }
void identify_pack(int) {}
int remove_curse(int) { return 0; }
int remove_all_curse(int) { return 0; }
void warding_glyph(int) {}
bool detect_treasure(int, int) { return false; }
bool detect_object(int, int) { return false; }
bool detect_trap(int, int) { return false; }
bool detect_sdoor(int, int) { return false; }
bool detect_invisible(int) { return false; }
bool dispel_undead(int, int) { return false; }
bool genocide(int) { return false; }
bool mass_genocide(int) { return false; }
bool lite_area(int, int, int) { return false; }
void self_knowledge(int) {}
void set_info_file(int, const char *) {}
