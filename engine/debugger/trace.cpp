/*
 * Builds a student-style trace table from the machine's offers. Each offer looks up the offering
 * activation among the tracked frames. `diff` compares that frame's variables with the values
 * remembered at its previous offer. `closeOpen` then writes the changes as the row of the
 * previously open statement, or carries them to the next row when no row is open. `enter` pushes a
 * frame when a call begins, and `returnTo` drops frames whose calls ended, giving the caller a row
 * at its call line. Columns are created the first time a variable or cell changes, keyed by scope,
 * declaration position and cell keys. `start` precedes the offers, `condition` and `output`
 * collect into `pending_` until the next offer, and `finish` closes the last row.
 */
#include "debugger/trace.h"

#include <cmath>

#include "ast/ast.h"
#include "exec/activation.h"
#include "symbol/symbol.h"
#include "symbol/symbol_scope.h"

namespace kuv {

namespace {

// Constants never change, and the swap temporaries of Ψευδογλώσσα are the parser's, not the
// student's.
bool traced(const VariableSymbol& symbol, std::u16string_view name) {
    return !symbol.isConstant && !name.starts_with(u"__kuv_swap_");
}

// Values of different types always differ and two none values are equal. Numbers also compare
// their sign bits, so a change from 0 to -0 counts as a change. Any kind not listed here compares
// equal; arrays are compared cell by cell in `diff` instead.
bool sameValue(const Value& a, const Value& b) {
    if (a.type() != b.type()) return false;
    if (a.isNone()) return true;
    switch (a.kind()) {
        case TypeKind::Integer:
        case TypeKind::Real:
            return a.number() == b.number() && std::signbit(a.number()) == std::signbit(b.number());
        case TypeKind::Boolean:
            return a.boolean() == b.boolean();
        case TypeKind::String:
            return a.string() == b.string();
        default:
            return true;
    }
}

// A none value shows as an empty cell, the same text `diff` writes for a cell that lost its value.
std::u16string printOrEmpty(const Value& v) { return v.isNone() ? std::u16string() : v.print(); }

// The name of a variable as written at its declaration.
std::u16string spelled(const SymbolScope& scope, const VariableSymbol& symbol) {
    // Linear search of the scope for the entry holding this very symbol, returning its key with
    // the case as declared; the symbol's own name is used only if no entry matches.
    for (const auto& [folded, ref] : scope.scope)
        if (ref.get() == &symbol) return scope.scope.originalKey(folded);
    return symbol.name;
}

// Offers that end a block, and the visits of loops, make no row of their own.
bool endsBlock(const AST* node, int line) {
    // For a Repeat node, the offer at its own first line makes no row and any other line (its
    // test) does. For every other node, an offer at its first line makes a row and one at any
    // other line is a closing line.
    switch (node->kind) {
        case ASTKind::Repeat:  // ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ does nothing; the test at ΜΕΧΡΙΣ_ΟΤΟΥ is a row
            return line == node->start.linePosition;
        default:
            return line != node->start.linePosition;  // a closing line
    }
}

// A Ψευδογλώσσα swap, as its parser writes it: an ΑΝ with the condition ΑΛΗΘΗΣ holding three
// assignments, all on its own line. It is one statement to the student: one row, no condition.
bool isSwap(const AST* node) {
    // All three statements must be assignments on the ΑΝ's own line; a real ΑΝ ΑΛΗΘΗΣ written over
    // several lines is traced as an ordinary ΑΝ.
    const auto* swap = node->as<IfAST>();
    if (!swap || !swap->condition || swap->condition->kind != ASTKind::True || swap->statementList.size() != 3)
        return false;
    for (const AST* s : swap->statementList)
        if (s->kind != ASTKind::Assignment || s->start.linePosition != node->start.linePosition) return false;
    return true;
}

bool isLoop(ASTKind kind) { return kind == ASTKind::For || kind == ASTKind::While || kind == ASTKind::Repeat; }

// Fields containing a quote, comma, CR or LF are wrapped in quotes with inner quotes doubled, e.g.
// a"b becomes "a""b"; all other fields are copied as they are.
void appendCsvField(std::u16string& out, std::u16string_view text) {
    if (text.find_first_of(u"\",\r\n") == std::u16string_view::npos) {
        out += text;
        return;
    }
    out.push_back(u'"');
    for (char16_t c : text) {
        if (c == u'"') out.push_back(u'"');
        out.push_back(c);
    }
    out.push_back(u'"');
}

}  // namespace

bool mayPauseOnVisit(ASTKind kind) {
    switch (kind) {
        case ASTKind::Assignment:
        case ASTKind::If:
        case ASTKind::Read:
        case ASTKind::Write:
        case ASTKind::ProcedureCall:
            return true;
        default:
            return false;
    }
}

// Registers the program scope first, so on a fresh recorder it takes rank 0, the rank written into
// these columns' order. `d` counts every variable symbol, traced or not, so positions match those
// counted in `enter`. Arrays get no column here; their cells get columns as they change. A null
// scope leaves the recorder without program columns.
void TraceRecorder::start(const SymbolScope* programScope) {
    programScope_ = programScope;
    if (!programScope) return;
    scopeRank(programScope);
    int64_t declaration = 0;
    for (const auto& [folded, ref] : programScope->scope) {
        const auto* symbol = ref ? ref->as<VariableSymbol>() : nullptr;
        if (!symbol) continue;
        const int64_t d = declaration++;
        const std::u16string name = programScope->scope.originalKey(folded);
        if (!traced(*symbol, name) || (symbol->type && symbol->type->isArrayType())) continue;
        columnOf_[{programScope, d, {}}] = static_cast<int>(columns_.size());
        columns_.push_back({name, {0, d, 0}});
    }
}

// Rank is the position of first appearance, found by linear search; a scope not yet seen is
// appended.
int64_t TraceRecorder::scopeRank(const SymbolScope* scope) {
    for (size_t i = 0; i < scopes_.size(); ++i)
        if (scopes_[i] == scope) return static_cast<int64_t>(i);
    scopes_.push_back(scope);
    return static_cast<int64_t>(scopes_.size() - 1);
}

// Frames remember the activation's serial, so a later offer can find its frame by serial.
// Variables whose slot lies outside the activation's slots are not tracked.
void TraceRecorder::enter(const Activation* activation) {
    Frame frame{activation, activation->serial, scopeRank(activation->scope), {}, false, {}, -1};
    frame.function = activation->declaration && activation->declaration->kind == ASTKind::FunctionDeclaration;
    const SymbolScope* scope = activation->scope;
    int64_t declaration = 0;
    if (scope) {
        for (const auto& [folded, ref] : scope->scope) {
            const auto* symbol = ref ? ref->as<VariableSymbol>() : nullptr;
            if (!symbol) continue;
            const int64_t d = declaration++;
            if (!traced(*symbol, scope->scope.originalKey(folded))) continue;
            if (symbol->slot < 0 || static_cast<size_t>(symbol->slot) >= activation->slots.size()) continue;
            Variable v{symbol, d, symbol->type && symbol->type->isArrayType(), {}, {}};
            frame.variables.push_back(std::move(v));
        }
    }
    // What the activation holds when it is first met is its starting point, not a change.
    Effects ignored;
    frames_.push_back(std::move(frame));
    // The frame is pushed before the diff so that the remembered values land in the stored frame.
    // The column functions still run here, so a variable or result that starts with a non-none
    // value gets its column now, even though its starting cell is discarded.
    diff(frames_.back(), ignored);
}

// Program variables already have columns from `start` and are found by the lookup. Variables of
// other scopes are named with the scope's name as a prefix, as in "ΥΠΟ.χ".
int TraceRecorder::scalarColumn(const Frame& frame, const Variable& v) {
    const SymbolScope* scope = frame.activation->scope;
    auto key = std::make_tuple(static_cast<const void*>(scope), v.declaration, std::vector<int64_t>{});
    if (auto it = columnOf_.find(key); it != columnOf_.end()) return it->second;
    std::u16string name = spelled(*scope, *v.symbol);
    if (scope != programScope_) name = scope->name + u"." + name;
    const int column = static_cast<int>(columns_.size());
    columnOf_[key] = column;
    columns_.push_back({std::move(name), {frame.scopeRank, v.declaration, 0}});
    return column;
}

int TraceRecorder::resultColumn(const Frame& frame) {
    const SymbolScope* scope = frame.activation->scope;
    // Declaration −1 keeps the result's key apart from every variable of the scope and sorts the
    // result before them.
    auto key = std::make_tuple(static_cast<const void*>(scope), int64_t{-1}, std::vector<int64_t>{});
    if (auto it = columnOf_.find(key); it != columnOf_.end()) return it->second;
    const int column = static_cast<int>(columns_.size());
    columnOf_[key] = column;
    columns_.push_back({scope->name, {frame.scopeRank, -1, 0}});
    return column;
}

int TraceRecorder::elementColumn(const Frame& frame, const Variable& v, const std::vector<int64_t>& keys) {
    const SymbolScope* scope = frame.activation->scope;
    auto key = std::make_tuple(static_cast<const void*>(scope), v.declaration, keys);
    if (auto it = columnOf_.find(key); it != columnOf_.end()) return it->second;
    std::u16string name = spelled(*scope, *v.symbol);
    if (scope != programScope_) name = scope->name + u"." + name;
    name.push_back(u'[');
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i) name.push_back(u',');
        name += printNumber(arrayCellIndex(keys[i]));
    }
    name.push_back(u']');
    // Counts the element columns of this array, so each new element sorts after the earlier ones:
    // 1 for its first changed cell, 2 for the next. Scalars keep 0.
    const int64_t rank = ++elementsSeen_[{scope, v.declaration}];
    const int column = static_cast<int>(columns_.size());
    columnOf_[key] = column;
    columns_.push_back({std::move(name), {frame.scopeRank, v.declaration, rank}});
    return column;
}

