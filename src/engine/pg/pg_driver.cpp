#include "engine/pg/pg_driver.h"

namespace engine::pg {

Status openDatabase(const AliasInfo&, const std::optional<std::string>&, const std::string&,
                    std::unique_ptr<Database>&) {
    return Engine::instance().fail(kUnknownDriver, 0, "POSTGRES");
}

}  // namespace engine::pg
