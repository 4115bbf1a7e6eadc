#pragma once

#include <exception>

namespace console {

// Thrown to end the process in order (the orderly exit, the main window closed, a key script
// that has run out). The process entry catches it and returns its code; library code never ends
// the process itself. It is only thrown from code that runs outside Qt's event handlers.
struct ExitRequest : std::exception {
    explicit ExitRequest(int exitCode = 0) : code(exitCode) {}
    const char* what() const noexcept override { return "orderly exit"; }
    int code;
};

} // namespace console