// The variables of a live frame that changed since its previous look, into `into`; the frame
// then remembers the new values.
void TraceRecorder::diff(Frame& frame, Effects& into) {
    const Activation& activation = *frame.activation;
    if (frame.function && !sameValue(activation.returnValue, frame.result)) {
        into.cells.emplace_back(resultColumn(frame), printOrEmpty(activation.returnValue));
        frame.result = activation.returnValue;
    }
    for (Variable& v : frame.variables) {
        const Value& now = activation.valueOf(*v.symbol);
        if (!v.array) {
            if (!sameValue(now, v.scalar)) {
                into.cells.emplace_back(scalarColumn(frame, v), printOrEmpty(now));
                v.scalar = now;
            }
            continue;
        }
        std::vector<Cell> cells;
        // A value that is not an array, or has more than two dimensions, yields no cells, so every
        // remembered cell is reported as emptied.
        if (now.isArray() && now.array().dimensions() <= 2)
            now.array().forEachCell([&cells](std::span<const int64_t> keys, const Value& value) {
                cells.push_back({std::vector<int64_t>(keys.begin(), keys.end()), value});
            });
        // Both lists are in ascending order: one merge finds the new, changed and emptied cells.
        size_t i = 0, j = 0;
        // Keys compare lexicographically. For example, old cells [1],[2] and new cells [2],[3]
        // give [1] emptied with "", [2] reported only if its value differs, and [3] new.
        while (i < v.cells.size() || j < cells.size()) {
            if (j == cells.size() || (i < v.cells.size() && v.cells[i].keys < cells[j].keys)) {
                into.cells.emplace_back(elementColumn(frame, v, v.cells[i].keys), std::u16string());
                ++i;
            } else if (i == v.cells.size() || cells[j].keys < v.cells[i].keys) {
                into.cells.emplace_back(elementColumn(frame, v, cells[j].keys), printOrEmpty(cells[j].value));
                ++j;
            } else {
                if (!sameValue(v.cells[i].value, cells[j].value))
                    into.cells.emplace_back(elementColumn(frame, v, cells[j].keys), printOrEmpty(cells[j].value));
                ++i;
                ++j;
            }
        }
        // The current cells replace the old ones, so the next diff compares against this offer.
        v.cells = std::move(cells);
    }
}

