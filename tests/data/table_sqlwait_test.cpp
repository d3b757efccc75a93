// The SQL-wait pointer around calls to a database server, on a clock and timer that the
// test drives itself.
#include <gtest/gtest.h>

#include "data/db_errors.h"
#include "data/dbtables.h"
#include "fake_table.h"

namespace {

using Pointer = data::TUserInterface::Pointer;

// Nothing happens here by itself: time stands still until a test sets now, and the timer fires
// only through TickAt. That makes limits of a single millisecond testable.
struct ClockUi : data::TUserInterface {
    bool hasTimer = true;
    Pointer pointer = Pointer::Default;
    std::int64_t now = 1000;
    int timerInterval = 0;  // 0: not running
    int timerStarts = 0;
    std::function<void()> tick;

    bool Login(const std::string&, std::string&, std::string&) override { return false; }
    bool TablePassword(data::TSession&) override { return false; }
    Pointer CurrentPointer() const override { return pointer; }
    void SetPointer(Pointer p) override { pointer = p; }
    // A false answer tells the caller that no timer will come, so it has to put the pointer back
    // by itself.
    bool StartPointerTimer(int intervalMs, std::function<void()> t) override {
        if (!hasTimer) return false;
        ++timerStarts;
        timerInterval = intervalMs;
        tick = std::move(t);
        return true;
    }
    // Only the interval is cleared. The stop can come from inside tick, and emptying tick there
    // would destroy the function while it is still running.
    void StopPointerTimer() override { timerInterval = 0; }
    std::int64_t ClockMs() const override { return now; }

    // Advances the clock to at and lets the timer tick there when it runs.
    void TickAt(std::int64_t at) {
        now = at;
        if (timerInterval) tick();
    }
};

struct UiScope {
    explicit UiScope(data::TUserInterface* ui) { data::SetUserInterface(ui); }
    ~UiScope() { data::SetUserInterface(nullptr); }
};

// Wraps a fake cursor so that its calls are treated as calls to a server; no server is needed.
std::unique_ptr<engine::Cursor> ServerCursor(int rows = 3) {
    return data::MarkServerCalls(std::make_unique<fake::FakeCursor>(rows));
}

// The wait is measured from the latest call, not the first. Calls begin at 1000 and 1045, so the
// tick at 1095 is exactly 50 ms after the second and changes nothing; the one at 1096 is 51 ms
// after it and ends the wait.
TEST(SqlWaitPointer, BackAtTheFirstTickMoreThan50msAfterTheLastCallBegan) {
    ClockUi ui;
    UiScope scope(&ui);
    auto cursor = ServerCursor();
    engine::Row row;

    ASSERT_EQ(cursor->getNext(row), engine::kOk);  // at 1000
    EXPECT_EQ(ui.pointer, Pointer::SqlWait);
    EXPECT_EQ(ui.timerInterval, data::SqlWaitMs);
    ui.TickAt(1040);
    EXPECT_EQ(ui.pointer, Pointer::SqlWait);
    ui.now = 1045;
    ASSERT_EQ(cursor->getNext(row), engine::kOk);  // a later call keeps the one timer
    EXPECT_EQ(ui.timerStarts, 1);
    ui.TickAt(1095);  // exactly 50 ms after the last call began: not yet
    EXPECT_EQ(ui.pointer, Pointer::SqlWait);
    ui.TickAt(1096);
    EXPECT_EQ(ui.pointer, Pointer::Default);
    EXPECT_EQ(ui.timerInterval, 0);

    // Reading the cursor's own descriptions asks the server nothing.
    (void)cursor->columns();
    (void)cursor->props();
    EXPECT_EQ(ui.pointer, Pointer::Default);
    EXPECT_EQ(ui.timerStarts, 1);
}

// A failing status alone leaves the wait pointer up. It is Check, turning the status into an
// exception, that restores the default without waiting for a tick.
TEST(SqlWaitPointer, AnEngineErrorPutsTheDefaultBackAtOnce) {
    ClockUi ui;
    UiScope scope(&ui);
    auto cursor = ServerCursor(0);
    engine::Row row;
    ASSERT_EQ(cursor->getRecord(row), engine::kRowGone);
    EXPECT_EQ(ui.pointer, Pointer::SqlWait);
    EXPECT_THROW(data::Check(engine::kRowGone), data::EDBEngineError);
    EXPECT_EQ(ui.pointer, Pointer::Default);
    ui.TickAt(1010);  // the timer finds nothing left to do
    EXPECT_EQ(ui.timerInterval, 0);
    EXPECT_EQ(ui.pointer, Pointer::Default);
}

TEST(SqlWaitPointer, LeavesOtherShapesAloneAndFollowsTheSession) {
    ClockUi ui;
    UiScope scope(&ui);
    auto cursor = ServerCursor();
    engine::Row row;

    // Only the default shape gives way to the wait pointer. An hourglass set by someone else
    // stays, and no timer is started for it.
    ui.pointer = Pointer::HourGlass;
    cursor->getNext(row);
    EXPECT_EQ(ui.pointer, Pointer::HourGlass);
    EXPECT_EQ(ui.timerStarts, 0);

    ui.pointer = Pointer::Default;
    data::Session().SQLHourGlass = false;
    cursor->getNext(row);
    // Switched on again before the checks, because the session is shared and later tests count on
    // the setting.
    data::Session().SQLHourGlass = true;
    EXPECT_EQ(ui.pointer, Pointer::Default);
    EXPECT_EQ(ui.timerStarts, 0);
    data::FinalizeSessions();
}

// With no tick to end the wait later, the default must be back by the time the call returns.
TEST(SqlWaitPointer, WithoutATimerThePointerEndsWithEachCall) {
    ClockUi ui;
    ui.hasTimer = false;
    UiScope scope(&ui);
    auto cursor = ServerCursor();
    engine::Row row;
    cursor->getNext(row);
    EXPECT_EQ(ui.pointer, Pointer::Default);
}

// ui and cursor both outlive the inner scope. When the scope ends, the interface is taken away in
// the middle of a wait, and its pointer and timer have to be put right then, as no later call can
// reach it. The cursor must go on working without one.
TEST(SqlWaitPointer, AnInterfaceTakenAwayTakesItsPointerAndTimer) {
    ClockUi ui;
    auto cursor = ServerCursor();
    engine::Row row;
    {
        UiScope scope(&ui);
        cursor->getNext(row);
        ASSERT_EQ(ui.pointer, Pointer::SqlWait);
    }
    EXPECT_EQ(ui.pointer, Pointer::Default);
    EXPECT_EQ(ui.timerInterval, 0);
    cursor->getNext(row);  // no interface: nothing to show
}

}  // namespace
