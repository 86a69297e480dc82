// The four binding packages through the interpreter: players in the table,
// records kept past their life, bad arguments, index fields, read-only names
// and the copies that text fields keep.
#include "script_fixture.h"

#include "data/config.h"
#include "magic/school.h"
#include "magic/project.h"
#include "player/bonuses.h"
#include "player/experience.h"
#include "player/player.h"
#include "player/skills.h"
#include "script/script_calls.h"
#include "script/script_host.h"
#include "script/script_wrappers.h"
#include "world/cave.h"

#include <cstring>
#include <sstream>
#include <string>

// Names split on white space by registered_names_and_kinds, which wants the type of each to be a
// function. The compiler joins the pieces into one string, so a piece has to end in a space:
// without it the last name of one row and the first of the next would run together.
static const char *const bound_functions =
    "check_antimagic fire_cloud fire_bolt fire_beam fire_wall fire_wave cure_light_wounds_proj "
    "cure_serious_wounds_proj cure_critical_wounds_proj heal_other_proj door_creation sleep_monsters_touch "
    "enchant curse_spell summon_cyber lookup_player lookup_player_id lookup_player_id_messy mod band bor bxor bshl bshr bnot "
    "sarth_dofile exec_lua cat_script msg_print msg_broadcast msg_print_near msg_admin level_speed "
    "cave_set_feat remote_update_lua wipe_hooks dump_hooks add_hook lua_intrusion imprison "
    "get_playerind no_lite can_use can_use_verbose interfere telekinesis_aux recall_player "
    "spell_color take_xp_hit take_sanity_hit take_hit poly_r_idx check_st_anchor teleport_away "
    "teleport_player teleport_player_to teleport_player_level swap_position project_hook fire_ball "
    "fire_bolt_or_beam lite_line drain_life wall_to_mud destroy_door disarm_trap heal_monster "
    "speed_monster slow_monster sleep_monster confuse_monster fear_monster poly_monster "
    "clone_monster teleport_monster trap_creation destroy_doors_touch acid_dam elec_dam fire_dam "
    "cold_dam inc_stat dec_stat res_stat apply_disenchant do_dec_stat do_res_stat do_inc_stat "
    "project set_all_destroy set_cold_destroy set_impact_destroy set_water_destroy equip_damage "
    "inven_damage weapon_takes_damage set_oppose_acid set_oppose_elec set_oppose_fire "
    "set_oppose_cold set_oppose_pois set_stun set_cut set_food set_invuln_short set_biofeedback "
    "set_adrenaline set_tim_esp set_st_anchor set_prob_travel set_mimic set_tim_traps "
    "set_tim_manashield set_invis set_fury set_tim_meditation set_tim_wraith set_blind set_confused "
    "set_poisoned set_afraid set_paralyzed set_image set_fast set_slow set_shield set_tim_thunder "
    "set_tim_regen set_tim_ffall set_tim_fly set_blessed set_hero set_shero set_protevil set_zeal "
    "set_martyr set_invuln set_tim_invis set_tim_infra set_recall_depth set_recall_timer set_recall "
    "set_brand set_bow_brand wizard_lock self_knowledge hp_player hp_player_quiet warding_glyph "
    "identify_pack remove_curse remove_all_curse restore_level lose_all_info grow_trees "
    "create_garden do_banish_animals do_xtra_stats do_focus_shot identify_fully ident_spell "
    "enchant_spell enchant_spell_aux ident_spell_aux identify_fully_item recharge recharge_aux "
    "create_artifact create_artifact_aux curse_spell_aux map_area wiz_lite wiz_lite_extra wiz_dark "
    "detect_monsters_xxx detect_creatures detect_treasure detect_magic detect_invisible detect_evil "
    "detection detect_object detect_trap detect_sdoor stair_creation heal_insanity golem_creation "
    "message_pain speed_monsters slow_monsters sleep_monsters fear_monsters stun_monsters "
    "aggravate_monsters wake_minions genocide_aux genocide mass_genocide probing project_los "
    "banish_evil dispel_evil dispel_undead dispel_demons dispel_monsters turn_undead destroy_area "
    "earthquake wipe_spell lite_room unlite_room lite_area unlite_area house_creation new_school "
    "new_spell spell school lua_get_level lua_spell_chance lua_s_print lua_add_anote "
    "lua_count_houses lua_recalc_char lua_examine_item lua_determine_level_req "
    "lua_strip_true_arts_from_absent_players lua_strip_true_arts_from_present_player "
    "lua_strip_true_arts_from_floors lua_check_player_for_true_arts lua_get_mon_lev lua_get_mon_name "
    "lua_towns_treset lua_player_exp lua_fix_spellbooks lua_arts_fix lua_get_last_chat_line "
    "lua_get_last_chat_owner lua_get_pgestat lua_start_global_event lua_apply_item_changes rand_int "
    "randint rand_range rand_spread magik damroll maxroll ";

