// Keeps the call stack of the last exception thrown on each thread, so that a fault caught far
// from where it happened can still say where that was. Every throw passes through here on its
// way to the C++ runtime; the program throws only on programming faults, so the cost is nil.
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <cstring>

namespace window::detail {

struct ThrowTrace {
    void* frames[64];
    int count = 0;
};
thread_local ThrowTrace t_lastThrow;

int lastThrowFrames(void** out, int max) {
    const int n = t_lastThrow.count < max ? t_lastThrow.count : max;
    std::memcpy(out, t_lastThrow.frames, sizeof(void*) * static_cast<size_t>(n));
    return n;
}

} // namespace window::detail

extern "C" {

// The type is passed on untouched, so it is declared as the compiler itself declares it.
using CxaThrow = void (*)(void*, void*, void (*)(void*));

// NOLINTNEXTLINE(bugprone-reserved-identifier): the runtime's own name, replaced on purpose.
[[noreturn]] void __cxa_throw(void* object, void* type, void (*destroy)(void*)) {
    window::detail::t_lastThrow.count = backtrace(window::detail::t_lastThrow.frames, 64);
    static const CxaThrow runtime = [] {
        void* symbol = dlsym(RTLD_NEXT, "__cxa_throw");
        CxaThrow fn = nullptr;
        std::memcpy(&fn, &symbol, sizeof fn);
        return fn;
    }();
    if (!runtime) std::abort();
    runtime(object, type, destroy);
    std::abort(); // not reached: the runtime does not return
}

} // extern "C"
