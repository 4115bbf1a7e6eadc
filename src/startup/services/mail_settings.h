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
    int logAddressWidth = 60; // characters the stored log address holds
};

// Nothing when the row cannot be read or the company has none.
std::optional<MailSettings> readMailSettings(common::Session& s);
// "Error: " + the server's text on failure.
bool saveMailSettings(common::Session& s, const MailSettings& settings);

} // namespace startup