// Each of these must read as a number, so a name that is missing or bound to something else fails
// and is printed. The test compares the values of just a few, in the sum at its end.
static const char *const bound_constants =
    "A_CHR A_CON A_DEX A_INT A_STR A_WIS BRAND_ACID BRAND_BALL_ACID BRAND_BALL_COLD BRAND_BALL_ELEC "
    "BRAND_BALL_FIRE BRAND_BALL_SOUND BRAND_COLD BRAND_CONF BRAND_ELEC BRAND_FIRE BRAND_MANA "
    "BRAND_POIS BRAND_SHARP DEFAULT_RADIUS EFF_LAST EFF_STORM EFF_WAVE FALSE GF_ACID GF_ARROW "
    "GF_AWAY_ALL GF_AWAY_EVIL GF_AWAY_UNDEAD GF_BLESS_PLAYER GF_BLIND GF_CHAOS GF_COLD GF_CONFUSION "
    "GF_CURECUT_PLAYER GF_CUREPOISON_PLAYER GF_CURESTUN_PLAYER GF_CURE_PLAYER GF_CURSE GF_DARK "
    "GF_DARK_WEAK GF_DETECTCREATURE_PLAYER GF_DETECTDOOR_PLAYER GF_DETECTTRAP_PLAYER GF_DISENCHANT "
    "GF_DISINTEGRATE GF_DISP_ALL GF_DISP_DEMON GF_DISP_EVIL GF_DISP_UNDEAD GF_DOMINATE GF_EARTHQUAKE "
    "GF_ELEC GF_EXTRA_SPR GF_EXTRA_STATS GF_FIRE GF_FORCE GF_GRAVITY GF_HAND_DOOM GF_HEALINGCLOUD "
    "GF_HEAL_PLAYER GF_HELL_FIRE GF_HERO_PLAYER GF_HOLD GF_HOLY_FIRE GF_HOLY_ORB "
    "GF_HPINCREASE_PLAYER GF_ICE GF_ICEPOISON GF_IDENTIFY GF_INERTIA GF_KILL_DOOR GF_KILL_TRAP "
    "GF_KILL_WALL GF_LITE GF_LITE_WEAK GF_MAKE_DOOR GF_MAKE_GLYPH GF_MAKE_TRAP GF_MAKE_WALL GF_MANA "
    "GF_METEOR GF_MISSILE GF_NETHER GF_NEXUS GF_NUKE GF_OLD_CLONE GF_OLD_CONF GF_OLD_DRAIN "
    "GF_OLD_HEAL GF_OLD_POLY GF_OLD_SLEEP GF_OLD_SLOW GF_OLD_SPEED GF_PLASMA GF_POIS GF_PSI "
    "GF_RECALL_PLAYER GF_REMFEAR_PLAYER GF_RESACID_PLAYER GF_RESCOLD_PLAYER GF_RESELEC_PLAYER "
    "GF_RESFIRE_PLAYER GF_RESPOIS_PLAYER GF_RESTORELIFE_PLAYER GF_RESTORESTATS_PLAYER "
    "GF_RESURRECT_PLAYER GF_ROCKET GF_SANITY_PLAYER GF_SATHUNGER_PLAYER GF_SEEINVIS_PLAYER "
    "GF_SEEMAP_PLAYER GF_SHARDS GF_SHERO_PLAYER GF_SHIELD_PLAYER GF_SOULCURE_PLAYER GF_SOUND "
    "GF_SPEED_PLAYER GF_STASIS GF_STONE_WALL GF_STUN GF_TELEPORTLVL_PLAYER GF_TELEPORT_PLAYER "
    "GF_TELE_TO GF_TIME GF_TURN_ALL GF_TURN_EVIL GF_TURN_UNDEAD GF_UNBREATH GF_WATER GF_WATERPOISON "
    "GF_WAVE GF_WRAITH_PLAYER GF_ZEAL_PLAYER HOOK_LEVEL_END_GEN HOOK_MONSTER_DEATH HOOK_NPCTEST "
    "INVEN_AMMO INVEN_ARM INVEN_BODY INVEN_BOW INVEN_FEET INVEN_HANDS INVEN_HEAD INVEN_LEFT "
    "INVEN_LITE INVEN_NECK INVEN_OUTER INVEN_PACK INVEN_RIGHT INVEN_TOOL INVEN_TOTAL INVEN_WIELD "
    "MAX_A_IDX MAX_BA_IDX MAX_D_IDX MAX_E_IDX MAX_F_IDX MAX_K_IDX MAX_OW_IDX MAX_RE_IDX MAX_R_IDX "
    "MAX_SKILLS MAX_ST_IDX MAX_T_IDX MAX_V_IDX PROJECTOR_EFFECT PROJECTOR_MON_TRAP PROJECTOR_POTION "
    "PROJECTOR_TERRAIN PROJECTOR_TRAP PROJECTOR_UNUSUAL PROJECT_BEAM PROJECT_GRID PROJECT_HIDE "
    "PROJECT_ITEM PROJECT_JUMP PROJECT_KILL PROJECT_STOP PROJECT_THRU PR_MANA PW_PLAYER "
    "PY_FOOD_ALERT PY_FOOD_FAINT PY_FOOD_FULL PY_FOOD_MAX PY_FOOD_STARVE PY_FOOD_WEAK PY_MAX_EXP "
    "PY_MAX_GOLD PY_MAX_LEVEL PY_REGEN_FAINT PY_REGEN_HPBASE PY_REGEN_MNBASE PY_REGEN_NORMAL "
    "PY_REGEN_WEAK RACE_DARK_ELF RACE_DRIDER RACE_DUNADAN RACE_DWARF RACE_ELF RACE_ENT RACE_GNOME "
    "RACE_GOBLIN RACE_HALF_ELF RACE_HALF_ORC RACE_HALF_TROLL RACE_HIGH_ELF RACE_HOBBIT RACE_HUMAN "
    "RACE_VAMPIRE RACE_YEEK SHIELD_COUNTER SHIELD_FEAR SHIELD_FIRE SHIELD_GREAT_FIRE SHIELD_NONE "
    "SKF1_HIDDEN SKILL_AGILITY SKILL_AIR SKILL_ANTIMAGIC SKILL_ARCHERY SKILL_AURA_DEATH "
    "SKILL_AURA_FEAR SKILL_AURA_SHIVER SKILL_AXE SKILL_BACKSTAB SKILL_BOOMERANG SKILL_BOW "
    "SKILL_CALMNESS SKILL_CASTSPEED SKILL_CLIMB SKILL_COMBAT SKILL_CONVEYANCE SKILL_CRITS "
    "SKILL_DEVICE SKILL_DIG SKILL_DISARM SKILL_DIVINATION SKILL_DODGE SKILL_DRUID SKILL_DRUID_ARCANE "
    "SKILL_DRUID_EXTRA SKILL_DRUID_PHYSICAL SKILL_EARTH SKILL_EXCLUSIVE SKILL_FIRE SKILL_FLY "
    "SKILL_FREEACT SKILL_HAFTED SKILL_HCURING SKILL_HDEFENSE SKILL_HEALTH SKILL_HOFFENSE "
    "SKILL_HSUPPORT SKILL_HUNTING SKILL_INTERCEPT SKILL_MAGERY SKILL_MAGIC SKILL_MANA "
    "SKILL_MARTIAL_ARTS SKILL_MASTERY SKILL_MAX SKILL_META SKILL_MIMIC SKILL_MIND SKILL_MISC "
    "SKILL_NATURE SKILL_NB_BASE SKILL_NECROMANCY SKILL_POLEARM SKILL_PRAY SKILL_RESCONF "
    "SKILL_RICOCHET SKILL_SHADOW SKILL_SLING SKILL_SNEAKINESS SKILL_SORCERY SKILL_SPELL "
    "SKILL_SPELLLENGTH SKILL_SPELLRAD SKILL_STEALING SKILL_STEALTH SKILL_STEP SKILL_SWIM SKILL_SWORD "
    "SKILL_TECHNIC SKILL_TEMPORAL SKILL_TRAINING SKILL_TRAPPING SKILL_TRAUMATURGY SKILL_UDUN "
    "SKILL_WATER SKILL_XBOW TERM_BLUE TERM_DARK TERM_GREEN TERM_L_BLUE TERM_L_DARK TERM_L_GREEN "
    "TERM_L_RED TERM_L_UMBER TERM_L_WHITE TERM_ORANGE TERM_RED TERM_SLATE TERM_UMBER TERM_VIOLET "
    "TERM_WHITE TERM_YELLOW TRUE ";

