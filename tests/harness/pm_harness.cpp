/*
 * Runs window-procedure tests on virtual time with scripted users. PmTest installs a clock, a null
 * driver and two scripts as responders; the code under test then calls those responders while
 * messages are dispatched, and each call takes one step from the front of its queue. Mismatches
 * are recorded as non-fatal failures, so a test carries on and can report several. TearDown asks
 * the scripts for steps left over before it takes the message queue down. Recorded messages are
 * compared separately by sequenceMatches, and modal dialogs are driven through an idle hook.
 */
#include "tests/harness/pm_harness.h"

#include "platform/pm/dialog.h"
#include "platform/pm/responder.h"

#include <sstream>

namespace platform::pm {

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// ControlDescription.
void PrintTo(const ControlDescription& d, std::ostream* out) {
    // Indexed by the numeric value of d.kind, so the order here must follow the enumeration; the
    // same holds for the alignments below.
    const char* kinds[] = {"push button", "check box",   "radio button",     "text",
                           "group box",   "entry field", "multi-line entry", "spin button",
                           "list box",    "scroll bar"};
    const char* alignments[] = {"left", "centre", "right"};
    // Formats in a stream of its own because std::hex is sticky: on *out it would turn the later
    // numbers hexadecimal too. A colour of 255 gives "0xff", an unset one "-".
    const auto colour = [](const std::optional<ULONG>& c) {
        std::ostringstream s;
        if (c)
            s << "0x" << std::hex << *c;
        else
            s << "-";
        return s.str();
    };
    *out << "{" << kinds[static_cast<int>(d.kind)] << " " << d.hwnd << " id " << d.id
         << " in frame " << d.frame << ", \"" << d.text << "\", rect (" << d.rect.xLeft << ","
         << d.rect.yBottom << ")-(" << d.rect.xRight << "," << d.rect.yTop << ")"
         << (d.visible ? "" : ", hidden") << (d.enabled ? "" : ", disabled") << ", font " << d.font
         << ", colours " << colour(d.foreground) << "/" << colour(d.background) << ", "
         << alignments[static_cast<int>(d.alignment)] << (d.checked ? ", checked" : "")
         << (d.isDefault ? ", default" : "") << (d.readOnly ? ", read-only" : "")
         << (d.border ? ", border" : "") << (d.wordWrap ? ", wraps" : "")
         << (d.verticalScrollBar ? ", v-scroll" : "") << (d.horizontalScrollBar ? ", h-scroll" : "")
         << ", limit " << d.textLimit << ", value " << d.value << " in " << d.lower << ".."
         << d.upper << ", items " << d.itemCount << " selected " << d.selected << " top " << d.top
         << (d.vertical ? ", vertical" : "") << ", thumb " << d.thumbVisible << "/" << d.thumbTotal
         << (d.paintsItself ? ", paints itself" : "") << "}";
}

} // namespace platform::pm

