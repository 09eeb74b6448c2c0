// The trace table («Πίνακας τιμών») of a run, as students draw it by hand: one row per executed
// statement with its line, the variables that took a new value (only those cells filled), the
// condition it evaluated and what it wrote.
//
// The recorder follows the machine's offers (the same points where a debugger may pause):
// each statement offer closes the row of the statement before it with what changed since, found
// by comparing the activation's variables with their values at the previous offer. Offers that
// only end a block (ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ, ΤΕΛΟΣ_ΑΝ, the end of a subprogram) and the visit of a loop
// make no row: what happens after them (a ΓΙΑ counter's step, its start value) belongs to the row
// that follows, so a ΓΙΑ row shows the counter with its test. What a call changes in its caller
// (the result assigned, arguments written back) gets a row of its own at the line of the call.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "core/value.h"

namespace kuv {

class AST;
enum class ASTKind : uint8_t;
class SymbolScope;
class VariableSymbol;
struct Activation;

// The statements whose visit a debugger may pause at (and a trace gives a row): assignments,
// ΑΝ and its parts, ΔΙΑΒΑΣΕ, ΓΡΑΨΕ, ΚΑΛΕΣΕ.
bool mayPauseOnVisit(ASTKind kind);

struct TraceColumn {
    std::u16string name;  // "χ", "Α[2]", "Β[1,3]"; a subprogram's variable as "ΥΠΟ.χ", a function's result as "ΥΠΟ"
    // Columns are shown sorted by this: scope (0 the program, then subprograms as first met),
    // declaration in its scope (−1: a function's result), then for array elements the order of
    // their first change.
    std::array<int64_t, 3> order{};
};

struct TraceRow {
    int line = 0;  // zero-based
    std::vector<std::pair<int, std::u16string>> cells;  // column, new value ("" when it lost it)
    std::optional<bool> condition;
    std::u16string output;  // the text written, its lines joined by line feeds
};

// Rows and columns added since the previous batch.
struct TraceBatch {
    std::span<const TraceColumn> columns;
    std::span<const TraceRow> rows;
    bool full = false;  // recording stopped at the row limit (sent once)
};

class TraceRecorder {
public:
    static constexpr size_t kMaxRows = 10000;

    // Before the first statement: every variable of the program gets its column.
    void start(const SymbolScope* programScope);
    // An offer of the machine (a node visit without a line, or a checkpoint with one).
    void offer(const AST* node, const Activation* activation, std::optional<int> line);
    void condition(bool value);
    void output(std::u16string_view text, bool endsLine);
    // The run ended (normally or by an error): the last statement's row is closed as it is.
    void finish();

    bool full() const { return full_; }
    const std::vector<TraceColumn>& columns() const { return columns_; }
    const std::vector<TraceRow>& rows() const { return rows_; }

    bool hasPending() const { return sentColumns_ < columns_.size() || sentRows_ < rows_.size() || (full_ && !fullSent_); }
    size_t pendingRows() const { return rows_.size() - sentRows_; }
    TraceBatch takePending();

    // The table as CSV (comma-separated, CR LF line ends, quoted where needed), without the
    // byte-order mark, which the file writer adds.
    std::u16string csv() const;

private:
    struct Cell {
        std::vector<int64_t> keys;
        Value value;
    };
    struct Variable {
        const VariableSymbol* symbol;
        int64_t declaration;  // position among the scope's symbols
        bool array;
        Value scalar;             // scalars: the value at the previous offer
        std::vector<Cell> cells;  // arrays: the cells at the previous offer, ascending
    };
    struct Frame {
        const Activation* activation;  // alive while the frame is on the stack
        uint64_t serial;
        int64_t scopeRank;
        std::vector<Variable> variables;
        bool function = false;  // a function's result gets a column of its own, named after it
        Value result;
        int lastLine = -1;  // the line of its latest statement (the call, once it calls)
    };
    struct Effects {
        std::vector<std::pair<int, std::u16string>> cells;
        std::optional<bool> condition;
        std::u16string output;
        bool empty() const { return cells.empty() && !condition && output.empty(); }
    };

    void enter(const Activation* activation);
    void diff(Frame& frame, Effects& into);
    int scalarColumn(const Frame& frame, const Variable& v);
    int resultColumn(const Frame& frame);
    int elementColumn(const Frame& frame, const Variable& v, const std::vector<int64_t>& keys);
    int64_t scopeRank(const SymbolScope* scope);
    void closeOpen(Effects&& effects);
    void returnTo(size_t index);
    void emit(int line, Effects&& effects);

    std::vector<TraceColumn> columns_;
    std::vector<TraceRow> rows_;
    std::vector<Frame> frames_;
    std::map<std::tuple<const void*, int64_t, std::vector<int64_t>>, int> columnOf_;  // scope, declaration, keys
    std::map<std::pair<const void*, int64_t>, int64_t> elementsSeen_;  // per array: elements with a column
    std::vector<const SymbolScope*> scopes_;  // index: rank
    const SymbolScope* programScope_ = nullptr;
    // The statement whose row is open: its line, or none when the last offer made no row (what
    // changes then belongs to the next row).
    std::optional<int> openLine_;
    Effects pending_;  // condition and output since the last offer
    Effects carried_;  // effects waiting for the next row
    // The open row is a swap's (its activation), with that many of its assignments still to come.
    uint64_t swapSerial_ = UINT64_MAX;
    int swapLeft_ = 0;
    bool full_ = false;
    bool fullSent_ = false;
    size_t sentColumns_ = 0;
    size_t sentRows_ = 0;
};

}  // namespace kuv
