// One libpq connection with parameterised statements; failures become engine errors that
// carry the server's code and text.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace engine::pg {

using SqlParams = std::vector<std::optional<std::string>>;

class Result {
public:
    Result() = default;
    explicit Result(PGresult* r) : r_(r, PQclear) {}
    int rows() const { return r_ ? PQntuples(r_.get()) : 0; }
    bool isNull(int row, int col) const { return PQgetisnull(r_.get(), row, col); }
    std::string text(int row, int col) const { return PQgetvalue(r_.get(), row, col); }
    long affected() const { return r_ ? std::atol(PQcmdTuples(r_.get())) : 0; }

private:
    std::shared_ptr<PGresult> r_;
};

class Connection {
public:
    // Connects with the parameters as keyword arguments (never a connection string made of
    // user text). The password is used for this call only.
    static Status connect(const std::vector<std::pair<std::string, std::string>>& keywords,
                          std::shared_ptr<Connection>& out);
    ~Connection();

    // Runs one statement with text parameters ($1, $2, ...).
    Status exec(const std::string& sql, const SqlParams& params, Result& out);

    // Quotes an identifier for a statement.
    static std::string quoteIdent(const std::string& ident);

private:
    explicit Connection(PGconn* conn) : conn_(conn) {}
    PGconn* conn_;
};

}  // namespace engine::pg
