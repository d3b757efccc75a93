// A damaged table file or configuration file, met by the table as the program opens it: an
// engine error with the engine's text, and the table stays closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/db_errors.h"
#include "support/table_fixture.h"

namespace {

using testsupport::TableFixture;

TEST(ReliabilityDamaged, DamagedFilesFailTheOpeningWithAnEngineError) {
    std::string noise(5000, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 7919 % 251);
    struct Case {
        const char* name;
        bool config;  // the configuration file is damaged, else the table file
        std::string bytes;
    };
    const Case cases[] = {
        {"garbage configuration", true, noise},
        {"configuration without a type", true, "[Drukomel]\nPATH=/nowhere\n"},
        {"garbage table file", false, noise},
        {"table file cut inside its header", false, "SQLite format 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableFixture fixture(3);
        std::ofstream(c.config ? fixture.ConfigPath() : fixture.DbPath(),
                      std::ios::binary | std::ios::trunc) << c.bytes;
        data::TTable* table = fixture.MakeTable(nullptr, false);
        try {
            table->Open();
            ADD_FAILURE() << "opened";
        } catch (const data::EDBEngineError& e) {
            EXPECT_FALSE(e.Message().empty());
        }
        EXPECT_FALSE(table->Active());
    }
}

}  // namespace
