// A character's errands in the start town through the real server: into a
// store from the grid beside its entrance, a purchase at the price the store
// quoted, a sale, the home of start_town_home.h bought and stocked, and out
// again.
#pragma once

#include "e2e/start_town_home.h"
#include "e2e/town_walker.h"
#include "support/store_packets.h"

#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// A packet of fields of one or two bytes each.
inline std::string fields_packet(std::initializer_list<std::pair<int, int>> fields)
{
    packet_builder p;
    for (auto [bytes, v] : fields)
        bytes == 1 ? p.u8(v) : p.u16(v);
    return p.bytes;
}

// One step in direction dir onto a store entrance or a house door; the
// screen that came (its header unset when none came within timeout_ms).
inline store_screen step_into_store(walker &w, int dir, int timeout_ms = REPLY_WAIT_MS)
{
    size_t mark = packet_end(w.seen);
    store_screen shown;
    if (!w.c.send(fields_packet({{1, PKT_WALK}, {1, dir}})))
        return shown;
    w.read_for(
        [&] {
            shown = read_store(w.seen, mark);
            return shown.header;
        },
        timeout_ms);
    return shown;
}

// Sends bytes and reads until the store packets after them satisfy done;
// what they showed goes to *shown.
inline bool store_send_for(walker &w, const std::string &bytes,
                           const std::function<bool(const store_screen &)> &done,
                           store_screen *shown, int timeout_ms = REPLY_WAIT_MS)
{
    size_t mark = packet_end(w.seen);
    if (!w.c.send(bytes))
        return false;
    return w.read_for(
        [&] {
            *shown = read_store(w.seen, mark);
            return done(*shown);
        },
        timeout_ms);
}

// Out of a store or house screen: the redraw request sets him on a free grid
// beside the door. True once his level position is known again (the
// overview and the redraw that locate asks for come after the move).
inline bool leave_store(walker &w)
{
    return w.c.send(fields_packet({{1, PKT_REDRAW}})) && w.locate();
}

// Walks to the grid on side dir of the start town's store entrance ch and
// steps onto the entrance; the store's screen (no header when it failed).
inline store_screen visit_store(walker &w, char ch, int dir, int max_steps = 120)
{
    std::vector<std::string> rows = town_rows();
    int ey, ex;
    if (!template_find(rows, ch, 0, &ey, &ex) || !w.locate() ||
        !w.walk_to(ey - DY[dir], ex - DX[dir], max_steps))
        return store_screen{};
    return step_into_store(w, dir);
}

// The stock as lines "pos) name, price", for failure messages.
inline std::string stock_listing(const store_screen &store)
{
    std::string out;
    for (const auto &[pos, e] : store.items)
        out += std::to_string(pos) + ") " + e.name + ", " + std::to_string(e.price) + "\n";
    return out;
}

// Buys one of the cheapest stock entry that wanted accepts. True when the
// gold the store shows afterwards is the gold before less the quoted price;
// the entry bought goes to *bought, the gold left to *gold.
inline bool buy_one(walker &w, const store_screen &store,
                    const std::function<bool(const store_entry &)> &wanted, store_entry *bought,
                    int32_t *gold)
{
    const store_entry *pick = nullptr;
    for (const auto &[pos, e] : store.items)
        if (wanted(e) && (!pick || e.price < pick->price))
            pick = &e;
    if (!pick || store.gold < pick->price)
        return false;
    *bought = *pick;
    store_screen after;
    bool paid = store_send_for(
        w, fields_packet({{1, PKT_STORE_PURCHASE}, {2, pick->pos}, {2, 1}}),
        [&](const store_screen &s) { return s.gold >= 0 && s.gold != store.gold; }, &after);
    *gold = after.gold;
    return paid && after.gold == store.gold - bought->price;
}

// Sells one of the pack slot: the quote, the confirmation and the gold it
// brought. True when the gold rose by the quote; the gold after goes to
// *gold.
inline bool sell_one(walker &w, int slot, int32_t gold_before, int32_t *gold)
{
    store_screen quote, sold;
    if (!store_send_for(w, fields_packet({{1, PKT_STORE_SELL}, {2, slot}, {2, 1}}),
                        [](const store_screen &s) { return s.sell_price >= 0; }, &quote) ||
        quote.sell_price <= 0)
        return false;
    bool paid = store_send_for(w, fields_packet({{1, PKT_STORE_CONFIRM}}),
                               [](const store_screen &s) { return s.gold >= 0; }, &sold);
    *gold = sold.gold;
    return paid && sold.gold == gold_before + quote.sell_price;
}

