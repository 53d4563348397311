/*
 * Builds the headless console on KeyedConsole; with no terminal to reset, restoring it just writes
 * the dump.
 */
#include "platform/terminal/consoles.h"

namespace pc {

HeadlessConsole::HeadlessConsole(Machine& m, KeyFeed feed, std::string dump_path)
    : KeyedConsole(m, std::move(feed), std::move(dump_path)) {}

HeadlessConsole::~HeadlessConsole() = default;

void HeadlessConsole::Restore() { WriteDump(); }

}  // namespace pc
