// The game protocol's packet types, both ways, and the layouts of the packets
// the server sends while a character plays.
//
// Every packet after the contact packet and its reply begins with its type
// byte; the fields follow in the coding of core/sockbuf.h (%c one byte, %hd
// and %hu two, %d %ld %u four, big-endian; %s a text of at most 80 bytes and
// %S of at most 256, each with its NUL unless it fills the limit). A packet has
// no length header: the reader knows its length from its type.
//
// One number may mean one thing from the client and another from the server
// (46 is a chat line one way and a message line the other), so each direction
// has its own names below. This header is the only place that gives these
// numbers; everything else uses the names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

/* ---------------------------------------------------------------------------
 * Client to server
 *
 * The contact packet has no type byte: %u magic, %s user name, %hu port, %c
 * request, %s account name, %s host, %hu protocol version.
 */

// Verify (in the verify state): %c%s%s%s user name, account name, password.
// In the playing state the rest of the input behind it is discarded.
constexpr uint8_t PKT_VERIFY = 1;
// Play (in the login state), 5,233 bytes: %c then %hd sex, race, class; six
// %hd of the stat order; 96 %c option bytes; %c%c colour and symbol for each
// of 127 item classes, 256 terrain features, 1,024 object kinds and 1,152
// monster races.
constexpr uint8_t PKT_PLAY = 3;
// Quit, both ways. From the client: %c alone. From the server, straight to
// the socket: %c%s the reason (at most 77 characters), then PKT_END.
constexpr uint8_t PKT_QUIT = 4;
// Acknowledgement: %c%ld%ld the offset of the reliable stream received, the
// turn it was sent.
constexpr uint8_t PKT_ACK = 8;
// Login (in the login state): %c%s an empty name for the account step, a
// character's name for the choice.
constexpr uint8_t PKT_LOGIN = 12;
// Keep-alive of an idle client: %c. A run of them marks an auto-away player
// away from the keyboard; every other packet ends the run.
constexpr uint8_t PKT_KEEPALIVE = 13;
// File transfer, both ways: %c%c%hd type, subtype, transfer id, then the
// subtype's fields (see FILE_XFER_* below).
constexpr uint8_t PKT_FILE = 14;
// Chat line: %c%S the text.
constexpr uint8_t PKT_CHAT = 46;
// Answer to a direction request: %c%c direction (0 cancels every pending
// choice).
constexpr uint8_t PKT_DIRECTION = 60;
// Answer to an item request: %c%hd item.
constexpr uint8_t PKT_ITEM_CHOICE = 61;
// Sell to the store: %c%hd%hd item, amount.
constexpr uint8_t PKT_STORE_SELL = 62;
// Party command: %c%hd%s operation, name.
constexpr uint8_t PKT_PARTY = 63;
// Special text screen: %c%c%hd kind, line.
constexpr uint8_t PKT_SPECIAL_FILE = 64;
// Spend a skill point: %c%d skill.
constexpr uint8_t PKT_SKILL_INCREASE = 65;
// Mind-link toggle: %c.
constexpr uint8_t PKT_MIND_LINK = 67;
// Examine a store item: %c%hd item.
constexpr uint8_t PKT_STORE_EXAMINE = 68;
// Read and ignored: %c%c.
constexpr uint8_t PKT_IGNORED_69 = 69;
// Walk: %c%c direction.
constexpr uint8_t PKT_WALK = 70;
// Run: %c%c direction.
constexpr uint8_t PKT_RUN = 71;
// Tunnel (repeats): %c%c direction.
constexpr uint8_t PKT_TUNNEL = 72;
// Aim a wand: %c%hd%c item, direction.
constexpr uint8_t PKT_AIM_WAND = 73;
// Drop: %c%hd%hd item, amount.
constexpr uint8_t PKT_DROP = 74;
// Fire a missile: %c%c direction.
constexpr uint8_t PKT_FIRE = 75;
// Stay and pick up: %c.
constexpr uint8_t PKT_STAY = 76;
// Destroy an item: %c%hd%hd item, amount.
constexpr uint8_t PKT_DESTROY = 77;
// Look: %c%c direction.
constexpr uint8_t PKT_LOOK = 78;
// Open (repeats): %c%c direction.
constexpr uint8_t PKT_OPEN = 80;
// Quaff a potion: %c%hd item.
constexpr uint8_t PKT_QUAFF = 82;
// Read a scroll: %c%hd item.
constexpr uint8_t PKT_READ = 83;
// Search (repeats): %c.
constexpr uint8_t PKT_SEARCH = 84;
// Take off: %c%hd item.
constexpr uint8_t PKT_TAKE_OFF = 85;
// Use a staff: %c%hd item.
constexpr uint8_t PKT_USE_STAFF = 86;
// Throw: %c%c%hd direction, item.
constexpr uint8_t PKT_THROW = 87;
// Wield: %c%hd item.
constexpr uint8_t PKT_WIELD = 88;
// Zap a rod: %c%hd item.
constexpr uint8_t PKT_ZAP = 89;
// Target a monster: %c%hd mode.
constexpr uint8_t PKT_TARGET = 90;
// Inscribe: %c%hd%s item, text.
constexpr uint8_t PKT_INSCRIBE = 91;
// Uninscribe: %c%hd item.
constexpr uint8_t PKT_UNINSCRIBE = 92;
// Activate: %c%hd item.
constexpr uint8_t PKT_ACTIVATE = 93;
// Bash (repeats): %c%c direction.
constexpr uint8_t PKT_BASH = 94;
// Disarm (repeats): %c%c direction.
constexpr uint8_t PKT_DISARM = 95;
// Eat: %c%hd item.
constexpr uint8_t PKT_EAT = 96;
// Refill a light: %c%hd item.
constexpr uint8_t PKT_REFILL = 97;
// Scroll the map: %c%c direction.
constexpr uint8_t PKT_LOCATE = 98;
// Overview map: %c%c mode.
constexpr uint8_t PKT_MAP = 99;
// Toggle the search mode: %c.
constexpr uint8_t PKT_SEARCH_MODE = 100;
// Close: %c%c direction.
constexpr uint8_t PKT_CLOSE = 103;
// Stairs up: %c.
constexpr uint8_t PKT_GO_UP = 105;
// Stairs down: %c.
constexpr uint8_t PKT_GO_DOWN = 106;
// Buy from the store (outside: buy a house): %c%hd%hd item, amount.
constexpr uint8_t PKT_STORE_PURCHASE = 107;
// Redraw everything: %c.
constexpr uint8_t PKT_REDRAW = 108;
// Confirm a sale: %c.
constexpr uint8_t PKT_STORE_CONFIRM = 109;
// Drop gold: %c%d amount (queued again as %c%ld).
constexpr uint8_t PKT_DROP_GOLD = 110;
// Redraw flags: %c%c full.
constexpr uint8_t PKT_REDRAW_FLAGS = 111;
// Rest: %c.
constexpr uint8_t PKT_REST = 112;
// Ghost power: %c%hd power.
constexpr uint8_t PKT_GHOST_POWER = 113;
// Retire the character: %c.
constexpr uint8_t PKT_SUICIDE = 114;
// Steal: %c%c direction.
constexpr uint8_t PKT_STEAL = 115;
// Options: %c then 96 %c option bytes.
constexpr uint8_t PKT_OPTIONS = 116;
// Target a friend: %c%hd mode.
constexpr uint8_t PKT_TARGET_FRIENDLY = 117;
// Administration and building: %c%hd%s operation, text.
constexpr uint8_t PKT_ADMIN_BUILD = 118;
// Read the first quick-read scroll of the pack: %c.
constexpr uint8_t PKT_READ_ALT = 119;
// House door: %c%hd%s value, text.
constexpr uint8_t PKT_HOUSE = 120;
// Clear the command queue: %c.
constexpr uint8_t PKT_CLEAR_QUEUE = 123;
// Observe an item: %c%hd item.
constexpr uint8_t PKT_OBSERVE = 151;
// Spike a door: %c%c direction.
constexpr uint8_t PKT_SPIKE = 152;
// Guild command: %c%hd%s operation, name.
constexpr uint8_t PKT_GUILD = 153;
// Use a skill: %c%c%hd%hd%c%hd%hd kind, p1, p2, p3, p4, p5.
constexpr uint8_t PKT_ACTIVATE_SKILL = 155;
// A key inside a building: %c%c key.
constexpr uint8_t PKT_BUILDING_KEY = 156;
// A store or building command: %c%hd%hd%hd%hd%d five values.
constexpr uint8_t PKT_BUILDING_COMMAND = 159;

