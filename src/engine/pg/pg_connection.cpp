#include "engine/pg/pg_connection.h"

#include "engine/pg/pg_values.h"
#include "engine/text_util.h"

namespace engine::pg {

namespace {

Status statusForSqlState(const std::string& state) {
    if (state.rfind("23", 0) == 0) return kKeyViolation;           // integrity constraints
    if (state.rfind("08", 0) == 0) return kNotConnected;           // connection exceptions
    if (state == "28P01" || state == "28000") return kLoginFailed;  // authentication
    return kServerError;
}

}  // namespace

Status Connection::connect(const std::vector<std::pair<std::string, std::string>>& keywords,
                           std::shared_ptr<Connection>& out) {
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : keywords) {
        keys.push_back(k.c_str());
        values.push_back(v.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn) return Engine::instance().fail(kNotConnected, 0, "out of memory");
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string message = trimmed(PQerrorMessage(conn));
        PQfinish(conn);
        const bool auth = message.find("password") != std::string::npos ||
                          message.find("authentication") != std::string::npos;
        return Engine::instance().fail(auth ? kLoginFailed : kNotConnected, 0,
                                       fitContext(message));
    }
    out.reset(new Connection(conn));
    return kOk;
}

Connection::~Connection() { PQfinish(conn_); }

Status Connection::exec(const std::string& sql, const SqlParams& params, Result& out) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    PGresult* raw = PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                                 values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        out = Result(raw);
        return kOk;
    }
    std::string state = raw && PQresultErrorField(raw, PG_DIAG_SQLSTATE)
                            ? PQresultErrorField(raw, PG_DIAG_SQLSTATE)
                            : "";
    std::string message = raw && PQresultErrorField(raw, PG_DIAG_MESSAGE_PRIMARY)
                              ? PQresultErrorField(raw, PG_DIAG_MESSAGE_PRIMARY)
                              : trimmed(PQerrorMessage(conn_));
    if (raw) PQclear(raw);
    if (PQstatus(conn_) != CONNECTION_OK) {
        return Engine::instance().fail(kNotConnected, sqlStateCode(state),
                                       fitContext(message.empty() ? "connection lost" : message));
    }
    return Engine::instance().fail(statusForSqlState(state), sqlStateCode(state),
                                   fitContext(message));
}

std::string Connection::quoteIdent(const std::string& ident) {
    std::string out = "\"";
    for (char c : ident) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

}  // namespace engine::pg