// Every field of player_type but the hostility list (nil while empty).
static const char *const player_fields =
    "conn version id dna deathblow au balance max_exp exp total_weight look_index current_char "
    "current_sell_price store_num notice update redraw window telepathy blood_bond esp_link "
    "tim_blacklist tim_watchlist pstealing ret_dam luck_cur name basename realname hostname addr "
    "died_from really_died_from died_from_list attacker savefile infofile obj_aware obj_tried d_char "
    "k_char restricted privileged pvpexception mutedchat lives houses_owned prace pclass male oops "
    "hitdie new_level_method guild special_file_type last_dir find_current find_prevdir bow_brand_t "
    "confusing stunning searching drain_exp xtra_might tval_xtra tval_ammo mode esp_link_type "
    "spell_project updated_savegame inval alive death new_level_flag carry_query_flag use_old_target "
    "always_pickup stack_force_notes stack_force_costs find_ignore_stairs find_ignore_doors find_cut "
    "find_examine disturb_move disturb_near disturb_panel disturb_state disturb_minor disturb_other "
    "stack_allow_items stack_allow_wands view_perma_grids view_torch_grids view_reduce_lite "
    "view_reduce_view view_yellow_lite view_bright_lite view_granite_lite view_special_lite "
    "easy_open easy_disarm easy_tunnel auto_destroy auto_inscribe taciturn_messages last_words "
    "find_openarea find_breakright find_breakleft resting wraith_in_wall cumber_armor awkward_armor "
    "cumber_glove heavy_wield heavy_shoot icky_wield awkward_wield cumber_weight immune_acid "
    "immune_elec immune_fire immune_cold resist_acid resist_elec resist_fire resist_cold resist_pois "
    "resist_conf resist_sound resist_lite resist_dark resist_chaos resist_disen resist_shard "
    "resist_nexus resist_blind resist_neth resist_fear immune_neth sensible_fire sensible_cold "
    "sensible_acid sensible_elec sensible_pois sensible_lite sensible_good sensible_life reflect "
    "res_tele ty_curse dg_curse sustain_str sustain_int sustain_wis sustain_dex sustain_con "
    "sustain_chr aggravate teleport afk feather_fall lite free_act see_inv regenerate resist_time "
    "resist_mana immune_poison immune_water resist_water resist_plasma hold_life slow_digest "
    "bless_blade impact auto_id no_cut can_swim reduce_insanity admin_wiz admin_dm body_changed "
    "anti_magic black_breath panic muted has_pet done_lua_updating ghost fruit_bat skill_points "
    "expfact lev max_lev mhp chp msp csp inven_cnt equip_cnt max_plv max_dlv py px cur_hgt cur_wid "
    "target_who target_col target_row health_who view_n lite_n temp_n target_n max_panel_rows "
    "max_panel_cols panel_row panel_col panel_row_min panel_row_max panel_col_min panel_col_max "
    "panel_col_prt panel_row_prt panel_row_old panel_col_old died_from_depth command_rep running "
    "energy_use current_spell current_mind current_rod current_activation current_enchant_h "
    "current_enchant_d current_enchant_a current_identify current_star_identify current_recharge "
    "current_artifact current_curse current_selling current_sell_amt fast slow blind paralyzed "
    "confused afraid image poisoned cut stun xtrastat focus_time protevil zeal zeal_power martyr "
    "martyr_timeout res_fear_temp invuln hero shero fury shield blessed blessed_power tim_invis "
    "tim_infra tim_wraith tim_meditation tim_invisibility tim_invis_power tim_traps tim_manashield "
    "tim_mimic tim_mimic_what bow_brand bow_brand_d prob_travel st_anchor tim_esp adrenaline "
    "biofeedback auto_tunnel body_monster oppose_acid oppose_elec oppose_fire oppose_cold "
    "oppose_pois word_recall energy food old_lite old_view old_food_aux cur_lite reduc_fire "
    "reduc_elec reduc_acid reduc_cold quest_num invis dis_to_h dis_to_d dis_to_a dis_ac to_h_melee "
    "to_d_melee to_h_ranged to_d_ranged to_h to_d to_a ac see_infra skill_dis skill_dev skill_sav "
    "skill_stl skill_srh skill_fos skill_thn skill_thb skill_tht skill_dig num_blow num_fire "
    "num_spell pspeed msane csane team supported_by support_timer corner_turn s_info exp_frac "
    "chp_frac csp_frac party total_winner once_winner retire_timer noscore quest_id esp_link_flags "
    "esp_link_end csane_frac player_hp inventory recall_pos wpos own1 own2 stat_max stat_cur "
    "stat_use stat_top stat_add stat_ind wild_map view_y view_x temp_y temp_x target_y target_x "
    "lite_y lite_x target_idx trap_ident f_char d_attr k_attr f_attr r_attr r_char "
    "current_telekinesis r_killed innate_spells global_event_type global_event_signup "
    "global_event_started ";

