// The real window description: the component tree, the loaded pass, the destruction order,
// and a missing description.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "forms/filer.h"
#include "forms/stream/resources.h"
#include "quorver/main.h"
#include "support/table_fixture.h"

namespace {

// The fixture creates the real main window from its registered description on a temporary table,
// and the tests compare its components, parents, fields and orders with fixed lists of names.
// Components are compared by name, so a failure prints readable lists and not addresses. The
// application object is shared by the tests in the process, while the window is created and freed
// for each one. A test that removes the description or sets the free observer must undo that
// before it ends.
std::vector<std::string> Names(const std::vector<data::TComponent*>& list) {
    std::vector<std::string> out;
    for (auto* c : list) out.push_back(c->Name());
    return out;
}
// Control lists hold other pointer types, and a vector of those does not convert to the vector
// that Names takes, hence the template.
template <class T>
std::vector<std::string> ControlNames(const std::vector<T*>& list) {
    std::vector<std::string> out;
    for (auto* c : list) out.push_back(c->Name());
    return out;
}

class MainWindow : public testing::Test {
protected:
    void SetUp() override {
        // Created once and kept. TearDown empties the application but does not delete it.
        if (!forms::Application) forms::Application = new forms::TApplication;
        forms::Application->CreateForm(Quorvsform);
        ASSERT_NE(Quorvsform, nullptr);
    }
    void TearDown() override {
        // This frees the window, so the global pointer is cleared afterwards and does not dangle
        // into the next test.
        forms::Application->DoneApplication();
        Quorvsform = nullptr;
    }
    // As a member it is built before SetUp and destroyed after TearDown, so the table exists for
    // the whole life of the window that has it open.
    testsupport::TableFixture table{3};
};

}  // namespace

TEST_F(MainWindow, ComponentsInCreationOrderWithTheirParentsAndFields) {
    TQuorvsform& f = *Quorvsform;
    EXPECT_EQ(f.Name(), "Quorvsform");
    EXPECT_EQ(forms::Application->MainForm(), &f);
    // The list is flat and in order of creation: a container is followed at once by its children,
    // and the two data components come last.
    EXPECT_EQ(Names(f.Components()),
              (std::vector<std::string>{"Splitter1", "Panel1", "Panel2", "DBGrid1", "Panel4",
                                        "DBNavigator1", "Panel3", "Label1", "Label2", "Label3",
                                        "Label4", "Label5", "Label6", "Label7", "DBEdit1",
                                        "DBMemo1", "DBMemo2", "DBEdit2", "DBEdit3", "DBEdit4",
                                        "DBEdit5", "NewsSource", "NewsTable"}));
    // Pairs each pointer field with the name it must hold, so a field left empty or filled with
    // the wrong component is found by name.
    std::vector<std::pair<data::TComponent*, const char*>> fields = {
        {f.Panel1, "Panel1"},     {f.Panel2, "Panel2"},       {f.Panel3, "Panel3"},
        {f.NewsSource, "NewsSource"}, {f.DBGrid1, "DBGrid1"}, {f.Panel4, "Panel4"},
        {f.DBNavigator1, "DBNavigator1"}, {f.NewsTable, "NewsTable"}, {f.DBEdit1, "DBEdit1"},
        {f.DBMemo1, "DBMemo1"},   {f.DBMemo2, "DBMemo2"},     {f.DBEdit2, "DBEdit2"},
        {f.DBEdit3, "DBEdit3"},   {f.Splitter1, "Splitter1"}, {f.Label1, "Label1"},
        {f.Label2, "Label2"},     {f.DBEdit4, "DBEdit4"},     {f.Label3, "Label3"},
        {f.DBEdit5, "DBEdit5"},   {f.Label4, "Label4"},       {f.Label5, "Label5"},
        {f.Label6, "Label6"},     {f.Label7, "Label7"}};
    // The same number as in the component list above, so each component has its field.
    ASSERT_EQ(fields.size(), 23u);
    for (auto [field, name] : fields) {
        ASSERT_NE(field, nullptr) << name;
        EXPECT_EQ(field->Name(), name);
        EXPECT_FALSE(field->IsLoading()) << name;
    }
    // Direct children only. Controls inside the panels are checked through their own parent.
    EXPECT_EQ(ControlNames(f.Controls()),
              (std::vector<std::string>{"Splitter1", "Panel1", "Panel2", "Panel3"}));
    EXPECT_EQ(ControlNames(f.Panel2->Controls()),
              (std::vector<std::string>{"DBGrid1", "Panel4"}));
    EXPECT_EQ(f.DBNavigator1->Parent(), f.Panel4);
    EXPECT_EQ(ControlNames(f.Panel3->Controls()),
              (std::vector<std::string>{"Label1", "Label2", "Label3", "Label4", "Label5",
                                        "Label6", "Label7", "DBEdit1", "DBMemo1", "DBMemo2",
                                        "DBEdit2", "DBEdit3", "DBEdit4", "DBEdit5"}));
    EXPECT_EQ(f.NewsSource->DataSet(), f.NewsTable);
    // The table is open already, so loading the description is enough to activate it.
    EXPECT_TRUE(f.NewsTable->Active());
    EXPECT_EQ(f.Caption, "Quorver");
    EXPECT_EQ(f.BoundsRect(), QRect(280, 111, 730, 605));
    // Creating the window must not show it.
    EXPECT_FALSE(f.Widget()->isVisible());
}