/* ---------------------------------------------------------------------------
 * Server to client: the login and the transport
 *
 * The contact reply has no type byte: %c%c%d%d the request byte, the status,
 * a number (the local port when accepted, -1 without a free slot, else 0), 1.
 * The setup data after the verify reply have none either: %ld%hd%c%c%ld news
 * size, fps, race count, class count, total; per race %c x 6 (adjustments +
 * 50), %s title, %ld choice bits; per class %c x 6, %s title; then the news,
 * raw.
 */

// Reply: %c%c%c the request answered (PKT_VERIFY or PKT_PLAY), REPLY_SUCCESS
// or REPLY_FAILURE.
constexpr uint8_t PKT_REPLY = 2;
constexpr uint8_t REPLY_FAILURE = 121;
constexpr uint8_t REPLY_SUCCESS = 122;
// Magic after a successful verify: %c%u the connection's magic.
constexpr uint8_t PKT_MAGIC = 6;
// End of frame: %c. Closes every batch of output.
constexpr uint8_t PKT_END = 11;
// One character of the account: %c%s%s%hd%hd%hd colour code, name, level,
// race, class; a last entry with "", "", 0, 0, 0 ends the list. (12 is the
// login packet from the client.)
constexpr uint8_t PKT_CHARACTER_ENTRY = 12;
// Account reply: %c%d%d%d%d 0, 0, 0, and 1 when the account is not an
// administrator's.
constexpr uint8_t PKT_ACCOUNT_REPLY = 162;
// The answer to a character choice is one byte without a type: the
// character exists, or will be created.
constexpr uint8_t CHOICE_EXISTS = 0;
constexpr uint8_t CHOICE_NEW = 3;

