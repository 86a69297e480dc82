// Any bytes as the accounts file: every lookup, a login with a password (which
// may create an account at the end), a validation and the character-name check
// refuse or answer, never crash or read past a record. The account names are
// taken from the input's first bytes, so records in the file can be hit.
#include "core/memory.h"
#include "player/account.h"
#include "support/fuzz_fixture.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        fuzz_quiet_log();
        fuzz_check(chdir(fuzz_scratch_dir().c_str()) == 0);
        ready = true;
    }
    if (size < 1)
        return 0;
    // The first byte: how long the name is (0 to 15); the name follows.
    size_t n = data[0] % 16;
    if (n + 1 > size)
        n = size - 1;
    std::string name((const char *)data + 1, n);
    name = name.c_str();   // a name ends at its first NUL
    if (name.empty())
        name = "Acct";

    fuzz_write_file(ACCOUNT_FILE_NAME, data + 1 + n, size - 1 - n);

    fuzz_check(account_file_readable());
    account_release(account_find_by_name(name.c_str()));
    for (uint32_t id = 0; id < 4; id++)
        account_release(account_find_by_id(id));
    const char *why = nullptr;
    account_release(account_open(name.c_str(), nullptr, true, &why));
    account_release(account_open(name.c_str(), "secret", false, &why));
    uint32_t approved = 0;
    approve_account(name.c_str(), &approved);
    (void)may_use_character_name(name.c_str(), "Hero", nullptr, 0);
    string_release(player_id_account_name(1));
    return 0;
}
