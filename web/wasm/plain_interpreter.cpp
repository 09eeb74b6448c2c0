// The interpreter compiled a second time, as kuv::PlainInterpreter, for runs that can never wait
// for a message: no ΔΙΑΒΑΣΕ, no data list, no debugging, no breakpoints.
//
// ASYNCIFY instruments every function that may be on the stack when the engine suspends (a check
// after each call that may suspend, and the code to save and restore its locals), which makes
// the interpreter's hot paths 1.3 to 1.7 times slower. The build leaves this copy out of the
// instrumentation (asyncify_remove.txt), so it must never reach a wait; the transport checks.
#include "plain_run.h"

#define Interpreter PlainInterpreter
#define KUV_INTERPRETER_SECOND_COPY
#include "interpreter/interpreter.cpp"
#undef Interpreter

namespace kuv::web {

bool runningWithoutWaiting = false;

void runWithoutWaiting(ProgramAST* program, SymbolScope& root, RunOptions&& options) {
    // Nothing can arm the debugger's offers before the run ends: without an interceptor, calls
    // take the interpreter's direct path.
    options.interceptor = nullptr;
    options.interceptArmed = nullptr;
    struct Flag {
        Flag() { runningWithoutWaiting = true; }
        ~Flag() { runningWithoutWaiting = false; }
    } flag;
    PlainInterpreter interpreter(program, root, std::move(options));
    interpreter.run();
}

}  // namespace kuv::web
