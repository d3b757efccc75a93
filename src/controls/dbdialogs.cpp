/*
 * Builds and runs two modal dialogs, one for a database login and one for table passwords, and
 * offers them to the data layer through one installed QtUserInterface. A login hands its typed
 * texts back only after OK, while the table-password dialog acts on a PasswordStore at each button
 * press, still open. A typed password leaves its box through TakeText, which empties the box and
 * overwrites the temporary buffers. The same interface object sets the mouse pointer and keeps
 * track of whether it has an override cursor in place, so that it can take it off when it is
 * uninstalled.
 */
#include "controls/dbdialogs.h"

#include <qdrawutil.h>

#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstring>

#include "forms/errors.h"
#include "forms/graphics.h"

namespace controls {

namespace {

// Limits both boxes of the login dialog; the table-password box keeps QLineEdit's own limit.
constexpr int kMaxNameLength = 31;

// A panel with a lowered outer and a raised inner bevel, one pixel each.
class BevelPanel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect outer = rect();
        qDrawShadePanel(&painter, outer, palette(), true, 1);
        qDrawShadePanel(&painter, outer.adjusted(1, 1, -1, -1), palette(), false, 1);
    }
};

void WipeString(std::string& s) {
    // A plain memset on a string about to be discarded may be optimised away; explicit_bzero is
    // not. It has to run before clear(), which sets the length to 0 but leaves the characters in
    // the buffer.
    if (!s.empty()) explicit_bzero(s.data(), s.size());
    s.clear();
}

// Moves an edit box's text into out and empties the box and every copy on the way.
void TakeText(QLineEdit* edit, std::string& out) {
    // QString shares its buffer, so text and the box refer to the same characters until the box is
    // emptied. Filling text before that would detach it and blank a fresh copy while the box kept
    // the typed one.
    QString text = edit->text();
    edit->setText(QString());  // also drops the box's undo history
    QByteArray utf8 = text.toUtf8();
    // The old content of out is overwritten first, since assign may move to a larger buffer and
    // leave the old characters behind.
    WipeString(out);
    out.assign(utf8.constData(), static_cast<size_t>(utf8.size()));
    utf8.fill('\0');
    text.fill(QChar(0));
}

// Hands the typed password to one of the store's requests; the copy is wiped either way.
// Emptying the box updates the dialog's buttons through its text-changed signal.
void HandOverTypedPassword(QLineEdit* box, PasswordStore& store,
                           void (PasswordStore::*request)(const std::string&)) {
    // The box is emptied before the store is asked, so after a failed request the password has to
    // be typed again. The store's exception travels on to Guarded once the local copy is wiped.
    std::string password;
    TakeText(box, password);
    try {
        (store.*request)(password);
    } catch (...) {
        WipeString(password);
        throw;
    }
    WipeString(password);
}

QLineEdit* MakePasswordBox(QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));  // "*"
    return box;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // The label takes the width of its text in the font inherited from the parent, so
    // SetUpDialogWindow has to set the dialog's font before labels are made.
    label->adjustSize();
    label->move(left, top);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect bounds) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // With autoDefault off, a button that gets the focus does not become the default one, and OK
    // keeps that role.
    button->setAutoDefault(false);
    button->setGeometry(bounds);
    return button;
}

// Fixed dialog border, the given client size, centred on the screen.
void SetUpDialogWindow(QDialog* dialog, const QString& caption, int width, int height) {
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(caption);
    dialog->setFont(forms::ToQFont(forms::TFont{}));
    dialog->setFixedSize(width, height);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // A screen's geometry lies in desktop coordinates, so its left and top are added. On a
        // 1920 by 1080 screen at the origin, the 273 by 147 login dialog goes to (823, 466).
        const QRect area = screen->geometry();
        dialog->move(area.left() + (area.width() - width) / 2,
                     area.top() + (area.height() - height) / 2);
    }
}

// Runs a slot's work; a failure is shown in the error box like any escaping one.
template <class F>
void Guarded(F&& work) {
    // Qt does not support exceptions that leave a slot, so the table-password dialog runs its
    // store requests in here. After a failure the rest of the work is skipped and the dialog stays
    // open.
    try {
        work();
    } catch (...) {
        forms::ShowErrorBox(std::current_exception());
    }
}

// Adapts a session to the interface the table-password dialog works with. It keeps only a
// reference, so the session must outlive it.
class SessionPasswords : public PasswordStore {
public:
    explicit SessionPasswords(data::TSession& session) : session_(session) {}
    void AddPassword(const std::string& p) override { session_.AddPassword(p); }
    void RemovePassword(const std::string& p) override { session_.RemovePassword(p); }
    void RemoveAllPasswords() override { session_.RemoveAllPasswords(); }

private:
    data::TSession& session_;
};

}  // namespace

// ---- login dialog ------------------------------------------------------------------------

