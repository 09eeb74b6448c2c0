// The call stack of a paused run and the trace table, through the JSON transport the page's
// worker uses: the stack on "paused", the "frame" request and its answer, the trace rows in
// batches carried by other messages, and the row limit.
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

using JsonRecorder = testing::RecordingJsonTransport;

// Counts occurrences of part in text, searching again one character after each match, so
// overlapping matches count: "aaa" holds "aa" twice.
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The same run as glossaRun gives, with the trace table turned on.
RunMessage traced(std::u16string code, bool debug = false, std::vector<int> breakpoints = {}) {
    RunMessage m = testing::glossaRun(std::move(code), debug, std::move(breakpoints));
    m.trace = true;
    return m;
}

constexpr char16_t kFactorial[] =
    u"ΠΡΟΓΡΑΜΜΑ Α\n"                // 0
    u"ΜΕΤΑΒΛΗΤΕΣ\n"                 // 1
    u"  ΑΚΕΡΑΙΕΣ: x\n"              // 2
    u"ΑΡΧΗ\n"                       // 3
    u"  x <- Π(3)\n"                // 4
    u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"         // 5
    u"ΣΥΝΑΡΤΗΣΗ Π(ν): ΑΚΕΡΑΙΑ\n"    // 6
    u"ΜΕΤΑΒΛΗΤΕΣ\n"                 // 7
    u"  ΑΚΕΡΑΙΕΣ: ν\n"              // 8
    u"ΑΡΧΗ\n"                       // 9
    u"  ΑΝ ν <= 1 ΤΟΤΕ\n"           // 10
    u"    Π <- 1\n"                 // 11
    u"  ΑΛΛΙΩΣ\n"                   // 12
    u"    Π <- ν * Π(ν - 1)\n"      // 13
    u"  ΤΕΛΟΣ_ΑΝ\n"                 // 14
    u"ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n";          // 15

TEST(CallStack, APauseThreeCallsDeepListsEveryActivationAndAnswersFrameRequests) {
    JsonRecorder t;
    // At the breakpoint in Π(1): ask for the main program, the first call, a frame beyond the
    // stack (no answer), then go on.
    t.incoming = {u"frame\n0", u"frame\n1", u"frame\n9", u"resume\nrun\n0"};
    WorkerSession session(t);
    RunMessage run = testing::glossaRun(kFactorial, false, {11});
    run.stack = true;
    testing::onLargeStack([&] { session.run(run); });
    // A condition report, the pause, the two answers, the end.
    ASSERT_EQ(t.posted.size(), 5u);
    EXPECT_NE(t.posted[1].find(R"("stack":[{"name":"Α","line":4,"id":0},{"name":"Π","line":13,"id":1},)"
                               R"({"name":"Π","line":13,"id":2},{"name":"Π","line":11,"id":3}])"),
              std::string::npos)
        << t.posted[1];
    EXPECT_NE(t.posted[1].find(R"("snapshot":{"name":"Π","rows":[{"name":"ν","value":"1"}]})"), std::string::npos);
    // Frame 0 is the main program, whose x is still empty because Π(3) has not returned; frame 1
    // is the outermost call, with ν = 3, while the pause's own snapshot is Π(1), with ν = 1.
    EXPECT_EQ(t.posted[2], R"({"type":"frame","index":0,"snapshot":{"name":"Α","rows":[{"name":"x","value":""}]}})");
    EXPECT_EQ(t.posted[3], R"({"type":"frame","index":1,"snapshot":{"name":"Π","rows":[{"name":"ν","value":"3"}]}})");
    EXPECT_EQ(t.posted[4], R"({"type":"done"})");
}

TEST(CallStack, TheHeaderPauseHasTheProgramAloneAndFrameRequestsAreIgnoredWhileRunning) {
    JsonRecorder t;
    // The frame request arrives during the header pause and is answered; the "over" at depth 0
    // then runs to the end.
    t.incoming = {u"frame\n0", u"resume\nover\n0"};
    WorkerSession session(t);
    RunMessage run = testing::glossaRun(u"ΠΡΟΓΡΑΜΜΑ Α\nΑΡΧΗ\n  ΓΡΑΨΕ 1\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n", true);
    run.stack = true;
    session.run(run);
    ASSERT_EQ(t.posted.size(), 4u);
    EXPECT_NE(t.posted[0].find(R"("stack":[{"name":"Α","line":0,"id":0}])"), std::string::npos);
    // The program declares nothing, so its snapshot has no rows.
    EXPECT_EQ(t.posted[1], R"({"type":"frame","index":0,"snapshot":{"name":"Α","rows":[]}})");
    EXPECT_EQ(t.posted[3], R"({"type":"done"})");
    // A run without trace carries no trace field.
    for (const auto& m : t.posted) EXPECT_EQ(m.find("\"trace\""), std::string::npos);
    // A run that does not ask for the stack gets pauses without it.
    JsonRecorder plain;
    plain.incoming = {u"resume\nover\n0"};
    WorkerSession(plain).run(testing::glossaRun(u"ΠΡΟΓΡΑΜΜΑ Α\nΑΡΧΗ\n  ΓΡΑΨΕ 1\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n", true));
    // Without the stack option, the paused message ends at the snapshot.
    EXPECT_EQ(plain.posted[0], R"({"type":"paused","line":0,"depth":0,"breakpoint":false,"snapshot":{"name":"Α","rows":[]}})");
}

