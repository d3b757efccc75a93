/*
 * Checks the three reports for exceptions that reach the top: the error box, the failed-start
 * report and the last-resort line. The first tests compare the texts alone, including the module
 * and address worked out from where an exception was raised. The next put a hook in place of the
 * boxes and record the caption and text of each report. The last lets a real box open and answers
 * it from a callback set up beforehand, since the call does not return until the box is closed.
 */
#include "forms/errors.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <unwind.h>

#include <QMessageBox>
#include <QWidget>

#include "data/db_errors.h"
#include "forms/forms.h"
#include "support/modal_answer.h"

namespace {

// readlink adds no terminating zero, so the length comes from its result; a failure gives an empty
// name. With no slash, rfind gives npos and adding 1 wraps to 0, which keeps the whole string.
std::string ExecutableName() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string path(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    return path.substr(path.rfind('/') + 1);
}

// One message and whether each of the two rules puts a full stop after it.
struct Ending {
    const char* message;
    bool errorBoxAddsStop;
    bool failedStartAddsStop;
};

// The error box adds a stop when the last character sorts after '.', so '/' (47) gets one and '-'
// (45) does not. The failed-start report adds one to anything that is neither empty nor already
// ends in a stop.
TEST(FullStop, EachReportByItsOwnRule) {
    const Ending endings[] = {
        {"", false, false},
        {"Field 'tekst' must have a value", true, true},
        {"Value 7", true, true},
        {"Delete record?", true, true},
        {"list:", true, true},
        {"a;", true, true},
        {"a/", true, true},
        {"[x]", true, true},
        {"Done.", false, false},
        {"Stop!", false, true},
        {"(error $2108)", false, true},
        {"it's '", false, true},
        {"a,", false, true},
        {"a-", false, true},
        {"say \"", false, true},
        {"blank ", false, true},
        {"line\n", false, true},
        {"Bl\xC3\xA5", true, true},  // a two-byte last character counts as greater
    };
    for (const Ending& e : endings) {
        const std::string m = e.message;
        EXPECT_EQ(forms::ErrorBoxText(m), e.errorBoxAddsStop ? m + "." : m) << "[" << m << "]";
        const std::string report = forms::FailedStartText("Exception", m, nullptr);
        // Only the end of the report is compared, because the part before it holds the module name
        // and address.
        const std::string tail = m + (e.failedStartAddsStop ? "." : "") + "\r\n";
        EXPECT_EQ(report.substr(report.size() - tail.size()), tail) << "[" << m << "]";
    }
}

TEST(FailedStartText, FillsTemplateAndCutsAt1023) {
    // The address is printed 0x1000 lower, 0x5000 as 00004000, while a null address stays at zero.
    EXPECT_EQ(forms::FailedStartText("EDatabaseError", "NewsTable: Field 'status' not found",
                                     reinterpret_cast<const void*>(0x5000)),
              "Exception EDatabaseError in module " + ExecutableName() +
                  " at 00004000.\r\nNewsTable: Field 'status' not found.\r\n");
    EXPECT_NE(forms::FailedStartText("E", "m", nullptr).find(" at 00000000."), std::string::npos);

    const std::string longText = forms::FailedStartText("E", std::string(2000, 'x'), nullptr);
    EXPECT_EQ(longText.size(), 1023u);
    // The cut falls inside the message, so the closing stop and line break are lost as well.
    EXPECT_EQ(longText.back(), 'x');

    // Here the address is printed as it is, padded to eight digits, with nothing taken off.
    EXPECT_EQ(forms::LastResortText(reinterpret_cast<const void*>(0xABCD12)),
              "Runtime error 217 at 00ABCD12");
}

// Must not be inlined, or the raise address would lie in the test body and the comparison with
// &RaiseBase would fail.
__attribute__((noinline)) void RaiseBase() { throw data::Exception("base"); }
__attribute__((noinline)) void RaiseDerived() { throw data::EConvertError("derived"); }

TEST(RaiseAddress, LiesInTheRaisingModuleAndFunction) {
    try {
        RaiseBase();
        FAIL();
    } catch (const data::Exception& e) {
        // Looks up the start of the function that holds the address, so any point inside RaiseBase
        // matches.
        EXPECT_EQ(_Unwind_FindEnclosingFunction(const_cast<void*>(e.RaiseAddress())),
                  reinterpret_cast<void*>(&RaiseBase));
        const forms::ModuleAddress where = forms::LocateAddress(e.RaiseAddress());
        EXPECT_EQ(where.fileName, ExecutableName());
        Dl_info info{};
        ASSERT_TRUE(dladdr(e.RaiseAddress(), &info));
        // The offset is counted from where the module was loaded, so it stays the same when the
        // system loads the program elsewhere.
        EXPECT_EQ(where.offset, reinterpret_cast<std::uintptr_t>(e.RaiseAddress()) -
                                    reinterpret_cast<std::uintptr_t>(info.dli_fbase));
        const std::string text = forms::FailedStartText(e);
        EXPECT_EQ(text.rfind("Exception Exception in module " + ExecutableName() + " at ", 0), 0u);
    }
    try {
        // Thrown as a derived class but caught as the base: the report must still name
        // EConvertError, and the address must still lie in this program.
        RaiseDerived();
        FAIL();
    } catch (const data::Exception& e) {
        ASSERT_NE(e.RaiseAddress(), nullptr);
        EXPECT_EQ(forms::LocateAddress(e.RaiseAddress()).fileName, ExecutableName());
        EXPECT_EQ(forms::FailedStartText(e).rfind("Exception EConvertError in module ", 0), 0u);
    }
}

// Global because RecordReport is a plain function with no object to store into; SetUp empties it,
// so a test sees only its own reports.
std::vector<std::pair<std::string, std::string>> reports;
void RecordReport(const std::string& caption, const std::string& text) {
    reports.emplace_back(caption, text);
}

class ReportHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        reports.clear();
        forms::SetReportHook(&RecordReport);
    }
    // A hook left in place would take the report that the ErrorBox test expects to see as a real
    // box.
    void TearDown() override { forms::SetReportHook(nullptr); }
};