TLoginDialog::TLoginDialog(const std::string& databaseName, const std::string& userName,
                           QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("LoginDialog"));
    SetUpDialogWindow(this, QStringLiteral("Database Login"), 273, 147);

    Panel = new BevelPanel(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setGeometry(8, 7, 257, 98);

    Label3 = MakeLabel(Panel, "Label3", QStringLiteral("Database:"), 10, 6);
    DatabaseName = MakeLabel(Panel, "DatabaseName", QString::fromStdString(databaseName), 91, 6);
    const int panelClientWidth = Panel->width();
    // The name starts at 91, so a label 166 pixels wide or more would reach the panel's width of
    // 257. It is narrowed to 161, which leaves 5 pixels free at the right.
    if (DatabaseName->x() + DatabaseName->width() >= panelClientWidth)
        DatabaseName->resize(panelClientWidth - DatabaseName->x() - 5, DatabaseName->height());

    Bevel = new QFrame(Panel);
    Bevel->setObjectName(QStringLiteral("Bevel"));
    Bevel->setFrameShape(QFrame::HLine);
    Bevel->setFrameShadow(QFrame::Sunken);
    Bevel->setGeometry(1, 24, 254, 2);

    InnerPanel = new QWidget(Panel);
    // Stays two pixels clear of the panel's right edge (2 + 253 of 257) and bottom edge (31 + 65
    // of 98), where the bevels are drawn.
    InnerPanel->setGeometry(2, 31, 253, 65);

    UserName = new QLineEdit(InnerPanel);
    UserName->setObjectName(QStringLiteral("UserName"));
    UserName->setGeometry(86, 5, 153, 21);
    // The limit also applies to the name passed in: one of 40 characters is shown, and later
    // returned by TypedUserName, as its first 31.
    UserName->setMaxLength(kMaxNameLength);
    UserName->setText(QString::fromStdString(userName));
    Label1 = MakeLabel(InnerPanel, "Label1", QStringLiteral("&User Name:"), 8, 8);
    Label1->setBuddy(UserName);

    Password = MakePasswordBox(InnerPanel);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setGeometry(86, 33, 153, 21);
    Password->setMaxLength(kMaxNameLength);
    Label2 = MakeLabel(InnerPanel, "Label2", QStringLiteral("&Password:"), 8, 36);
    Label2->setBuddy(Password);

    OKButton = MakeButton(this, "OKButton", QStringLiteral("&OK"), QRect(109, 114, 75, 25));
    OKButton->setDefault(true);
    CancelButton =
        MakeButton(this, "CancelButton", QStringLiteral("Cancel"), QRect(190, 114, 75, 25));
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(UserName, Password);
    setTabOrder(Password, OKButton);
    setTabOrder(OKButton, CancelButton);
    (userName.empty() ? UserName : Password)->setFocus();
}

// A cancelled dialog still holds what was typed, so the box is emptied here too.
TLoginDialog::~TLoginDialog() { Password->setText(QString()); }

std::string TLoginDialog::TypedUserName() const { return UserName->text().toStdString(); }

void TLoginDialog::TakePassword(std::string& password) { TakeText(Password, password); }

bool LoginDialog(const std::string& databaseName, std::string& userName, std::string& password) {
    TLoginDialog dialog(databaseName, userName);
    // On Cancel both arguments keep the values the caller passed.
    if (dialog.exec() != QDialog::Accepted) return false;
    userName = dialog.TypedUserName();
    dialog.TakePassword(password);
    return true;
}

// ---- table-password dialog -------------------------------------------------------------