// Subtypes of PKT_FILE (each packet %c%c%hd type, subtype, id, then):
// from the server 3 %s name (send its checksum), 7 %s name (a file follows),
// 1 %hd length and the raw bytes, 2 (end of file), 6 %ld checksum, 4 / 5 the
// client's request succeeded / failed; from the client 6 %ld checksum, 4
// (received, send more), 5 (abort), 7 %s name (upload follows), 1 %hd length
// and the raw bytes, 2 (end of upload), 3 %s name (tell me its checksum).
constexpr uint8_t FILE_XFER_DATA = 1;
constexpr uint8_t FILE_XFER_END = 2;
constexpr uint8_t FILE_XFER_CHECK = 3;
constexpr uint8_t FILE_XFER_ACK = 4;
constexpr uint8_t FILE_XFER_ERROR = 5;
constexpr uint8_t FILE_XFER_SUM = 6;
constexpr uint8_t FILE_XFER_OPEN = 7;

/* ---------------------------------------------------------------------------
 * Server to client: the packets of a playing character. Their fields are in
 * server_packet_layouts below; the senders are in core/server_packets.h and
 * core/packets_out.h.
 */

constexpr uint8_t PKT_PLUSSES = 20;
constexpr uint8_t PKT_AC = 21;
constexpr uint8_t PKT_EXPERIENCE = 22;
constexpr uint8_t PKT_GOLD = 23;
constexpr uint8_t PKT_HP = 24;
constexpr uint8_t PKT_SP = 25;
constexpr uint8_t PKT_CHAR_INFO = 26;
constexpr uint8_t PKT_VARIOUS = 27;
constexpr uint8_t PKT_STAT = 28;
constexpr uint8_t PKT_HISTORY = 29;
constexpr uint8_t PKT_INVEN = 30;
constexpr uint8_t PKT_EQUIP = 31;
constexpr uint8_t PKT_TITLE = 32;
constexpr uint8_t PKT_DEPTH = 34;
constexpr uint8_t PKT_FOOD = 35;
constexpr uint8_t PKT_BLIND = 36;
constexpr uint8_t PKT_CONFUSED = 37;
constexpr uint8_t PKT_FEAR = 38;
constexpr uint8_t PKT_POISON = 39;
constexpr uint8_t PKT_STATE = 40;
constexpr uint8_t PKT_LINE_INFO = 41;
constexpr uint8_t PKT_SPEED = 42;
constexpr uint8_t PKT_STUDY = 43;
constexpr uint8_t PKT_CUT = 44;
constexpr uint8_t PKT_STUN = 45;
constexpr uint8_t PKT_MESSAGE = 46;
constexpr uint8_t PKT_MAP_GRID = 47;
constexpr uint8_t PKT_SPELL_INFO = 48;
constexpr uint8_t PKT_FLOOR_ITEM = 49;
constexpr uint8_t PKT_SPECIAL_OTHER = 50;
constexpr uint8_t PKT_STORE_ITEM = 51;
constexpr uint8_t PKT_STORE_INFO = 52;
constexpr uint8_t PKT_TARGET_INFO = 53;
constexpr uint8_t PKT_SOUND = 54;
constexpr uint8_t PKT_MINIMAP = 55;
constexpr uint8_t PKT_SKILLS = 57;
constexpr uint8_t PKT_SKILLS_REDRAW = 58;
constexpr uint8_t PKT_MONSTER_HEALTH = 59;
constexpr uint8_t PKT_DIRECTION_REQUEST = 60;
constexpr uint8_t PKT_ITEM_REQUEST = 61;
constexpr uint8_t PKT_SELL_PRICE = 62;
constexpr uint8_t PKT_PARTY_INFO = 63;
constexpr uint8_t PKT_SPECIAL_LINE = 64;
constexpr uint8_t PKT_SKILL_MOD = 65;
constexpr uint8_t PKT_STORE_KICK = 108;
constexpr uint8_t PKT_SANITY = 130;
constexpr uint8_t PKT_FLUSH = 150;
constexpr uint8_t PKT_SKILL_INIT = 154;
constexpr uint8_t PKT_CHARDUMP = 157;
constexpr uint8_t PKT_STORE_ACTION = 158;
constexpr uint8_t PKT_SKILL_POINTS = 160;
constexpr uint8_t PKT_BEEP = 161;
constexpr uint8_t PKT_AFK = 163;
constexpr uint8_t PKT_ENCUMBERMENT = 164;