// Every field of cfg but bind_name (nil until set) and the two passwords.
static const char *const cfg_fields =
    "runlevel meta_port fps newbies_cannot_drop running_speed anti_scum dun_unusual town_x town_y "
    "town_base dun_base dun_max store_turns surface_item_removal dungeon_item_removal "
    "dungeon_shop_chance dungeon_shop_type dungeon_shop_timeout replace_hiscore unikill_format "
    "arts_level_req clone_summoning henc_strictness bonus_calc_type charmode_trading_restrictions "
    "item_awareness runtime closetime meta_address admin_wizard dungeon_master wserver server_notes "
    "preserve_death_level unique_respawn_time unique_max_respawn_time level_unstatic_chance "
    "min_unstatic_level retire_timer game_port console_port gw_port spell_interfere "
    "spell_stack_limit lifes houses_per_player resting_rate party_xp_boost use_pk_rules "
    "quit_ban_mode vorn_monsters sarth_monsters myr_monsters joke_monsters vesk_monsters "
    "vanilla_monsters pet_monsters report_to_meta secret_dungeon_master anti_arts_hoard "
    "anti_arts_house anti_arts_wild anti_arts_shop anti_arts_pickup anti_arts_send "
    "anti_cheeze_pickup mage_hp_bonus door_bump_open no_ghost maximize kings_etiquette "
    "fallenkings_etiquette public_rfe auto_purge log_u arts_disabled winners_find_randarts "
    "surface_summoning worldd_pubchat worldd_privchat worldd_broadcast worldd_lvlup worldd_unideath "
    "worldd_pwin worldd_pdeath worldd_pjoin worldd_pleave worldd_plist ";

static const char *const bound_globals =
    "turn cfg player_exp dungeon_store_timer dungeon_store2_timer night_surface global_luck watch_nr "
    "watch_morgoth sector00separation max_s_idx max_r_idx max_k_idx max_v_idx max_f_idx max_a_idx "
    "max_e_idx max_d_idx max_o_idx max_m_idx max_t_idx NumPlayers Players_real bypass_invuln project_time "
    "Rand_quick Rand_value";

// Puts two players in slots 1 and 2 and runs a small init script with two schools and three
// spells, so that a test can compare what a script reads or writes with the engine's own records.
// Scripts run through exec_lua for player 1, and alerts end up in admin_lines, which error_of()
// and run() read to tell refusal from success.
struct binding_test : script_test {
    void SetUp() override
    {
        // The base goes first: it sets both spell array callbacks to null, which would undo the
        // next line if the order were turned round.
        script_test::SetUp();
        script_set_spell_arrays(alloc_schools, alloc_spells);
        reset_server_opts();
        for (int i = 1; i <= 2; i++) {
            player_type *p = alloc_player_record();
            std::snprintf(p->name, sizeof p->name, "%s", i == 1 ? "Avel" : "Brin");
            p->conn = -1;
            p->wpos = {32, 32, 0};
            // Two stats far apart show both limits of lua_spell_chance: with index 20 a tiny
            // chance is lifted to 4, with index 3 a chance comes out at 95.
            p->stat_ind[A_INT] = 20;
            p->stat_ind[A_WIS] = 3;
            set_player_slot(i, p);
        }
        NumPlayers = 2;
        // The script only defines the two finish functions; the records hold their results once
        // start() has returned. School 1 gets the name School1 and the skill 10 + 1 = 11, and
        // spell 2 gets the skill level 2. The counts make 0 and 1 the valid schools and 0 to 2 the
        // valid spells.
        start("__schools_num = 2; __tmp_spells_num = 3\n"
              "function finish_school(i) new_school(i, 'School' .. i, 10 + i) end\n"
              "function finish_spell(i) new_spell(i, 'Spell' .. i); spell(i).skill_level = i end\n");
        admin_lines.clear();
    }
    void TearDown() override
    {
        // NumPlayers is read here and not taken as 2, since the logout test frees one record
        // itself and leaves a count of 1. It goes to 0 only after the loop that depends on it.
        for (int i = 1; i <= NumPlayers; i++) {
            free_player_record(Players_real[i]);
            set_player_slot(i, nullptr);
        }
        NumPlayers = 0;
        alloc_schools(0);
        alloc_spells(0);
        script_test::TearDown();
    }
    // Runs the text for player 1: the alert lines it caused, joined.
    std::string error_of(const std::string &text)
    {
        admin_lines.clear();
        exec_lua(1, text.c_str());
        std::string all;
        for (const std::string &l : admin_lines)
            all += l + "\n";
        return all;
    }
    // Runs the text for player 1, which must raise no error; its result.
    int32_t run(const std::string &text)
    {
        // Old lines are dropped first, so the check below sees just what this text caused. After a
        // failure the test goes on with whatever number came back, because EXPECT does not stop
        // it.
        admin_lines.clear();
        int32_t v = exec_lua(1, text.c_str());
        EXPECT_TRUE(admin_lines.empty()) << text << ": " << (admin_lines.empty() ? "" : admin_lines[0]);
        return v;
    }
};

