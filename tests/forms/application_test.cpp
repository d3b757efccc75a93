// The application object: title rule, start-up order, main-window creation.
#include <gtest/gtest.h>

#include "forms/filer.h"
#include "forms/forms.h"
#include "forms/units.h"

// The title is the file name after the last slash or backslash, cut at its first dot, with all but
// the first character lowered: ARCHIVE.EXE gives "Archive", and .hidden, with nothing before its
// dot, gives an empty title.
TEST(Application, TitleFromExecutableName) {
    struct Case {
        const char* path;
        const char* title;
    } cases[] = {
        {"C:\\Tools\\ARCHIVE.EXE", "Archive"},
        {"D:\\bin\\Data.Old.EXE", "Data"},
        // The first character keeps its case, so a lower-case file name stays lower case.
        {"/usr/bin/quorver", "quorver"},
        {"/opt/x/Quorver.bin", "Quorver"},
        {"/opt/x/QUORVER", "Quorver"},
        {"/usr/bin/.hidden", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(forms::TitleFromExecutable(c.path), c.title) << c.path;
}

TEST(Application, UnitsStartInTableOrderAndFinishInReverse) {
    // The global is put aside so that InitializeUnits has to make a fresh application; the log is
    // emptied because it gathers lines over the whole process.
    forms::TApplication* saved = forms::Application;
    forms::Application = nullptr;
    forms::UnitLog().clear();
    forms::InitializeUnits();
    ASSERT_NE(forms::Application, nullptr);
    forms::Application->Initialize();
    forms::FinalizeUnits();
    EXPECT_EQ(forms::Application, nullptr);
    forms::Application = saved;

    const auto& log = forms::UnitLog();
    // Gives the place of the line's first entry, or the log's size if it is missing. Each line but
    // the last also stands on the left of a comparison below, where that size can never be less,
    // so a missing one fails.
    auto at = [&](const std::string& line) {
        return std::find(log.begin(), log.end(), line) - log.begin();
    };
    // The database layer's hook was registered last and runs the COM one first.
    EXPECT_LT(at("init Forms"), at("init ComObj"));
    EXPECT_LT(at("init ComObj"), at("init DBTables"));
    EXPECT_LT(at("init DBTables"), at("hook ComObj"));
    EXPECT_LT(at("hook ComObj"), at("hook DBTables"));
    EXPECT_LT(at("hook DBTables"), at("finalize DBTables"));
    EXPECT_LT(at("finalize DBTables"), at("release DBTables"));
    EXPECT_LT(at("release DBTables"), at("finalize ComObj"));
    EXPECT_LT(at("finalize ComObj"), at("finalize Forms"));
    EXPECT_LT(at("finalize Forms"), at("finalize System"));
    EXPECT_EQ(log.back(), "finalize System");
}

namespace {
// There is no form resource of this name, so the constructor throws after the TForm part has been
// built.
class TFailingForm : public forms::TForm {
public:
    explicit TFailingForm(data::TComponent* owner) : TForm(owner) {
        InitInheritedComponent("TFailingForm");
    }
};
}  // namespace

TEST(Application, FailedCreateFormLeavesTheGlobalNil) {
    forms::TApplication app;
    // A non-null start value, never followed as a pointer, so that the nil afterwards must come
    // from CreateForm.
    TFailingForm* global = reinterpret_cast<TFailingForm*>(&app);
    EXPECT_THROW(app.CreateForm(global), forms::EResNotFound);
    EXPECT_EQ(global, nullptr);
    EXPECT_EQ(app.MainForm(), nullptr);
    // The half-built form must have left its owner's list too, or the application would later free
    // it a second time.
    EXPECT_EQ(app.ComponentCount(), 0);
}
