/*
 * Keeps the state of the one engine in the process: the started flag, the session passwords and
 * the error stack, all in Impl behind a single mutex. openDatabase resolves the name through
 * describeAlias, which needs start() first and reads the configuration file anew on each call, and
 * then passes the alias to the driver its TYPE names. A failure goes through fail, which begins a
 * new error stack; addError extends it and errorEntry reads it.
 */
#include "engine/engine.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "engine/config.h"
#include "engine/native/native_driver.h"
#include "engine/pg/pg_driver.h"
#include "engine/text_util.h"

namespace engine {

// The result points into params, so it must not be used after params changes or goes away.
const std::string* findParam(const Params& params, const std::string& name) {
    for (const auto& [key, value] : params)
        if (equalsIgnoringCase(key, name)) return &value;
    return nullptr;
}

struct Engine::Impl {
    mutable std::mutex mutex;
    bool started = false;
    std::vector<std::string> passwords;
    std::vector<ErrorEntry> errors;
};

Engine::Engine() : impl_(std::make_unique<Impl>()) {}

Engine& Engine::instance() {
    static Engine engine;
    return engine;
}

Status Engine::start() {
    std::lock_guard lock(impl_->mutex);
    impl_->started = true;
    return kOk;
}

// The passwords go with the session, while the error stack stays readable.
void Engine::stop() {
    std::lock_guard lock(impl_->mutex);
    impl_->started = false;
    impl_->passwords.clear();
}

bool Engine::started() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->started;
}

Status Engine::describeAlias(const std::string& name, AliasInfo& info) {
    // started() takes the lock and gives it back, so none is held when fail locks the same mutex.
    if (!started()) return fail(kEngineNotStarted);
    const std::string path = configFilePath();
    std::vector<AliasInfo> aliases;
    bool exists = false;
    if (Status s = readConfig(path, aliases, exists)) return s;
    for (const auto& alias : aliases) {
        if (!equalsIgnoringCase(alias.name, name)) continue;
        info = alias;
        // A relative PATH counts from the configuration file's folder.
        for (auto& [key, value] : info.params) {
            if (!equalsIgnoringCase(key, "PATH") || value.empty()) continue;
            std::filesystem::path p(value);
            // With the file at /etc/quorver/engine.ini, PATH=news becomes /etc/quorver/news. Just
            // the copy in info changes, and an empty PATH stays empty.
            if (p.is_relative()) value = (std::filesystem::path(path).parent_path() / p).string();
        }
        return kOk;
    }
    if (!exists)
        return fail(kNoSuchAlias, 0, fitContext("Alias: " + name + " (no configuration file " + path + ")"));
    return fail(kNoSuchAlias, 0, fitContext("Alias: " + name));
}

Status Engine::openDatabase(const std::string& name, OpenMode mode, ShareMode share,
                            const std::string& password,
                            const std::optional<std::string>& overrideUser,
                            std::unique_ptr<Database>& db) {
    // Done before any check, so a name that can't be resolved leaves db empty and not holding an
    // earlier database.
    db.reset();
    AliasInfo alias;
    if (Status s = describeAlias(name, alias)) return s;
    // The exact comparison works because readConfig stores the type in capitals. This driver gets
    // no user or password; the POSTGRES one gets neither mode nor share.
    if (alias.type == "STANDARD") return native::openDatabase(alias, mode, share, db);
    if (alias.type == "POSTGRES") return pg::openDatabase(alias, overrideUser, password, db);
    return fail(kUnknownDriver, 0, fitContext(alias.name + ": TYPE " + alias.type));
}

Status Engine::addPassword(const std::string& password) {
    std::lock_guard lock(impl_->mutex);
    // Stores the form significantPassword returns, so passwords that agree in it make one entry.
    // removePassword must use the same form to find it.
    std::string p = significantPassword(password);
    if (std::find(impl_->passwords.begin(), impl_->passwords.end(), p) == impl_->passwords.end())
        impl_->passwords.push_back(std::move(p));
    return kOk;
}

Status Engine::removePassword(const std::string& password) {
    std::lock_guard lock(impl_->mutex);
    std::erase(impl_->passwords, significantPassword(password));
    return kOk;
}

Status Engine::removeAllPasswords() {
    std::lock_guard lock(impl_->mutex);
    impl_->passwords.clear();
    return kOk;
}

// Returns a copy, which the caller can go through without holding the lock.
std::vector<std::string> Engine::sessionPasswords() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->passwords;
}

ErrorEntry Engine::errorEntry(int n) const {
    std::lock_guard lock(impl_->mutex);
    // Testing n < 1 first keeps a negative number from turning into a huge size in the cast.
    if (n < 1 || static_cast<std::size_t>(n) > impl_->errors.size()) return {};
    return impl_->errors[static_cast<std::size_t>(n - 1)];
}

// The inner block ends the lock before addError takes it again; std::mutex is not recursive, so
// holding it across the call would deadlock.
Status Engine::fail(Status status, std::int32_t serverCode, std::string context) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->errors.clear();
    }
    addError(status, serverCode, std::move(context));
    return status;
}

void Engine::addError(Status status, std::int32_t serverCode, std::string context) {
    std::lock_guard lock(impl_->mutex);
    impl_->errors.push_back(ErrorEntry{status, serverCode, fitContext(std::move(context))});
}

}  // namespace engine