TEST_F(binding_test, edge_cases_through_the_interpreter)
{
    // Expected result of the case that asks for 3 mana with 1 at hand. The base chance 50 falls by
    // 3 for each bonus point above the first and stops at 0; then 30 is added, and the sum is held
    // between 4 and 95. A bonus of 5 gives 50 - 12 = 38 and so 68; a bonus of 18 gives -1, so 0,
    // and then 30.
    int bonus = spell_stat_bonus[20];
    int mana_short = 50 - 3 * (bonus - 1);
    if (mana_short < 0)
        mana_short = 0;
    mana_short = mana_short + 30 > 95 ? 95 : mana_short + 30 < 4 ? 4 : mana_short + 30;
    // Array indexes in scripts start at 1, one above the C index: Players_real[2] is slot 1, Avel,
    // and Players_real[1] is the empty slot 0. Hence player.name[80] is the last byte and 81 is
    // refused. Calls such as spell(3) and lua_determine_level_req(1, 38) take the C index, counted
    // from 0. A stored number is cut to the field's width: 32768 in cfg.fps reads back as 32768 -
    // 65536 = -32768.
    struct {
        const char *text;
        int32_t result;      // when no error is expected
        const char *error;   // part of the alert text, or null
    } cases[] = {
        {"return Players_real[1] == nil", 1, nullptr},
        {"return Players_real[2].name[1]", 'A', nullptr},
        {"return Players_real[1020]", 0, "array indexing out of range."},
        {"return player.name[80]", 0, nullptr},
        {"return player.name[81]", 0, "array indexing out of range."},
        {"return player.inventory[39]", 0, "array indexing out of range."},
        {"player.s_info[50].value = 1234; return player.s_info[50].value", 1234, nullptr},
        {"cfg.fps = 32768; return cfg.fps", -32768, nullptr},
        {"return cfg.runlevel", cfg.runlevel, nullptr},
        {"return player_exp[1]", player_exp[0], nullptr},
        {"return player_exp[0]", 0, "array indexing out of range."},
        {"return player_exp[102]", 0, "array indexing out of range."},
        {"return band(1)", 0, "error in function 'band'."},
        {"return lookup_player(0) == nil", 1, nullptr},
        {"return lookup_player(0).name", 0, "attempt to index"},
        {"return level_speed(player.wpos)", 375, nullptr},
        {"for i = 1, 50 do if rand_range(5, 5) ~= 5 or rand_spread(10, 0) ~= 10 then return 0 end end return 1",
         1, nullptr},
        {"for i = 1, 50 do if magik(0) ~= 0 or magik(100) ~= 1 then return 0 end end return 1", 1, nullptr},
        {"return damroll(2000000000, 1)", SCRIPT_MAX_DICE, nullptr},
        {"teleport_player(1)", 0, "error in function 'teleport_player'."},
        {"project_time = 20; return project_time", 20, nullptr},
        // Level: L = v + 100 - 100 * skill_level, e = hi * L / 5000.
        {"return lua_get_level(1, 0, 0, 1, 1, 0)", 1, nullptr},         // e = 0, below the minimum 1
        {"return lua_get_level(1, 2, 0, 150, -5, 0)", -3, nullptr},     // e = -3, no skill scaling
        {"return lua_get_level(1, 0, 0, 5000, 0, 10)", 110, nullptr},   // (5000 * 110 / 5000) * 100 / 100
        // Chance: 200 stands for -56, raised to the minimum 4 of stat index 20.
        {"return lua_spell_chance(1, 200, 1, 1, 0, 0, A_INT)", 4, nullptr},
        {"return lua_spell_chance(1, 0, 50, 1, 0, 0, A_WIS)", 95, nullptr},   // stat index 3
        {"return lua_spell_chance(1, 50, 1, 1, 3, 1, A_INT)", mana_short, nullptr},
        {"return lua_player_exp(1, 0) + lua_player_exp(100, 0)", 0, nullptr},
        {"return lua_player_exp(2, 0)", player_exp[1], nullptr},
        {"return spell(3)", 0, "no spell at index 3"},
        {"return new_school(2, 'x', 1)", 0, "no school at index 2"},
        {"return lua_get_level(7, 0, 1, 1, 1, 1)", 0, "no player at index 7"},
        {"return lua_spell_chance(1, 0, 1, 1, 0, 0, 6)", 0, "no stat at index 6"},
        {"lua_determine_level_req(1, 38)", 0, "no inventory slot at index 38"},
        {"return lua_get_mon_lev(-1)", 0, "no monster race at index -1"},
        {"lua_get_pgestat(1, 16)", 0, "no global-event entry at index 16"},
    };
    // The rows share one interpreter and one set of records, so what a row writes, such as
    // cfg.fps, stays for the later ones; only the alerts are cleared in between.
    for (const auto &c : cases) {
        if (c.error) {
            EXPECT_NE(error_of(c.text).find(c.error), std::string::npos) << c.text;
        } else {
            EXPECT_EQ(run(c.text), c.result) << c.text;
        }
    }
    // Script index 50 is C index 49, so this also pins SKILL_SPELL to that entry. The three checks
    // read the C side, to show that the writes reached the engine and not just a value held by
    // Lua.
    EXPECT_EQ(Players_real[1]->s_info[SKILL_SPELL].value, 1234);
    EXPECT_EQ(cfg.fps, -32768);
    EXPECT_EQ(project_time, 20);
    // A global of the engine that the fixture does not reset; left at 20 it would carry over into
    // the next test of the same process.
    project_time = 0;
}

