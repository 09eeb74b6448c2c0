/*
 * Decodes the line-feed-separated text messages a worker receives, and builds the JSON records it
 * sends as UTF-16 text. `decodeMessage` reads the type from the first field and then that type's
 * fixed fields, leaving the remainder as a free-form last field. Each `JsonTransport` record
 * starts with a "type" key. Its `finish` splices in any stack, trace or hint fragments gathered
 * since the previous record before posting, so those calls must come before the record they belong
 * to. Only `waitForRun` accepts a run, and `nextMessage` ignores later runs.
 */
#include "debugger/wire.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/value.h"

namespace kuv {

namespace {

// ---- Decoding ----------------------------------------------------------------------------------

// Splits off `count` line-feed-terminated fields; the rest of the text is the last field.
bool splitFields(std::u16string_view text, size_t count, std::vector<std::u16string_view>& fields,
                 std::u16string_view& rest) {
    // The fields are views into `text`, so they live only as long as the caller's text. For
    // example, "frame\n2" with count 1 gives fields ["frame"] and rest "2"; fewer line feeds than
    // `count` fail.
    fields.clear();
    for (size_t i = 0; i < count; ++i) {
        const size_t end = text.find(u'\n');
        if (end == std::u16string_view::npos) return false;
        fields.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    rest = text;
    return true;
}

// A whole number of at most nine digits with an optional minus sign (lines and depths fit).
std::optional<int> parseInt(std::u16string_view text) {
    bool negative = false;
    if (!text.empty() && text[0] == u'-') {
        negative = true;
        text.remove_prefix(1);
    }
    // Nine digits cap the value at 999999999, which fits an int, so the loop cannot overflow. A
    // lone "-" is empty after the sign and is refused.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

std::vector<int> parseLines(std::u16string_view text) {
    std::vector<int> lines;
    while (!text.empty()) {
        const size_t end = text.find(u',');
        // Entries that fail to parse or are negative are skipped silently. For example, "3,x,-1,7"
        // gives [3,7], and a trailing comma adds nothing.
        if (auto line = parseInt(text.substr(0, end)); line && *line >= 0) lines.push_back(*line);
        if (end == std::u16string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

constexpr std::u16string_view kTrueText = u"ΑΛΗΘΗΣ";
constexpr std::u16string_view kFalseText = u"ΨΕΥΔΗΣ";

// ---- JSON --------------------------------------------------------------------------------------

void appendAscii(std::u16string& out, std::string_view text) { out.append(text.begin(), text.end()); }

void appendString(std::u16string& out, std::u16string_view text) {
    out.push_back(u'"');
    for (char16_t c : text) {
        switch (c) {
            case u'"': out += u"\\\""; break;
            case u'\\': out += u"\\\\"; break;
            case u'\n': out += u"\\n"; break;
            case u'\r': out += u"\\r"; break;
            case u'\t': out += u"\\t"; break;
            default:
                if (c < 0x20) {
                    static const char hex[] = "0123456789abcdef";
                    out += u"\\u00";
                    out.push_back(static_cast<char16_t>(hex[c >> 4]));
                    out.push_back(static_cast<char16_t>(hex[c & 15]));
                } else {
                    out.push_back(c);  // lone surrogates too: JavaScript strings keep them
                }
        }
    }
    out.push_back(u'"');
}

void appendInt(std::u16string& out, int64_t value) { appendAscii(out, std::to_string(value)); }

void appendNumber(std::u16string& out, double value) {
    // JSON has no infinity or NaN, so those are written as null.
    if (std::isfinite(value))
        out += printNumber(value);
    else
        out += u"null";
}

void appendBool(std::u16string& out, bool value) { out += value ? u"true" : u"false"; }

// `"key":` after a comma unless it is the first field of its record.
void appendKey(std::u16string& out, std::u16string_view key) {
    // Expects `out` to be non-empty: every record starts with "{", so a key directly after the
    // brace gets no comma.
    if (out.back() != u'{') out.push_back(u',');
    appendString(out, key);
    out.push_back(u':');
}

std::u16string begin(std::u16string_view type) {
    std::u16string out = u"{";
    appendKey(out, u"type");
    appendString(out, type);
    return out;
}

}  // namespace

DecodedMessage decodeMessage(std::u16string_view encoded) {
    DecodedMessage decoded;
    std::vector<std::u16string_view> fields;
    std::u16string_view rest;
    // Text without a line feed, a short field list or an unknown type leaves the result empty.
    if (!splitFields(encoded, 1, fields, rest)) return decoded;
    const std::u16string_view type = fields[0];
    if (type == u"run" || type.starts_with(u"run+")) {
        // The fixed fields are mode, debug flag, decimal digits and breakpoint lines; the code is
        // the rest of the text and may itself contain line feeds.
        if (!splitFields(rest, 4, fields, rest)) return decoded;
        RunMessage run;
        // Any mode other than "pseudo" selects glossa.
        run.mode = fields[0] == u"pseudo" ? LanguageMode::pseudo : LanguageMode::glossa;
        run.debug = fields[1] == u"1";
        // "auto" leaves the default digit count unchanged.
        if (fields[2] != u"auto") run.decimalDigits = parseInt(fields[2]).value_or(-1);  // -1: refused by the run
        run.breakpoints = parseLines(fields[3]);
        run.code = std::u16string(rest);
        // Walks the options after "run". For "run+trace+stack" this gives "+trace+stack": each
        // turn drops a "+", takes the text up to the next "+", and ignores unknown options.
        for (std::u16string_view options = type.substr(3); !options.empty();) {
            options.remove_prefix(1);  // "+"
            const std::u16string_view option = options.substr(0, options.find(u'+'));
            if (option == u"trace") run.trace = true;
            if (option == u"stack") run.stack = true;
            options.remove_prefix(option.size());
        }
        decoded.run = std::move(run);
    } else if (type == u"resume") {
        if (!splitFields(rest, 1, fields, rest)) return decoded;
        // The pause rule knows three modes; anything else steps, as a resume without a mode does.
        const std::u16string_view mode = fields[0];
        const bool known = mode == u"run" || mode == u"into" || mode == u"over";
        // The number after the mode defaults to 0 when missing or unparseable.
        decoded.message = ResumeMessage{std::u16string(known ? mode : u"into"), parseInt(rest).value_or(0)};
    } else if (type == u"input") {
        decoded.message = InputMessage{std::u16string(rest)};
    } else if (type == u"breakpoints") {
        decoded.message = BreakpointsMessage{parseLines(rest)};
    } else if (type == u"frame") {
        // A negative or unparseable index produces no message.
        if (auto index = parseInt(rest); index && *index >= 0) decoded.message = FrameMessage{*index};
    }
    return decoded;
}

std::u16string snapshotJson(const Snapshot& snapshot) {
    std::u16string out = u"{";
    appendKey(out, u"name");
    appendString(out, snapshot.name);
    appendKey(out, u"rows");
    out.push_back(u'[');
    bool firstRow = true;
    for (const SnapshotRow& row : snapshot.rows) {
        if (!firstRow) out.push_back(u',');
        firstRow = false;
        out.push_back(u'{');
        appendKey(out, u"name");
        appendString(out, row.name);
        // A scalar row carries only name and value. An array row carries its dimensions and one
        // list per cell: the cell's indexes followed by its text, e.g. [2,3,"5"].
        if (!row.array) {
            appendKey(out, u"value");
            appendString(out, row.value);
            out.push_back(u'}');
            continue;
        }
        appendKey(out, u"array");
        appendBool(out, true);
        appendKey(out, u"dims");
        out.push_back(u'[');
        for (size_t i = 0; i < row.dims.size(); ++i) {
            if (i) out.push_back(u',');
            appendNumber(out, row.dims[i]);
        }
        out.push_back(u']');
        appendKey(out, u"values");
        out.push_back(u'[');
        for (size_t i = 0; i < row.values.size(); ++i) {
            if (i) out.push_back(u',');
            out.push_back(u'[');
            for (double index : row.values[i].indexes) {
                appendNumber(out, index);
                out.push_back(u',');
            }
            appendString(out, row.values[i].text);
            out.push_back(u']');
        }
        out += u"]}";
    }
    out += u"]}";
    return out;
}

std::u16string stackJson(const std::vector<StackFrame>& frames) {
    std::u16string out = u"[";
    for (const StackFrame& f : frames) {
        // A size above 1 means something already follows the "[", so a comma is needed.
        if (out.size() > 1) out.push_back(u',');
        out.push_back(u'{');
        appendKey(out, u"name");
        appendString(out, f.name);
        appendKey(out, u"line");
        appendInt(out, f.line);
        appendKey(out, u"id");
        appendInt(out, static_cast<int64_t>(f.id));
        out.push_back(u'}');
    }
    out.push_back(u']');
    return out;
}

std::u16string traceJson(const TraceBatch& batch) {
    std::u16string out = u"{";
    appendKey(out, u"columns");
    out.push_back(u'[');
    for (size_t i = 0; i < batch.columns.size(); ++i) {
        if (i) out.push_back(u',');
        out.push_back(u'{');
        appendKey(out, u"name");
        appendString(out, batch.columns[i].name);
        appendKey(out, u"order");
        out.push_back(u'[');
        for (size_t k = 0; k < batch.columns[i].order.size(); ++k) {
            if (k) out.push_back(u',');
            appendInt(out, batch.columns[i].order[k]);
        }
        out += u"]}";
    }
    out.push_back(u']');
    appendKey(out, u"rows");
    out.push_back(u'[');
    for (size_t i = 0; i < batch.rows.size(); ++i) {
        const TraceRow& row = batch.rows[i];
        if (i) out.push_back(u',');
        out.push_back(u'{');
        appendKey(out, u"line");
        appendInt(out, row.line);
        // Cells, condition and output are left out when empty. Cell numbers index the recorder's
        // whole column list across batches, not this batch's columns, so a receiver appends each
        // batch's columns to those it already holds.
        if (!row.cells.empty()) {
            appendKey(out, u"cells");
            out.push_back(u'[');
            for (size_t k = 0; k < row.cells.size(); ++k) {
                if (k) out.push_back(u',');
                out.push_back(u'[');
                appendInt(out, row.cells[k].first);
                out.push_back(u',');
                appendString(out, row.cells[k].second);
                out.push_back(u']');
            }
            out.push_back(u']');
        }
        if (row.condition) {
            appendKey(out, u"condition");
            appendString(out, *row.condition ? kTrueText : kFalseText);
        }
        if (!row.output.empty()) {
            appendKey(out, u"output");
            appendString(out, row.output);
        }
        out.push_back(u'}');
    }
    out.push_back(u']');
    if (batch.full) {
        appendKey(out, u"full");
        appendBool(out, true);
    }
    out.push_back(u'}');
    return out;
}

void JsonTransport::write(const std::u16string& text, std::optional<bool> newline, std::u16string_view group) {
    std::u16string out = begin(u"write");
    appendKey(out, u"text");
    appendString(out, text);
    // The newline key is sent only when the caller states it, and the group key only when the
    // group is non-empty.
    if (newline) {
        appendKey(out, u"newline");
        appendBool(out, *newline);
    }
    if (!group.empty()) {
        appendKey(out, u"group");
        appendString(out, group);
    }
    finish(out);
}

void JsonTransport::read(std::u16string_view kind, int line, const std::u16string* name) {
    std::u16string out = begin(u"read");
    appendKey(out, u"kind");
    appendString(out, kind);
    appendKey(out, u"line");
    appendInt(out, line);
    if (name) {
        appendKey(out, u"name");
        appendString(out, *name);
    }
    finish(out);
}

void JsonTransport::paused(int line, int depth, bool breakpoint, const Snapshot& snapshot) {
    std::u16string out = begin(u"paused");
    appendKey(out, u"line");
    appendInt(out, line);
    appendKey(out, u"depth");
    appendInt(out, depth);
    appendKey(out, u"breakpoint");
    appendBool(out, breakpoint);
    appendKey(out, u"snapshot");
    out += snapshotJson(snapshot);
    finish(out);
}

void JsonTransport::condition(int line, bool value) {
    std::u16string out = begin(u"condition");
    appendKey(out, u"line");
    appendInt(out, line);
    appendKey(out, u"value");
    appendString(out, value ? kTrueText : kFalseText);
    finish(out);
}

void JsonTransport::done() {
    std::u16string out = begin(u"done");
    finish(out);
}

void JsonTransport::finish(std::u16string& out) {
    // Each fragment in `extra_` begins with its own comma. It is attached to this record and then
    // cleared, so it never reaches a later one.
    out += extra_;
    extra_.clear();
    out.push_back(u'}');
    post(out);
}

// `stack`, `trace` and `hint` send nothing themselves; their fragments wait for the next record's
// `finish`.
void JsonTransport::stack(const std::vector<StackFrame>& frames) { extra_ += u",\"stack\":" + stackJson(frames); }

void JsonTransport::trace(const TraceBatch& batch) { extra_ += u",\"trace\":" + traceJson(batch); }

void JsonTransport::hint(const std::u16string& text) {
    extra_ += u",\"hint\":";
    appendString(extra_, text);
}

void JsonTransport::frame(int index, const Snapshot& snapshot) {
    std::u16string out = begin(u"frame");
    appendKey(out, u"index");
    appendInt(out, index);
    appendKey(out, u"snapshot");
    out += snapshotJson(snapshot);
    finish(out);
}

void JsonTransport::error(const std::u16string& message, std::optional<int> line, std::optional<int> column) {
    std::u16string out = begin(u"error");
    appendKey(out, u"message");
    appendString(out, message);
    if (line) {
        appendKey(out, u"line");
        appendInt(out, *line);
    }
    if (column) {
        appendKey(out, u"column");
        appendInt(out, *column);
    }
    finish(out);
}

IncomingMessage JsonTransport::nextMessage() {
    DecodedMessage decoded = decodeMessage(nextEncoded());
    // Once a run has started, any further run message is turned into an ignored message.
    return decoded.run ? IncomingMessage{IgnoredMessage{}} : std::move(decoded.message);  // one run per worker
}

RunMessage JsonTransport::waitForRun() {
    // Blocks while discarding every message that is not a run, until a run arrives.
    for (;;) {
        DecodedMessage decoded = decodeMessage(nextEncoded());
        if (decoded.run) return std::move(*decoded.run);
    }
}

}  // namespace kuv