TPasswordDialog::TPasswordDialog(PasswordStore& store, QWidget* parent)
    : QDialog(parent), store_(store) {
    setObjectName(QStringLiteral("PasswordDialog"));
    SetUpDialogWindow(this, QStringLiteral("Enter password"), 273, 132);

    GroupBox1 = new QGroupBox(QStringLiteral("Password"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 257, 81);

    Edit = MakePasswordBox(GroupBox1);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setGeometry(16, 18, 225, 20);

    AddButton = MakeButton(GroupBox1, "AddButton", QStringLiteral("&Add"), QRect(16, 46, 65, 25));
    RemoveButton =
        MakeButton(GroupBox1, "RemoveButton", QStringLiteral("&Remove"), QRect(88, 46, 65, 25));
    RemoveAllButton = MakeButton(GroupBox1, "RemoveAllButton", QStringLiteral("Re&move all"),
                                 QRect(160, 46, 81, 25));
    OKButton = MakeButton(this, "OKButton", QStringLiteral("&OK"), QRect(109, 98, 75, 25));
    OKButton->setDefault(true);
    CancelButton =
        MakeButton(this, "CancelButton", QStringLiteral("Cancel"), QRect(190, 98, 75, 25));

    // Reacts to changes made by code as well as by typing. A box that starts empty sends no
    // signal, hence the direct UpdateButtons call at the end.
    connect(Edit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(AddButton, &QPushButton::clicked, this, [this] { Guarded([this] { AddClicked(); }); });
    connect(RemoveButton, &QPushButton::clicked, this,
            [this] { Guarded([this] { RemoveClicked(); }); });
    connect(RemoveAllButton, &QPushButton::clicked, this,
            [this] { Guarded([this] { RemoveAllClicked(); }); });
    connect(OKButton, &QPushButton::clicked, this, [this] { Guarded([this] { OkClicked(); }); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    UpdateButtons();
    Edit->setFocus();
}

TPasswordDialog::~TPasswordDialog() { Edit->setText(QString()); }

void TPasswordDialog::UpdateButtons() {
    const bool typed = !Edit->text().isEmpty();
    AddButton->setEnabled(typed);
    RemoveButton->setEnabled(typed);
    OKButton->setEnabled(typed || passwordAdded_);
}

void TPasswordDialog::ClearBox() {
    Edit->setText(QString());
    // After HandOverTypedPassword the box is already empty, so setText sends no signal. Without
    // this call OK would stay disabled after the first Add, as it was last evaluated while
    // passwordAdded_ was still false.
    UpdateButtons();
    Edit->setFocus();
}

void TPasswordDialog::AddClicked() {
    HandOverTypedPassword(Edit, store_, &PasswordStore::AddPassword);
    // Reached only when the store raised no exception, so a failed Add does not enable OK.
    passwordAdded_ = true;
    ClearBox();
}

void TPasswordDialog::RemoveClicked() {
    HandOverTypedPassword(Edit, store_, &PasswordStore::RemovePassword);
    ClearBox();
}

void TPasswordDialog::RemoveAllClicked() {
    store_.RemoveAllPasswords();
    Edit->setFocus();
}

void TPasswordDialog::OkClicked() {
    // Text still in the box counts as one more password to add. If the store throws, accept is not
    // reached; with an empty box OK just closes the dialog.
    if (!Edit->text().isEmpty()) HandOverTypedPassword(Edit, store_, &PasswordStore::AddPassword);
    accept();
}

bool PasswordDialog(PasswordStore& store) {
    TPasswordDialog dialog(store);
    return dialog.exec() == QDialog::Accepted;
}

bool PasswordDialog(data::TSession& session) {
    SessionPasswords store(session);
    return PasswordDialog(store);
}

// ---- the data layer's user interface -----------------------------------------------------

QtUserInterface::~QtUserInterface() {
    StopPointerTimer();
    // Takes the override cursor off, which would otherwise stay on the application after this
    // object is gone.
    SetPointer(Pointer::Default);
}

bool QtUserInterface::StartPointerTimer(int intervalMs, std::function<void()> tick) {
    if (!QCoreApplication::instance()) return false;
    // The timer is made and connected once; later calls swap tick_ and restart it with the new
    // interval. A connection per call would run the tick several times per timeout.
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        QObject::connect(timer_.get(), &QTimer::timeout, [this] {
            if (tick_) tick_();
        });
    }
    tick_ = std::move(tick);
    timer_->start(intervalMs);
    return true;
}

void QtUserInterface::StopPointerTimer() {
    if (timer_) timer_->stop();
}

bool QtUserInterface::Login(const std::string& databaseName, std::string& userName,
                            std::string& password) {
    return LoginDialog(databaseName, userName, password);
}

bool QtUserInterface::TablePassword(data::TSession& session) { return PasswordDialog(session); }

void QtUserInterface::SetPointer(Pointer pointer) {
    if (pointer == pointer_) return;
    // The shape is recorded even without a GUI application, so CurrentPointer reports the last
    // request although no cursor changes.
    pointer_ = pointer;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        overridden_ = false;
        return;
    }
    if (pointer == Pointer::Default) {
        if (overridden_) QGuiApplication::restoreOverrideCursor();
        overridden_ = false;
        return;
    }
    const QCursor cursor(pointer == Pointer::HourGlass ? Qt::WaitCursor : Qt::BusyCursor);
    // Qt keeps override cursors on a stack. Going from Default to the wait cursor pushes one
    // entry, moving on to the busy cursor replaces it, and Default pops it. Pushing at each change
    // would leave entries behind that the single restore does not remove.
    if (overridden_) {
        QGuiApplication::changeOverrideCursor(cursor);
    } else {
        QGuiApplication::setOverrideCursor(cursor);
        overridden_ = true;
    }
}

namespace {
QtUserInterface* installed = nullptr;
}

void InstallUserInterface() {
    // A repeated call keeps the existing object and registers it again.
    if (!installed) installed = new QtUserInterface;
    data::SetUserInterface(installed);
}

void UninstallUserInterface() {
    if (!installed) return;
    // An interface that someone else registered in the meantime stays in place. Ours is
    // unregistered before the delete, so the data layer does not keep a pointer to a deleted
    // object.
    if (data::UserInterface() == installed) data::SetUserInterface(nullptr);
    delete installed;
    installed = nullptr;
}

forms::UnitEntry DialogsUnit() {
    return {"DBLogDlg", [] { InstallUserInterface(); }, [] { UninstallUserInterface(); }};
}

}  // namespace controls
