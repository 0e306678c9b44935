// The solver's verdict on every shipped level, kept cheap enough for every build: the stored
// solution wins as the playthrough plays it, and at each of the six phases at which the game's
// 50 Hz physics and 60 Hz frames can stand when a level opens; no portal loses, a small fixed sample of lone
// portals wins nothing and a small fixed sample of portal pairs rarely wins. The full search
// (`zorvan solve --all`) is too slow for a test; its figures are in bench/ and the notes.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/support/engine/ZorvanProcess.h"

namespace {

std::vector<std::string> ShippedLevels() {
    std::ifstream in(std::string(ZORVAN_SOURCE_DIR) + "/Assets/build.json");
    nlohmann::json j = nlohmann::json::parse(in);
    std::vector<std::string> names;
    for (size_t i = 1; i < j["scenes"].size(); ++i) {
        std::string p = j["scenes"][i];
        names.push_back(p.substr(p.rfind('/') + 1, p.rfind('.') - p.rfind('/') - 1));
    }
    return names;
}

class SolverVerdict : public ::testing::TestWithParam<std::string> {};

TEST_P(SolverVerdict, TheLevelIsWinnableAndNeedsBothPortals) {
    auto r = zorvan::test::RunZorvan({"solve", "--assets", std::string(ZORVAN_SOURCE_DIR) + "/Assets", "--scene", GetParam(), "--check",
                                      "--quiet", "--jobs", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("verdict:         ok\n"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, SolverVerdict, ::testing::ValuesIn(ShippedLevels()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