// Bits of esp_link_flags. The partner of a mind link also receives the map
// packets (41, 47, 55) with LINKF_VIEW, or the status packets with LINKF_MISC;
// LINKF_HIDDEN ends the link without a message. The same bits say which of
// the holder's commands the partner carries out instead (the receivers' rule).
constexpr uint16_t LINKF_VIEW = 0x01;
constexpr uint16_t LINKF_MOVE = 0x02;
constexpr uint16_t LINKF_NEEDS_PARTNER = 0x04;   // ends when the partner is not in play
constexpr uint16_t LINKF_ACTION = 0x08;
constexpr uint16_t LINKF_MISC = 0x10;
constexpr uint16_t LINKF_TOGGLE = 0x20;
constexpr uint16_t LINKF_TELEKINESIS = 0x40;
constexpr uint16_t LINKF_HIDDEN = 0x80;

// One server-to-client packet of the playing state.
struct packet_layout_type {
    uint8_t type;
    const char *sender;    // the function that sends it
    const char *format;    // the whole coding, the type byte's %c first
    const char *fields;    // what the values are, in order
    uint16_t copy_bit;     // the mind-link bit that copies it to the partner, 0 for none
    const char *not_ready; // "Connection not ready for <this>"; null: nothing is logged
    bool cells_follow;     // the rows of the screen cache follow the format (41, 55)
};

