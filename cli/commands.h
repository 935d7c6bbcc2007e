// The commands, one unit each: every add function declares its command and
// options on the app, and once the command line is parsed the command that
// was given runs and leaves its exit status in the context.
#pragma once

#include "cli/context.h"

namespace ringcode::cli {

void addRead(CLI::App& app, Context& c);
void addFind(CLI::App& app, Context& c);
void addDecode(CLI::App& app, Context& c);
void addValue(CLI::App& app, Context& c);
void addEncode(CLI::App& app, Context& c);
void addNearest(CLI::App& app, Context& c);
void addSeries(CLI::App& app, Context& c);
void addCombine(CLI::App& app, Context& c);
void addDivide(CLI::App& app, Context& c);
void addPhoto(CLI::App& app, Context& c);

}  // namespace ringcode::cli