TEST(TraceTable, RowsOfARecursiveFunctionAndItsCaller) {
    JsonRecorder t;
    WorkerSession session(t);
    testing::onLargeStack([&] { session.run(traced(kFactorial)); });
    const TraceRecorder* trace = session.traceRecorder();
    ASSERT_NE(trace, nullptr);
    // Worked table: CSV lines count from 1, so row 5 is x <- Π(3). Each call adds a header row 7
    // with ν and a condition row 11. The empty 14 rows are the recursive statements starting, and
    // the 14 rows with 2 and 6 are their assignments completing.
    EXPECT_EQ(utf16ToUtf8(trace->csv()),
              "Γραμμή,x,Π,Π.ν,Συνθήκη,Έξοδος\r\n"
              "5,,,,,\r\n"
              "7,,,3,,\r\n"
              "11,,,,ΨΕΥΔΗΣ,\r\n"
              "14,,,,,\r\n"
              "7,,,2,,\r\n"
              "11,,,,ΨΕΥΔΗΣ,\r\n"
              "14,,,,,\r\n"
              "7,,,1,,\r\n"
              "11,,,,ΑΛΗΘΗΣ,\r\n"
              "12,,1,,,\r\n"
              "14,,2,,,\r\n"
              "14,,6,,,\r\n"
              "5,6,,,,\r\n");
    // Every row reached the page, on the messages of the run.
    std::string all;
    for (const auto& m : t.posted) all += m;
    // One {"line": per row across all posted messages, so each row reached the page exactly once.
    EXPECT_EQ(count(all, R"({"line":)"), trace->rows().size());
    EXPECT_EQ(t.posted.back(), R"({"type":"done"})");
}

TEST(TraceTable, TwoCallsInOneStatementAndAProcedureWritingBack) {
    JsonRecorder t;
    WorkerSession session(t);
    // These comments count lines from 1, as the CSV does.
    session.run(traced(u"ΠΡΟΓΡΑΜΜΑ Α\n"                          // 1
                       u"ΜΕΤΑΒΛΗΤΕΣ\n"                           // 2
                       u"  ΑΚΕΡΑΙΕΣ: x, y\n"                     // 3
                       u"ΑΡΧΗ\n"                                 // 4
                       u"  x <- Φ(1) + Γ(2)\n"                   // 5
                       u"  ΚΑΛΕΣΕ Δ(x, y)\n"                     // 6
                       u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"                   // 7
                       u"ΣΥΝΑΡΤΗΣΗ Φ(α): ΑΚΕΡΑΙΑ\n"              // 8
                       u"ΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: α\n"            // 9, 10
                       u"ΑΡΧΗ\n  Φ <- α + 10\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n"  // 11-13
                       u"ΣΥΝΑΡΤΗΣΗ Γ(β): ΑΚΕΡΑΙΑ\n"              // 14
                       u"ΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: β\n"            // 15, 16
                       u"ΑΡΧΗ\n  Γ <- β * 100\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n"  // 17-19
                       u"ΔΙΑΔΙΚΑΣΙΑ Δ(κ, λ)\n"                   // 20
                       u"ΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: κ, λ\n"         // 21, 22
                       u"ΑΡΧΗ\n  λ <- κ + 1\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n")); // 23-25
    // The last batch of rows travels on the done message itself.
    EXPECT_EQ(t.posted.back().rfind(R"({"type":"done","trace":)", 0), 0u);
    // The callee's parameters show on its header line, a function's result where it is assigned;
    // what a call changes in the caller shows on the line of the call.
    EXPECT_EQ(utf16ToUtf8(session.traceRecorder()->csv()),
              "Γραμμή,x,y,Φ,Φ.α,Γ,Γ.β,Δ.κ,Δ.λ,Συνθήκη,Έξοδος\r\n"
              "5,,,,,,,,,,\r\n"
              "8,,,,1,,,,,,\r\n"
              "12,,,11,,,,,,,\r\n"
              "14,,,,,,2,,,,\r\n"
              "18,,,,,200,,,,,\r\n"
              "5,211,,,,,,,,,\r\n"
              "6,,,,,,,,,,\r\n"
              "20,,,,,,,211,,,\r\n"
              "24,,,,,,,,212,,\r\n"
              "6,,212,,,,,,,,\r\n");
}

