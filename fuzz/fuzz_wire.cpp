// libFuzzer target: any text given to the worker's message decoder (the input's bytes taken as
// UTF-16 code units, lone surrogates included). The decoder refuses it or yields a well-formed
// message: a known resume mode, breakpoint lines and frame indexes that are not negative, and
// fields that survive being encoded again and decoded a second time.
//
//     fuzz_wire -max_len=4096 CORPUS_DIR
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "debugger/wire.h"

namespace {

// Aborting turns a broken property into a crash that libFuzzer records together with the input
// that caused it.
void check(bool condition) {
    if (!condition) std::abort();
}

// The digits from std::to_string are ASCII, so widening each char gives the same text: -12 becomes
// u"-12".
std::u16string number(int64_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Joins the lines with bare commas and no spaces, so {3, 10} gives u"3,10" and an empty list gives
// an empty string.
std::u16string lineList(const std::vector<int>& lines) {
    std::u16string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += u',';
        out += number(lines[i]);
    }
    return out;
}

void checkLines(const std::vector<int>& lines) {
    for (int line : lines) check(line >= 0);
}

// The compact form of a decoded message, as worker.js would write it.
std::u16string encode(const kuv::DecodedMessage& m) {
    // The code goes last because it may hold line feeds; every field before it takes one line. The
    // flags always come in the order +trace, then +stack.
    if (m.run) {
        const kuv::RunMessage& run = *m.run;
        return u"run" + std::u16string(run.trace ? u"+trace" : u"") + (run.stack ? u"+stack" : u"") + u"\n" +
               std::u16string(run.mode == kuv::LanguageMode::pseudo ? u"pseudo" : u"glossa") + u"\n" +
               (run.debug ? u"1" : u"0") + u"\n" + (run.decimalDigits ? number(*run.decimalDigits) : u"auto") + u"\n" +
               lineList(run.breakpoints) + u"\n" + run.code;
    }
    if (const auto* resume = std::get_if<kuv::ResumeMessage>(&m.message))
        return u"resume\n" + resume->mode + u"\n" + number(resume->depth);
    if (const auto* input = std::get_if<kuv::InputMessage>(&m.message)) return u"input\n" + input->value;
    if (const auto* breakpoints = std::get_if<kuv::BreakpointsMessage>(&m.message))
        return u"breakpoints\n" + lineList(breakpoints->lines);
    if (const auto* frame = std::get_if<kuv::FrameMessage>(&m.message)) return u"frame\n" + number(frame->index);
    // Any other alternative, the ignored one included, encodes to empty text.
    return u"";
}

bool same(const kuv::DecodedMessage& a, const kuv::DecodedMessage& b) {
    // Comparing the variant index first means every std::get on b below holds the same alternative
    // as a, so none of them throws.
    if (a.run.has_value() != b.run.has_value() || a.message.index() != b.message.index()) return false;
    if (a.run) {
        return a.run->code == b.run->code && a.run->mode == b.run->mode && a.run->debug == b.run->debug &&
               a.run->breakpoints == b.run->breakpoints && a.run->decimalDigits == b.run->decimalDigits &&
               a.run->trace == b.run->trace && a.run->stack == b.run->stack;
    }
    if (const auto* r = std::get_if<kuv::ResumeMessage>(&a.message)) {
        const auto& s = std::get<kuv::ResumeMessage>(b.message);
        return r->mode == s.mode && r->depth == s.depth;
    }
    if (const auto* i = std::get_if<kuv::InputMessage>(&a.message))
        return i->value == std::get<kuv::InputMessage>(b.message).value;
    if (const auto* l = std::get_if<kuv::BreakpointsMessage>(&a.message))
        return l->lines == std::get<kuv::BreakpointsMessage>(b.message).lines;
    if (const auto* f = std::get_if<kuv::FrameMessage>(&a.message))
        return f->index == std::get<kuv::FrameMessage>(b.message).index;
    // An alternative with no fields compared above matches once the indexes agree.
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string encoded;
    // Each pair of bytes is read little-endian, so 41 00 gives u'A'. An odd final byte is dropped,
    // which lets any unit value appear, lone surrogates included.
    for (size_t i = 0; i + 1 < size; i += 2) encoded.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));

    const kuv::DecodedMessage decoded = kuv::decodeMessage(encoded);
    if (decoded.run) {
        // A run message leaves the variant at IgnoredMessage and keeps its fields in `run`.
        check(std::holds_alternative<kuv::IgnoredMessage>(decoded.message));
        checkLines(decoded.run->breakpoints);
        // The code is taken unchanged from the end of the text, so the text must end with it.
        check(encoded.ends_with(decoded.run->code));
    } else if (const auto* resume = std::get_if<kuv::ResumeMessage>(&decoded.message)) {
        check(resume->mode == u"run" || resume->mode == u"into" || resume->mode == u"over");
    } else if (const auto* input = std::get_if<kuv::InputMessage>(&decoded.message)) {
        check(encoded.ends_with(input->value));
    } else if (const auto* breakpoints = std::get_if<kuv::BreakpointsMessage>(&decoded.message)) {
        checkLines(breakpoints->lines);
    } else if (const auto* frame = std::get_if<kuv::FrameMessage>(&decoded.message)) {
        check(frame->index >= 0);  // activations are counted from the main program, 0
    } else {
        return 0;  // refused
    }
    // Decoding the compact form again must give back every field compared by `same`.
    check(same(kuv::decodeMessage(encode(decoded)), decoded));
    return 0;
}