TEST_F(binding_test, records_written_through_references_change_the_engine)
{
    player_type *p = Players_real[1];
    p->inventory[0].k_idx = 3;
    p->inventory[0].tval = 21;
    p->inventory[0].number = 2;
    p->inventory[0].to_h = -4;
    run("player.inventory[25] = player.inventory[1]");
    // Slots 25 and 1 in the script are INVEN_WIELD and 0 here. memcmp takes in the whole record,
    // so no field has to be listed.
    EXPECT_EQ(std::memcmp(&p->inventory[INVEN_WIELD], &p->inventory[0], sizeof(object_type)), 0);

    // A field keeps its width: 300 into an unsigned byte reads back 44.
    EXPECT_EQ(run("player.inventory[1].number = 300; return player.inventory[1].number"), 44);
    EXPECT_EQ(p->inventory[0].number, 44);

    // The player's position follows him.
    run("pos = player.wpos");
    // Set from C after the script took its reference: a copy would still read 0. It is not done by
    // script because a script's write to wz is refused where the sector has no dungeon.
    p->wpos.wz = 7;
    EXPECT_EQ(run("return pos.wz"), 7);

    // new_spell leaves the mana a script set and resets the level.
    EXPECT_EQ(run("spell(1).mana = 7; spell(1).level = 5; new_spell(1, 'Again')"
                  "return spell(1).mana * 100 + spell(1).level"),
              700);
    // spell(i) and spells[i] use the same index, counted from 0, unlike the arrays in the player's
    // record. The 700 above is mana 7 * 100 plus level 0.
    EXPECT_STREQ(spells[1].name, "Again");
    run("spell(0).mana = 12");
    EXPECT_EQ(spells[0].mana, 12);

    // Character arrays are numbers; the last byte of a text stays 0.
    EXPECT_EQ(run("player.name[1] = 66; return player.name[1]"), 66);
    EXPECT_EQ(p->name[0], 'B');
    // Script index 80 is byte 79, the last one, which must stay 0 or C code could read past the
    // end of the name.
    EXPECT_NE(error_of("player.name[80] = 65").find("stays 0"), std::string::npos);
    EXPECT_EQ(p->name[79], 0);

    // msg_admin sends its text as it is, never as a format.
    admin_lines.clear();
    // Called without run(), which takes any administrators' line for an error; here the line is
    // the result.
    exec_lua(1, "msg_admin('%s and %d')");
    ASSERT_EQ(admin_lines.size(), 1u);
    EXPECT_EQ(admin_lines[0], "%s and %d");
}

TEST_F(binding_test, text_fields_keep_their_own_copies)
{
    // The strings are built at run time, so none of them is a constant of the chunk, and the
    // collection below can free them. Without a copy of its own, a field would then point to freed
    // memory. The two literals join with no separator: Lua ends the statement at the closing
    // bracket and starts a new one at school.
    run("cfg.server_notes = string.rep('n', 3) .. 'x'; spell(2).name = string.rep('ab', 3)"
        "school(0).name = 'S' .. string.rep('z', 2)");
    exec_lua(1, "collectgarbage('collect'); collectgarbage('collect')");
    EXPECT_STREQ(cfg.server_notes, "nnnx");
    EXPECT_STREQ(spells[2].name, "ababab");
    EXPECT_STREQ(schools[0].name, "Szz");
    // A second write replaces the script's first copy.
    run("cfg.server_notes = 'second'");
    EXPECT_STREQ(cfg.server_notes, "second");
    EXPECT_EQ(eval_lua_string(1, "return cfg.server_notes"), "second");
}

TEST_F(binding_test, flags_cross_as_numbers)
{
    // Lua counts the number 0 as true, so scripts have to compare these flags with a number, and a
    // binding that returned a boolean would break such comparisons.
    EXPECT_EQ(run("return type(can_use(1, player.inventory[1])) == 'number'"), 1);
    // The and yields its right side once the type is a number, so the result is the index itself:
    // -1 for a name that no player has.
    EXPECT_EQ(run("return type(get_playerind('Nobody')) == 'number' and get_playerind('Nobody')"), -1);
    EXPECT_EQ(run("return type(player.admin_wiz) == 'number' and type(cfg.report_to_meta) == 'number'"), 1);
    // A script's true reads as 1.
    EXPECT_EQ(exec_lua(1, "return true"), 1);
}

TEST_F(binding_test, records_kept_past_a_logout_raise_invalid_self)
{
    Players_real[1]->inventory[0].k_idx = 3;
    run("kept = player; kept_obj = player.inventory[1]; kept_pos = player.wpos; kept_inv = player.inventory; "
        "kept_name = player.name; kept_skill = player.s_info[1]");
    // The player at index 1 leaves; the last player moves into his slot.
    free_player_record(Players_real[1]);
    // Done before slot 2 is cleared; the other way round slot 1 would get null and the pointer to
    // Brin's record would be lost.
    set_player_slot(1, Players_real[2]);
    set_player_slot(2, nullptr);
    NumPlayers = 1;
    // Reads, a write, array elements, nested records and an argument to a bound call: each has to
    // notice that the record behind it is gone, although index 1 is in use again.
    const char *uses[] = {"return kept.lev",        "kept.lev = 3",          "return kept_obj.k_idx",
                          "return kept_pos.wz",     "return kept_inv[1]",    "return kept_name[1]",
                          "return kept_skill.value", "return can_use(1, kept_obj)"};
    for (const char *use : uses)
        EXPECT_NE(error_of(use).find("invalid 'self'"), std::string::npos) << use;
    // A fresh look at player finds the record that now stands at index 1, so the letter is that of
    // Brin.
    EXPECT_EQ(run("return player.name[1]"), 'B');
}