namespace testing_pm {

void MessageBoxScript::install() {
    platform::pm::setMessageBoxResponder(
        [this](const platform::pm::MessageBoxRequest& box) -> ULONG {
            // Recorded before any check, so shown() also holds boxes that no step expected.
            shown_.push_back(box);
            if (steps_.empty()) {
                ADD_FAILURE() << "unexpected message box \"" << box.title << "\": \"" << box.text
                              << "\"";
                return MBID_ERROR;
            }
            // Copied, since pop_front destroys the element. The step is used up even when the
            // texts differ, which keeps later boxes paired with their own steps.
            Step step = steps_.front();
            steps_.pop_front();
            EXPECT_EQ(box.title, step.title);
            EXPECT_EQ(box.text, step.text);
            EXPECT_EQ(box.style, step.style) << "style of \"" << box.text << "\"";
            return step.answer;
        });
}

void MessageBoxScript::verifyDone() {
    for (const Step& s : steps_)
        ADD_FAILURE() << "message box never shown: \"" << s.text << "\"";
    // Leftover steps are dropped once reported, so a second call does not report them again.
    steps_.clear();
}

void FileDialogScript::install() {
    platform::pm::setFileDialogResponder(
        [this](const platform::pm::FileDialogRequest& dialog) -> std::optional<std::string> {
            shown_.push_back(dialog);
            if (steps_.empty()) {
                ADD_FAILURE() << "unexpected file dialog (flags 0x" << std::hex << dialog.flags
                              << ") titled \"" << dialog.title << "\"";
                // The code under test sees the same result as for a scripted cancel.
                return std::nullopt;
            }
            Step step = steps_.front();
            steps_.pop_front();
            EXPECT_EQ(dialog.flags, step.flags) << "flags of the file dialog";
            EXPECT_EQ(dialog.title, step.title) << "title of the file dialog";
            return step.choice;
        });
}

void FileDialogScript::verifyDone() {
    for (const Step& s : steps_)
        ADD_FAILURE() << "file dialog never shown (flags 0x" << std::hex << s.flags << ")";
    steps_.clear();
}

namespace {

// std::hex affects hwnd and msg only; std::to_string ignores it, so parameters print in decimal. A
// value of 16 reads 10 as hwnd but 16 as mp1. An unset parameter prints as "*".
std::string describe(RecordedMessage::Kind kind, HWND hwnd, ULONG msg, std::optional<MPARAM> mp1,
                     std::optional<MPARAM> mp2) {
    std::ostringstream out;
    out << (kind == RecordedMessage::Kind::Sent ? "sent   " : "posted ") << std::hex
        << "hwnd=" << hwnd << " msg=0x" << msg;
    out << " mp1=" << (mp1 ? std::to_string(*mp1) : std::string("*"));
    out << " mp2=" << (mp2 ? std::to_string(*mp2) : std::string("*"));
    return out.str();
}

bool same(const RecordedMessage& r, const Expect& e) {
    return r.kind == e.kind && r.hwnd == e.hwnd && r.msg == e.msg && (!e.mp1 || *e.mp1 == r.mp1) &&
           (!e.mp2 || *e.mp2 == r.mp2);
}

} // namespace

::testing::AssertionResult sequenceMatches(const std::vector<RecordedMessage>& recorded,
                                           const std::vector<Expect>& expected,
                                           const std::vector<ULONG>& only) {
    std::vector<RecordedMessage> seen;
    for (const RecordedMessage& r : recorded)
        if (only.empty() || std::find(only.begin(), only.end(), r.msg) != only.end())
            seen.push_back(r);
    // Unequal lengths skip the loop, which keeps expected[i] within range.
    bool ok = seen.size() == expected.size();
    for (std::size_t i = 0; ok && i < seen.size(); ++i)
        ok = same(seen[i], expected[i]);
    if (ok) return ::testing::AssertionSuccess();
    std::ostringstream out;
    out << "message sequence differs\n";
    // Rows are paired by position, with no realignment after a gap. Expecting A, B, C but getting
    // A, C marks the second row (B against C) and the third (C against nothing).
    const std::size_t n = std::max(seen.size(), expected.size());
    for (std::size_t i = 0; i < n; ++i) {
        const bool match = i < seen.size() && i < expected.size() && same(seen[i], expected[i]);
        out << (match ? "   " : " ! ");
        out << "expected: "
            << (i < expected.size() ? describe(expected[i].kind, expected[i].hwnd, expected[i].msg,
                                               expected[i].mp1, expected[i].mp2)
                                    : std::string("(nothing)"));
        out << "\n      got:      "
            << (i < seen.size()
                    ? describe(seen[i].kind, seen[i].hwnd, seen[i].msg, seen[i].mp1, seen[i].mp2)
                    : std::string("(nothing)"))
            << "\n";
    }
    return ::testing::AssertionFailure() << out.str();
}

void PmTest::SetUp() {
    platform::setClock(&clock_);
    auto driver = std::make_unique<platform::pm::NullDriver>(&clock_);
    // The plain pointer is taken before the move empties the unique_ptr.
    driver_ = driver.get();
    platform::pm::useDriver(std::move(driver));
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    boxes_.install();
    fileDialogs_.install();
}

void PmTest::TearDown() {
    boxes_.verifyDone();
    fileDialogs_.verifyDone();
    EXPECT_TRUE(driver_->unansweredBoxes().empty());
    EXPECT_TRUE(driver_->unansweredFileDialogs().empty());
    EXPECT_EQ(driver_->takeUnansweredTracks(), 0) << "a WinTrackRect had no script";
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
    // clock_ is a member of the fixture, so the platform must let go of it before the fixture is
    // destroyed.
    platform::setClock(nullptr);
}

// Messages posted by a handler are dispatched in the same call, because the loop ends only when
// the queue is empty.
void PmTest::dispatchPending() {
    QMSG m;
    while (WinPeekMsg(hab_, &m, NULLHANDLE, 0, 0, PM_REMOVE)) {
        if (m.msg == WM_QUIT) {
            quitSeen_ = true;
            // WM_QUIT is noted, not dispatched, and whatever is queued behind it still runs.
            continue;
        }
        WinDispatchMsg(hab_, &m);
    }
}

// Time jumps from one due timer to the next, so each tick is handled at its own moment. Starting
// at 0 with timers due at 100 and 200, runFor(250) advances by 100, 100 and then 50.
void PmTest::runFor(std::uint64_t ms) {
    const std::uint64_t end = clock_.millisecondsSinceBoot() + ms;
    for (;;) {
        dispatchPending();
        auto due = platform::pm::nextTimerDue();
        if (!due || *due > end) break;
        const std::uint64_t now = clock_.millisecondsSinceBoot();
        // A timer already due leaves the clock alone, as the unsigned difference would wrap; the
        // next pass dispatches it.
        if (*due > now) clock_.advance(*due - now);
    }
    const std::uint64_t now = clock_.millisecondsSinceBoot();
    if (end > now) clock_.advance(end - now);
    dispatchPending();
}

} // namespace testing_pm

namespace testing_pm {

void runDialogScript(std::vector<DialogAct> acts, const std::function<void()>& open,
                     ULONG leftOpen) {
    std::size_t next = 0;
    platform::pm::testing::setDialogIdleHook([&](HWND dlg) {
        if (next < acts.size()) {
            // The index moves on before the act runs, so if the act itself opens a dialog, that
            // one gets the following act.
            acts[next++](dlg);
        } else {
            ADD_FAILURE() << "the dialog is still open after the script";
            WinDismissDlg(dlg, leftOpen);
        }
    });
    open();
    // The hook refers to locals of this function and must be gone before it returns.
    platform::pm::testing::setDialogIdleHook(nullptr);
    EXPECT_EQ(next, acts.size()) << "the dialog ended before the script did";
}

} // namespace testing_pm
