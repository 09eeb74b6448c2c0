// The virtual machine: runs a lowered program (exec/code.h) in one loop over an explicit stack of
// frames. It never blocks and never recurses in C++ for a call of the program's subprograms.
//
// Driving a run:
//
//     VM vm(program, root, options);        // lowers the checked tree
//     for (;;) {
//         switch (vm.resume()) {            // runs until the program ends or must wait
//             case RunStatus::Done: return;
//             case RunStatus::NeedsInput:   // a read callback answered "nothing yet"
//             case RunStatus::Paused:       // the interceptor asked to suspend
//                 wait for what the host waits for, then loop;
//         }
//     }
//
// resume() throws the first error of the run (a KUVError with the language's message and
// position, or a plain failure), after which the machine must not be resumed. A read that said
// "nothing yet" is asked again on the next resume; an offer that suspended is not made again.
// Between two resumes the host may look at the frames (activation()), e.g. for a snapshot.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "exec/activation.h"
#include "exec/code.h"
#include "exec/run_options.h"

namespace kuv {

class ProgramAST;
class SymbolScope;

enum class RunStatus { Done, NeedsInput, Paused };

class VM {
public:
    VM(ProgramAST* program, SymbolScope& root, RunOptions options);
    ~VM();
    VM(const VM&) = delete;
    VM& operator=(const VM&) = delete;

    RunStatus resume();

    // Activations entered and not left: 0 before the program starts, 1 in the main program.
    int depth() const { return static_cast<int>(depth_); }
    // The running activation (null before the program starts and after it ends).
    const Activation* activation() {
        showActivations();
        return depth_ ? &frames_[depth_ - 1]->activation : nullptr;
    }

private:
    struct Frame {
        const Prototype* proto = nullptr;
        // The registers from `base` on, the prototype's constants just below. Each subprogram
        // called at this depth keeps its own block, constants in place, for the next call of it
        // here; the variables of a block not in use hold no value.
        std::vector<std::unique_ptr<Value[]>> blocks;  // by prototype number
        std::vector<Value*> registers;                 // of each block (null: none made yet)
        Value* base = nullptr;
        Frame* caller = nullptr;  // the frame below (null for the main program)
        // Where the frame goes on (while it is suspended or calling). While it calls, the call
        // instruction is the one before: its operands name the arguments and the result's place.
        const Instruction* pc = nullptr;
        Frame* callee = nullptr;  // the frame above, once made
        // What a debugger sees of the frame: filled in only when one looks (showActivations).
        Activation activation;
    };
    enum class Stage : uint8_t { Start, Running, Finished };

    // The loop runs in slices of kSlice jumps back and calls: at the end of one it returns, and
    // runSlices() enters it again at once. A WebAssembly engine moves a function to its optimised
    // code only when the function is entered anew, and this loop holds most of a run's time.
    static constexpr uint32_t kSlice = 1u << 16;
    RunStatus runSlices();
    RunStatus run();
    bool sliceEnded_ = false;
    Frame& push(const Prototype& proto, Frame* caller);
    Frame& pushNew(const Prototype& proto, Frame* caller);
    void enter(Frame& f, const Prototype& proto, Frame* caller, Value* registers);
    static void setUp(const Frame& f);
    bool pop(Frame& f);
    [[gnu::noinline]] static void releaseVariables(const Frame& f);
    static void bind(Frame& f, const Instruction& call);
    // Brings the activations of frames_[shown_ … depth_) up to date: a call only records what
    // it must, and the activations are filled in when a debugger or a host looks at them.
    void showActivations();
    static const AST* callNode(const Frame& caller);

    ProgramAST* programNode_;
    RunOptions options_;
    std::unique_ptr<Program> program_;
    // frames_[0 … depth_) live; the rest are kept for reuse.
    std::vector<std::unique_ptr<Frame>> frames_;
    size_t depth_ = 0;
    size_t shown_ = 0;  // frames_[0 … shown_) have their activations up to date
    uint64_t activations_ = 0;
    Stage stage_ = Stage::Start;
    const bool* armed_ = nullptr;
    std::unordered_map<std::u16string, const KUVType*> inferredReadTypes_;  // folded name → class
    std::vector<Value> builtinArguments_;  // reused by every built-in call
};

}  // namespace kuv