TEST_F(binding_test, refusals_change_nothing)
{
    player_type *p = Players_real[1];
    // The rows try bad arguments, values outside what a field may hold and names that scripts may
    // not set, and the alert must say why. The last row has no error text, so the loop checks
    // nothing for it; its value is checked below. Array indexes start at 1 here too: stat_ind[1]
    // is stat 0, which SetUp leaves at 0.
    struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"return can_use(1, nil)", "got nil"},
        {"cave_set_feat(player.wpos, 5, 5, 1)", "no level in memory"},
        {"player.prace = 200", "outside its table"},
        {"player.conn = 5000", "outside its table"},
        {"player.body_monster = -1", "outside its table"},
        {"player.inventory[1].k_idx = 30000", "outside its table"},
        {"player.wpos.wx = 64", "is no place of the world"},
        {"player.wpos.wz = 3", "is no place of the world"},   // the sector has no dungeon
        {"player.lev = 500", "outside its table"},
        {"player.py = 999", "outside its table"},
        {"player.stat_ind[1] = 38", "outside its table"},
        {"player.inventory[1].ix = 250", "outside its table"},
        {"cfg.town_x = 64", "outside its table"},
        {"NumPlayers = 5", "read-only"},
        {"Players_real[2] = nil", "read-only"},
        {"Players_real = {}", "read-only"},
        {"player_exp[1] = 5", "read-only"},
        {"max_k_idx = 3", "read-only"},
        {"lookup_player(0).next = nil", "attempt to index"},
        {"player.hostile = nil", "read-only"},
        {"player.name = 'x'", "read-only"},
        {"return cfg.console_password or cfg.pass or 'none'", nullptr},
    };
    for (const auto &c : cases) {
        std::string e = error_of(c.text);
        if (c.error) {
            EXPECT_NE(e.find(c.error), std::string::npos) << c.text << ": " << e;
        }
    }
    // The chain reaches its last word only if neither of the two names gives the script a value.
    EXPECT_EQ(eval_lua_string(1, "return cfg.console_password or cfg.pass or 'none'"), "none");
    // A refusal has to come before the store: these are the values that SetUp or a new record
    // gave, read from C after all the attempts.
    EXPECT_EQ(p->prace, 0);
    EXPECT_EQ(p->conn, -1);
    EXPECT_EQ(p->inventory[0].k_idx, 0);
    EXPECT_EQ(p->wpos.wx, 32);
    EXPECT_EQ(p->wpos.wz, 0);
    EXPECT_EQ(p->stat_ind[0], 0);
    // The stat index 38 was refused above and 37, right below it, is stored. Together with level
    // 100 the sum is 37 + 100 = 137.
    EXPECT_EQ(run("player.stat_ind[1] = 37; player.lev = 100; return player.stat_ind[1] + player.lev"), 137);

    // With the level in memory: a grid off it and a feature outside the
    // table are refused, a grid on it with a known feature is set.
    alloc_level_cave(&p->wpos);
    // The same call failed above for want of a level. Now it gets as far as the grid, where 999
    // lies outside; in the next check the grid 5, 5 passes and the feature is what fails.
    EXPECT_NE(error_of("cave_set_feat(player.wpos, 999, 5, 1)").find("lies off the level"), std::string::npos);
    EXPECT_NE(error_of("cave_set_feat(player.wpos, 5, 5, 4000)").find("no feature at index 4000"),
              std::string::npos);
    free_level_cave(&p->wpos);
    EXPECT_EQ(NumPlayers, 2);
    // The product adds nothing to the sum but raises an error if max_k_idx is not a number, so
    // both read-only names are tested at once.
    EXPECT_EQ(run("return NumPlayers + max_k_idx * 0"), 2);
    // Two references taken by different ways, from the array and from player, compare equal when
    // they stand for the same record; index 2 is slot 1.
    EXPECT_EQ(run("return Players_real[2] == player and 1 or 0"), 1);
}

TEST_F(binding_test, registered_names_and_kinds)
{
    // The >> operator skips any run of white space, so the space that closes each list yields no
    // empty name. fn is auto because each call below passes a lambda of a type of its own.
    auto each = [](const char *list, auto fn) {
        std::istringstream in(list);
        std::string name;
        while (in >> name)
            fn(name);
    };
    each(bound_functions, [&](const std::string &n) {
        EXPECT_EQ(eval_lua_string(1, ("return type(" + n + ")").c_str()), "function") << n;
    });
    each(bound_constants, [&](const std::string &n) {
        EXPECT_EQ(eval_lua_string(1, ("return type(" + n + ")").c_str()), "number") << n;
    });
    each(bound_globals, [&](const std::string &n) {
        EXPECT_NE(eval_lua_string(1, ("return type(" + n + ")").c_str()), "nil") << n;
    });
    each(player_fields, [&](const std::string &n) {
        EXPECT_EQ(exec_lua(1, ("return player." + n + " ~= nil").c_str()), 1) << n;
    });
    each(cfg_fields, [&](const std::string &n) {
        EXPECT_EQ(exec_lua(1, ("return cfg." + n + " ~= nil").c_str()), 1) << n;
    });
    // Adding a field that is nil raises an error, which run() reports, so the sum checks in one go
    // that each name is bound. The result is 0 because the first slot of a new player is blank.
    EXPECT_EQ(run("local o = player.inventory[1]; return o.owner_mode + o.owner + o.bpval + o.pval + o.name3 + "
                  "o.timeout + o.level + o.k_idx + o.weight + o.to_h + o.to_d + o.to_a + o.ac + o.iy + o.ix + "
                  "o.tval + o.sval + o.tval2 + o.sval2 + o.discount + o.number + o.name1 + o.name2 + o.name2b + "
                  "o.xtra1 + o.xtra2 + o.dd + o.ds + o.ident + o.note + o.wpos.wx"),
              0);
    EXPECT_EQ(run("local s = player.s_info[1]; return s.value + s.mod + s.dev + s.hidden"), 0);
    // spell(0) gives 0 because finish_spell stores its own index as the skill level; spell(2)
    // would give 2 there.
    EXPECT_EQ(run("local s = spell(0); return s.skill_level + s.mana + s.mana_max + s.fail + s.level"), 0);
    // Spell0, School1 and the skill 10 + 1 = 11 run together, as the .. operator turns the number
    // into text.
    EXPECT_EQ(eval_lua_string(1, "return spell(0).name .. school(1).name .. school(1).skill"), "Spell0School111");
    // The expected terms stand in the same order as the names, so PROJECTOR_EFFECT is the negative
    // one; the sum is -556.
    EXPECT_EQ(run("return TERM_L_UMBER + HOOK_LEVEL_END_GEN + INVEN_TOOL + SKILL_DODGE + GF_EXTRA_SPR + "
                  "PROJECTOR_EFFECT + SHIELD_FEAR + DEFAULT_RADIUS + PR_MANA"),
              15 + 43 + 37 + 42 + 158 - 1005 + 8 + 18 + 128);
}