void TraceRecorder::emit(int line, Effects&& effects) {
    if (full_) return;
    TraceRow row;
    row.line = line;
    row.cells = std::move(effects.cells);
    row.condition = effects.condition;
    row.output = std::move(effects.output);
    // One trailing line feed is dropped because the row's lines are joined by line feeds; an empty
    // line written last leaves no mark.
    if (!row.output.empty() && row.output.back() == u'\n') row.output.pop_back();
    rows_.push_back(std::move(row));
    // Once the limit is reached, `emit`, `offer`, `condition` and `output` stop recording.
    if (rows_.size() >= kMaxRows) full_ = true;
}

// Closes the open row with the effects since the last offer, or keeps them for the next row.
void TraceRecorder::closeOpen(Effects&& effects) {
    // Condition and output gathered since the last offer are merged into the changes; a pending
    // condition replaces any in `effects`.
    for (auto& cell : pending_.cells) effects.cells.push_back(std::move(cell));
    if (pending_.condition) effects.condition = pending_.condition;
    effects.output = pending_.output + effects.output;
    pending_ = {};
    // Effects carried from a rowless offer come first, and the new changes are appended after
    // them.
    if (!carried_.empty()) {
        carried_.cells.insert(carried_.cells.end(), effects.cells.begin(), effects.cells.end());
        if (effects.condition) carried_.condition = effects.condition;
        carried_.output += effects.output;
        effects = std::move(carried_);
        carried_ = {};
    }
    if (openLine_) {
        // A swap row shows no condition even if the swap's ΑΛΗΘΗΣ test was reported.
        if (swapSerial_ != UINT64_MAX) effects.condition.reset();  // the swap's own ΑΛΗΘΗΣ
        emit(*openLine_, std::move(effects));
        openLine_.reset();
    } else {
        // With no open row, everything waits in `carried_` for the next row, or for the caller's
        // row in `returnTo`.
        carried_ = std::move(effects);
    }
}