inline constexpr packet_layout_type server_packet_layouts[] = {
    {PKT_PLUSSES, "send_plusses", "%c%hd%hd%hd%hd%hd%hd",
     "0, 0, to-hit and to-dam of shooting, to-hit and to-dam of melee", LINKF_MISC, "plusses",
     false},
    {PKT_AC, "send_ac", "%c%hd%hd", "dis_ac, dis_to_a", LINKF_MISC, "ac", false},
    {PKT_EXPERIENCE, "send_experience", "%c%hu%d%d%d",
     "lev, max_exp, exp, the experience of the next level (0 from level 100 on)", 0, "experience",
     false},
    {PKT_GOLD, "send_gold", "%c%d%d", "au, balance", LINKF_MISC, "gold", false},
    {PKT_HP, "send_hp", "%c%hd%hd", "mhp, chp", LINKF_MISC, "hp", false},
    {PKT_SP, "send_sp", "%c%hd%hd", "msp, csp", LINKF_MISC, "sp", false},
    {PKT_CHAR_INFO, "send_char_info", "%c%hd%hd%hd%hd", "prace, pclass, male, mode", 0,
     "char info", false},
    {PKT_VARIOUS, "send_various", "%c%hu%hu%hu%hu%s",
     "height, weight, age, social class, the name of the monster form", 0, "various", false},
    {PKT_STAT, "send_stat", "%c%c%hd%hd%hd%hd", "stat index, top, use, index, cur", LINKF_MISC,
     "stat", false},
    {PKT_HISTORY, "send_history", "%c%hu%s", "line number, the line of the history", 0, "history",
     false},
    {PKT_INVEN, "send_inven", "%c%c%c%hu%hd%c%c%hd%s",
     "slot letter, colour, total weight, number, tval, sval, pval of a book (else 0), name",
     LINKF_MISC, "inven", false},
    {PKT_EQUIP, "send_equip", "%c%c%c%hu%hd%c%c%hd%s", "as PKT_INVEN, for an equipment slot",
     LINKF_MISC, "equip", false},
    {PKT_TITLE, "send_title", "%c%s", "the character's title (\"Ghost\" for a ghost)", 0, "title",
     false},
    {PKT_DEPTH, "send_depth", "%c%hu%hu%hu%c%hu%s",
     "wx, wy, wz, town flag, word_recall of the receiver, the place's name", LINKF_MISC, "depth",
     false},
    {PKT_FOOD, "send_food", "%c%hu", "food", LINKF_MISC, "food", false},
    {PKT_BLIND, "send_blind", "%c%c", "blind (0 or 1)", LINKF_MISC, "blind", false},
    {PKT_CONFUSED, "send_confused", "%c%c", "confused (0 or 1)", LINKF_MISC, "confusion", false},
    {PKT_FEAR, "send_fear", "%c%c", "afraid (0 or 1)", LINKF_MISC, "fear", false},
    {PKT_POISON, "send_poison", "%c%c", "poisoned (0 or 1)", LINKF_MISC, "poison", false},
    {PKT_STATE, "send_state", "%c%hu%hu%hu", "paralysed, searching, resting (0 or 1 each)",
     LINKF_MISC, "state", false},
    {PKT_LINE_INFO, "send_line_info", "%c%hd",
     "row number, then its 80 cells: symbol, colour | 0x40, length for a run of equal cells; "
     "symbol, colour for any other",
     LINKF_VIEW, "line info", true},
    {PKT_SPEED, "send_speed", "%c%hd", "pspeed - 110", LINKF_MISC, "speed", false},
    {PKT_STUDY, "send_study", "%c%c", "can learn a spell (0 or 1)", 0, "study", false},
    {PKT_CUT, "send_cut", "%c%hu", "cut", LINKF_MISC, "cut", false},
    {PKT_STUN, "send_stun", "%c%hu", "stun", LINKF_MISC, "stun", false},
    {PKT_MESSAGE, "send_message", "%c%S", "one message line, at most 158 bytes", LINKF_MISC,
     "message", false},
    {PKT_MAP_GRID, "send_map_grid", "%c%c%c%c%c",
     "column and row on the panel, colour, symbol", LINKF_VIEW, nullptr, false},
    {PKT_SPELL_INFO, "send_spell_info", "%c%ld%ld%ld%hu%hu%hu%s",
     "the three innate_spells masks, book, line, spare, the spell line (\"nothing\" for none)", 0,
     "spell info", false},
    {PKT_FLOOR_ITEM, "send_floor_item", "%c%c", "tval of what lies underfoot, 0 for nothing", 0,
     "floor item", false},
    {PKT_SPECIAL_OTHER, "send_special_other", "%c", "a special screen follows", 0,
     "special other", false},
    {PKT_STORE_ITEM, "send_store_item", "%c%c%c%hd%hd%d%s%c%c%hd",
     "stock slot, colour, weight, number, price, name, tval, sval, pval of a book (else 0)", 0,
     "store item", false},
    {PKT_STORE_INFO, "send_store_info", "%c%hd%s%s%hd%d",
     "store_num, store name (\"Your House\" for a house), owner name, number of items, the "
     "owner's max_cost",
     0, "store info", false},
    {PKT_TARGET_INFO, "send_target_info", "%c%c%c%s",
     "column and row on the panel, the text (at most 79 characters)", LINKF_MISC, "target info",
     false},
    {PKT_SOUND, "play_sound", "%c%c", "sound number", 0, "sound", false},
    {PKT_MINIMAP, "send_minimap_line", "%c%hd", "as PKT_LINE_INFO, for the overview map",
     LINKF_VIEW, "minimap", true},
    {PKT_SKILLS, "send_skills", "%c%hd%hd%hd%hd%hd%hd%hd%hd%hd%hd%hd%hd",
     "melee and shooting skill, skill_sav, skill_stl, skill_fos, skill_srh, skill_dis, "
     "skill_dev, num_blow, num_fire, num_spell, see_infra",
     0, "skills", false},
    {PKT_SKILLS_REDRAW, "send_skills_redraw", "%c", "redraw the skill screen", 0, "skills", false},
    {PKT_MONSTER_HEALTH, "send_monster_health", "%c%c%c", "health bar length, colour", LINKF_MISC,
     "monster health bar", false},
    {PKT_DIRECTION_REQUEST, "send_direction_request", "%c", "asks for a direction", LINKF_MISC,
     "direction", false},
    {PKT_ITEM_REQUEST, "send_item_request", "%c", "asks for an item", LINKF_MISC, "item request",
     false},
    {PKT_SELL_PRICE, "send_sell_price", "%c%d", "the price offered", 0, "sell price", false},
    {PKT_PARTY_INFO, "send_party_info", "%c%s%s%s",
     "party line, members line, owner line (sent to every member)", 0, "party info", false},
    {PKT_SPECIAL_LINE, "send_special_line", "%c%hd%hd%c%s",
     "lines of the text, line on the page, colour, 0xFF and the colour letter then the line", 0,
     "special line", false},
    {PKT_SKILL_MOD, "send_skill_mod", "%c%ld%ld%ld%ld%ld",
     "skill index, its value, mod, dev and hidden", 0, "skill mod", false},
    {PKT_STORE_KICK, "send_store_kick", "%c", "closes the store screen", 0, "store_kick", false},
    {PKT_SANITY, "send_sanity", "%c%c%s", "colour, the sanity text", LINKF_MISC, "hp", false},
    {PKT_FLUSH, "send_flush", "%c", "asks the client to flush its output", 0, "flush", false},
    {PKT_SKILL_INIT, "send_skill_init", "%c%hd%hd%hd%hd%ld%c%S%S%S",
     "skill index, father, tree_order, action_mkey, flags, i_param_2, name, "
     "description, action description (empty when none)",
     0, "skill init", false},
    {PKT_CHARDUMP, "send_chardump", "%c", "asks the client to save a character dump", 0,
     "chardump", false},
    {PKT_STORE_ACTION, "send_store_action", "%c%c%hd%hd%s%c%c%hd%c",
     "slot, building action, action, name, colour, key, cost, flag", 0, "store info", false},
    {PKT_SKILL_POINTS, "send_skill_points", "%c%ld", "unspent skill_points", 0, "skill mod", false},
    {PKT_BEEP, "send_beep", "%c", "a page beep", 0, "beep (page)", false},
    {PKT_AFK, "send_afk", "%c%c", "away from keyboard (0 or 1)", LINKF_MISC, "AFK", false},
    {PKT_ENCUMBERMENT, "send_encumberment", "%c%c%c%c%c%c%c%c%c%c%c%c",
     "cumber_armor, awkward_armor, cumber_glove, heavy_wield, heavy_shoot, icky_wield, "
     "awkward_wield, a further weapon flag, cumber_weight, two further flags",
     LINKF_MISC, "encumberment", false},
};