// The library's init.lua with a school and a spell of a test's own: the
// records are filled, the named calls answer from them, and a cast checks
// the client's values, spends the mana and runs the effect.
TEST_F(binding_test, the_library_casts_school_spells_from_the_declarations)
{
    // Both files have to be in place before start() below runs the library's init.lua. TEST_SCHOOL
    // keeps what add_school returned and the spell names its school through it, so the schools
    // have to be loaded before the spells.
    write_file(scpt("schools.lua"), "TEST_SCHOOL = add_school{name = 'Conveyance', skill = SKILL_CONVEYANCE}\n");
    // The effect leaves a trace that the checks can read: the caster's index times 100 plus the
    // direction, kept in the global recalled. Player 1 with direction 7 gives 107.
    write_file(scpt("spells.lua"),
               "RECALL = add_spell{name = 'Recall', school = TEST_SCHOOL, level = 5, mana = 10, mana_max = 20,\n"
               "    fail = 0, spell = function(args) recalled = Ind * 100 + args.dir end}\n"
               "add_book(3, {RECALL})\n");
    // A second start within this test, after the small script of SetUp. start() closes that
    // interpreter and, given no text, writes the library's init.lua over the other, so the counts
    // go from 2 and 3 to the single school and spell declared here.
    start();
    ASSERT_EQ(max_schools, 1);
    ASSERT_EQ(max_spells, 1);
    EXPECT_STREQ(schools[0].name, "Conveyance");
    EXPECT_EQ(schools[0].skill, SKILL_CONVEYANCE);
    EXPECT_STREQ(spells[0].name, "Recall");
    EXPECT_EQ(spells[0].skill_level, 5);
    EXPECT_EQ(spells[0].mana_max, 20);
    EXPECT_EQ(script_find_spell(1, "Recall"), 0);
    EXPECT_TRUE(script_spell_in_book(1, 3, 0));
    EXPECT_FALSE(script_spell_in_book(1, 4, 0));
    EXPECT_EQ(script_spell_x(1, 3, 0, 0), 0);
    // With 255 in the place of the book, 9 comes back although only one spell exists, so the
    // number is not looked up among the spells.
    EXPECT_EQ(script_spell_x(1, 255, 9, 0), 9);

    player_type *p = Players_real[1];
    EXPECT_FALSE(script_is_ok_spell(1, 0));   // no skill in the school yet
    // Lifts the caster from no skill, where the spell is refused, to far above its level 5. In the
    // formula of the edge case table this counts as v = 5000, so L = 5000 + 100 - 100 * 5 = 4600.
    p->s_info[SKILL_CONVEYANCE].value = 50000;
    p->stat_ind[A_INT] = 37;                  // no least failure chance
    p->csp = 100;
    EXPECT_TRUE(script_is_ok_spell(1, 0));
    // Level 46 of 50: the cost runs from 10 to 20, here 20 * 4600 / 5000.
    EXPECT_EQ(script_get_mana(1, 0), 18);

    // Each of these two calls differs from the good one further down in one argument, 99 for -1 or
    // 12 for 7, so the refusal can be laid to that value.
    script_cast_school_spell(1, 0, 7, 0, 99, 0);   // no such item slot
    script_cast_school_spell(1, 0, 12, 0, -1, 0);  // no such direction
    EXPECT_EQ(exec_lua(1, "return recalled == nil"), 1);
    // The values are checked before anything is spent: mana and energy stay as they were.
    EXPECT_EQ(p->csp, 100);
    EXPECT_EQ(p->energy_use, 0);
    script_cast_school_spell(1, 0, 7, 0, -1, 0);
    EXPECT_EQ(exec_lua(1, "return recalled"), 107);
    // The good cast takes the 18 that script_get_mana gave: 100 - 18 = 82.
    EXPECT_EQ(p->csp, 82);
    // The same 375 that level_speed gives for this position in the edge case table.
    EXPECT_EQ(p->energy_use, 375);
    // Too little mana: nothing is spent and nothing happens.
    p->csp = 5;
    // The energy and the trace of the good cast are wiped, or the checks below would see its 375
    // and 107. The 5 mana left are less than the cost of 18.
    p->energy_use = 0;
    exec_lua(1, "recalled = nil");
    script_cast_school_spell(1, 0, 7, 0, -1, 0);
    EXPECT_EQ(exec_lua(1, "return recalled == nil"), 1);
    EXPECT_EQ(p->csp, 5);
    EXPECT_EQ(p->energy_use, 0);
    // What is streamed is evaluated only when the check fails, so admin_lines[0] is read only when
    // there is a line. Nothing has cleared the list since SetUp, so this covers the whole test:
    // even the refused casts may raise no alert.
    EXPECT_TRUE(admin_lines.empty()) << admin_lines[0];
}
