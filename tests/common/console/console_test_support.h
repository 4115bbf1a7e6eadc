#pragma once

#include "support/qt_print.h"

#include "common/console/console.h"
#include "common/console/key_script.h"
#include "common/core/clock.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

namespace console {
inline void PrintTo(const Attr& a, std::ostream* out) {
    *out << attrName(a).toStdString();
}
} // namespace console

// A console on a manual clock with a key script in place of the keyboard.
class ConsoleTest : public ::testing::Test {
protected:
    core::ManualClock clock;
    console::Console con{clock};
    console::KeyScript script{con};

    // Milliseconds the clock moved since start.
    qint64 elapsed() const { return start.msecsTo(clock.now()); }
    const QDateTime start = clock.now();
};
