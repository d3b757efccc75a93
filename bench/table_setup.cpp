/*
 * Opens a benchmark table through the data layer with the login already answered. MakeTable
 * installs the login first, because opening a server alias may ask for it, and then wires table,
 * source and link together.
 */
#include "table_setup.h"

#include "news_data.h"

namespace bench {

namespace {

class BenchLogin : public data::TUserInterface {
public:
    // Returning false, when no test server is set, declines the login.
    bool Login(const std::string&, std::string& userName, std::string& password) override {
        PgServer server;
        if (!TestServer(server)) return false;
        userName = server.user;
        password = server.password;
        return true;
    }
    bool TablePassword(data::TSession&) override { return false; }
    Pointer CurrentPointer() const override { return pointer_; }
    void SetPointer(Pointer pointer) override { pointer_ = pointer; }

private:
    Pointer pointer_ = Pointer::Default;
};

}  // namespace

void InstallLogin() {
    static BenchLogin login;
    data::SetUserInterface(&login);
}

std::unique_ptr<OpenTable> MakeTable(const std::string& alias, bool open, bool withLink) {
    InstallLogin();
    auto t = std::make_unique<OpenTable>();
    t->owner = std::make_unique<data::TComponent>(nullptr);
    t->table = new data::TTable(t->owner.get());
    t->table->SetName("NewsTable");
    t->table->DatabaseName = alias;
    t->table->TableName = "quorv";
    t->source = new data::TDataSource(t->owner.get());
    t->source->SetName("NewsSource");
    t->source->SetDataSet(t->table);
    // The link is attached before Open, so its row count is known when the table opens. As the
    // last member of OpenTable it is destroyed before the source it points to.
    if (withLink) {
        t->link = std::make_unique<WindowLink>();
        t->link->SetDataSource(t->source);
        t->link->SetBufferCount(kScreenRows);
    }
    if (open) t->table->Open();
    return t;
}

}  // namespace bench