constexpr size_t SERVER_PACKET_LAYOUT_COUNT =
    sizeof server_packet_layouts / sizeof server_packet_layouts[0];

// The row of a server-to-client type in server_packet_layouts, -1 for a type
// without one.
constexpr int server_packet_layout_index(int type)
{
    for (size_t i = 0; i < SERVER_PACKET_LAYOUT_COUNT; i++)
        if (server_packet_layouts[i].type == type)
            return (int)i;
    return -1;
}

// The layout of a server-to-client type, null for a type without one.
constexpr const packet_layout_type *server_packet_layout(int type)
{
    int i = server_packet_layout_index(type);
    return i < 0 ? nullptr : &server_packet_layouts[i];
}

// The conversions of a packet format, one code each: 'c' byte, 'h' 16 bits,
// 'l' 32 bits, 's' text of 80, 'S' text of 256. Written into out (when not
// null) up to max; the count, or -1 for a format the coding does not have.
constexpr int packet_format_codes(const char *fmt, char *out = nullptr, int max = 0)
{
    int n = 0;
    for (const char *p = fmt; *p;) {
        if (*p++ != '%')
            return -1;
        char code = 0;
        if (*p == 'c' || *p == 's' || *p == 'S') {
            code = *p++;
        } else if (*p == 'd' || *p == 'u') {
            code = 'l';
            p++;
        } else if ((*p == 'h' || *p == 'l') && (p[1] == 'd' || p[1] == 'u')) {
            code = *p == 'h' ? 'h' : 'l';
            p += 2;
        } else {
            return -1;
        }
        if (out && n < max)
            out[n] = code;
        n++;
    }
    return n;
}

// The code of conversion i of a format, 0 past its end.
constexpr char packet_format_code(const char *fmt, int i)
{
    char codes[64] = {};
    int n = packet_format_codes(fmt, codes, 64);
    return (i >= 0 && i < n && i < 64) ? codes[i] : 0;
}

// Whether the values fit the conversions of a format one by one: a text for
// each %s and %S, an integer of at most 32 bits for every other (the coder
// takes them as int).
template <typename... Args, size_t... I>
constexpr bool packet_values_fit(const char *fmt, std::index_sequence<I...>)
{
    auto fits = [fmt](size_t i, bool text, bool small_integer) {
        char code = packet_format_code(fmt, (int)i);
        return (code == 's' || code == 'S') ? text : (code != 0 && small_integer);
    };
    return packet_format_codes(fmt) == (int)sizeof...(Args) &&
           (fits(I, std::is_convertible_v<Args, const char *>,
                 std::is_integral_v<Args> && sizeof(Args) <= 4) &&
            ...);
}
