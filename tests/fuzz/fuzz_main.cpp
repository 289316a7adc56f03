// libFuzzer entry point of one target (CHENGLAN_FUZZ_TARGET), built with clang by -DCHENGLAN_FUZZ=ON.
#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const clfuzz::Target* target = [] {
        const clfuzz::Target* t = clfuzz::findTarget(CHENGLAN_FUZZ_TARGET);
        if (!t) {
            std::fprintf(stderr, "no fuzz target %s\n", CHENGLAN_FUZZ_TARGET);
            std::abort();
        }
        return t;
    }();
    target->run(data, size);
    return 0;
}