TEST_F(ReportHookTest, AbortIsSilentAndTheReportsHaveTheirCaptions) {
    // An EAbort is a deliberate, quiet stop, so it must not even reach the hook.
    forms::ShowErrorBox(data::EAbort("Operation aborted"));
    EXPECT_TRUE(reports.empty());

    forms::ShowFailedStartReport(std::make_exception_ptr(data::EDatabaseError("gone")));
    forms::ShowLastResortReport(reinterpret_cast<const void*>(0x1234));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].first, "Application Error");
    EXPECT_NE(reports[0].second.find("Exception EDatabaseError in module"), std::string::npos);
    EXPECT_EQ(reports[1],
              std::make_pair(std::string("Error"), std::string("Runtime error 217 at 00001234")));
}

// Only notes the cancel event and passes it on; it does not let go of the mouse itself, so the
// release has to come from the code that shows the report.
class GrabbingWidget : public QWidget {
public:
    bool cancelled = false;

protected:
    bool event(QEvent* e) override {
        if (e->type() == forms::CancelModeEventType()) cancelled = true;
        return QWidget::event(e);
    }
};

TEST_F(ReportHookTest, MouseCaptureIsCancelledFirst) {
    GrabbingWidget widget;
    widget.show();
    widget.grabMouse();
    ASSERT_EQ(QWidget::mouseGrabber(), &widget);
    // A grab still held while a box is open would draw the clicks meant for its buttons.
    forms::ShowErrorBox(data::EAbort("Operation aborted"));  // even when nothing is shown
    EXPECT_TRUE(widget.cancelled);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST(ErrorBox, ShownModalWithOtherWindowsDisabledAndAnswered) {
    QWidget other;
    other.show();
    bool otherDisabledWhileOpen = false;
    // Set up before the box opens, as ShowErrorBox blocks; the callback runs while it is open, the
    // only time when the other window's state can be seen.
    auto seen = testsupport::AnswerNextModal([&](QWidget* modal) {
        otherDisabledWhileOpen = !other.isEnabled();
        testsupport::PressButton(modal, "OK");
    });
    forms::ShowErrorBox(data::EDatabaseError("Field 'tekst' must have a value"));
    ASSERT_TRUE(seen->answered);
    EXPECT_EQ(seen->text, "Field 'tekst' must have a value.");
    EXPECT_EQ(seen->icon, QMessageBox::Critical);
    // The application object may not exist in this test, and then the box has an empty caption.
    const std::string title = forms::Application ? forms::Application->Title() : std::string();
    EXPECT_EQ(seen->caption.toStdString(), title);
    EXPECT_TRUE(otherDisabledWhileOpen);
    EXPECT_TRUE(other.isEnabled());

    // Escape closes it as well.
    auto escaped = testsupport::EscapeNextModal();
    // Goes in as an exception pointer holding a standard exception, which must give the same kind
    // of box, full stop included.
    forms::ShowErrorBox(std::make_exception_ptr(std::runtime_error("plain failure")));
    EXPECT_TRUE(escaped->answered);
    EXPECT_EQ(escaped->text, "plain failure.");
}

}  // namespace