TEST(TraceTable, ALongLoopSendsBatchesAndStopsRecordingAtTheLimit) {
    JsonRecorder t;
    WorkerSession session(t);
    // 8000 iterations produce more rows than kMaxRows, so recording stops at the limit while the
    // program keeps running.
    session.run(traced(u"ΠΡΟΓΡΑΜΜΑ Α\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: i, s\nΑΡΧΗ\n  s <- 0\n"
                       u"  ΓΙΑ i ΑΠΟ 1 ΜΕΧΡΙ 8000\n    s <- s + i\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n  ΓΡΑΨΕ s\n"
                       u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"));
    const TraceRecorder* trace = session.traceRecorder();
    ASSERT_NE(trace, nullptr);
    EXPECT_TRUE(trace->full());
    EXPECT_EQ(trace->rows().size(), TraceRecorder::kMaxRows);
    std::string all;
    for (const auto& m : t.posted) all += m;
    EXPECT_EQ(count(all, R"({"line":)"), TraceRecorder::kMaxRows);
    // The full flag is sent exactly once.
    EXPECT_EQ(count(all, R"("full":true)"), 1u);
    // Batches, not a message per statement; the run itself went on to its end.
    EXPECT_LT(t.posted.size(), 60u);
    // 1 + 2 + ... + 8000 = 8000 × 8001 / 2 = 32004000. The done after it carries no trace, because
    // the rows went out in earlier batches.
    EXPECT_EQ(t.posted[t.posted.size() - 2], R"({"type":"write","text":"32004000","newline":true})");
    EXPECT_EQ(t.posted.back(), R"({"type":"done"})");
}

TEST(TraceTable, WireFormOfABatch) {
    TraceRecorder recorder;
    // Each column carries its name and an order list; a row's cells pair a column index with that
    // cell's text.
    std::vector<TraceColumn> columns{{u"χ", {0, 1, 0}}, {u"Α[2]", {0, 0, 1}}};
    std::vector<TraceRow> rows(2);
    rows[0].line = 3;
    rows[0].cells = {{0, u"5"}, {1, u"\"α\""}};
    rows[1].line = 4;
    rows[1].condition = false;
    rows[1].output = u"γραμμή 1\nγραμμή 2";
    // Row 0 has no condition and no output, so neither field appears, and the quotes inside its
    // cell text are escaped. Row 1 has no cells, and its false condition is written as ΨΕΥΔΗΣ.
    EXPECT_EQ(utf16ToUtf8(traceJson({columns, rows, true})),
              R"({"columns":[{"name":"χ","order":[0,1,0]},{"name":"Α[2]","order":[0,0,1]}],)"
              R"("rows":[{"line":3,"cells":[[0,"5"],[1,"\"α\""]]},)"
              R"({"line":4,"condition":"ΨΕΥΔΗΣ","output":"γραμμή 1\nγραμμή 2"}],"full":true})");
    // Suffixes on the run type switch trace and stack on; "run+other" still decodes as a run with
    // both off.
    for (auto [type, trace, stack] : {std::tuple{u"run", false, false}, {u"run+trace", true, false},
                                       {u"run+stack", false, true}, {u"run+trace+stack", true, true},
                                       {u"run+other", false, false}}) {
        // After the type come the mode, the debug flag, the decimal setting, an empty breakpoints
        // line, then the code.
        auto run = decodeMessage(std::u16string(type) + u"\nglossa\n0\nauto\n\nΠΡΟΓΡΑΜΜΑ Α").run;
        ASSERT_TRUE(run.has_value());
        EXPECT_EQ(run->trace, trace);
        EXPECT_EQ(run->stack, stack);
        EXPECT_EQ(run->code, u"ΠΡΟΓΡΑΜΜΑ Α");
    }
    // A frame request decodes to the index it carries.
    EXPECT_EQ(std::get<FrameMessage>(decodeMessage(u"frame\n2").message).index, 2);
}

}  // namespace
}  // namespace kuv
