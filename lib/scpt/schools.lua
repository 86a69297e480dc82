-- The schools of magic, in their fixed order: a school's index is its place
-- here, counted from 0. Each casts with the player's skill of that number;
-- its stat lowers the failure chance; its colour is that of a folio of one
-- of its spells.

SCHOOL_MANA = add_school{name = "Mana", skill = SKILL_MANA, stat = A_INT, colour = TERM_L_BLUE}
SCHOOL_FIRE = add_school{name = "Fire", skill = SKILL_FIRE, stat = A_INT, colour = TERM_RED}
SCHOOL_AIR = add_school{name = "Air", skill = SKILL_AIR, stat = A_INT, colour = TERM_BLUE}
SCHOOL_WATER = add_school{name = "Water", skill = SKILL_WATER, stat = A_INT, colour = TERM_L_BLUE}
SCHOOL_EARTH = add_school{name = "Earth", skill = SKILL_EARTH, stat = A_INT, colour = TERM_UMBER}
SCHOOL_NATURE = add_school{name = "Nature", skill = SKILL_NATURE, stat = A_INT, colour = TERM_GREEN}
SCHOOL_CONVEYANCE = add_school{name = "Conveyance", skill = SKILL_CONVEYANCE, stat = A_INT, colour = TERM_L_WHITE}
SCHOOL_DIVINATION = add_school{name = "Divination", skill = SKILL_DIVINATION, stat = A_INT, colour = TERM_YELLOW}
SCHOOL_TEMPORAL = add_school{name = "Temporal", skill = SKILL_TEMPORAL, stat = A_INT, colour = TERM_L_GREEN}
SCHOOL_META = add_school{name = "Meta", skill = SKILL_META, stat = A_INT, colour = TERM_VIOLET}
SCHOOL_MIND = add_school{name = "Mind", skill = SKILL_MIND, stat = A_INT, colour = TERM_ORANGE}
SCHOOL_UDUN = add_school{name = "Udun", skill = SKILL_UDUN, stat = A_INT, colour = TERM_L_DARK}
SCHOOL_HOFFENSE = add_school{name = "Holy Offense", skill = SKILL_HOFFENSE, stat = A_WIS, colour = TERM_YELLOW}
SCHOOL_HDEFENSE = add_school{name = "Holy Defense", skill = SKILL_HDEFENSE, stat = A_WIS, colour = TERM_L_BLUE}
SCHOOL_HCURING = add_school{name = "Holy Curing", skill = SKILL_HCURING, stat = A_WIS, colour = TERM_L_GREEN}
SCHOOL_HSUPPORT = add_school{name = "Holy Support", skill = SKILL_HSUPPORT, stat = A_WIS, colour = TERM_WHITE}
SCHOOL_ARCANE_LORE = add_school{name = "Arcane Lore", skill = SKILL_DRUID_ARCANE, stat = A_WIS, colour = TERM_GREEN}
SCHOOL_PHYSICAL_LORE = add_school{name = "Physical Lore", skill = SKILL_DRUID_PHYSICAL, stat = A_WIS, colour = TERM_L_GREEN}
SCHOOL_NECROMANCY = add_school{name = "Necromancy", skill = SKILL_NECROMANCY, stat = A_INT, colour = TERM_L_DARK}
