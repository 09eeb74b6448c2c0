// Runs without suspension: the worker's fast path for programs that can never wait for a message.
#pragma once

#include "interpreter/run_options.h"

namespace kuv::web {

// True while runWithoutWaiting runs: waiting for a message then is a fault (the frames of this
// run cannot be suspended), which the transport refuses instead of corrupting the run.
extern bool runningWithoutWaiting;

// A RunOptions::Runner: runs the program in the copy of the interpreter that ASYNCIFY leaves
// alone (plain_interpreter.cpp).
void runWithoutWaiting(ProgramAST* program, SymbolScope& root, RunOptions&& options);

}  // namespace kuv::web
