// Load check of the network layer: 1,000 connections opened at once, then 200
// clients logging in together (contact, verify, setup data, account step,
// character choice). Every connection must be answered; the time of the
// logins is reported. Run with `make bench`.
#include "support/net_harness.h"
#include "support/proto_client.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

// The benchmark program links the engine only; the client and the harness are
// plain code without the test framework.
#include "support/net_harness.cpp"
#include "support/proto_client.cpp"

namespace {

std::string numbered(const char *prefix, int i)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%d", prefix, i);
    return buf;
}

void raise_own_limit()
{
    struct rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
        rl.rlim_cur = rl.rlim_max;
        setrlimit(RLIMIT_NOFILE, &rl);
    }
}

void BM_net_connections_and_logins(benchmark::State &state)
{
    raise_own_limit();
    for (auto _ : state) {
        char tmpl[] = "/tmp/quorvex-bench-net-XXXXXX";
        if (!mkdtemp(tmpl)) {
            state.SkipWithError("no temporary directory");
            return;
        }
        std::string dir = tmpl;
        net_harness server(dir);
        if (!server.start()) {
            state.SkipWithError("server did not start");
            return;
        }

        // 1,000 connections at once: every one gets its contact accepted.
        const int opened = (int)state.range(0);
        std::vector<std::unique_ptr<proto_client>> many;
        int accepted = 0;
        for (int i = 0; i < opened; i++) {
            many.push_back(std::make_unique<proto_client>());
            if (!many.back()->connect_to(server.game_port))
                break;
        }
        for (int i = 0; i < (int)many.size(); i++)
            many[i]->send(contact_packet(numbered("u", i), numbered("Acct", i), "box"));
        for (auto &c : many) {
            contact_reply_type r;
            if (c->read_contact_reply(&r) && r.status == 0)
                accepted++;
        }
        many.clear();
        server.wait_for_log("(\"TCP connection closed\")");

        // 200 logins together, each step sent by all before any reply is read.
        const int logins = (int)state.range(1);
        std::vector<std::unique_ptr<proto_client>> players;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < logins; i++) {
            players.push_back(std::make_unique<proto_client>());
            players.back()->connect_to(server.game_port);
        }
        auto name = [](int i) { return numbered("Player", i); };
        for (int i = 0; i < logins; i++)
            players[i]->send(contact_packet(numbered("p", i), name(i), "box"));
        for (int i = 0; i < logins; i++) {
            contact_reply_type r;
            players[i]->read_contact_reply(&r);
            players[i]->send(verify_packet(numbered("p", i), name(i), "pw"));
        }
        for (int i = 0; i < logins; i++) {
            uint8_t result;
            uint32_t magic;
            setup_data_type s;
            players[i]->read_verify_reply(&result, &magic);
            players[i]->read_setup(&s);
            players[i]->send(login_packet(""));
        }
        for (int i = 0; i < logins; i++) {
            int not_admin;
            std::vector<character_entry_type> chars;
            players[i]->read_account(&not_admin, &chars);
            players[i]->send(login_packet(name(i)));
        }
        int chosen = 0;
        for (int i = 0; i < logins; i++) {
            uint8_t choice;
            if (players[i]->read_choice(&choice) && choice == 3)
                chosen++;
        }
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.counters["connections_accepted"] = accepted;
        state.counters["logins_done"] = chosen;
        state.counters["login_seconds"] = seconds;
        if (accepted != opened || chosen != logins)
            state.SkipWithError("connections or logins were lost");
        players.clear();
        server.stop();
        std::system(("rm -rf '" + dir + "'").c_str());
    }
}

BENCHMARK(BM_net_connections_and_logins)->Args({1000, 200})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