TEST_F(MainWindow, LoadedPassRunsAfterChildrenWithTheTableLast) {
    // Each panel comes after the controls inside it: DBNavigator1, then Panel4, then Panel2. The
    // table stands behind the source and the grid, so these are loaded before it.
    EXPECT_EQ(Quorvsform->LoadedOrder(),
              (std::vector<std::string>{"Quorvsform", "Splitter1", "Panel1", "DBGrid1",
                                        "DBNavigator1", "Panel4", "Panel2", "Label1", "Label2",
                                        "Label3", "Label4", "Label5", "Label6", "Label7",
                                        "DBEdit1", "DBMemo1", "DBMemo2", "DBEdit2", "DBEdit3",
                                        "DBEdit4", "DBEdit5", "Panel3", "NewsSource",
                                        "NewsTable"}));
}

TEST_F(MainWindow, ControlsAreFreedBeforeTheTableAndTheTableBeforeTheSource) {
    std::vector<std::string> freed;
    forms::SetFreeObserver([&](data::TComponent* c) { freed.push_back(c->Name()); });
    // Freed here so that the order can be observed. TearDown calls this again, so a second call
    // with nothing left has to be harmless.
    forms::Application->DoneApplication();
    // The observer writes to the local list, so it must be gone before the test returns and
    // TearDown runs.
    forms::SetFreeObserver(nullptr);
    // Panels go last first, each reported before its own children, which also go last first. The
    // data components follow in reverse order of creation, so the table goes before the source.
    EXPECT_EQ(freed, (std::vector<std::string>{
                         "Panel3", "DBEdit5", "DBEdit4", "DBEdit3", "DBEdit2", "DBMemo2",
                         "DBMemo1", "DBEdit1", "Label7", "Label6", "Label5", "Label4", "Label3",
                         "Label2", "Label1", "Panel2", "Panel4", "DBNavigator1", "DBGrid1",
                         "Panel1", "Splitter1", "NewsTable", "NewsSource"}));
    EXPECT_EQ(forms::Application->ComponentCount(), 0);
}

// Does not use the fixture, whose SetUp would already have created the window.
TEST(MainWindowDescription, MissingResourceFailsTheCreationAndLeavesTheGlobalNil) {
    if (!forms::Application) forms::Application = new forms::TApplication;
    // Keeps the pointer and size of the registered block, so the same description can be put back
    // below.
    forms::ResourceBlock saved;
    ASSERT_TRUE(forms::FindResource("TQUORVSFORM", saved));
    forms::UnregisterResource("TQUORVSFORM");
    try {
        forms::Application->CreateForm(Quorvsform);
        ADD_FAILURE() << "created without a description";
    } catch (const forms::EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Resource TQuorvsform not found");
    }
    // Put back before the checks, since other tests in this process need the description. A
    // failure recorded above does not leave the test, so this line is still reached.
    forms::RegisterResource("TQUORVSFORM", saved.data, saved.size);
    // The failed creation must leave no half-built window behind, neither in the global pointer
    // nor among the application's components.
    EXPECT_EQ(Quorvsform, nullptr);
    EXPECT_EQ(forms::Application->ComponentCount(), 0);
}

TEST_F(MainWindow, FirstFocusOnTheGridAndTabRunsThroughTheEditorsBackToIt) {
    TQuorvsform& f = *Quorvsform;
    EXPECT_EQ(ControlNames(f.TabList()),
              (std::vector<std::string>{"DBGrid1", "DBEdit1", "DBMemo1", "DBMemo2", "DBEdit2",
                                        "DBEdit3", "DBEdit4", "DBEdit5"}));
    f.Show();
    f.Widget()->activateWindow();
    // Keyboard focus belongs to the active window, and activation may arrive late, so the test
    // waits before asking for the focus widget.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.Widget()->isActiveWindow(); }));
    EXPECT_EQ(f.ActiveControl(), f.DBGrid1);
    QWidget* focus = QApplication::focusWidget();
    // The focus may sit on a widget inside the grid, so a descendant counts as well.
    EXPECT_TRUE(focus && (focus == f.DBGrid1->Widget() || f.DBGrid1->Widget()->isAncestorOf(focus)));

    f.DBEdit1->SetFocus();
    std::vector<std::string> visited;
    // Seven steps from DBEdit1 pass the other six editors and then wrap to the grid, which covers
    // all eight tab stops.
    for (int i = 0; i < 7; ++i) {
        // The key goes to whichever widget has the focus at that moment, so each step starts where
        // the last one ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(f.ActiveControl() ? f.ActiveControl()->Name() : "");
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"DBMemo1", "DBMemo2", "DBEdit2", "DBEdit3",
                                                 "DBEdit4", "DBEdit5", "DBGrid1"}));
    f.Hide();
}
