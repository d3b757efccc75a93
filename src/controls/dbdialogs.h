// The database layer's dialogs: the login dialog "Database Login", the table-password dialog
// "Enter password", and the Qt side of the data layer's questions to the user (these two
// dialogs and the mouse pointer shapes).
#pragma once

#include "forms/units.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "data/dbtables.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace controls {

// Asks for the user name and password of a database. Made anew for each login.
class TLoginDialog : public QDialog {
public:
    TLoginDialog(const std::string& databaseName, const std::string& userName,
                 QWidget* parent = nullptr);
    ~TLoginDialog() override;

    // The texts typed; the password is taken out of its box (the box is emptied).
    std::string TypedUserName() const;
    void TakePassword(std::string& password);

    QFrame* Panel;
    QLabel* Label3;
    QLabel* DatabaseName;
    QFrame* Bevel;
    QWidget* InnerPanel;
    QLabel* Label1;
    QLineEdit* UserName;
    QLabel* Label2;
    QLineEdit* Password;
    QPushButton* OKButton;
    QPushButton* CancelButton;
};

// Shows the login dialog; true only for OK, and only then are userName and password set.
bool LoginDialog(const std::string& databaseName, std::string& userName, std::string& password);

// Where the table-password dialog puts the passwords (the session, or a test's fake).
class PasswordStore {
public:
    virtual ~PasswordStore() = default;
    virtual void AddPassword(const std::string& password) = 0;
    virtual void RemovePassword(const std::string& password) = 0;
    virtual void RemoveAllPasswords() = 0;
};

// Asks for table passwords and gives them to the store. Made anew each time.
class TPasswordDialog : public QDialog {
public:
    explicit TPasswordDialog(PasswordStore& store, QWidget* parent = nullptr);
    ~TPasswordDialog() override;

    QGroupBox* GroupBox1;
    QLineEdit* Edit;
    QPushButton* AddButton;
    QPushButton* RemoveButton;
    QPushButton* RemoveAllButton;
    QPushButton* OKButton;
    QPushButton* CancelButton;

private:
    void UpdateButtons();
    void AddClicked();
    void RemoveClicked();
    void RemoveAllClicked();
    void OkClicked();
    void ClearBox();

    PasswordStore& store_;
    bool passwordAdded_ = false;
};

// Shows the table-password dialog for the session; true only for OK.
bool PasswordDialog(data::TSession& session);
bool PasswordDialog(PasswordStore& store);

// The data layer's questions answered with the dialogs above; the pointer shapes through
// the application's override cursor (hourglass: wait cursor, SQL wait: busy cursor).
class QtUserInterface : public data::TUserInterface {
public:
    ~QtUserInterface() override;
    bool Login(const std::string& databaseName, std::string& userName,
               std::string& password) override;
    bool TablePassword(data::TSession& session) override;
    Pointer CurrentPointer() const override { return pointer_; }
    void SetPointer(Pointer pointer) override;
    // A QTimer served by the GUI thread's message loop.
    bool StartPointerTimer(int intervalMs, std::function<void()> tick) override;
    void StopPointerTimer() override;
    QTimer* PointerTimer() const { return timer_.get(); }  // null until first started

private:
    Pointer pointer_ = Pointer::Default;
    bool overridden_ = false;
    std::unique_ptr<QTimer> timer_;
    std::function<void()> tick_;  // kept while it runs: a tick may stop its own timer
};

// Gives the data layer the Qt dialogs and pointers; called at start-up once the Qt
// application object exists. Uninstall restores the default pointer and removes them.
void InstallUserInterface();
void UninstallUserInterface();

// The unit of the database dialogs: installs the user interface when the units start and
// removes it when they are finalised. A program that uses the dialogs registers it.
forms::UnitEntry DialogsUnit();

}  // namespace controls