// The start town's home: bought from the grid south of its door, entered,
// and the pack slot's object dropped inside. The name the home lists for it
// goes to *stored.
inline bool stock_home(walker &w, int slot, std::string *stored)
{
    if (!w.locate() || !w.walk_to(HOME_DOOR_Y + 1, HOME_DOOR_X, 200))
        return false;
    size_t asked = w.seen.size();
    if (!w.c.send(fields_packet({{1, PKT_STORE_PURCHASE}, {2, 8}, {2, 0}})) ||
        !w.read_for([&] { return w.seen.find("You buy the house for ", asked) != std::string::npos; },
                    REPLY_WAIT_MS))
        return false;
    store_screen home = step_into_store(w, 8);
    store_screen after;
    if (!home.header ||
        !store_send_for(w, fields_packet({{1, PKT_STORE_SELL}, {2, slot}, {2, 1}}),
                        [](const store_screen &s) { return s.count == 1 && s.items.count(0); }, &after))
        return false;
    *stored = after.items[0].name;
    return true;
}

// Out of the home's screen and out of the house: leaving the screen puts him
// on a free grid next to the door, inside or out, so back onto the door and
// out again until he stands outside.
inline bool leave_home(walker &w)
{
    for (int n = 0; n < 20; n++) {
        if (!leave_store(w))
            return false;
        bool on_door = w.py == HOME_DOOR_Y && w.px == HOME_DOOR_X;
        bool inside = w.py > HOME_Y && w.py < HOME_DOOR_Y && w.px > HOME_X &&
                      w.px < HOME_X + HOME_W - 1;
        if (!inside && !on_door)
            return true;
        if (inside && (!w.walk_to(HOME_DOOR_Y - 1, HOME_DOOR_X, 10) || !step_into_store(w, 2).header))
            return false;
    }
    return false;
}

// Redraws single grids of the start town's template in the library tree at
// lib, in place (row and column of the template, the new symbol).
inline bool redraw_town_grids(const std::string &lib, const std::vector<std::pair<std::pair<int, int>, char>> &grids)
{
    std::string path = lib + "/game/t_bree.txt";
    std::ifstream in(path);
    std::vector<std::string> lines;
    int row = 0, drawn = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("D:", 0) == 0) {
            for (const auto &[at, ch] : grids)
                if (at.first == row && (int)line.size() > at.second + 2) {
                    line[at.second + 2] = ch;
                    drawn++;
                }
            row++;
        }
        lines.push_back(line);
    }
    in.close();
    std::ofstream out(path, std::ios::trunc);
    for (const std::string &l : lines)
        out << l << "\n";
    return drawn == (int)grids.size() && out.good();
}

// Rewrites the Alchemist's stock table (store 4 of the store file) in the
// library tree at lib: it keeps only Small Beer and scrolls of Homeward Call,
// so that both are always for sale.
inline bool stock_alchemist_for_the_road(const std::string &lib)
{
    std::string path = lib + "/game/st_info.txt";
    std::ifstream in(path);
    std::vector<std::string> lines;
    bool alchemist = false, done = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("N:", 0) == 0)
            alchemist = line.rfind("N:4:", 0) == 0;
        if (alchemist && line.rfind("T:", 0) == 0) {
            if (!done)
                lines.insert(lines.end(), {"T:100:71:1", "T:100:70:11"});
            done = true;
            continue;
        }
        lines.push_back(line);
    }
    in.close();
    std::ofstream out(path, std::ios::trunc);
    for (const std::string &l : lines)
        out << l << "\n";
    return done && out.good();
}

// The pack slot of the first entry whose name holds part; -1 when none.
inline int pack_slot_of(const std::string &seen, const std::string &part)
{
    for (const pack_entry &e : pack_of(seen))
        if (e.name.find(part) != std::string::npos)
            return e.label - 'a';
    return -1;
}
