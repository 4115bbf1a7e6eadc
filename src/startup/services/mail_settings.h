#pragma once

#include "common/sql/session.h"

#include <QString>
#include <optional>

namespace startup {

// The company's mail switches as the mail options window edits them (its one paramet row).
struct MailSettings {
    bool send = true;       // mail is not switched off
    bool copyToLog = false; // a blind copy of every mail goes to the log address
    QString logAddress;
};

// The defaults when the company has no row; nothing, after the access layer's error in a stop
// box, when the row cannot be read.
std::optional<MailSettings> readMailSettings(common::Session& s);
// Refuses (stop box) a log address its column cannot hold; "Error: " + the server's text on
// failure.
bool saveMailSettings(common::Session& s, const MailSettings& settings);

} // namespace startup