void TraceRecorder::offer(const AST* node, const Activation* activation, std::optional<int> line) {
    if (full_ || !activation || !node) return;
    bool makesRow;
    int at;
    // A checkpoint with a line makes a row unless it only closes a block.
    if (line) {
        at = *line;
        makesRow = !endsBlock(node, at);
    } else if (mayPauseOnVisit(node->kind)) {
        at = node->start.linePosition;
        makesRow = true;
    } else if (isLoop(node->kind)) {
        at = node->start.linePosition;
        makesRow = false;
    } else {
        return;  // declarations, the program, expressions
    }
    // Offers at a negative line are ignored entirely, with no diff.
    if (at < 0) return;
    // The assignments inside a swap add to its row.
    if (!line && swapSerial_ == activation->serial && node->kind == ASTKind::Assignment && openLine_ == at &&
        swapLeft_ > 0) {
        --swapLeft_;
        return;
    }

    // Searches from the top of the frame stack and returns the stack size when no frame has this
    // serial.
    const auto indexOf = [this](uint64_t serial) {
        for (size_t k = frames_.size(); k-- > 0;)
            if (frames_[k].serial == serial) return k;
        return frames_.size();
    };
    const size_t found = indexOf(activation->serial);
    // The offering activation is the top frame, so this is an ordinary next statement in the same
    // activation.
    if (found + 1 == frames_.size()) {
        Effects effects;
        diff(frames_.back(), effects);
        closeOpen(std::move(effects));
    } else if (found < frames_.size()) {
        returnTo(found);
    } else {
        // A call begins. Calls that ended since the caller's last offer (f(1) + g(2)) are left
        // first; only the caller and those below it are alive.
        const size_t caller = activation->caller ? indexOf(activation->caller->serial) : frames_.size();
        if (caller + 1 < frames_.size()) returnTo(caller);
        Effects effects;
        if (caller < frames_.size()) diff(frames_.back(), effects);
        else frames_.clear();
        closeOpen(std::move(effects));
        enter(activation);
    }
    if (makesRow) {
        openLine_ = at;
        // The line is kept so that `returnTo` can give this frame a row at the call once its
        // callees end.
        frames_.back().lastLine = at;
    }
    const bool swap = !line && isSwap(node);
    // Every offer that is not swallowed above resets the swap state, so a swap's row only absorbs
    // its own assignments.
    swapSerial_ = swap ? activation->serial : UINT64_MAX;
    swapLeft_ = swap ? 3 : 0;
}

