#pragma once

#include <QtGlobal>

namespace demo {

// A small random generator of its own (splitmix64), so that one seed gives the same company on
// every compiler and library.
class Dice {
public:
    explicit Dice(quint64 seed) : m_state(seed) {}

    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1 (0 when n is not positive).
    int below(int n) { return n > 0 ? static_cast<int>(next() % static_cast<quint64>(n)) : 0; }
    // lo .. hi, both included.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // True percent times in a hundred.
    bool chance(int percent) { return below(100) < percent; }

private:
    quint64 m_state;
};

} // namespace demo
