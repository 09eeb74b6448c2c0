// The JSON form of the worker's messages and the decoding of the compact form that worker.js
// sends: exact fields (absent ones absent) and escapes.
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/text.h"
#include "debugger/wire.h"
#include "protocol_support.h"

namespace kuv {
namespace {

using testing::RecordingJsonTransport;

TEST(Wire, MessagesCarryExactlyTheirFields) {
    RecordingJsonTransport t;
    const std::u16string name = u"α";
    // A nullopt newline and an empty group are both left out of the JSON, as are a missing read
    // name and absent error positions; positions of -1 are written as given.
    t.write(u"κείμενο", std::nullopt, u"");
    t.write(u"α = ", false, u"data");
    t.write(u"x", true, u"");
    t.read(u"read", 4, nullptr);
    t.read(u"data", 1, &name);
    // Condition values go out as the words ΑΛΗΘΗΣ and ΨΕΥΔΗΣ, not as JSON booleans.
    t.condition(5, true);
    t.condition(4, false);
    t.done();
    t.error(u"μήνυμα", std::nullopt, std::nullopt);
    t.error(u"χωρίς θέση", -1, -1);
    t.error(u"στη γραμμή", 3, 7);
    EXPECT_EQ(t.posted, (std::vector<std::string>{
                            R"({"type":"write","text":"κείμενο"})",
                            R"({"type":"write","text":"α = ","newline":false,"group":"data"})",
                            R"({"type":"write","text":"x","newline":true})",
                            R"({"type":"read","kind":"read","line":4})",
                            R"({"type":"read","kind":"data","line":1,"name":"α"})",
                            R"({"type":"condition","line":5,"value":"ΑΛΗΘΗΣ"})",
                            R"({"type":"condition","line":4,"value":"ΨΕΥΔΗΣ"})",
                            R"({"type":"done"})",
                            R"({"type":"error","message":"μήνυμα"})",
                            R"({"type":"error","message":"χωρίς θέση","line":-1,"column":-1})",
                            R"({"type":"error","message":"στη γραμμή","line":3,"column":7})",
                        }));
}

TEST(Wire, TextsAreEscaped) {
    RecordingJsonTransport t;
    t.write(std::u16string(u"\"\\\n\r\t") + char16_t(1) + u"\u2028", std::nullopt, u"");
    EXPECT_EQ(t.posted.at(0), "{\"type\":\"write\",\"text\":\"\\\"\\\\\\n\\r\\t\\u0001\u2028\"}");
}

TEST(Wire, SnapshotRecord) {
    Snapshot s;
    s.name = u"Πρ";
    SnapshotRow scalar;
    scalar.name = u"Κ";
    scalar.value = u"3";
    SnapshotRow empty;
    empty.name = u"χ";
    SnapshotRow one;
    one.name = u"Π";
    one.array = true;
    one.dims = {4};
    // Each value pairs an index list with its text; in JSON it becomes one array holding the
    // indexes followed by the text.
    one.values = {{{1}, u"2"}, {{3}, u"1.5"}};
    SnapshotRow two;
    two.name = u"Τ";
    two.array = true;
    // Dimensions at the int maximum are written out in full.
    two.dims = {2147483647, 2147483647};
    two.values = {{{1, 3}, u"α"}};
    // An array row with no dims and no values still writes both as empty lists.
    SnapshotRow none;
    none.name = u"Ν";
    none.array = true;
    s.rows = {scalar, empty, one, two, none};
    EXPECT_EQ(utf16ToUtf8(snapshotJson(s)),
              R"({"name":"Πρ","rows":[{"name":"Κ","value":"3"},{"name":"χ","value":""},)"
              R"({"name":"Π","array":true,"dims":[4],"values":[[1,"2"],[3,"1.5"]]},)"
              R"({"name":"Τ","array":true,"dims":[2147483647,2147483647],"values":[[1,3,"α"]]},)"
              R"({"name":"Ν","array":true,"dims":[],"values":[]}]})");
    EXPECT_EQ(utf16ToUtf8(snapshotJson(Snapshot{})), R"({"name":"","rows":[]})");

    RecordingJsonTransport t;
    // The paused message embeds the snapshot JSON after line, depth and breakpoint.
    t.paused(5, 2, true, Snapshot{});
    EXPECT_EQ(t.posted.at(0), R"({"type":"paused","line":5,"depth":2,"breakpoint":true,"snapshot":{"name":"","rows":[]}})");
}

TEST(Wire, DecodesTheCompactForm) {
    // One field per line: type, mode, debug flag, decimal digits or "auto", comma-separated
    // breakpoints, then everything else as code, kept verbatim with its newlines. From "3,x,7,-1"
    // only 3 and 7 survive.
    DecodedMessage run = decodeMessage(u"run\npseudo\n1\n2\n3,x,7,-1\nΑλγόριθμος Α\nΤέλος\n");
    ASSERT_TRUE(run.run);
    EXPECT_EQ(run.run->mode, LanguageMode::pseudo);
    EXPECT_TRUE(run.run->debug);
    EXPECT_EQ(run.run->decimalDigits, 2);
    EXPECT_EQ(run.run->breakpoints, (std::vector<int>{3, 7}));  // no line is negative
    EXPECT_EQ(run.run->code, u"Αλγόριθμος Α\nΤέλος\n");

    // "auto" leaves decimalDigits empty, and an empty breakpoints line gives no breakpoints.
    DecodedMessage automatic = decodeMessage(u"run\nglossa\n0\nauto\n\n");
    ASSERT_TRUE(automatic.run);
    EXPECT_EQ(automatic.run->mode, LanguageMode::glossa);
    EXPECT_FALSE(automatic.run->debug);
    EXPECT_FALSE(automatic.run->decimalDigits);
    EXPECT_TRUE(automatic.run->breakpoints.empty());
    EXPECT_TRUE(automatic.run->code.empty());
    // A setting that is neither "auto" nor digits reaches the run, which refuses it.
    EXPECT_EQ(decodeMessage(u"run\nglossa\n0\nπολλά\n\n").run->decimalDigits, -1);

    const DecodedMessage resumeMessage = decodeMessage(u"resume\nover\n3");
    const auto* resume = std::get_if<ResumeMessage>(&resumeMessage.message);
    ASSERT_TRUE(resume);
    EXPECT_EQ(resume->mode, u"over");
    EXPECT_EQ(resume->depth, 3);
    // No activation has a negative index.
    EXPECT_TRUE(std::holds_alternative<IgnoredMessage>(decodeMessage(u"frame\n-1").message));
    // A mode the pause rule does not know steps, as a resume without a mode does.
    const DecodedMessage unknownMode = decodeMessage(u"resume\nάλμα\n2");
    ASSERT_TRUE(std::get_if<ResumeMessage>(&unknownMode.message));
    EXPECT_EQ(std::get<ResumeMessage>(unknownMode.message).mode, u"into");

    const DecodedMessage inputMessage = decodeMessage(u"input\n  δύο\nγραμμές ");
    const auto* input = std::get_if<InputMessage>(&inputMessage.message);
    ASSERT_TRUE(input);
    // Everything after the first line break is the input, with its leading spaces and later line
    // breaks kept.
    EXPECT_EQ(input->value, u"  δύο\nγραμμές ");

    const DecodedMessage breakpointsMessage = decodeMessage(u"breakpoints\n0,12");
    const auto* breakpoints = std::get_if<BreakpointsMessage>(&breakpointsMessage.message);
    ASSERT_TRUE(breakpoints);
    EXPECT_EQ(breakpoints->lines, (std::vector<int>{0, 12}));

    // An empty message, an unknown type, a run with too few lines, a resume without its mode line
    // and a lone number each decode to IgnoredMessage, with no run.
    for (const char16_t* bad : {u"", u"stop\n", u"run\nglossa", u"resume", u"1234567890"}) {
        SCOPED_TRACE(utf16ToUtf8(bad));
        DecodedMessage d = decodeMessage(bad);
        EXPECT_FALSE(d.run);
        EXPECT_TRUE(std::holds_alternative<IgnoredMessage>(d.message));
    }
}

TEST(Wire, AWholeRunThroughTheJsonTransport) {
    RecordingJsonTransport t;
    // Anything before the run is ignored; a second run during the run too.
    t.incoming = {u"input\nπριν", u"run\nglossa\n1\nauto\n\nΠΡΟΓΡΑΜΜΑ Α\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: χ\nΑΡΧΗ\n"
                                  u"  ΔΙΑΒΑΣΕ χ\n  ΓΡΑΨΕ χ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n",
                  u"run\nglossa\n0\nauto\n\nΠΡΟΓΡΑΜΜΑ Β\n", u"resume\nrun\n0", u"input\n5"};
    // waitForRun skips the input that comes before the first run and takes that run; the session
    // then reads the remaining messages, and the second run among them has no effect.
    RunMessage run = t.waitForRun();
    WorkerSession(t).run(run);
    EXPECT_EQ(t.posted, (std::vector<std::string>{
                            R"({"type":"paused","line":0,"depth":0,"breakpoint":false,"snapshot":{"name":"Α","rows":[{"name":"χ","value":""}]}})",
                            R"({"type":"read","kind":"read","line":4})",
                            R"({"type":"write","text":"5","newline":true})",
                            R"({"type":"done"})",
                        }));
}

}  // namespace
}  // namespace kuv