// Back in the activation at `index` after the calls above it ended: what the calls changed here
// (a result assigned, arguments written back) and what followed them gets a row at the line of
// the call.
void TraceRecorder::returnTo(size_t index) {
    // Closes the callee's open row with only its pending condition and output. This leaves
    // `openLine_` empty, so the caller's changes found next are carried rather than written to the
    // callee's line.
    closeOpen({});
    frames_.resize(index + 1);
    Frame& caller = frames_.back();
    Effects effects;
    diff(caller, effects);
    closeOpen(std::move(effects));
    // If the call changed nothing in the caller and wrote nothing, no extra row is made.
    if (!carried_.empty() && caller.lastLine >= 0) {
        emit(caller.lastLine, std::move(carried_));
        carried_ = {};
    }
}

void TraceRecorder::condition(bool value) {
    // Only the last condition before the next offer is kept.
    if (!full_) pending_.condition = value;
}

void TraceRecorder::output(std::u16string_view text, bool endsLine) {
    if (full_) return;
    pending_.output += text;
    if (endsLine) pending_.output.push_back(u'\n');
}

void TraceRecorder::finish() {
    // The activations are gone (an error unwinds them): no last look at the variables.
    if (full_) return;
    // Closes the last row with pending condition and output only; leftover carried effects go to
    // the top frame's latest line.
    closeOpen({});
    if (!carried_.empty() && !frames_.empty() && frames_.back().lastLine >= 0) emit(frames_.back().lastLine, std::move(carried_));
    carried_ = {};
    frames_.clear();
}

TraceBatch TraceRecorder::takePending() {
    TraceBatch batch;
    // The spans point into `columns_` and `rows_`, so they stay valid only until the recorder adds
    // to either vector.
    batch.columns = std::span<const TraceColumn>(columns_).subspan(sentColumns_);
    batch.rows = std::span<const TraceRow>(rows_).subspan(sentRows_);
    batch.full = full_ && !fullSent_;
    sentColumns_ = columns_.size();
    sentRows_ = rows_.size();
    // The row-limit flag is reported in one batch only.
    if (full_) fullSent_ = true;
    return batch;
}

std::u16string TraceRecorder::csv() const {
    std::vector<size_t> order(columns_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts lexicographically by `order`; the stable sort keeps creation order among equal keys.
    // `place` maps each column index to its displayed position.
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return columns_[a].order < columns_[b].order; });
    std::vector<size_t> place(columns_.size());
    for (size_t i = 0; i < order.size(); ++i) place[order[i]] = i;

    std::u16string out = u"Γραμμή";
    for (size_t c : order) {
        out.push_back(u',');
        appendCsvField(out, columns_[c].name);
    }
    out += u",Συνθήκη,Έξοδος\r\n";
    std::vector<std::u16string> cells(columns_.size());
    for (const TraceRow& row : rows_) {
        for (auto& cell : cells) cell.clear();
        for (const auto& [column, text] : row.cells)
            if (static_cast<size_t>(column) < cells.size()) cells[place[static_cast<size_t>(column)]] = text;
        // Rows store zero-based lines, while the table shows one-based lines.
        out += printNumber(row.line + 1);
        for (const auto& cell : cells) {
            out.push_back(u',');
            appendCsvField(out, cell);
        }
        out.push_back(u',');
        if (row.condition) out += *row.condition ? u"ΑΛΗΘΗΣ" : u"ΨΕΥΔΗΣ";
        out.push_back(u',');
        appendCsvField(out, row.output);
        out += u"\r\n";
    }
    return out;
}

}  // namespace kuv
