#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/Session.h"

namespace orbex::db {

// How the embedded driver opens a session of its own: the database file (SERVER NAME) and
// the user (USER NAME). By default the embedded server's Session::open; tests may set another.
using EmbeddedSessionOpener = std::function<std::unique_ptr<server::Session>(
    const std::string& databaseFile, const server::SessionOptions& options)>;

// Replaces the opener; an empty function restores the default. Returns the previous one.
EmbeddedSessionOpener setEmbeddedSessionOpener(EmbeddedSessionOpener opener);

} // namespace orbex::db
